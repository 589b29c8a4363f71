// The small "key=value" text files the door keeps beside its records (the
// journal of a purchase being recorded, the note of an undelivered packet,
// a take's intent): one pair a line, LF or CR LF ended, the first "=" splits.
// A value may hold any byte: CR, LF, NUL and "%" are written as %0D, %0A,
// %00 and %25 (any other "%" reads as itself, so older files read as they
// were). Pure text both ways, no files.
//
// A record type is written and read through one table of its fields, so
// the two directions cannot drift apart: each field names its key, how its
// values are written (none, one, or several lines of the same key) and how
// one value is read back.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One line of such a file: its key and its value as read (unescaped).
struct KeyValue {
  std::string key;
  std::string value;
  bool operator==(const KeyValue&) const = default;
};

// The pairs as lines, each LF ended, values escaped.
std::string KeyValueText(std::span<const KeyValue> pairs);

// A text of such lines read back. A last line without its line end (a
// writer cut it short) is left out and `cutShort` says so; any other line
// without "=" makes `whole` false.
struct KeyValueLines {
  std::vector<KeyValue> pairs;
  bool whole = true;
  bool cutShort = false;

  // The value of the first pair with this key; empty when there is none.
  std::string Get(std::string_view key) const;
  bool Has(std::string_view key) const;
};
KeyValueLines ParseKeyValueText(std::string_view text);

// One field of a record type T.
template <typename T>
struct KeyValueField {
  std::string_view key;
  // Adds this field's values of `record` (none when it is not set).
  void (*write)(const T& record, std::vector<std::string>& values);
  // Takes one value; false when it is no value of this field.
  bool (*read)(T& record, std::string_view value);
};

// The pairs of `record`, field by field in the table's order.
template <typename T>
std::vector<KeyValue> FieldsOf(const T& record, std::span<const KeyValueField<T>> table) {
  std::vector<KeyValue> pairs;
  for (const KeyValueField<T>& field : table) {
    std::vector<std::string> values;
    field.write(record, values);
    for (std::string& value : values) pairs.push_back({std::string(field.key), std::move(value)});
  }
  return pairs;
}

// The text of `record`'s pairs, as KeyValueText writes them.
template <typename T>
std::string WriteFields(const T& record, std::span<const KeyValueField<T>> table) {
  return KeyValueText(FieldsOf(record, table));
}

// The record the pairs describe, or nothing when a key is not in the table
// or a value does not read. Pairs in `ignored` keys are left to the caller.
template <typename T>
std::optional<T> ReadFields(std::span<const KeyValue> pairs,
                            std::span<const KeyValueField<T>> table,
                            std::span<const std::string_view> ignored = {}) {
  T record{};
  for (const KeyValue& pair : pairs) {
    bool known = false;
    for (std::string_view key : ignored) known = known || key == pair.key;
    for (const KeyValueField<T>& field : table) {
      if (field.key != pair.key) continue;
      if (!field.read(record, pair.value)) return std::nullopt;
      known = true;
      break;
    }
    if (!known) return std::nullopt;
  }
  return record;
}

// Whole decimal numbers as the files keep them: an optional "-" and digits,
// nothing else.
std::optional<long long> KeyValueNumber(std::string_view text);

}  // namespace platform
