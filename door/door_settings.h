// The door's own settings, as lines of "key = value" in the door
// configuration file after the framework's lines: blank lines and lines
// that begin with ";" or "#" are left out, keys are found in any case.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace door {

// The settings read, and what could not be read.
struct DoorSettings {
  // By key, upper-cased and trimmed; the values trimmed. A key given twice
  // keeps its last value.
  std::map<std::string, std::string, std::less<>> values;
  // One text for each line that is no setting ("line 3: no \"=\""), its
  // number counted from the first line after the framework's.
  std::vector<std::string> errors;

  // The value of `key`, or `otherwise` when it is not set.
  std::string Text(std::string_view key, std::string_view otherwise = {}) const;
  // The value read by the number rule (blanks ignored, up to the first
  // character that is no part of a number, halves rounded to even), or
  // `otherwise` when the key is not set or its value holds no digit.
  int Number(std::string_view key, int otherwise) const;
  // Y, YES, TRUE, ON and 1 are true; N, NO, FALSE, OFF and 0 false (any
  // case); `otherwise` when not set or anything else.
  bool Flag(std::string_view key, bool otherwise) const;
};

// The settings of `lines`.
DoorSettings ParseDoorSettings(const std::vector<std::string>& lines);

// Reads the settings from the lines of the configuration file after the
// framework's and closes the file. Throws platform::FileError as
// ReadApplicationLines does.
DoorSettings ReadDoorSettings();

}  // namespace door
