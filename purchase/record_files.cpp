// The BBS's files of the record step, and the checks before the charge.
#include "purchase/record_files.h"

#include <set>

#include "dropfile/line_table.h"
#include "platform/text_lines.h"

namespace purchase {
namespace {

constexpr std::size_t kExpiryOffset = 152;
// Room kept free besides the records: a packet, a receipt, the error log.
constexpr std::int64_t kSpareBytes = 256 * 1024;

// The directory a DOS or native path is in ("." for a bare name).
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

void CheckThere(const std::string& path) {
  if (!platform::FileExists(path)) throw platform::FileError{platform::kFileNotFound, path};
}

void CheckSpace(const std::string& dir, std::int64_t need) {
  const std::int64_t free = platform::FreeBytes(dir);
  if (free >= 0 && free < need) throw platform::FileError{platform::kDiskFull, dir};
}

void CheckAll(const RecordPlan& plan) {
  std::int64_t need = plan.bytes + kSpareBytes;
  std::set<std::string> dirs;
  for (const std::string& path : plan.replaced) {
    CheckThere(path);
    platform::CheckWritable(path);
    platform::CheckWritableDirectory(DirectoryOf(path));  // where its new copy is made
    need += platform::FileLength(path).value_or(0);
    dirs.insert(DirectoryOf(path));
  }
  for (const std::string& path : plan.absent)
    if (platform::FileExists(path)) throw platform::FileError{platform::kFileAlreadyExists, path};
  for (const std::string& path : plan.appended) {
    platform::CheckWritable(path);
    dirs.insert(DirectoryOf(path));
  }
  for (const std::string& dir : plan.directories) {
    platform::CheckWritableDirectory(dir);
    dirs.insert(dir);
  }
  for (const std::string& path : plan.readable) platform::CheckReadable(path);
  if (!plan.userFile.empty()) {
    CheckThere(plan.userFile);
    platform::CheckWritable(plan.userFile);
    ReadUserRecord(plan.userFile, plan.userOffset);
    dirs.insert(DirectoryOf(plan.userFile));
  }
  for (const std::string& dir : dirs) CheckSpace(dir, need);
}

}  // namespace

// A rewrite that would change nothing (an item of no days, a date that
// stays) is not made: the file already says it.
void SetDoorSysExpiry(const std::string& path, const std::string& expiryText) {
  const std::string text = platform::ReadFile(path);
  std::vector<std::string> lines = dropfile::DropFileLines(text);
  if (lines.size() >= 25) lines[24] = expiryText;
  const std::string changed = platform::JoinLines(lines, dropfile::DropFileLineEnd(text));
  if (changed != text) platform::ReplaceFile(path, changed);
}

std::string DoorSysCaller(const std::string& path) {
  if (!platform::FileExists(path)) return {};
  const std::vector<std::string> lines = dropfile::DropFileLines(platform::ReadFile(path));
  return lines.size() >= 10 ? lines[9] : std::string();
}

std::string ReadUserRecord(const std::string& path, std::int64_t offset) {
  std::string record = offset < 0 ? std::string()
                                  : platform::ReadRecord(path, offset, kUserRecordLength);
  if (static_cast<std::int64_t>(record.size()) != kUserRecordLength)
    throw platform::FileError{platform::kBadRecordNumber, path};
  return record;
}

void StampUserRecord(const std::string& path, std::int64_t offset, std::uint32_t stamp) {
  std::string record = ReadUserRecord(path, offset);
  for (int i = 0; i < 4; ++i)
    record[kExpiryOffset + i] = static_cast<char>((stamp >> (8 * i)) & 0xFF);
  platform::WriteRecord(path, offset, record);
}

std::optional<platform::FileError> CheckBeforeCharge(const RecordPlan& plan) {
  try {
    CheckAll(plan);
  } catch (const platform::FileError& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace purchase
