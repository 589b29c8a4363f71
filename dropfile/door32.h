// DOOR32.SYS, the drop file of BBSes that hand a door a socket: its eleven
// lines read into a record of their own. What the door makes of them (the
// caller's record, the line to open) is decided where the file is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dropfile {

// Line 1: how the caller is connected.
enum class Door32CommType { kLocal = 0, kSerial = 1, kTelnet = 2 };

struct Door32Info {
  Door32CommType commType = Door32CommType::kLocal;  // 1
  int handle = -1;              // 2 comm handle or socket descriptor; -1 none
  std::int32_t baudRate = 0;    // 3
  std::string bbsName;          // 4 the BBS software's name and version
  std::int32_t userRecord = 0;  // 5 the caller's user record, from 1
  std::string realName;         // 6
  std::string alias;            // 7
  std::int32_t securityLevel = 0;  // 8
  std::int32_t minutesLeft = 0;    // 9
  // 10: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max graphics. Every one of them
  // but ASCII can show ANSI, so all but 0 count as ANSI.
  std::int32_t emulation = 0;
  std::int32_t node = 0;  // 11

  bool Ansi() const { return emulation != 0; }
};

// What reading gave: the record, or why the file cannot be used.
struct Door32Read {
  bool ok = false;
  Door32Info info;    // when ok
  std::string error;  // when not: which line, and what it holds
};

// Reads the lines of a DOOR32.SYS (as platform::SplitLines cuts them, so bare
// LF, CR LF and a last line without its end all do). Each line is trimmed of
// blanks at both ends. Lines 1 and 2 decide which line the door talks on,
// so they must be whole numbers (comm type 0, 1 or 2; a handle that fits an
// int); the other numbers follow the number rule. Fewer than eleven lines is
// an error; lines after the eleventh are ignored.
Door32Read ReadDoor32Sys(const std::vector<std::string> &lines);

}  // namespace dropfile
