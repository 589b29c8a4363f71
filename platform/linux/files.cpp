// Files as the door names them, on a POSIX file system. DOS paths are turned
// into native ones (separators, drive letters, letter case), and appends
// take an advisory lock on the file, so records from several nodes never
// interleave and a record cut short by the disk is cut off again; whole-file
// rewrites are in file_replace.cpp. Failures become FileError with the
// door's error numbers.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/files_internal.h"

namespace platform {
namespace files_internal {

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

FileError ErrorFor(int errnoValue, const std::string& path) {
  return FileError{ErrorCodeFor(errnoValue, path), path};
}

// Writes all of `bytes`, going on after a short write.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // no progress and no reason given
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {
FileFault& InstalledFault() {
  static FileFault fault;
  return fault;
}
}  // namespace

std::string TempPattern(const std::string& path) {
  std::string base = path.substr(path.rfind('/') + 1);
  if (base.size() > 100) base.resize(100);
  return Join(DirectoryOf(path), "." + base + ".door-" + std::to_string(getpid()) + "-XXXXXX");
}

int Fault(FileAction action, const std::string& path) {
  const FileFault& fault = InstalledFault();
  return fault ? fault(action, path) : 0;
}

}  // namespace files_internal

void SetFileFault(FileFault fault) { files_internal::InstalledFault() = std::move(fault); }

using files_internal::DirectoryOf;
using files_internal::ErrorFor;
using files_internal::Join;
using files_internal::WriteAll;

namespace {

bool IsDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') ||
          (path[0] >= 'a' && path[0] <= 'z'));
}

