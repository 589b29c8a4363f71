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
#include "platform/linux/unique_fd.h"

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

int LockWhole(int fd, bool wait) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLKW
  int command = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
  int command = wait ? F_SETLKW : F_SETLK;
#endif
  for (;;) {
    if (fcntl(fd, command, &lock) == 0) return 0;
    if (errno == EINVAL && command != F_SETLKW && command != F_SETLK) {
      command = wait ? F_SETLKW : F_SETLK;  // a kernel without open-file locks
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

void SyncDirectory(const std::string& dir, const std::string& forPath) {
  UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) throw ErrorFor(errno, dir);
  int error = forPath.empty() ? 0 : Fault(FileAction::kSync, forPath);
  if (error == 0 && fsync(fd.get()) != 0 && errno != EINVAL) error = errno;
  if (error != 0) throw ErrorFor(error, dir);
}

std::vector<DirectoryEntry> Entries(const std::string& dir) {
  std::vector<DirectoryEntry> entries;
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return entries;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {  // a file system that does not say in the listing
      struct stat info {};
      if (fstatat(dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR
             : S_ISLNK(info.st_mode) ? DT_LNK : DT_FIFO;
    }
    const EntryKind kind = type == DT_REG ? EntryKind::kFile
                           : type == DT_DIR ? EntryKind::kDirectory
                           : type == DT_LNK ? EntryKind::kLink
                                            : EntryKind::kOther;
    entries.push_back({name, kind});
  }
  closedir(listing);
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

bool NarrowToOwner(int fd, const std::string& path) {
  struct stat info {};
  if (fstat(fd, &info) != 0) throw ErrorFor(errno, path);
  if (!S_ISREG(info.st_mode)) throw FileError{kPathFileAccessError, path};
  if ((info.st_mode & 077) == 0) return false;
  if (fchmod(fd, info.st_mode & 07700) != 0) throw ErrorFor(errno, path);
  return true;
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
  if (name == "." || name == "..") return {};
  for (const DirectoryEntry& entry : files_internal::Entries(dir)) {
    if (strcasecmp(entry.name.c_str(), name.c_str()) == 0) return entry.name;
  }
  return {};
}

// A shared file opened for writing under its lock, and what it is as it
// is held (`held`). One that another writer removed while this one waited
// for the lock is opened again, so no record goes into a file that is no
// longer there. A file system that keeps no locks (ENOLCK) still gets the
// write, unlocked, as before there were locks. Owner-only, no link is
// followed at the name, the open does not wait on a FIFO planted there, and
// anything but a regular file is refused before it is locked or written.
UniqueFd OpenLocked(const std::string& path, int flags, bool ownerOnly, struct stat& held) {
  if (ownerOnly) flags |= O_NOFOLLOW | O_NONBLOCK;
  for (;;) {
    UniqueFd fd(open(path.c_str(), flags | O_CREAT | O_CLOEXEC, ownerOnly ? 0600 : 0644));
    if (!fd) throw ErrorFor(errno, path);
    if (ownerOnly) {
      if (fstat(fd.get(), &held) != 0) throw ErrorFor(errno, path);
      if (!S_ISREG(held.st_mode)) throw FileError{kPathFileAccessError, path};
    }
    if (files_internal::LockWhole(fd.get()) != 0 && errno != ENOLCK && errno != EOPNOTSUPP)
      throw ErrorFor(errno, path);
    if (fstat(fd.get(), &held) != 0 || held.st_nlink > 0) return fd;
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

// Reads the whole of an open file from where it stands; false, with errno
// set, on a failure.
bool ReadAll(int fd, std::string& content) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    content.append(buffer, static_cast<std::size_t>(n));
  }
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

std::optional<std::int64_t> FileLength(std::string_view dosPath) {
  struct stat info {};
  const std::string path = NativePath(dosPath);
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw ErrorFor(errno, path);
  }
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(info.st_size);
}

void SyncFile(std::string_view dosPath) {
  std::string path = NativePath(dosPath);
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw ErrorFor(errno, path);
  int error = files_internal::Fault(FileAction::kSync, path);
  if (error == 0 && fsync(fd.get()) != 0) error = errno;
  if (error != 0) throw ErrorFor(error, path);
}

std::string ReadFile(std::string_view dosPath) {
  std::string path = NativePath(dosPath);
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw ErrorFor(errno, path);
  std::string content;
  if (!ReadAll(fd.get(), content)) throw ErrorFor(errno, path);
  return content;
}

bool FileHolds(std::string_view dosPath, std::string_view content) {
  const std::string path = NativePath(dosPath);
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return false;
  const int fd = file.get();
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
  return same && got == content.size() && std::string_view(held).substr(0, got) == content;
}

namespace {

// A file that is not there yet appears with its first record whole: the
// record is written to a temporary file beside it, which is then put in
// place under the name (a link planted meanwhile keeps the name, nothing is
// written through it), so a writer killed half-way leaves no empty or half
// file (only a temporary, which its name and its writer's death mark for
// removal). False when another writer made the file first, or the file
// system links no files: the record is then appended as to any file.
bool CreateWhole(const std::string& path, std::string_view record, FileOptions options) {
  if (files_internal::FirstCleanUp(path)) files_internal::RemoveLeftovers(path, false);
  std::string temp = files_internal::TempPattern(path);
  UniqueFd fd(mkstemp(temp.data()));
  if (!fd) throw ErrorFor(errno, path);
  mode_t mode = 0600;
  if (!options.ownerOnly) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0644 & ~mask;
  }
  int error = fchmod(fd.get(), mode) == 0 ? 0 : errno;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd.get(), record)) error = errno;
  // Not yet under its name: a failed flush here leaves no record behind,
  // so the fault hook asks only once it is linked in (the directory's).
  if (error == 0 && options.durable && fsync(fd.get()) != 0) error = errno;
  const int closed = fd.Close();
  if (error == 0) error = closed;
  if (error != 0) {
    unlink(temp.c_str());
    throw ErrorFor(error, path);
  }
  // A file system that cannot put it in place so gets the record appended
  // as to any file (whose open then meets what is wrong, if anything is).
  const bool placed = files_internal::PutInPlace(temp, path, error);
  if (placed && options.durable) files_internal::SyncDirectory(DirectoryOf(path), path);
  return placed;
}

}  // namespace

