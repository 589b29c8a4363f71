// Owner-only files shared between processes, on a POSIX file system: an
// open-file lock on a lock file, and the in-place write and durable rename
// that moving records out of a file needs (appends, rewrites and creations
// of owner-only files are the calls of files.h with their options). No call
// follows a symbolic link at the name it creates, narrows or writes: a link
// planted there is refused (error 75), its target never touched.
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/linux/files_internal.h"
#include "platform/linux/unique_fd.h"

namespace platform {
namespace {

using files_internal::DirectoryOf;
using files_internal::ErrorFor;

constexpr mode_t kOwnerOnly = 0600;

UniqueFd OpenOwnerOnly(const std::string& path, int flags) {
  UniqueFd fd(open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly));
  if (!fd) throw ErrorFor(errno, path);
  return fd;
}

bool OthersMayWriteMode(const struct stat& info) {
  return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
         (info.st_uid != geteuid() && info.st_uid != 0);
}

}  // namespace

FileLock::FileLock(std::string_view dosPath) {
  const std::string path = NativePath(dosPath);
  UniqueFd fd = OpenOwnerOnly(path, O_RDWR | O_CREAT);
  if (files_internal::LockWhole(fd.get()) != 0) throw ErrorFor(errno, path);
  fd_ = fd.release();
}

FileLock::~FileLock() {
  UniqueFd(fd_).reset();  // the lock goes with the descriptor
}

void WriteAtAndCut(std::string_view dosPath, std::int64_t offset,
                   std::string_view bytes) {
  const std::string path = NativePath(dosPath);
  UniqueFd fd = OpenOwnerOnly(path, O_WRONLY | O_CREAT | O_NONBLOCK);
  files_internal::NarrowToOwner(fd.get(), path);
  int error = 0;
  std::size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    ssize_t n = pwrite(fd.get(), bytes.data() + done, bytes.size() - done,
                       static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  const off_t end = static_cast<off_t>(offset) + static_cast<off_t>(bytes.size());
  if (error == 0 && ftruncate(fd.get(), end) != 0) error = errno;
  if (error == 0 && fsync(fd.get()) != 0) error = errno;
  const int closed = fd.Close();
  if (error == 0) error = closed;
  if (error != 0) throw ErrorFor(error, path);
}

void RenameDurably(std::string_view fromDosPath, std::string_view toDosPath) {
  const std::string from = NativePath(fromDosPath);
  const std::string to = NativePath(toDosPath);
  if (rename(from.c_str(), to.c_str()) != 0) throw ErrorFor(errno, from);
  files_internal::SyncDirectory(DirectoryOf(to), to);
}

std::optional<unsigned> FileMode(std::string_view dosPath) {
  struct stat info {};
  const std::string path = NativePath(dosPath);
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw ErrorFor(errno, path);
  }
  return static_cast<unsigned>(info.st_mode & 07777);
}

bool IsPlainFile(std::string_view dosPath) {
  struct stat info {};
  return lstat(NativePath(dosPath).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsTemporaryName(std::string_view name) {
  const std::size_t mark = name.rfind(".door-");
  if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2)
    return false;
  std::string_view rest = name.substr(mark + 6);
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6) return false;
  for (char ch : rest.substr(0, dash))
    if (ch < '0' || ch > '9') return false;
  return true;
}

std::string OthersMayWrite(std::string_view dosDirectory) {
  std::string path = NativePath(dosDirectory);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "may be written by others";
  if (OthersMayWriteMode(info)) return "belongs to another user";
  // Above it, a directory others may write lets them put another in its
  // place, unless its sticky bit keeps what is not theirs where it is.
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string above = real;
  std::free(real);
  while (above.size() > 1) {
    above.resize(above.rfind('/') == 0 ? 1 : above.rfind('/'));
    if (stat(above.c_str(), &info) != 0) break;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
      return "lies in " + above + ", which others may write";
  }
  return {};
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

CivilTime LocalTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour, local.tm_min, local.tm_sec, 0};
}

}  // namespace platform
