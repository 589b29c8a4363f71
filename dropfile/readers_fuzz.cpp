// Fuzz target for the drop-file readers and writers (DOOR32.SYS, CHAIN.TXT,
// BBSDEV.DRP and EXITINFO.BBS as the door takes them among them). The first byte picks a format, the rest is the file as the BBS wrote it. A reader may refuse a
// file only with FormatError. What a writer makes of a file must read back
// to the same writing, and the PCBoard writers, with nothing changed, may
// touch no byte outside the fields the door owns. Built by fuzz/ with
// -DDOOR_FUZZ=ON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/exitinfo.h"
#include "dropfile/getsys.h"
#include "dropfile/line_table.h"
#include "dropfile/pcboard.h"
#include "dropfile/putsys.h"
#include "platform/text_lines.h"

namespace {

using dropfile::CallerRecord;
using dropfile::DropFileKind;

const platform::CivilTime kNow{2024, 3, 16, 10, 20, 5, 0};

void Require(bool holds) {
  if (!holds) std::abort();
}

struct Read {
  dropfile::DropFileState door;
  dropfile::CallerRecord caller;
  dropfile::PcboardImages images;
};

using TextReader = void (*)(const std::vector<std::string>&, dropfile::DropFileState&,
                            CallerRecord&, const platform::CivilTime&);
using TextWriter = std::vector<std::string> (*)(const dropfile::DropFileState&,
                                                const CallerRecord&);

struct TextFormat {
  TextReader read;
  TextWriter write;  // none for GTUSER.BBS
  int unstableLine;  // a line that a second pass may change again (below)
};

// Two lines change again on a second pass by the formats' own rules: DOOR.SYS
// line 17 is cut into a date by character positions, so a date of another
// length is re-cut every time; TRIBBS.SYS line 14 is written "0" for a local
// locked speed, and "0" reads back as the connect speed, which a remote call
// has.
const TextFormat kTextFormats[] = {
    {dropfile::ReadDoorSys, dropfile::WriteDoorSys, 17},
    {dropfile::ReadCallInfoBbs, dropfile::WriteCallInfoBbs, 0},
    {dropfile::ReadDorInfoDef, dropfile::WriteDorInfoDef, 0},
    {dropfile::ReadSfDoorsDat, dropfile::WriteSfDoorsDat, 0},
    {dropfile::ReadTriBbsSys, dropfile::WriteTriBbsSys, 14},
    {dropfile::ReadGtUserBbs, nullptr, 0},
};

// Reads as start-up does, and leaves the time as the file gave it.
bool ReadText(const TextFormat& format, const std::vector<std::string>& lines,
              Read& r) {
  r.door.dropFilePath = "C:\\BBS\\DORINFO3.DEF";
  try {
    format.read(lines, r.door, r.caller, kNow);
  } catch (const dropfile::FormatError&) {
    return false;
  }
  r.door.localMode = r.door.baudText == "LOCAL";
  r.door.minutesLeft = r.door.timeLimit;
  r.door.timeOnMinutes = 7;
  return true;
}

void WithoutLine(std::vector<std::string>& lines, int line) {
  if (line > 0 && static_cast<int>(lines.size()) >= line) lines[line - 1] = "";
}

// Lines joined with the file's own line end split into the same lines.
void RequireStableLines(std::string_view file) {
  const std::vector<std::string> lines = dropfile::DropFileLines(file);
  Require(dropfile::DropFileLines(platform::JoinLines(
              lines, dropfile::DropFileLineEnd(file))) == lines);
}

void FuzzText(const TextFormat& format, std::string_view file) {
  RequireStableLines(file);
  Read first;
  if (!ReadText(format, dropfile::DropFileLines(file), first)) return;
  if (format.write == nullptr) return;
  std::vector<std::string> once = format.write(first.door, first.caller);
  Read second;
  Require(ReadText(format, once, second));
  std::vector<std::string> twice = format.write(second.door, second.caller);
  WithoutLine(once, format.unstableLine);
  WithoutLine(twice, format.unstableLine);
  Require(once == twice);
}

void FuzzUserInfo(std::string_view file) {
  Read r;
  if (!ReadText(kTextFormats[0], {"COM1:"}, r)) return;
  dropfile::ReadUserInfoDat(dropfile::DropFileLines(file), r.door, r.caller);
  const std::vector<std::string> once =
      dropfile::WriteUserInfoDat(r.door, r.caller);
  dropfile::ReadUserInfoDat(once, r.door, r.caller);
  Require(dropfile::WriteUserInfoDat(r.door, r.caller) == once);
}

// Every offset below `length` outside `owned` holds the same byte in both.
void RequireOnlyOwnedChanged(std::string_view in, std::string_view out,
                             std::size_t length,
                             const std::set<std::size_t>& owned) {
  Require(out.size() == in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (i < length && owned.count(i) != 0) continue;
    Require(in[i] == out[i]);
  }
}

std::set<std::size_t> Offsets(
    std::initializer_list<std::pair<int, int>> spans) {
  std::set<std::size_t> offsets;
  for (const auto& [from, count] : spans) {
    for (int i = from; i < from + count; ++i) offsets.insert(i);
  }
  return offsets;
}

void FuzzPcboardSys(std::string_view file, DropFileKind kind) {
  Read r;
  r.door.dropFileKind = kind;
  try {
    dropfile::ReadPcboardSysRecord(file, r.door, r.caller, r.images);
  } catch (const dropfile::FormatError&) {
    Require(file.size() < dropfile::kPcbSysLength);
    return;
  }
  r.door.minutesLeft = r.door.timeLimit;
  const std::string normal =
      dropfile::WritePcboardSys(r.images, r.door, r.caller);
  RequireOnlyOwnedChanged(
      file, normal, dropfile::kPcbSysLength,
      Offsets({{0, 9}, {11, 1}, {54, 2}, {80, 4}, {109, 2}}));
  const std::string hangUp =
      dropfile::WritePcboardSysHangUp(r.images, r.door, r.caller);
  RequireOnlyOwnedChanged(file, hangUp, dropfile::kPcbSysLength,
                          Offsets({{0, 128}}));
  Read again;
  again.door.dropFileKind = kind;
  dropfile::ReadPcboardSysRecord(normal, again.door, again.caller,
                                 again.images);
  again.door.minutesLeft = again.door.timeLimit;
  Require(dropfile::WritePcboardSys(again.images, again.door, again.caller) ==
          normal);
}

// Read and written back unchanged, a user record keeps every byte.
void FuzzUserRecord(std::string_view file) {
  Read r;
  try {
    dropfile::ReadPcbUserRecord(file, DropFileKind::PcboardSys, r.caller,
                                r.images);
  } catch (const dropfile::FormatError&) {
    Require(file.size() < dropfile::kPcbUserLength);
    return;
  }
  Require(dropfile::WritePcbUserRecord(r.images, r.caller) ==
          file.substr(0, dropfile::kPcbUserLength));
}

void FuzzUsersSys(std::string_view file) {
  Read r;
  try {
    dropfile::ReadUsersSysRecord(file, r.caller, r.images);
  } catch (const dropfile::FormatError&) {
    return;
  }
  r.caller.expirationDate = std::string(file.substr(0, 6));
  const std::string out =
      dropfile::WriteUsersSys(r.images, r.door, r.caller, kNow);
  RequireOnlyOwnedChanged(
      file, out, r.images.usersSysRecord.size(),
      Offsets({{39, 1}, {132, 8}, {145, 2}, {149, 1}, {150, 4}, {220, 4}}));
  Read again;
  dropfile::ReadUsersSysRecord(out, again.caller, again.images);
  again.caller.expirationDate = r.caller.expirationDate;
  Require(dropfile::WriteUsersSys(again.images, again.door, again.caller,
                                  kNow) == out);
}

void FuzzPcboardDat(std::string_view file) {
  Read r;
  try {
    dropfile::ReadPcboardDat(dropfile::DropFileLines(file), r.caller, r.images);
  } catch (const dropfile::FormatError&) {
    return;
  }
  dropfile::PcbDayNumberOf(r.images.usersFilePath, 2026);
  dropfile::CallerLogRecord(r.images.callerLogBase);
}

// DOOR32.SYS as start-up reads it: refused only with FormatError, and a
// file that is read names one line the door can open: a serial port it can
// drive, or the channel (on a socket only for comm type 2).
void FuzzDoor32(std::string_view file) {
  Read r;
  r.door.lineHandle = 12345;
  try {
    dropfile::ReadDoor32Sys(dropfile::DropFileLines(file), r.door, r.caller,
                            kNow);
  } catch (const dropfile::FormatError& e) {
    Require(!e.what.empty());
    return;
  }
  Require(r.door.dropFileKind == DropFileKind::Door32Sys);
  Require(r.door.lineHandle != 12345);
  if (r.door.useFossil) {
    Require(r.door.comPort == 1);
  } else {
    Require(r.door.comPort >= 1 && r.door.comPort <= 15);
    Require(r.door.lineHandle == -1);
  }
  Require(r.door.baudText != "LOCAL" && !r.door.localMode);
  Require(r.caller.keptLines.empty());
}

// CHAIN.TXT takes any text and keeps nothing; a call it reads is local or on
// a port the door can drive.
void FuzzChain(std::string_view file) {
  Read r;
  dropfile::ReadChainTxt(dropfile::DropFileLines(file), r.door, r.caller, kNow);
  Require(r.door.dropFileKind == DropFileKind::ChainTxt);
  Require(r.caller.keptLines.empty());
  Require(r.door.localMode ? r.door.comPort == 0 : r.door.comPort >= 1 && r.door.comPort <= 15);
  Require(r.door.logonMinute >= 0 && r.door.logonMinute < 24 * 60);
  Require(r.door.screenColumns >= 0 && r.door.screenRows >= 0);
}

// BBSDEV.DRP is refused only with FormatError; one it reads names a line,
// a character set the door knows or none, and a screen of no negative size.
void FuzzBbsDev(std::string_view file) {
  Read r;
  try {
    dropfile::ReadBbsDevDrp(dropfile::DropFileLines(file), r.door, r.caller, kNow,
                            1710584405);
  } catch (const dropfile::FormatError& e) {
    Require(!e.what.empty());
    return;
  }
  Require(r.door.dropFileKind == DropFileKind::BbsDevDrp);
  Require(r.door.dropFileUtf8 >= -1 && r.door.dropFileUtf8 <= 1);
  Require(r.door.screenColumns >= 0 && r.door.screenRows >= 0);
  Require(r.door.timeLimit >= 0);
  Require(r.door.localMode || r.door.useFossil ||
          (r.door.comPort >= 1 && r.door.comPort <= 15));
}

// EXITINFO.BBS is refused only with FormatError, and its level write-back
// changes its two bytes alone, readable again as the level written.
void FuzzExitInfo(std::string_view file, std::int32_t level) {
  Read r;
  const std::string bytes(file);
  try {
    dropfile::ReadExitInfoBbs(bytes, r.door, r.caller, kNow);
  } catch (const dropfile::FormatError&) {
    Require(dropfile::ExitInfoWithLevel(bytes, level) == bytes);
    return;
  }
  const std::string out = dropfile::ExitInfoWithLevel(bytes, level);
  const std::size_t at = dropfile::ExitInfoLevelOffset(dropfile::ExitInfoLayoutOf(bytes.size()));
  RequireOnlyOwnedChanged(bytes, out, bytes.size(), {at, at + 1});
  Read again;
  dropfile::ReadExitInfoBbs(out, again.door, again.caller, kNow);
  Require(again.caller.securityLevel == level);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data + 1),
                              size - 1);
  const int formats = static_cast<int>(std::size(kTextFormats));
  const int pick = data[0] % (formats + 10);
  if (pick < formats) {
    FuzzText(kTextFormats[pick], file);
  } else if (pick == formats) {
    FuzzUserInfo(file);
  } else if (pick == formats + 1) {
    FuzzPcboardSys(file, DropFileKind::PcboardSys);
  } else if (pick == formats + 2) {
    FuzzPcboardSys(file, DropFileKind::UsersSys);
  } else if (pick == formats + 3) {
    FuzzUserRecord(file);
  } else if (pick == formats + 4) {
    FuzzUsersSys(file);
  } else if (pick == formats + 5) {
    FuzzPcboardDat(file);
  } else if (pick == formats + 6) {
    FuzzDoor32(file);
  } else if (pick == formats + 7) {
    FuzzChain(file);
  } else if (pick == formats + 8) {
    FuzzBbsDev(file);
  } else {
    FuzzExitInfo(file, data[0]);
  }
  return 0;
}
