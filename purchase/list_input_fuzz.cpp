// Fuzz target for the list reader of the settings and the catalogue data
// file. The first byte picks the kinds of value to ask for, in turn (a
// setting or a catalogue field asks for a text, a number of a width or a
// whole line); the rest is the file. A reader may refuse a value only with
// the three faults the door's error trap names (62 Input Past End, 13 Type
// Mismatch, 6 Overflow), and stops at the first; every value read takes at
// least one character, so it stops by the end of the file at the latest. A
// text value holds no line end, and one that holds a comma or begins with a
// blank came in double quotes and holds none; numbers are never NaN and fit
// their widths; and a number asked as a width is the plain number rounded
// half to even, from another reader of the same file. Built by fuzz/ with
// -DDOOR_FUZZ=ON.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "dropfile/getsys.h"
#include "purchase/list_input.h"

namespace {

using purchase::ListReader;

void Require(bool holds) {
  if (!holds) std::abort();
}

enum class Ask { kText, kNumber, kInteger32, kInteger16, kSingle, kSkipLine, kLine };
constexpr int kAsks = 7;

bool IsFault(int code) { return code == 62 || code == 13 || code == 6; }

void CheckText(const std::string& value) {
  Require(value.find('\n') == std::string::npos);
  const bool quoted = value.find(',') != std::string::npos ||
                      (!value.empty() && (value.front() == ' ' || value.front() == '\t'));
  if (quoted) Require(value.find('"') == std::string::npos);
}

// One value of the kind `ask` from `in`; false once the reader refused.
bool ReadOne(Ask ask, ListReader& in, ListReader& twin) {
  try {
    switch (ask) {
      case Ask::kText: {
        const std::string value = in.Text();
        CheckText(value);
        Require(twin.Text() == value);
        break;
      }
      case Ask::kNumber: {
        const double value = in.Number();
        Require(!std::isnan(value));
        Require(twin.Number() == value);
        break;
      }
      case Ask::kInteger32:
      case Ask::kInteger16:
      case Ask::kSingle: {
        // The twin reads the same value as a plain number: the width's
        // value must be that number, rounded and fitted, or a fault.
        const double plain = twin.Number();
        const double rounded = std::nearbyint(plain);
        if (ask == Ask::kInteger32) {
          try {
            Require(in.Integer32() == rounded);
          } catch (const dropfile::FormatError& e) {
            Require(e.code == 6 && !(rounded >= std::numeric_limits<std::int32_t>::min() &&
                                     rounded <= std::numeric_limits<std::int32_t>::max()));
            return false;
          }
        } else if (ask == Ask::kInteger16) {
          try {
            Require(in.Integer16() == rounded);
          } catch (const dropfile::FormatError& e) {
            Require(e.code == 6 && !(rounded >= std::numeric_limits<std::int16_t>::min() &&
                                     rounded <= std::numeric_limits<std::int16_t>::max()));
            return false;
          }
        } else {
          const float value = in.Single();
          Require(std::isfinite(value));
          Require(value == static_cast<float>(plain));
        }
        break;
      }
      case Ask::kSkipLine:
        in.SkipLine();
        twin.SkipLine();
        break;
      case Ask::kLine: {
        // The settings read a whole line only where one is left.
        if (in.AtEnd()) return false;
        const std::string line = in.Line();
        Require(line.find('\n') == std::string::npos);
        Require(twin.Line() == line);
        break;
      }
    }
  } catch (const dropfile::FormatError& e) {
    Require(IsFault(e.code));
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte seeds the order of the kinds asked for.
  std::uint32_t order = data[0] * 2654435761u + 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ListReader in(text);
  ListReader twin(text);
  for (std::size_t reads = 0;; ++reads) {
    order = order * 1103515245u + 12345u;
    const Ask ask = static_cast<Ask>((order >> 16) % kAsks);
    // Skipping a line at the end takes nothing and asks for nothing.
    if (ask == Ask::kSkipLine && in.AtEnd()) break;
    if (!ReadOne(ask, in, twin)) break;
    Require(in.AtEnd() == twin.AtEnd());
    // Each value took at least one character.
    Require(reads < text.size());
  }
  return 0;
}
