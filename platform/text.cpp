#include "platform/text.h"

namespace platform {

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// ASCII only: drop files and answers are CP437 bytes, and a locale's idea of
// case must not touch the box-drawing or accented characters.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string TrimUpper(std::string_view text) { return Upper(Trim(text)); }

}  // namespace platform