// The end is taken under the lock, so the length the record is cut back to
// is the one it was written after. O_APPEND still puts the record at the
// very end should a writer that takes no lock have added to the file.
bool AppendFile(std::string_view dosPath, std::string_view record, FileOptions options) {
  const std::string path = NativePath(dosPath);
  struct stat info {};
  const bool existed = lstat(path.c_str(), &info) == 0 || errno != ENOENT;
  if (!existed && CreateWhole(path, record, options)) return false;
  UniqueFd fd = OpenLocked(path, O_WRONLY | O_APPEND, options.ownerOnly, info);
  const bool narrowed = options.ownerOnly && files_internal::NarrowToOwner(fd.get(), path);
  const off_t end = info.st_size;
  int error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd.get(), record)) {
    error = errno;
    if (ftruncate(fd.get(), end) != 0 && error == 0) error = errno;
  }
  if (error == 0 && options.durable) error = files_internal::Fault(FileAction::kSync, path);
  if (error == 0 && options.durable && fsync(fd.get()) != 0) error = errno;
  // A file this append made and could not fill goes again: no empty file
  // is left behind.
  if (error != 0 && !existed && end == 0) unlink(path.c_str());
  const int closed = fd.Close();
  if (error == 0) error = closed;
  if (error != 0) throw ErrorFor(error, path);
  return narrowed;
}

