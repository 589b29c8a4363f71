// File handling around the pure readers and writers: the file is read whole,
// its lines handed to the format, and written back by an atomic replace with
// the line ends the BBS used.
#include "door/drop_file_io.h"

#include <cstdio>

#include "door/door_core.h"
#include "dropfile/getsys.h"
#include "dropfile/putsys.h"
#include "platform/files.h"
#include "platform/text_lines.h"

namespace door {
namespace {

using dropfile::DropFileKind;

constexpr int kDoorSysLocation = 30;
constexpr int kUserInfoLocation = 75;
constexpr int kWriteLocation = 4;

[[noreturn]] void ConfigurationError() {
  LocalConsole& console = Current().console;
  console.ClearRows(1, kCallerRows, platform::MakeAttr(7, 0));
  console.MoveCursor(1, 1);
  console.Bell();
  console.Write(
      "\r\nConfiguration error!  You must specify the path to one of the "
      "following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, or TRIBBS.SYS.\r\n");
  std::fprintf(stderr, "Configuration error: no drop-file format ends %s\n",
               State().dropFilePath.c_str());
  Delay(3);
  EndProcess(0);
}

// Formats whose readers this version lacks end the door before anything is
// read or written, so the BBS gets its file back as it wrote it.
[[noreturn]] void UnsupportedFormat() {
  LocalConsole& console = Current().console;
  const std::string& path = State().dropFilePath;
  console.Bell();
  console.Write("\r\nThis door reads DOOR.SYS and USERINFO.DAT drop files;\r\n" +
                path + " is not supported.\r\n");
  std::fprintf(stderr, "Drop file not supported: %s\n", path.c_str());
  Delay(3);
  EndProcess(0);
}

std::vector<std::string> ReadLines(const std::string& path, int location) {
  std::vector<std::string> lines;
  Trapped(location, [&] {
    std::string text = platform::ReadFile(path);
    Caller().lineEnd = platform::LineEndOf(text);
    lines = platform::SplitLines(text);
  });
  return lines;
}

void ReadDoorSysAt(const std::string& path) {
  State().dropFileKind = DropFileKind::DoorSys;
  checkDropFileExists(path, kDoorSysLocation);
  std::vector<std::string> lines = ReadLines(path, kDoorSysLocation);
  Trapped(kDoorSysLocation, [&] {
    dropfile::ReadDoorSys(lines, State(), Caller(), TheClock().Local());
  });
}

void ReadUserInfoDat() {
  DoorState& s = State();
  std::string saved = s.dropFilePath;
  s.dropFilePath = dropfile::DoorSysBeside(saved);
  ReadDoorSysAt(s.dropFilePath);
  s.dropFilePath = saved;
  s.dropFileKind = DropFileKind::UserInfoDat;
  checkDropFileExists(saved, kUserInfoLocation);
  std::vector<std::string> lines = ReadLines(saved, kUserInfoLocation);
  dropfile::ReadUserInfoDat(lines, s, Caller());
}

void ShowWriteError() {
  LocalConsole& console = Current().console;
  ShowErrorPanel();
  console.PutText(20, 20, "Error writing System File!!",
                  platform::MakeAttr(15, 0));
  Delay(4);
}

void Replace(const std::vector<std::string>& lines) {
  Trapped(kWriteLocation, [&] {
    platform::ReplaceFile(State().dropFilePath,
                          platform::JoinLines(lines, Caller().lineEnd));
  });
}

}  // namespace

void checkDropFileExists(const std::string& path, int locationCode) {
  if (platform::FileExists(path)) return;
  LocalConsole& console = Current().console;
  console.ClearRows(1, platform::kScreenRows, platform::MakeAttr(7, 0));
  console.PutText(19, 20, "Error reading System File!!",
                  platform::MakeAttr(12, 0));
  Delay(3, true);
  FatalError(locationCode, platform::kFileNotFound);
}

void readDropFile() {
  DoorState& s = State();
  switch (dropfile::KindForPath(s.dropFilePath)) {
    case DropFileKind::DoorSys:
      ReadDoorSysAt(s.dropFilePath);
      break;
    case DropFileKind::UserInfoDat:
      ReadUserInfoDat();
      break;
    case DropFileKind::None:
      ConfigurationError();
    default:
      UnsupportedFormat();
  }
}

void writeDropFile() {
  const DoorState& s = State();
  switch (s.dropFileKind) {
    case DropFileKind::DoorSys:
      Replace(dropfile::WriteDoorSys(s, Caller()));
      break;
    case DropFileKind::UserInfoDat:
      Replace(dropfile::WriteUserInfoDat(s, Caller()));
      break;
    case DropFileKind::GtUserBbs:
      break;  // the BBS does not read GTUSER.BBS back
    case DropFileKind::None:
      ShowWriteError();
      break;
    default:
      break;  // no reader of this version sets another kind
  }
}

}  // namespace door
