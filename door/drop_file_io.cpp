// File handling around the pure readers and writers. A text drop file is
// read whole, its lines handed to the format, and written back by an atomic
// replace with the line ends the BBS used. The PCBoard formats are byte
// images: PCBOARD.SYS and USERS.SYS are rewritten whole (with anything the
// BBS put after their records), the caller's user-file record is written in
// place, and the caller log gets its lines as fixed-length records.
#include "door/drop_file_io.h"

#include <chrono>
#include <cstdio>

#include "door/door_core.h"
#include "door/error_locations.h"
#include "dropfile/exitinfo.h"
#include "dropfile/getsys.h"
#include "dropfile/line_table.h"
#include "dropfile/pcboard.h"
#include "dropfile/putsys.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/text_lines.h"

namespace door {
namespace {

using dropfile::DropFileKind;


using TextReader = void (*)(const std::vector<std::string>&, dropfile::DropFileState&,
                            dropfile::CallerRecord&,
                            const platform::CivilTime&);
using TextWriter = std::vector<std::string> (*)(const dropfile::DropFileState&,
                                                const dropfile::CallerRecord&);

// A text format: where its failures are reported, and its two halves.
struct TextFormat {
  DropFileKind kind;
  int location;
  TextReader read;   // USERINFO.DAT is read in two passes (below)
  TextWriter write;  // GTUSER.BBS is not handed back
};

constexpr TextFormat kTextFormats[] = {
    {DropFileKind::DoorSys, kDoorSysLocation, dropfile::ReadDoorSys,
     dropfile::WriteDoorSys},
    {DropFileKind::CallInfoBbs, kCallInfoLocation, dropfile::ReadCallInfoBbs,
     dropfile::WriteCallInfoBbs},
    {DropFileKind::DorInfoDef, kDorInfoLocation, dropfile::ReadDorInfoDef,
     dropfile::WriteDorInfoDef},
    {DropFileKind::SfDoorsDat, kSfDoorsLocation, dropfile::ReadSfDoorsDat,
     dropfile::WriteSfDoorsDat},
    {DropFileKind::UserInfoDat, kUserInfoLocation, nullptr,
     dropfile::WriteUserInfoDat},
    {DropFileKind::GtUserBbs, kGtUserLocation, dropfile::ReadGtUserBbs, nullptr},
    {DropFileKind::TriBbsSys, kTriBbsLocation, dropfile::ReadTriBbsSys,
     dropfile::WriteTriBbsSys},
    {DropFileKind::Door32Sys, kDoor32SysLocation, dropfile::ReadDoor32Sys,
     nullptr},
    {DropFileKind::ChainTxt, kChainTxtLocation, dropfile::ReadChainTxt, nullptr},
};

const TextFormat* TextFormatOf(DropFileKind kind) {
  for (const TextFormat& format : kTextFormats) {
    if (format.kind == kind) return &format;
  }
  return nullptr;
}

[[noreturn]] void ConfigurationError() {
  LocalConsole& console = Current().console;
  console.ClearRows(1, platform::kScreenRows, platform::MakeAttr(7, 0));
  console.MoveCursor(1, 1);
  console.Bell();
  console.Write(
      "\r\nConfiguration error!  You must specify the path to one of the "
      "following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, or TRIBBS.SYS.\r\n");
  Current().system.ReportFailure(
      "Configuration error: no drop-file format ends " + State().dropFilePath,
      OnChannel());
  Delay(3);
  EndProcess(kFatalExitCode);
}

std::string ReadBytes(const std::string& path, int location) {
  std::string bytes;
  Trapped(location, [&] { bytes = platform::ReadFile(path); });
  return bytes;
}

// The drop file, looked up once: by the read itself. Only a read that
// fails asks whether the file is there, to say a missing one as
// CheckDropFileExists says it.
std::string ReadDropFileBytes(const std::string& path, int location) {
  std::string bytes;
  Trapped(location, [&] {
    try {
      bytes = platform::ReadFile(path);
    } catch (const platform::FileError&) {
      CheckDropFileExists(path, location);
      throw;
    }
  });
  return bytes;
}

std::vector<std::string> ReadLines(const std::string& path, int location) {
  const std::string text = ReadDropFileBytes(path, location);
  Caller().lineEnd = dropfile::DropFileLineEnd(text);
  return dropfile::DropFileLines(text);
}

void ReadTextFormat(const TextFormat& format, const std::string& path) {
  State().dropFileKind = format.kind;
  const std::vector<std::string> lines = ReadLines(path, format.location);
  Trapped(format.location,
          [&] { format.read(lines, State(), Caller(), TheClock().Local()); });
}

// A DOOR32.SYS that names no usable line leaves the door no caller: the
// error trap tells the sysop which line of the file is wrong.
void ReadDoor32Sys(const std::string& path) {
  DoorState& s = State();
  s.dropFileKind = DropFileKind::Door32Sys;
  const std::vector<std::string> lines = ReadLines(path, kDoor32SysLocation);
  try {
    dropfile::ReadDoor32Sys(lines, s, Caller(), TheClock().Local());
  } catch (const dropfile::FormatError& e) {
    FatalError(kDoor32SysLocation, e.code, e.what);
  }
}

// Now as a Unix time, for a drop file that gives the caller's logoff as one.
std::int64_t NowUnixTime() {
  const platform::CivilTime now = TheClock().Local();
  return platform::LocalDayStartUnixTime(now.year, now.month, now.day) + now.hour * 3600 +
         now.minute * 60 + now.second;
}

// EXITINFO.BBS is a byte image, read whole.
void ReadExitInfoBbs(const std::string& path) {
  DoorState& s = State();
  s.dropFileKind = DropFileKind::ExitInfoBbs;
  const std::string bytes = ReadDropFileBytes(path, kExitInfoLocation);
  Trapped(kExitInfoLocation,
          [&] { dropfile::ReadExitInfoBbs(bytes, s, Caller(), TheClock().Local()); });
}

void ReadBbsDevDrp(const std::string& path) {
  DoorState& s = State();
  s.dropFileKind = DropFileKind::BbsDevDrp;
  const std::vector<std::string> lines = ReadLines(path, kBbsDevLocation);
  try {
    dropfile::ReadBbsDevDrp(lines, s, Caller(), TheClock().Local(), NowUnixTime());
  } catch (const dropfile::FormatError& e) {
    FatalError(kBbsDevLocation, e.code, e.what);
  }
}

// The BBSDEV.DRP a BBS names in BBSDEV_DRP beside another drop file says
// what the other cannot: the encoding, the logoff time and the screen size.
// One the door cannot use is left out, and the sysop told why: the drop
// file read already describes the caller.
void TakeBbsDevDrpBeside() {
  const std::string path = Current().system.GetEnv("BBSDEV_DRP");
  if (path.empty() || State().dropFileKind == DropFileKind::BbsDevDrp) return;
  try {
    if (!platform::FileExists(path)) return;
    const std::vector<std::string> lines = dropfile::DropFileLines(platform::ReadFile(path));
    dropfile::TakeBbsDevDrp(lines, State(), NowUnixTime());
  } catch (const dropfile::FormatError& e) {
    Current().system.ReportFailure(e.what + " (" + path + " not used)", OnChannel());
  } catch (const platform::FileError& e) {
    Current().system.ReportFailure("BBSDEV.DRP not read: " + e.path, OnChannel());
  }
}

void ReadUserInfoDat() {
  DoorState& s = State();
  const std::string saved = s.dropFilePath;
  s.dropFilePath = dropfile::DoorSysBeside(saved);
  ReadTextFormat(*TextFormatOf(DropFileKind::DoorSys), s.dropFilePath);
  s.dropFilePath = saved;
  s.dropFileKind = DropFileKind::UserInfoDat;
  const std::vector<std::string> lines = ReadLines(saved, kUserInfoLocation);
  dropfile::ReadUserInfoDat(lines, s, Caller());
}

// USERS.SYS doors need the PCBOARD.SYS beside it; without one there is
// nothing to report to the log, only to the sysop.
[[noreturn]] void PcboardSysUnreadable() {
  LocalConsole& console = Current().console;
  console.ClearRows(1, platform::kScreenRows, platform::MakeAttr(7, 0));
  console.PutText(19, 20, "Error reading PCBOARD.SYS",
                  platform::MakeAttr(12, 0));
  Current().system.ReportFailure(
      "Error reading " + Current().pcboard.pcbSysPath, OnChannel());
  Delay(4);
  EndProcess(kFatalExitCode);
}

// PCBOARD.SYS without a connect speed has no caller for the door.
void TakePcboardSys(const std::string& bytes) {
  Door& d = Current();
  Trapped(kPcboardSysLocation, [&] {
    dropfile::ReadPcboardSysRecord(bytes, d.state, d.caller, d.pcboard);
  });
  if (d.state.baudText.empty()) EndProcess(0);
}

// A BBS that only imitates PCBoard (Synchronet) writes PCBOARD.SYS and
// USERS.SYS but no PCBOARD.DAT and no user file: the door then runs from
// the drop files alone and tells the sysop what it will not update. A
// PCBOARD.DAT that PCBDAT names must be there.
bool NoPcboardDat(const std::string& path, const std::string& pcbdatEnv) {
  if (!pcbdatEnv.empty() || platform::FileExists(path)) return false;
  Current().console.Write(
      "\r\nNo PCBOARD.DAT: the PCBoard user file and caller log are not "
      "updated.\r\n");
  return true;
}

void ReadPcboardDat() {
  Door& d = Current();
  const std::string pcbdatEnv = d.system.GetEnv("PCBDAT");
  const std::string path = dropfile::PcboardDatPath(d.state, pcbdatEnv);
  d.pcboard.withoutPcboardDat = NoPcboardDat(path, pcbdatEnv);
  if (d.pcboard.withoutPcboardDat) return;
  const std::vector<std::string> lines =
      dropfile::DropFileLines(ReadBytes(path, kPcboardDatLocation));
  Trapped(kPcboardDatLocation,
          [&] { dropfile::ReadPcboardDat(lines, d.caller, d.pcboard); });
}

// Where the caller's record starts; a number below 1 names no record and
// is reported before anything is read or written.
std::int64_t UserRecordOffset(int location) {
  const int number = Caller().userRecordNumber;
  if (number < 1) FatalError(location, platform::kBadRecordNumber);
  return std::int64_t{number - 1} *
         static_cast<std::int64_t>(dropfile::kPcbUserLength);
}

// The caller's record as it stands in the user file: a record beyond the
// end is a bad record number, a record cut short by the end is input past
// the end.
std::string ReadUserRecordAt(std::int64_t offset, int location) {
  std::string record;
  Trapped(location, [&] {
    record = platform::ReadRecord(Current().pcboard.usersFilePath, offset,
                                  dropfile::kPcbUserLength);
  });
  if (record.empty()) FatalError(location, platform::kBadRecordNumber);
  if (record.size() < dropfile::kPcbUserLength)
    FatalError(location, platform::kInputPastEnd);
  return record;
}

void ReadUserRecord() {
  Door& d = Current();
  if (d.pcboard.withoutPcboardDat) return;
  const std::string record =
      ReadUserRecordAt(UserRecordOffset(kUserFileLocation), kUserFileLocation);
  dropfile::ReadPcbUserRecord(record, d.state.dropFileKind, d.caller,
                              d.pcboard);
}

void ReadPcboardSys() {
  Door& d = Current();
  d.state.dropFileKind = DropFileKind::PcboardSys;
  d.pcboard = {};
  d.pcboard.pcbSysPath = d.state.dropFilePath;
  TakePcboardSys(ReadDropFileBytes(d.state.dropFilePath, kPcboardSysLocation));
  ReadPcboardDat();
  ReadUserRecord();
}

void ReadUsersSys() {
  Door& d = Current();
  d.state.dropFileKind = DropFileKind::UsersSys;
  d.pcboard = {};
  d.pcboard.pcbSysPath = dropfile::PcboardSysBeside(d.state.dropFilePath);
  platform::RemoveLeftoverTemporaries(d.pcboard.pcbSysPath);
  std::string bytes;
  try {
    bytes = platform::ReadFile(d.pcboard.pcbSysPath);
  } catch (const platform::FileError&) {
  }
  if (bytes.size() < dropfile::kPcbSysLength) PcboardSysUnreadable();
  TakePcboardSys(bytes);
  ReadPcboardDat();
  ReadUserRecord();
  const std::string users = ReadBytes(d.state.dropFilePath, kUsersSysLocation);
  Trapped(kUsersSysLocation,
          [&] { dropfile::ReadUsersSysRecord(users, d.caller, d.pcboard); });
}

void ShowWriteError() {
  LocalConsole& console = Current().console;
  ShowErrorPanel();
  console.PutText(20, 20, "Error writing System File!!",
                  platform::MakeAttr(15, 0));
  Delay(4);
}

// A write of the hand-back that failed, and where the trap reports it: the
// exit's hand-back ends in the trap, one in the middle of the call is the
// caller's to handle.
struct WriteFailure {
  int location;
  platform::FileError error;
};

template <typename Step>
void AtLocation(int location, Step&& step) {
  try {
    step();
  } catch (const platform::FileError& e) {
    throw WriteFailure{location, e};
  }
}

// A hand-back that would write what the file already says leaves it as it
// is: nothing is granted by it, and a call that changed nothing the file
// carries costs the BBS's disk nothing at its end.
void Replace(const std::string& path, const std::string& content,
             platform::Durability durability) {
  AtLocation(kWriteLocation, [&] {
    if (platform::FileHolds(path, content)) return;
    platform::ReplaceFile(path, content, durability);
  });
}

// The record is checked again before it is written, so a user file that
// shrank meanwhile is reported instead of grown.
void WriteUserRecord() {
  Door& d = Current();
  const std::string& users = d.pcboard.usersFilePath;
  const int number = d.caller.userRecordNumber;
  if (number < 1)
    throw WriteFailure{kUserFileWriteLocation, {platform::kBadRecordNumber, users}};
  const std::int64_t offset =
      std::int64_t{number - 1} * static_cast<std::int64_t>(dropfile::kPcbUserLength);
  AtLocation(kUserFileWriteLocation, [&] {
    const std::string record = platform::ReadRecord(users, offset, dropfile::kPcbUserLength);
    if (record.empty()) throw platform::FileError{platform::kBadRecordNumber, users};
    if (record.size() < dropfile::kPcbUserLength)
      throw platform::FileError{platform::kInputPastEnd, users};
    platform::WriteRecord(users, offset, dropfile::WritePcbUserRecord(d.pcboard, d.caller));
  });
}

// The four lines go in under one lock on the log, so other nodes ending at
// the same moment neither overwrite them nor come between them; the log's
// length (not its content) is taken again before every line.
void AppendCallerLog() {
  Door& d = Current();
  const std::string path =
      dropfile::CallerLogPath(d.pcboard.callerLogBase, d.state.node);
  std::vector<std::string> records;
  for (const std::string& text :
       dropfile::CallerLogLines(d.state, d.caller, TheClock().Local())) {
    records.push_back(dropfile::CallerLogRecord(text));
  }
  AtLocation(kCallerLogLocation, [&] {
    platform::WriteRecordsAtEnd(path, records, dropfile::CallerLogOffset);
  });
}

void WritePcboardFiles(platform::Durability durability) {
  Door& d = Current();
  const DoorState& s = d.state;
  const bool pcboardFiles = !d.pcboard.withoutPcboardDat;
  if (pcboardFiles) WriteUserRecord();
  if (s.hangUpOnExit) {
    Replace(d.pcboard.pcbSysPath,
            dropfile::WritePcboardSysHangUp(d.pcboard, s, d.caller), durability);
    if (pcboardFiles &&
        (s.dropFileKind == DropFileKind::PcboardSys || !s.localMode)) {
      AppendCallerLog();
    }
  } else {
    Replace(d.pcboard.pcbSysPath,
            dropfile::WritePcboardSys(d.pcboard, s, d.caller), durability);
  }
  if (s.dropFileKind == DropFileKind::UsersSys) {
    Replace(s.dropFilePath,
            dropfile::WriteUsersSys(d.pcboard, s, d.caller, TheClock().Local()),
            durability);
  }
}

// The directory the drop file is in, with its separator ("" for none).
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The Unix time of the expiry a purchase set: the start of that local day,
// as Synchronet counts a date it is given.
std::int64_t ExpiryGrantedTime(std::int32_t daySerial) {
  using namespace std::chrono;
  const year_month_day date{sys_days{1899y / December / 30} + days{daySerial}};
  return platform::LocalDayStartUnixTime(
      static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
      static_cast<int>(unsigned{date.day()}));
}

// Synchronet reads what a door changed from MODUSER.DAT in the drop file's
// directory, for the drop files it does not read back itself, and deletes
// it. It is written whole, and again at each hand-back, so it always says
// everything the call's purchases granted.
void WriteModUserDat(platform::Durability durability) {
  const DoorState& s = State();
  if (!s.synchronetHost || !dropfile::ReadsModUserDat(s.dropFileKind)) return;
  const std::vector<std::string> lines = dropfile::WriteModUserDat(
      s, Caller(), s.expiryGranted != 0 ? ExpiryGrantedTime(s.expiryGranted) : 0);
  if (lines.empty()) return;
  Replace(DirectoryOf(s.dropFilePath) + "MODUSER.DAT",
          platform::JoinLines(lines, Caller().lineEnd), durability);
}

// The EXITINFO.BBS a BBS reads the level back from: the drop file itself,
// or one beside the drop file (Synchronet's, beside DORINFOx.DEF). "" when
// there is none.
std::string ExitInfoPath() {
  const DoorState& s = State();
  if (s.dropFileKind == DropFileKind::ExitInfoBbs) return s.dropFilePath;
  const std::string beside = DirectoryOf(s.dropFilePath) + "EXITINFO.BBS";
  return platform::FileExists(beside) ? beside : "";
}

// A raised level goes into EXITINFO.BBS at its layout's place, every other
// byte as the BBS wrote it, by the same atomic replace as the drop files.
void WriteExitInfoLevel(platform::Durability durability) {
  if (!State().levelGranted) return;
  const std::string path = ExitInfoPath();
  if (path.empty()) return;
  AtLocation(kWriteLocation, [&] {
    const std::string bytes = platform::ReadFile(path);
    Replace(path, dropfile::ExitInfoWithLevel(bytes, Caller().securityLevel), durability);
  });
}

// The kinds no BBS reads back: GTUSER.BBS, DOOR32.SYS, CHAIN.TXT and
// BBSDEV.DRP (kind 5 is never set by a reader). EXITINFO.BBS goes back only
// as its level.
bool NotHandedBack(DropFileKind kind) {
  return kind == DropFileKind::GtUserBbs || kind == DropFileKind::Door32Sys ||
         kind == DropFileKind::ChainTxt || kind == DropFileKind::BbsDevDrp ||
         kind == DropFileKind::ExitInfoBbs || static_cast<int>(kind) == 5;
}

// False for a kind without a writer that is handed back: no drop file was
// read. A hand-back that must survive a power cut leaves no grant unsaved.
bool WriteAnyDropFile(platform::Durability durability) {
  DoorState& s = State();
  const DropFileKind kind = s.dropFileKind;
  if (kind == DropFileKind::None) return false;
  WriteModUserDat(durability);
  WriteExitInfoLevel(durability);
  if (kind == DropFileKind::PcboardSys || kind == DropFileKind::UsersSys) {
    WritePcboardFiles(durability);
  } else if (!NotHandedBack(kind)) {
    const TextFormat* format = TextFormatOf(kind);
    if (format == nullptr || format->write == nullptr) return false;
    Replace(s.dropFilePath,
            platform::JoinLines(format->write(s, Caller()), Caller().lineEnd), durability);
  }
  if (durability == platform::Durability::kPowerLoss) s.grantsUnsaved = false;
  return true;
}

}  // namespace

void CheckDropFileExists(const std::string& path, int locationCode) {
  if (platform::FileExists(path)) return;
  LocalConsole& console = Current().console;
  console.ClearRows(1, platform::kScreenRows, platform::MakeAttr(7, 0));
  console.PutText(19, 20, "Error reading System File!!",
                  platform::MakeAttr(12, 0));
  Delay(3, true);
  FatalError(locationCode, platform::kFileNotFound, path);
}

void ReadDropFile() {
  State().synchronetHost = !Current().system.GetEnv("SBBSNODE").empty();
  const std::string& path = State().dropFilePath;
  const DropFileKind kind = dropfile::KindForPath(path);
  // What a door killed in the middle of handing this file back left.
  if (kind != DropFileKind::None) platform::RemoveLeftoverTemporaries(path);
  switch (kind) {
    case DropFileKind::None:
      ConfigurationError();
    case DropFileKind::PcboardSys:
      ReadPcboardSys();
      break;
    case DropFileKind::UsersSys:
      ReadUsersSys();
      break;
    case DropFileKind::UserInfoDat:
      ReadUserInfoDat();
      break;
    case DropFileKind::Door32Sys:
      ReadDoor32Sys(path);
      break;
    case DropFileKind::ExitInfoBbs:
      ReadExitInfoBbs(path);
      break;
    case DropFileKind::BbsDevDrp:
      ReadBbsDevDrp(path);
      break;
    default:
      ReadTextFormat(*TextFormatOf(kind), path);
  }
  TakeBbsDevDrpBeside();
}

// A drop file that no reader read is reported to the sysop, and the exit
// goes on.
void WriteDropFile(platform::Durability durability) {
  try {
    if (!WriteAnyDropFile(durability)) ShowWriteError();
  } catch (const WriteFailure& failure) {
    FatalError(failure.location, failure.error.code, failure.error.path);
  }
}

DropFileTargets DropFilesWritten() {
  const Door& d = Current();
  const DoorState& s = d.state;
  DropFileTargets targets;
  if (CommandLineHas("LOCAL")) return targets;
  if (s.dropFileKind == DropFileKind::PcboardSys || s.dropFileKind == DropFileKind::UsersSys) {
    if (!d.pcboard.withoutPcboardDat) targets.inPlace.push_back(d.pcboard.usersFilePath);
    targets.replaced.push_back(d.pcboard.pcbSysPath);
    if (s.dropFileKind == DropFileKind::UsersSys) targets.replaced.push_back(s.dropFilePath);
    return targets;
  }
  // The EXITINFO.BBS a raised level goes into comes first: the last is the
  // drop file itself.
  if (s.levelGranted || s.dropFileKind == DropFileKind::ExitInfoBbs) {
    if (const std::string exitInfo = ExitInfoPath(); !exitInfo.empty())
      targets.replaced.push_back(exitInfo);
  }
  const TextFormat* format = TextFormatOf(s.dropFileKind);
  if (format != nullptr && format->write != nullptr) targets.replaced.push_back(s.dropFilePath);
  return targets;
}

// The time counters first: the minutes left that the file carries are the
// ones a purchase has just changed.
void HandBackDropFile() {
  if (CommandLineHas("LOCAL")) return;
  UpdateStatus();
  try {
    WriteAnyDropFile(platform::Durability::kPowerLoss);
  } catch (const WriteFailure& failure) {
    throw failure.error;
  }
}

}  // namespace door