// "\" as "/", and a drive letter as its mapped directory or nothing.
std::string UnDos(std::string_view dosPath) {
  std::string path(dosPath);
  for (char& ch : path) {
    if (ch == '\\') ch = '/';
  }
  if (!IsDrive(path)) return path;
  char letter = static_cast<char>(path[0] & ~0x20);
  std::string rest = path.substr(2);
  const char* mapped =
      std::getenv((std::string("DOOR_DRIVE_") + letter).c_str());
  if (mapped == nullptr || *mapped == '\0') return rest.empty() ? "." : rest;
  std::string base = mapped;
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  if (rest.empty()) return base;
  return base.back() == '/' ? base + rest : base + "/" + rest;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `dir` that spells `name` in any case; the smallest such name
// when there are several, so the choice does not depend on readdir order.
std::string CaseMatch(const std::string& dir, const std::string& name) {
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return {};
  std::string best;
  while (const dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (best.empty() || best > entry->d_name) best = entry->d_name;
  }
  closedir(listing);
  return best;
}

// An advisory lock on the whole file, held by the open file (not the
// process), so two writers in one process exclude each other too; a kernel
// without such locks gives the process's lock. It waits in the kernel; the
// holder keeps it for one record's write.
int LockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLKW
  int command = F_OFD_SETLKW;
#else
  int command = F_SETLKW;
#endif
  for (;;) {
    if (fcntl(fd, command, &lock) == 0) return 0;
    if (errno == EINVAL && command != F_SETLKW) {
      command = F_SETLKW;
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

// A shared file opened for writing under its lock. One that another writer
// removed while this one waited for the lock is opened again, so no record
// goes into a file that is no longer there. A file system that keeps no
// locks (ENOLCK) still gets the write, unlocked, as before there were locks.
int OpenLocked(const std::string& path, int flags) {
  for (;;) {
    int fd = open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw ErrorFor(errno, path);
    if (LockWhole(fd) != 0 && errno != ENOLCK && errno != EOPNOTSUPP) {
      int error = errno;
      close(fd);
      throw ErrorFor(error, path);
    }
    struct stat held {};
    if (fstat(fd, &held) != 0 || held.st_nlink > 0) return fd;
    close(fd);
  }
}

// Writes `bytes` at `offset`; on a failure the file is cut back to `keep`,
// so a record the disk cut short is not left half in it.
int WriteWholeAt(int fd, std::string_view bytes, off_t offset, off_t keep) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                       offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      if (ftruncate(fd, keep) != 0) error = error == 0 ? errno : error;
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

off_t LengthOf(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? info.st_size : -1;
}

}  // namespace

std::string NativePath(std::string_view dosPath) {
  std::string path = UnDos(dosPath);
  bool absolute = !path.empty() && path.front() == '/';
  const std::vector<std::string> parts = Components(path);
  // A path that exists as it is spelled needs no search: one stat instead
  // of one a component.
  std::string asSpelled = absolute ? "/" : "";
  for (const std::string& part : parts) asSpelled = Join(asSpelled, part);
  if (!asSpelled.empty() && Exists(asSpelled)) {
    if (!path.empty() && path.back() == '/' && asSpelled.back() != '/') asSpelled += '/';
    return asSpelled;
  }
  std::string resolved = absolute ? "/" : "";
  std::size_t from = 0;
  // Most often only the file itself is missing or spelled otherwise: its
  // directory as spelled then stands, and only the last name is searched.
  if (parts.size() > 1) {
    std::string parent = resolved;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) parent = Join(parent, parts[i]);
    if (Exists(parent)) {
      resolved = parent;
      from = parts.size() - 1;
    }
  }
  bool found = true;  // every component so far exists
  for (std::size_t i = from; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string next = Join(resolved, part);
    // The whole path as spelled was looked for already.
    const bool missing = next == asSpelled || !Exists(next);
    if (found && part != "." && part != ".." && missing) {
      std::string match = CaseMatch(resolved, part);
      if (match.empty()) {
        found = false;
      } else {
        next = Join(resolved, match);
      }
    }
    resolved = next;
  }
  if (!path.empty() && path.back() == '/' && resolved.back() != '/') {
    resolved += '/';
  }
  return resolved;
}

// The one rule by which a name is found in a directory: as spelled, else
// the smallest spelling in another case (NativePath takes the first step
// for a whole path at once).
std::string FindInDirectory(const std::string& directory, const std::string& name) {
  if (name.empty() || name == "." || name == "..") return {};
  if (Exists(Join(directory.empty() ? "." : directory, name))) return name;
  return CaseMatch(directory, name);
}

bool FileExistsAsSpelled(const std::string& nativePath) {
  struct stat info {};
  return stat(nativePath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileExists(std::string_view dosPath) { return FileExistsAsSpelled(NativePath(dosPath)); }

bool IsSymbolicLink(std::string_view dosPath) {
  struct stat info {};
  return lstat(NativePath(dosPath).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool AnythingNamed(std::string_view dosPath) {
  struct stat info {};
  return lstat(NativePath(dosPath).c_str(), &info) == 0;
}

std::int64_t FileSize(std::string_view dosPath) {
  struct stat info {};
  if (stat(NativePath(dosPath).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::int64_t>(info.st_size);
}

void SyncFile(std::string_view dosPath) {
  std::string path = NativePath(dosPath);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ErrorFor(errno, path);
  int error = files_internal::Fault(FileAction::kSync, path);
  if (error == 0 && fsync(fd) != 0) error = errno;
  close(fd);
  if (error != 0) throw ErrorFor(error, path);
}

std::string ReadFile(std::string_view dosPath) {
  std::string path = NativePath(dosPath);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ErrorFor(errno, path);
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      close(fd);
      throw ErrorFor(error, path);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return content;
}

bool FileHolds(std::string_view dosPath, std::string_view content) {
  const std::string path = NativePath(dosPath);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::size_t>(info.st_size) == content.size();
  // One byte more than expected is read, so a file that grew meanwhile
  // does not pass.
  std::string held(content.size() + 1, '\0');
  std::size_t got = 0;
  while (same && got < held.size()) {
    const ssize_t n = read(fd, held.data() + got, held.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return same && got == content.size() && std::string_view(held).substr(0, got) == content;
}

namespace {

// A file that is not there yet appears with its first record whole: the
// record is written to a temporary file beside it, which is then linked to
// the name, so a writer killed half-way leaves no empty or half file (only
// a temporary, which goes with the next first record). False when another
// writer made the file first, or the file system links no files: the record
// is then appended as to any file.
bool CreateWhole(const std::string& path, std::string_view record, bool ownerOnly) {
  RemoveLeftoverTemporaries(path);
  std::string temp = files_internal::TempPattern(path);
  int fd = mkstemp(temp.data());
  if (fd < 0) throw ErrorFor(errno, path);
  mode_t mask = umask(0);
  umask(mask);
  int error = fchmod(fd, ownerOnly ? 0600 : 0644 & ~mask) == 0 ? 0 : errno;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd, record)) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  const bool linked = error == 0 && link(temp.c_str(), path.c_str()) == 0;
  unlink(temp.c_str());
  if (error != 0) throw ErrorFor(error, path);
  return linked;
}

// The end is taken under the lock, so the length the record is cut back to
// is the one it was written after. O_APPEND still puts the record at the
// very end should a writer that takes no lock have added to the file.
void Append(std::string_view dosPath, std::string_view record, bool ownerOnly) {
  std::string path = NativePath(dosPath);
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 && errno == ENOENT && CreateWhole(path, record, ownerOnly))
    return;
  int fd = OpenLocked(path, O_WRONLY | O_APPEND);
  const off_t end = LengthOf(fd);
  int error = end < 0 ? errno : 0;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd, record)) {
    error = errno;
    if (ftruncate(fd, end) != 0 && error == 0) error = errno;
  }
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw ErrorFor(error, path);
}

}  // namespace

void AppendFile(std::string_view dosPath, std::string_view record) {
  Append(dosPath, record, false);
}

void WriteRecordsAtEnd(std::string_view dosPath,
                       const std::vector<std::string>& records,
                       RecordPlace place) {
  std::string path = NativePath(dosPath);
  int fd = OpenLocked(path, O_RDWR);
  int error = 0;
  for (const std::string& record : records) {
    const off_t length = LengthOf(fd);
    if (length < 0) {
      error = errno;
      break;
    }
    const auto offset = static_cast<off_t>(place(length));
    error = files_internal::Fault(FileAction::kWrite, path);
    if (error != 0) break;
    error = WriteWholeAt(fd, record, offset, std::min(offset, length));
    if (error != 0) break;
  }
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw ErrorFor(error, path);
}

// Creates the file for its owner alone when it is new (the umask cannot
// widen it), then appends as AppendFile does.
void AppendPrivateFile(std::string_view dosPath, std::string_view record) {
  Append(dosPath, record, true);
}

void RemoveFile(std::string_view dosPath) {
  std::string path = NativePath(dosPath);
  if (unlink(path.c_str()) != 0 && errno != ENOENT) throw ErrorFor(errno, path);
}

void RemoveAllFiles(std::string_view dosDirectory) {
  std::string dir = NativePath(dosDirectory);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) {
    throw FileError{errno == ENOENT || errno == ENOTDIR ? kPathNotFound
                                                         : ErrorCodeFor(errno, dir),
                    dir};
  }
  std::vector<std::string> files;
  while (const dirent* entry = readdir(listing)) {
    std::string path = dir + "/" + entry->d_name;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
      files.push_back(std::move(path));
  }
  closedir(listing);
  for (const std::string& path : files) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) throw ErrorFor(errno, path);
  }
}

int ErrorCodeFor(int errnoValue, std::string_view dosPath) {
  switch (errnoValue) {
    case ENOENT: {
      struct stat info {};
      std::string dir = DirectoryOf(NativePath(dosPath));
      bool dirExists = stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      return dirExists ? kFileNotFound : kPathNotFound;
    }
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    case ENAMETOOLONG:
    case EINVAL:
      return kBadFileName;
    case EISDIR:
    case ELOOP:
      return kPathFileAccessError;
    case EMFILE:
    case ENFILE:
      return 67;  // too many files
    case EBUSY:
    case ETXTBSY:
      return kPermissionDenied;
    default:
      return kDeviceIoError;
  }
}

// One pread() loop: a record file is read where the record is, never whole.
std::string ReadRecord(std::string_view dosPath, std::int64_t offset,
                       std::size_t length) {
  std::string path = NativePath(dosPath);
  if (offset < 0) throw FileError{kBadRecordNumber, path};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ErrorFor(errno, path);
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = pread(fd, bytes.data() + got, length - got,
                      static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      close(fd);
      throw ErrorFor(error, path);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return bytes;
}

// The record goes where it belongs with pwrite(), so the records of other
// callers around it are never rewritten.
void WriteRecord(std::string_view dosPath, std::int64_t offset,
                 std::string_view bytes) {
  std::string path = NativePath(dosPath);
  if (offset < 0) throw FileError{kBadRecordNumber, path};
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw ErrorFor(errno, path);
  int error = files_internal::Fault(FileAction::kWrite, path);
  std::size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                       static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw ErrorFor(error, path);
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The file itself when it is there, else the directory it would be made in.
std::string ExistingPartOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? path : DirectoryOf(path);
}

// Whether a directory takes new entries: for root this fails only on a file
// system mounted read-only.
int DirectoryRefuses(const std::string& dir) {
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  return access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

// Opening for writing changes nothing in the file (no O_CREAT, no O_TRUNC).
void CheckWritable(std::string_view dosPath) {
  const std::string path = NativePath(dosPath);
  int error = files_internal::Fault(FileAction::kCheck, path);
  struct stat info {};
  if (error == 0 && stat(path.c_str(), &info) == 0) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) error = errno;
    else close(fd);
  } else if (error == 0) {
    error = DirectoryRefuses(DirectoryOf(path));
  }
  if (error != 0) throw ErrorFor(error, path);
}

void CheckWritableDirectory(std::string_view dosPath) {
  std::string path = NativePath(dosPath);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  int error = files_internal::Fault(FileAction::kCheck, path);
  if (error == 0) error = DirectoryRefuses(path);
  if (error == ENOENT || error == ENOTDIR) throw FileError{kPathNotFound, path};
  if (error != 0) throw ErrorFor(error, path);
}

void CheckReadable(std::string_view dosPath) {
  const std::string path = NativePath(dosPath);
  int error = files_internal::Fault(FileAction::kCheck, path);
  if (error == 0) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) error = errno;
    else close(fd);
  }
  if (error != 0) throw ErrorFor(error, path);
}

std::int64_t FreeBytes(std::string_view dosPath) {
  const std::string path = ExistingPartOf(NativePath(dosPath));
  if (files_internal::Fault(FileAction::kFreeSpace, path) != 0) return 0;
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

bool DirectoryExists(std::string_view dosPath) { return IsDirectory(NativePath(dosPath)); }

std::vector<std::string> FilesEndingIn(std::string_view dosDirectory, std::string_view suffix) {
  std::vector<std::string> names;
  const std::string dir = NativePath(dosDirectory);
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() < suffix.size() || name[0] == '.') continue;
    if (strcasecmp(name.c_str() + name.size() - suffix.size(), std::string(suffix).c_str()) != 0)
      continue;
    struct stat info {};
    if (stat(Join(dir, name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform
