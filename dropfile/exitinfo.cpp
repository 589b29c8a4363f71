// EXITINFO.BBS as a byte image: Pascal strings (a length byte, then the
// characters) and little-endian integers at fixed offsets. The offsets are
// those of QuickBBS 2.90's STRUCT.290 and RemoteAccess 2's record.
#include "dropfile/exitinfo.h"

#include <algorithm>
#include <limits>

#include "dropfile/getsys.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"

namespace dropfile {
namespace {

constexpr std::size_t kRemoteAccess2Size = 2363;
constexpr std::size_t kQuickBbsSmallest = 437;  // through the time limit

// Offsets in each layout.
struct ExitInfoFields {
  std::size_t name;         // Pascal string, 35 characters at most
  std::size_t attributes;   // bit 3: ANSI
  std::size_t level;        // 16 bits
  std::size_t screenRows;   // 16 bits
  std::size_t logonTime;    // Pascal string "hh:mm"
  std::size_t timeLimit;    // 16 bits, signed, minutes
  std::size_t alias;        // RemoteAccess 2 only (0: none)
  std::size_t screenWidth;  // RemoteAccess 2 only, one byte (0: none)
};

constexpr ExitInfoFields kQuickBbs{241, 360, 373, 389, 420, 435, 0, 0};
constexpr ExitInfoFields kRemoteAccess2{241, 675, 691, 723, 1278, 1293, 507, 1155};

const ExitInfoFields& FieldsOf(ExitInfoLayout layout) {
  return layout == ExitInfoLayout::kRemoteAccess2 ? kRemoteAccess2 : kQuickBbs;
}

unsigned Byte(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

unsigned Le16(const std::string& bytes, std::size_t at) {
  return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}

// A Pascal string of at most `most` characters; a length byte beyond it (or
// beyond the file) gives what there is.
std::string PascalString(const std::string& bytes, std::size_t at, std::size_t most) {
  const std::size_t length = std::min<std::size_t>(Byte(bytes, at), most);
  return bytes.substr(at + 1, std::min(length, bytes.size() - at - 1));
}

}  // namespace

ExitInfoLayout ExitInfoLayoutOf(std::size_t size) {
  if (size >= kRemoteAccess2Size) return ExitInfoLayout::kRemoteAccess2;
  if (size >= kQuickBbsSmallest) return ExitInfoLayout::kQuickBbs;
  return ExitInfoLayout::kNone;
}

std::size_t ExitInfoLevelOffset(ExitInfoLayout layout) { return FieldsOf(layout).level; }

void ReadExitInfoBbs(const std::string& bytes, dropfile::DropFileState& door,
                     CallerRecord& caller, const platform::CivilTime& now) {
  door.dropFileKind = DropFileKind::ExitInfoBbs;
  caller.keptLines.clear();
  const ExitInfoLayout layout = ExitInfoLayoutOf(bytes.size());
  if (layout == ExitInfoLayout::kNone)
    throw FormatError{62, "Input Past End: EXITINFO.BBS has " + std::to_string(bytes.size()) +
                              " bytes: too short for a QuickBBS or RemoteAccess record"};
  const ExitInfoFields& f = FieldsOf(layout);
  caller.userFullName = Trim(PascalString(bytes, f.name, 35));
  if (f.alias != 0) caller.alias = Trim(PascalString(bytes, f.alias, 35));
  caller.securityLevel = static_cast<std::int32_t>(Le16(bytes, f.level));
  door.ansiTerminal = (Byte(bytes, f.attributes) & 0x08) != 0;
  door.colourAllowed = door.ansiTerminal;
  const auto rows = static_cast<std::int16_t>(Le16(bytes, f.screenRows));
  caller.pageLength = std::max<std::int16_t>(0, rows);
  door.screenRows = caller.pageLength;
  if (f.screenWidth != 0) door.screenColumns = static_cast<int>(Byte(bytes, f.screenWidth));
  door.timeLimit = static_cast<std::int16_t>(Le16(bytes, f.timeLimit));
  // The logon time as the BBS wrote it; "00:00" or none counts from now.
  caller.logonTime = Trim(PascalString(bytes, f.logonTime, 5));
  door.logonMinute = LogonMinuteOrNow(caller.logonTime, now);
  // The record names no port: the caller is on the BBS's line ("/FD").
  door.baudText = "LOCAL";
  door.lockedBaudText = "LOCAL";
  door.localMode = true;
  door.comPort = 0;
  door.node = 1;
  door.localScreen = true;
  caller.timesOn = 1;
  caller.lastCallDate = "01-01-80";
}

std::string ExitInfoWithLevel(const std::string& bytes, std::int32_t level) {
  const ExitInfoLayout layout = ExitInfoLayoutOf(bytes.size());
  if (layout == ExitInfoLayout::kNone) return bytes;
  const std::size_t at = ExitInfoLevelOffset(layout);
  const auto value = static_cast<unsigned>(
      std::clamp<std::int32_t>(level, 0, std::numeric_limits<std::uint16_t>::max()));
  std::string out = bytes;
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
  return out;
}

}  // namespace dropfile
