/*
 * Turns the application's "key = value" lines into a map and answers typed lookups from it.
 * Parsing and lookup put keys through the same normalisation, so a setting is found however either
 * side wrote it. A bad line is recorded as an error and parsing goes on. ReadDoorSettings must
 * take its lines before it closes the configuration file.
 */
#include "door/door_settings.h"

#include "door/door_core.h"
#include "dropfile/number.h"

namespace door {
namespace {

std::string Key(std::string_view text) {
  return dropfile::Upper(dropfile::Trim(std::string(text)));
}

}  // namespace

std::string DoorSettings::Text(std::string_view key, std::string_view otherwise) const {
  auto it = values.find(Key(key));
  return it == values.end() ? std::string(otherwise) : it->second;
}

int DoorSettings::Number(std::string_view key, int otherwise) const {
  auto it = values.find(Key(key));
  // A key set to nothing, as in "max =", holds no digit and gives the default, whereas Text
  // returns the empty value.
  if (it == values.end() || it->second.find_first_of("0123456789") == std::string::npos)
    return otherwise;
  return static_cast<int>(dropfile::NumberValue(it->second));
}

bool DoorSettings::Flag(std::string_view key, bool otherwise) const {
  auto it = values.find(Key(key));
  if (it == values.end()) return otherwise;
  std::string value = dropfile::Upper(it->second);
  for (std::string_view yes : {"Y", "YES", "TRUE", "ON", "1"})
    if (value == yes) return true;
  for (std::string_view no : {"N", "NO", "FALSE", "OFF", "0"})
    if (value == no) return false;
  return otherwise;
}

DoorSettings ParseDoorSettings(const std::vector<std::string>& lines) {
  DoorSettings settings;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = dropfile::Trim(lines[i]);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    std::size_t equals = line.find('=');
    // Skipped blank and comment lines count too, so the number matches the line's place in the
    // input.
    std::string where = "line " + std::to_string(i + 1) + ": ";
    if (equals == std::string::npos) {
      settings.errors.push_back(where + "no \"=\"");
      continue;
    }
    std::string key = Key(std::string_view(line).substr(0, equals));
    if (key.empty()) {
      settings.errors.push_back(where + "no key before \"=\"");
      continue;
    }
    // Only the first "=" splits the line: "a = b=c" stores "b=c" under "A".
    settings.values[key] = dropfile::Trim(line.substr(equals + 1));
  }
  return settings;
}

DoorSettings ReadDoorSettings() {
  DoorSettings settings = ParseDoorSettings(ReadApplicationLines());
  CloseConfigFile();
  return settings;
}

}  // namespace door
