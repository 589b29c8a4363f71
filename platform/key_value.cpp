// "key=value" lines written and read.
#include "platform/key_value.h"

#include <charconv>

namespace platform {
namespace {

// "%" must be escaped along with the line ends, or a value that holds the plain text "%0A" would
// read back as a line feed.
std::string Escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      case '\0': out += "%00"; break;
      case '%': out += "%25"; break;
      default: out += c;
    }
  }
  return out;
}

// One pass from left to right, never looking again at what it has put out: "%250A" gives "%" for
// "%25", then "0A" as it stands, so "%0A".
std::string Unescaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Near the end substr gives fewer than three characters, which match no escape, so a trailing
    // "%" is copied.
    const std::string_view rest = value.substr(i, 3);
    if (rest == "%0D") out += '\r';
    else if (rest == "%0A") out += '\n';
    else if (rest == "%00") out += '\0';
    else if (rest == "%25") out += '%';
    else {
      out += value[i];
      continue;
    }
    i += 2;
  }
  return out;
}

}  // namespace

std::string KeyValueText(std::span<const KeyValue> pairs) {
  std::string text;
  // The key goes out unescaped, so it must not be empty or hold "=" or a line feed.
  for (const KeyValue& pair : pairs) text += pair.key + "=" + Escaped(pair.value) + "\n";
  return text;
}

std::string KeyValueLines::Get(std::string_view key) const {
  for (const KeyValue& pair : pairs)
    if (pair.key == key) return pair.value;
  return {};
}

bool KeyValueLines::Has(std::string_view key) const {
  for (const KeyValue& pair : pairs)
    if (pair.key == key) return true;
  return false;
}

KeyValueLines ParseKeyValueText(std::string_view text) {
  KeyValueLines lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.cutShort = true;
      break;
    }
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // Done before unescaping, so a CR that ends the value itself, written as %0D, is kept.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      lines.whole = false;
      continue;
    }
    lines.pairs.push_back(
        {std::string(line.substr(0, equals)), Unescaped(line.substr(equals + 1))});
  }
  return lines;
}

std::optional<long long> KeyValueNumber(std::string_view text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" leaves `at` short of `end`; a
  // number too large sets `error`.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

}  // namespace platform
