// Owner-only files shared between processes, on a POSIX file system: an
// open-file lock on a lock file, appends and rewrites that fsync, and the
// durable rename and remove that moving records out of a file needs.
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  int fd = open(path.c_str(), flags | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) throw ErrorFor(errno, path);
  return fd;
}

// True when the file had to be narrowed.
bool NarrowToOwner(int fd, const std::string& path) {
  struct stat info {};
  if (fstat(fd, &info) != 0) throw ErrorFor(errno, path);
  if ((info.st_mode & 077) == 0) return false;
  if (fchmod(fd, info.st_mode & 07700) != 0) throw ErrorFor(errno, path);
  return true;
}

// A file that is not there yet appears with its first record whole and
// flushed: written to an owner-only temporary beside it, then linked to the
// name. A writer killed between the open and the write of an append would
// leave an empty file; this one leaves at most a temporary, which its name
// and its writer's death mark for removal. False when another writer made
// the file first (or the file system links no files): append as to any.
bool CreateWholeOwnerOnly(const std::string& path, std::string_view record) {
  std::string temp = files_internal::TempPattern(path);
  int fd = mkstemp(temp.data());
  if (fd < 0) throw ErrorFor(errno, path);
  int error = fchmod(fd, kOwnerOnly) == 0 ? 0 : errno;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd, record)) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  const bool linked = error == 0 && link(temp.c_str(), path.c_str()) == 0;
  unlink(temp.c_str());
  if (error != 0) throw ErrorFor(error, path);
  if (linked) SyncDirectory(path);
  return linked;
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
  int fd = OpenOwnerOnly(path, O_WRONLY | O_APPEND | O_CREAT);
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
  int fd = OpenOwnerOnly(temporary, O_WRONLY | O_CREAT | O_TRUNC);
  int error = fchmod(fd, kOwnerOnly) != 0 ? errno : 0;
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
  int fd = OpenOwnerOnly(path, O_WRONLY | O_CREAT);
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
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
  if (fd < 0 && errno == EEXIST) throw FileError{58, path};  // File Already Exists
  if (fd < 0) throw ErrorFor(errno, path);
  int error = fchmod(fd, kOwnerOnly) != 0 ? errno : 0;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd, content)) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error != 0) unlink(path.c_str());
  Finish(fd, error, path);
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
