// The list-input reader.
#include "purchase/list_input.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "dropfile/getsys.h"
#include "platform/files.h"

namespace purchase {
namespace {

// The cast keeps std::isdigit defined for bytes above 127, which are negative where char is
// signed.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Digits with at most one point; true when at least one digit was read.
bool Mantissa(std::string_view t, std::size_t& i) {
  // Leaves i on the first character that is not part of the mantissa: "1.2.3" stops at the second
  // point, with i at 3. A lone "." moves i on but returns false.
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (IsDigit(t[i])) {
      digits = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return digits;
}

[[noreturn]] void Fault(int code) { throw dropfile::FormatError{code, "list input"}; }

}  // namespace

// Succeeds only when sign, mantissa and exponent together use up the text, so "12x" fails with i
// at 2.
bool IsNumeral(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (!Mantissa(t, i)) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // Marks where the exponent digits must start; if i has not moved past it, as in "1E+", the
    // numeral is refused.
    std::size_t digits = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    if (i == digits) return false;
  }
  return i == t.size();
}

// A carriage return counts only before a line feed or as the last character; elsewhere it belongs
// to the value.
bool ListReader::AtLineEnd() const {
  return at_ >= text_.size() || text_[at_] == '\n' ||
         (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ||
         (text_[at_] == '\r' && at_ + 1 == text_.size());
}

void ListReader::SkipBlanks() {
  while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
}

// Past the blanks and one comma or one line end after a value.
void ListReader::SkipSeparator() {
  SkipBlanks();
  // Recorded before the position moves, since after SkipLine the line end is already behind the
  // reader.
  endedLine_ = AtLineEnd();
  if (at_ >= text_.size()) return;
  if (text_[at_] == ',') {
    ++at_;
  } else if (endedLine_) {
    SkipLine();
  }
}

// A value starts here; past the end of the text there is none.
void ListReader::NeedValue() {
  // Blanks are skipped but line ends are not, so an empty line reads as an empty value, while
  // blanks running to the end of the text are a fault.
  SkipBlanks();
  if (AtEnd()) Fault(platform::kInputPastEnd);
}

std::string ListReader::Text() {
  NeedValue();
  std::string value;
  // Only a quote at the start of the value encloses it; a later one is kept as an ordinary
  // character.
  if (text_[at_] == '"') {
    std::size_t close = text_.find('"', at_ + 1);
    std::size_t lineEnd = text_.find('\n', at_ + 1);
    if (close == std::string::npos || close > lineEnd) close = std::min(lineEnd, text_.size());
    value = text_.substr(at_ + 1, close - at_ - 1);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    at_ = std::min(close + 1, text_.size());
    // Anything between the closing quote and the separator is dropped.
    while (at_ < text_.size() && text_[at_] != ',' && !AtLineEnd()) ++at_;
  } else {
    while (at_ < text_.size() && text_[at_] != ',' && !AtLineEnd())
      value += text_[at_++];
    // Trailing blanks can be told from inner ones only once the whole value is read.
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
  }
  SkipSeparator();
  return value;
}

double ListReader::Number() {
  NeedValue();
  std::string token;
  while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != ' ' &&
         text_[at_] != '\t' && !AtLineEnd())
    token += text_[at_++];
  // In "50 365" the blank is taken here and the position stays on the 3, ready for the next read.
  SkipSeparator();
  if (token.empty()) return 0;
  // Checked first because strtod alone would also take "inf" or hexadecimal, and would stop
  // quietly at the x of "12x".
  if (!IsNumeral(token)) Fault(13);
  // strtod knows no D exponent, so "1D2" becomes "1e2", which is 100.
  for (char& c : token)
    if (c == 'd' || c == 'D') c = 'e';
  return std::strtod(token.c_str(), nullptr);
}

namespace {

template <typename Int>
Int Fitted(double value) {
  const double rounded = std::nearbyint(value);  // halves to even
  // Rounding comes before the test: for 16 bits 32767.4 fits as 32767, but 32767.5 becomes 32768
  // and faults. The negated form refuses a NaN too, and the cast below is undefined for a value
  // out of range.
  if (!(rounded >= std::numeric_limits<Int>::min() &&
        rounded <= std::numeric_limits<Int>::max()))
    Fault(6);
  return static_cast<Int>(rounded);
}

}  // namespace

std::int32_t ListReader::Integer32() { return Fitted<std::int32_t>(Number()); }
std::int16_t ListReader::Integer16() { return Fitted<std::int16_t>(Number()); }

float ListReader::Single() {
  const double value = Number();
  // Tested as a double, before narrowing; an infinity from strtod, as for "1E999", is refused here
  // too.
  if (std::fabs(value) > std::numeric_limits<float>::max()) Fault(6);
  return static_cast<float>(value);
}

void ListReader::SkipLine() {
  std::size_t end = text_.find('\n', at_);
  at_ = end == std::string::npos ? text_.size() : end + 1;
}

// Starts at the current position, keeps blanks, quotes and commas, and leaves endedLine_ alone. At
// the end of the text it returns an empty string instead of faulting.
std::string ListReader::Line() {
  std::size_t end = text_.find('\n', at_);
  std::string line = text_.substr(at_, end == std::string::npos ? std::string::npos : end - at_);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  at_ = end == std::string::npos ? text_.size() : end + 1;
  return line;
}

}  // namespace purchase