void WriteRecordsAtEnd(std::string_view dosPath,
                       const std::vector<std::string>& records,
                       RecordPlace place) {
  std::string path = NativePath(dosPath);
  struct stat held {};
  UniqueFd fd = OpenLocked(path, O_RDWR, false, held);
  int error = 0;
  for (const std::string& record : records) {
    const off_t length = LengthOf(fd.get());
    if (length < 0) {
      error = errno;
      break;
    }
    const auto offset = static_cast<off_t>(place(length));
    error = files_internal::Fault(FileAction::kWrite, path);
    if (error != 0) break;
    error = WriteWholeAt(fd.get(), record, offset, std::min(offset, length));
    if (error != 0) break;
  }
  const int closed = fd.Close();
  if (error == 0) error = closed;
  if (error != 0) throw ErrorFor(error, path);
}

void RemoveFile(std::string_view dosPath, FileOptions options) {
  std::string path = NativePath(dosPath);
  if (unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return;
    throw ErrorFor(errno, path);
  }
  if (options.durable) files_internal::SyncDirectory(DirectoryOf(path), path);
}

// O_EXCL: the name is made by this open or not at all, and a link planted
// under it is never followed.
void CreateFile(std::string_view dosPath, std::string_view content, FileOptions options) {
  const std::string path = NativePath(dosPath);
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                   options.ownerOnly ? 0600 : 0644));
  if (!fd && errno == EEXIST) throw FileError{kFileAlreadyExists, path};
  if (!fd) throw ErrorFor(errno, path);
  int error = options.ownerOnly && fchmod(fd.get(), 0600) != 0 ? errno : 0;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  if (error == 0 && !WriteAll(fd.get(), content)) error = errno;
  if (error == 0 && options.durable) error = files_internal::Fault(FileAction::kSync, path);
  if (error == 0 && options.durable && fsync(fd.get()) != 0) error = errno;
  const int closed = fd.Close();
  if (error == 0) error = closed;
  if (error != 0) {
    unlink(path.c_str());
    throw ErrorFor(error, path);
  }
  if (options.durable) files_internal::SyncDirectory(DirectoryOf(path), path);
}

void MakeOwnerOnly(std::string_view dosPath) {
  const std::string path = NativePath(dosPath);
  // Non-blocking: a FIFO planted under the name must not hang the open.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) throw ErrorFor(errno, path);
  files_internal::NarrowToOwner(fd.get(), path);
  if (const int error = fd.Close(); error != 0) throw ErrorFor(error, path);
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
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw ErrorFor(errno, path);
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = pread(fd.get(), bytes.data() + got, length - got,
                      static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ErrorFor(errno, path);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

// The record goes where it belongs with pwrite(), so the records of other
// callers around it are never rewritten.
void WriteRecord(std::string_view dosPath, std::int64_t offset,
                 std::string_view bytes) {
  std::string path = NativePath(dosPath);
  if (offset < 0) throw FileError{kBadRecordNumber, path};
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) throw ErrorFor(errno, path);
  int error = files_internal::Fault(FileAction::kWrite, path);
  std::size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    ssize_t n = pwrite(fd.get(), bytes.data() + done, bytes.size() - done,
                       static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  const int closed = fd.Close();
  if (error == 0) error = closed;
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
    if (!UniqueFd(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))) error = errno;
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
    if (!UniqueFd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))) error = errno;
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

// Entries the listing cannot say are regular files (a link) are asked of the
// file they lead to.
std::vector<std::string> FilesEndingIn(std::string_view dosDirectory, std::string_view suffix) {
  std::vector<std::string> names;
  const std::string dir = NativePath(dosDirectory);
  for (const DirectoryEntry& entry : files_internal::Entries(dir)) {
    const std::string& name = entry.name;
    if (name.size() < suffix.size() || name[0] == '.') continue;
    if (strcasecmp(name.c_str() + name.size() - suffix.size(), std::string(suffix).c_str()) != 0)
      continue;
    struct stat info {};
    if (entry.kind == EntryKind::kFile ||
        (entry.kind != EntryKind::kDirectory && stat(Join(dir, name).c_str(), &info) == 0 &&
         S_ISREG(info.st_mode)))
      names.push_back(name);
  }
  return names;
}

}  // namespace platform
