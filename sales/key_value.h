// The small "key=value" text files the door keeps beside its records (the
// journal of an unfinished purchase, the note of an undelivered packet, a
// take's intent): one pair a line, CR LF or LF, the first "=" splits.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sales {

class KeyValues {
 public:
  // The value of the first line with this key; empty when there is none.
  std::string Get(std::string_view key) const;
  bool Has(std::string_view key) const;
  void Set(std::string key, std::string value);
  // The pairs as lines, LF ended.
  std::string Text() const;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

KeyValues ParseKeyValues(std::string_view text);

}  // namespace sales
