// Owner-only files shared between processes, on a POSIX file system: an
// open-file lock on a lock file, appends and rewrites that fsync, and the
// durable rename and remove that moving records out of a file needs. No
// call follows a symbolic link at the name it creates, narrows or writes:
// a link planted there is refused (error 75), its target never touched.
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

namespace platform {
namespace {

using files_internal::DirectoryOf;
using files_internal::ErrorFor;
using files_internal::WriteAll;

constexpr mode_t kOwnerOnly = 0600;

// An open-file lock, so it belongs to this descriptor and not to the
// process; the kernel waits for it without a turn of the CPU.
int LockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int command = F_OFD_SETLKW;
  for (;;) {
    if (fcntl(fd, command, &lock) == 0) return 0;
    if (errno == EINVAL && command != F_SETLKW) {
      command = F_SETLKW;  // a kernel without open-file locks
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

void SyncDirectory(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw ErrorFor(errno, dir);
  int error = files_internal::Fault(FileAction::kSync, path);
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  close(fd);
  if (error != 0) throw ErrorFor(error, dir);
}

// Closes the descriptor and throws the first error met, if any.
void Finish(int fd, int error, const std::string& path) {
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw ErrorFor(error, path);
}

int OpenOwnerOnly(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
  if (fd < 0) throw ErrorFor(errno, path);
  return fd;
}

// True when the file had to be narrowed. Anything but a regular file (a
// FIFO or a device planted under the name) is error 75 and left alone.
bool NarrowToOwner(int fd, const std::string& path) {
  struct stat info {};
  if (fstat(fd, &info) != 0) throw ErrorFor(errno, path);
  if (!S_ISREG(info.st_mode)) throw FileError{kPathFileAccessError, path};
  if ((info.st_mode & 077) == 0) return false;
  if (fchmod(fd, info.st_mode & 07700) != 0) throw ErrorFor(errno, path);
  return true;
}

// Puts the temporary `temp` in place as `path` unless `path` exists: true
// when it did, false when another writer made `path` first. Renamed without
// replacing where the file system can, so nothing is left to remove; where
// it cannot, linked and then unlinked (a failure of that unlink leaves a
// temporary whose name marks it for removal).
bool PutInPlace(const std::string& temp, const std::string& path, int& error) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EEXIST) {
    unlink(temp.c_str());
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    error = errno;
    unlink(temp.c_str());
    return false;
  }
#endif
  const bool linked = link(temp.c_str(), path.c_str()) == 0;
  if (!linked && errno != EEXIST) error = errno;
  unlink(temp.c_str());
  return linked;
}

// A file that is not there yet appears with its first record whole and
// flushed: written to an owner-only temporary beside it, then put in place
// under the name, which a link planted meanwhile keeps (nothing is written
// through it). A writer killed between the open and the write of an append
// would leave an empty file; this one leaves at most a temporary, which its
// name and its writer's death mark for removal. False when another writer
// made the file first (or the file system links no files): append as to any.
bool CreateWholeOwnerOnly(const std::string& path, std::string_view record) {
  std::string temp = files_internal::TempPattern(path);
  int fd = mkstemp(temp.data());
  if (fd < 0) throw ErrorFor(errno, path);
  int error = fchmod(fd, kOwnerOnly) == 0 ? 0 : errno;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd, record)) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    throw ErrorFor(error, path);
  }
  const bool placed = PutInPlace(temp, path, error);
  if (error != 0) throw ErrorFor(error, path);
  if (placed) SyncDirectory(path);
  return placed;
}

bool OthersMayWriteMode(const struct stat& info) {
  return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
         (info.st_uid != geteuid() && info.st_uid != 0);
}

}  // namespace

FileLock::FileLock(std::string_view dosPath) {
  const std::string path = NativePath(dosPath);
  fd_ = OpenOwnerOnly(path, O_RDWR | O_CREAT);
  if (LockWhole(fd_) != 0) {
    int error = errno;
    close(fd_);
    throw ErrorFor(error, path);
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);  // the lock goes with the descriptor
}

