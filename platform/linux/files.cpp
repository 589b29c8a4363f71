// Files as the door names them, on a POSIX file system. DOS paths are turned
// into native ones (separators, drive letters, letter case), whole-file
// rewrites go through a flushed temporary file and rename(), and an append is
// one write() on an O_APPEND descriptor so records from several nodes never
// interleave. Failures become FileError with the door's error numbers.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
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

// The entry of `dir` that spells `name` in another case; the smallest such
// name when there are several, so the choice does not depend on readdir order.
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

// The mode a replacement gets: that of the file it replaces, or 0644 as the
// umask allows.
mode_t ReplacementMode(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0644 & ~mask;
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Fills the temporary file; false (with errno set) on the first failure.
bool FillTemp(int fd, const std::string& target, std::string_view content) {
  return fchmod(fd, ReplacementMode(target)) == 0 && WriteAll(fd, content) &&
         fsync(fd) == 0;
}

}  // namespace

std::string NativePath(std::string_view dosPath) {
  std::string path = UnDos(dosPath);
  bool absolute = !path.empty() && path.front() == '/';
  std::string resolved = absolute ? "/" : "";
  bool found = true;  // every component so far exists
  for (const std::string& part : Components(path)) {
    std::string next = Join(resolved, part);
    if (found && part != "." && part != ".." && !Exists(next)) {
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

bool FileExists(std::string_view dosPath) {
  struct stat info {};
  return stat(NativePath(dosPath).c_str(), &info) == 0 && S_ISREG(info.st_mode);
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

// A reader sees the old file or the new one, never a half-written one; the
// temporary file never outlives a failure.
void ReplaceFile(std::string_view dosPath, std::string_view content) {
  std::string path = NativePath(dosPath);
  std::string dir = DirectoryOf(path);
  std::string temp = Join(dir, ".door-XXXXXX");
  int fd = mkstemp(temp.data());
  if (fd < 0) throw ErrorFor(errno, path);
  int error = FillTemp(fd, path, content) ? 0 : errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error == 0) {
    SyncDirectory(dir);
    return;
  }
  unlink(temp.c_str());
  throw ErrorFor(error, path);
}

void AppendFile(std::string_view dosPath, std::string_view record) {
  std::string path = NativePath(dosPath);
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw ErrorFor(errno, path);
  int error = WriteAll(fd, record) ? 0 : errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw ErrorFor(error, path);
}

void AppendPrivateFile(std::string_view dosPath, std::string_view record) {
  std::string path = NativePath(dosPath);
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (fchmod(fd, 0600) != 0) {
      int error = errno;
      close(fd);
      throw ErrorFor(error, path);
    }
  } else if (errno == EEXIST) {
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (fd < 0) throw ErrorFor(errno, path);
  int error = WriteAll(fd, record) ? 0 : errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw ErrorFor(error, path);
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
  int error = 0;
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

}  // namespace platform
