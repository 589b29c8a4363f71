// "key=value" lines read and written.
#include "sales/key_value.h"

namespace sales {

// A linear scan in line order, so the first pair wins when a key is repeated. A missing key and a
// key with an empty value give the same result; Has tells them apart.
std::string KeyValues::Get(std::string_view key) const {
  for (const auto& [k, v] : pairs_)
    if (k == key) return v;
  return {};
}

bool KeyValues::Has(std::string_view key) const {
  for (const auto& pair : pairs_)
    if (pair.first == key) return true;
  return false;
}

// Appends without looking for the key: Text writes both pairs, while Get keeps answering with the
// earlier one.
void KeyValues::Set(std::string key, std::string value) {
  pairs_.emplace_back(std::move(key), std::move(value));
}

std::string KeyValues::Text() const {
  std::string text;
  for (const auto& [k, v] : pairs_) text += k + "=" + v + "\n";
  return text;
}

KeyValues ParseKeyValues(std::string_view text) {
  KeyValues values;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    // A line without "=" is dropped, while "a=b=c" gives key "a" and value "b=c".
    if (equals == std::string_view::npos) continue;
    values.Set(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
  }
  return values;
}

}  // namespace sales