bool AppendOwnerOnly(std::string_view dosPath, std::string_view record) {
  const std::string path = NativePath(dosPath);
  struct stat before {};
  const bool existed = lstat(path.c_str(), &before) == 0 || errno != ENOENT;
  if (!existed && CreateWholeOwnerOnly(path, record)) return false;
  int fd = OpenOwnerOnly(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK);
  bool narrowed = false;
  int error = 0;
  try {
    narrowed = NarrowToOwner(fd, path);
  } catch (const FileError&) {
    close(fd);
    throw;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) error = errno;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd, record)) {
    error = errno;
    if (ftruncate(fd, info.st_size) != 0 && error == 0) error = errno;
  }
  if (error == 0) error = files_internal::Fault(FileAction::kSync, path);
  if (error == 0 && fsync(fd) != 0) error = errno;
  // A file this append made and could not fill goes again: no empty
  // SYSOP.CHG is left behind (its writers hold the lock meanwhile).
  if (error != 0 && !existed) unlink(path.c_str());
  Finish(fd, error, path);
  return narrowed;
}

void ReplaceOwnerOnly(std::string_view dosPath, std::string_view content) {
  const std::string path = NativePath(dosPath);
  const std::string temporary = path + ".new";
  int fd = OpenOwnerOnly(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK);
  int error = fchmod(fd, kOwnerOnly) != 0 ? errno : 0;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd, content)) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    throw ErrorFor(error, path);
  }
  SyncDirectory(path);
}

void WriteAtAndCut(std::string_view dosPath, std::int64_t offset,
                   std::string_view bytes) {
  const std::string path = NativePath(dosPath);
  int fd = OpenOwnerOnly(path, O_WRONLY | O_CREAT | O_NONBLOCK);
  try {
    NarrowToOwner(fd, path);
  } catch (const FileError&) {
    close(fd);
    throw;
  }
  int error = 0;
  std::size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                       static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  const off_t end = static_cast<off_t>(offset) + static_cast<off_t>(bytes.size());
  if (error == 0 && ftruncate(fd, end) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  Finish(fd, error, path);
}

void RenameDurably(std::string_view fromDosPath, std::string_view toDosPath) {
  const std::string from = NativePath(fromDosPath);
  const std::string to = NativePath(toDosPath);
  if (rename(from.c_str(), to.c_str()) != 0) throw ErrorFor(errno, from);
  SyncDirectory(to);
}

void RemoveDurably(std::string_view dosPath) {
  const std::string path = NativePath(dosPath);
  if (unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return;
    throw ErrorFor(errno, path);
  }
  SyncDirectory(path);
}

std::optional<std::int64_t> FileLength(std::string_view dosPath) {
  struct stat info {};
  const std::string path = NativePath(dosPath);
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw ErrorFor(errno, path);
  }
  return static_cast<std::int64_t>(info.st_size);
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

void MakeOwnerOnly(std::string_view dosPath) {
  const std::string path = NativePath(dosPath);
  // Non-blocking: a FIFO planted under the name must not hang the open.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) throw ErrorFor(errno, path);
  int error = 0;
  try {
    NarrowToOwner(fd, path);
  } catch (const FileError&) {
    close(fd);
    throw;
  }
  Finish(fd, error, path);
}

void CreateOwnerOnly(std::string_view dosPath, std::string_view content) {
  const std::string path = NativePath(dosPath);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
  if (fd < 0 && errno == EEXIST) throw FileError{58, path};  // File Already Exists
  if (fd < 0) throw ErrorFor(errno, path);
  int error = fchmod(fd, kOwnerOnly) != 0 ? errno : 0;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd, content)) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error != 0) unlink(path.c_str());
  Finish(fd, error, path);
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
