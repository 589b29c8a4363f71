// The number rule every file and answer goes through, and the forms numbers
// are written in. A numeral is read the way the old BASIC VAL read one
// (blanks skipped, stop at the first character that cannot continue it),
// but the value is worked out on its decimal digits, so rounding of halves
// to even is exact and nothing beyond 64 bits can wrap.
#include "dropfile/number.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace dropfile {
namespace {

// Far beyond any digit count that fits 64 bits; keeps the exponent sum safe.
constexpr long kExponentCap = 100000;
constexpr std::uint64_t kMaxMagnitude = 9223372036854775808ULL;  // 2^63

// A numeral taken apart: its digits without the point and the power of ten
// that places them (value = digits * 10^exponent).
struct Numeral {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

// Walks the text, skipping blanks between the characters of the numeral.
class NumeralScanner {
 public:
  explicit NumeralScanner(std::string_view text) : text_(text) {}

  // The next character of the numeral region, or 0 at the end.
  char Peek() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Skip() { ++pos_; }
  bool TakeDigit(char& digit) {
    const char c = Peek();
    if (c < '0' || c > '9') return false;
    digit = c;
    Skip();
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool TakeSign(NumeralScanner& scan) {
  const char c = scan.Peek();
  if (c != '+' && c != '-') return false;
  scan.Skip();
  return c == '-';
}

// The exponent after E or D; a marker without digits counts as zero.
long ReadExponent(NumeralScanner& scan) {
  const char marker = scan.Peek();
  if (marker != 'E' && marker != 'e' && marker != 'D' && marker != 'd') {
    return 0;
  }
  scan.Skip();
  const bool negative = TakeSign(scan);
  long value = 0;
  for (char d = 0; scan.TakeDigit(d);) {
    value = std::min(kExponentCap, value * 10 + (d - '0'));
  }
  return negative ? -value : value;
}

Numeral Scan(std::string_view text) {
  NumeralScanner scan(text);
  Numeral n;
  n.negative = TakeSign(scan);
  for (char d = 0; scan.TakeDigit(d);) n.digits += d;
  if (scan.Peek() == '.') {
    scan.Skip();
    for (char d = 0; scan.TakeDigit(d);) {
      n.digits += d;
      --n.exponent;
    }
  }
  if (n.digits.empty()) return {};  // no digits: the value is 0
  n.exponent += ReadExponent(scan);
  return n;
}

// Whether the dropped fraction digits make the kept part go up by one.
bool RoundsUp(std::string_view dropped, char lastKept) {
  if (dropped.empty() || dropped[0] < '5') return false;
  if (dropped[0] > '5') return true;
  const bool moreThanHalf =
      dropped.find_first_not_of('0', 1) != std::string_view::npos;
  return moreThanHalf || (lastKept - '0') % 2 == 1;
}

// The magnitude rounded to an integer, capped at 2^63 (enough to saturate).
std::uint64_t RoundedMagnitude(const Numeral& n) {
  const std::size_t first = n.digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  const std::string_view digits = std::string_view(n.digits).substr(first);
  const long size = static_cast<long>(digits.size());
  // Below 0.1 the first digit is not the tenths digit: the value is nearer 0.
  if (size + n.exponent < 0) return 0;
  const long whole = size + n.exponent;
  if (whole > 19) return kMaxMagnitude;
  std::uint64_t value = 0;
  for (long i = 0; i < whole; ++i) {
    const unsigned d = i < size ? static_cast<unsigned>(digits[i] - '0') : 0;
    value = value > (kMaxMagnitude - d) / 10 ? kMaxMagnitude : value * 10 + d;
  }
  const std::string_view dropped = digits.substr(std::min(whole, size));
  if (whole < size) {
    const char lastKept = whole > 0 ? digits[whole - 1] : '0';
    if (RoundsUp(dropped, lastKept)) ++value;
  }
  return std::min(kMaxMagnitude, value);
}

// The magnitude's whole part, the fraction cut off, not rounded.
std::uint64_t WholeMagnitude(Numeral n) {
  if (n.exponent < 0) {
    const long whole = static_cast<long>(n.digits.size()) + n.exponent;
    if (whole <= 0) return 0;
    n.digits.resize(static_cast<std::size_t>(whole));
    n.exponent = 0;
  }
  return RoundedMagnitude(n);
}

// A magnitude with its sign, saturated to the 64-bit range.
std::int64_t Signed(bool negative, std::uint64_t magnitude) {
  if (magnitude >= kMaxMagnitude)
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

template <typename Int>
Int Saturate(std::int64_t value) {
  return static_cast<Int>(std::clamp<std::int64_t>(
      value, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

}  // namespace

std::int64_t NumberValue(std::string_view text) {
  const Numeral n = Scan(text);
  return Signed(n.negative, RoundedMagnitude(n));
}

std::int64_t WholeNumberValue(std::string_view text) {
  const Numeral n = Scan(text);
  return Signed(n.negative, WholeMagnitude(n));
}

std::int16_t Number16(std::string_view text) {
  return Saturate<std::int16_t>(NumberValue(text));
}

std::int32_t Number32(std::string_view text) {
  return Saturate<std::int32_t>(NumberValue(text));
}

// A text shorter than four characters still gives a value: its hours and
// minutes are cut from what is there.
int MinuteOfDay(std::string_view timeText) {
  const std::size_t two = std::min<std::size_t>(2, timeText.size());
  const std::int64_t hours = NumberValue(timeText.substr(0, two));
  const std::int64_t minutes =
      NumberValue(timeText.substr(timeText.size() - two));
  return static_cast<int>(hours * 60 + minutes);
}

std::string NumberText(std::int64_t value) { return std::to_string(value); }

std::string SpacedNumber(std::int64_t value) {
  return value < 0 ? NumberText(value) : " " + NumberText(value);
}

std::string PrintNumber(std::int64_t value) {
  return SpacedNumber(value) + " ";
}

}  // namespace dropfile
