// Whole-file rewrites: a new file beside the one it replaces (where a
// symbolic link points), given the old one's owner, group and mode, written
// whole and renamed over it, so a reader sees the old file or the new one.
// The flushes to disk (the file before the rename, its directory after) are
// what survives a power cut, and what a rewrite costs most: each waits for
// the disk, and a BBS whose nodes all hang up at once waits for all of them.
// So the caller says whether the file needs them (Durability). The
// temporary file carries the name of the file and of its writer's process,
// so what a killed writer left is known and removed by the next run's first
// rewrite of that file. Every whole-file write of the door (appends that
// make a file, journals) names its temporaries so; one scheme, one clean-up.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/linux/files_internal.h"
#include "platform/linux/unique_fd.h"

namespace platform {
namespace {

using files_internal::DirectoryOf;
using files_internal::ErrorFor;
using files_internal::Join;
using files_internal::WriteAll;

// The file a path names once its symbolic links are followed: a BBS that
// links each node's drop file elsewhere reads the file the link names.
// A link to a file that does not exist yet names where it will be.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) throw ErrorFor(errno, path);
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : Join(DirectoryOf(path), target);
  }
  throw ErrorFor(ELOOP, path);
}

// What a replacement takes over from the file it replaces: the mode, and the
// owner and group where this process may give them (root may; anyone may
// keep a file's own owner and a group of theirs). A new file gets 0644 as
// the umask allows.
struct Ownership {
  bool existed = false;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0644;
};

Ownership OwnershipOf(const std::string& path) {
  Ownership own;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    own = {true, info.st_uid, info.st_gid, info.st_mode & 07777};
    return own;
  }
  mode_t mask = umask(0);
  umask(mask);
  own.mode = 0644 & ~mask;
  return own;
}

// The owner first: a change of owner may clear the set-id bits, which the
// mode then puts back.
bool TakeOwnership(int fd, const Ownership& own) {
  if (own.existed && fchown(fd, own.owner, own.group) != 0) {
    if (fchown(fd, static_cast<uid_t>(-1), own.group) != 0) errno = 0;
  }
  return fchmod(fd, own.mode) == 0;
}

// Temporary files are named after the file they become and the process
// that writes them: ".DOOR.SYS.door-1234-XXXXXX". So the next run on that
// file knows them, and knows whether their writer is still alive.
std::string TempPrefix(const std::string& path) {
  std::string base = path.substr(path.rfind('/') + 1);
  if (base.size() > 100) base.resize(100);
  return "." + base + ".door-";
}

// The writer's process number in a temporary file's name after `prefix`,
// 0 when the name is not one of ours.
pid_t WriterOf(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::size_t dash = name.find('-', prefix.size());
  if (dash == std::string::npos || dash == prefix.size()) return 0;
  pid_t pid = 0;
  for (std::size_t i = prefix.size(); i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

bool WriterGone(pid_t pid) {
  return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

// The writer of a temporary file named ".<file>.door-<pid>-XXXXXX", 0 when
// the name is not one of ours.
pid_t WriterOfAny(const std::string& name) {
  const std::size_t mark = name.rfind(".door-");
  if (name.empty() || name[0] != '.' || mark == std::string::npos || mark == 0) return 0;
  return WriterOf(name, name.substr(0, mark + 6));
}

// Fills the temporary file; false (with errno set) on the first failure.
bool FillTemp(int fd, const Ownership& own, std::string_view content,
              bool flush) {
  return TakeOwnership(fd, own) && WriteAll(fd, content) &&
         (!flush || fsync(fd) == 0);
}

}  // namespace

namespace files_internal {

std::string TempPattern(const std::string& path) {
  return Join(DirectoryOf(path), TempPrefix(path) + std::to_string(getpid()) + "-XXXXXX");
}

// What killed writers left is removed once a run for each file: a door
// rewrites its drop file several times in a call, and a listing of the
// directory for each would cost more than the rewrite itself.
bool FirstCleanUp(const std::string& target) {
  static std::mutex guard;
  static std::set<std::string> cleaned;
  const std::lock_guard<std::mutex> hold(guard);
  return cleaned.insert(target).second;
}

void RemoveLeftovers(const std::string& target, bool ownerOnly) {
  const std::string dir = DirectoryOf(target);
  const std::string prefix = TempPrefix(target);
  const std::string oldName = target.substr(target.rfind('/') + 1) + ".new";
  for (const DirectoryEntry& entry : Entries(dir)) {
    if (WriterGone(WriterOf(entry.name, prefix)) || (ownerOnly && entry.name == oldName))
      unlink(Join(dir, entry.name).c_str());
  }
}

// Renamed without replacing where the file system can, so nothing is left
// to remove; where it cannot, linked and then unlinked (a failure of that
// unlink leaves a temporary whose name marks it for removal).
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

}  // namespace files_internal

// A reader sees the old file or the new one, never a half-written one; the
// temporary file never outlives a failure, and one that outlived a killed
// process goes with the first replace of the file in this process. The
// temporary is made by mkstemp (O_EXCL): nothing planted under its name is
// written through.
void ReplaceFile(std::string_view dosPath, std::string_view content, FileOptions options) {
  const bool flush = options.durable;
  // Owner-only, the name itself is replaced, a link there included: the
  // file it named is never written.
  std::string path = NativePath(dosPath);
  if (!options.ownerOnly) path = FollowLinks(path);
  std::string dir = DirectoryOf(path);
  if (files_internal::FirstCleanUp(path)) files_internal::RemoveLeftovers(path, options.ownerOnly);
  std::string temp = files_internal::TempPattern(path);
  Ownership own;
  if (options.ownerOnly) own.mode = 0600;
  else own = OwnershipOf(path);
  UniqueFd fd(mkstemp(temp.data()));
  if (!fd) throw ErrorFor(errno, path);
  int error = FillTemp(fd.get(), own, content, flush) ? 0 : errno;
  if (error == 0) error = files_internal::Fault(FileAction::kWrite, path);
  const int closed = fd.Close();
  if (error == 0) error = closed;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error == 0) {
    if (flush) files_internal::SyncDirectory(dir);
    return;
  }
  unlink(temp.c_str());
  throw ErrorFor(error, path);
}

void RemoveLeftoverTemporaries(std::string_view dosPath) {
  try {
    const std::string path = FollowLinks(NativePath(dosPath));
    files_internal::FirstCleanUp(path);
    files_internal::RemoveLeftovers(path, false);
  } catch (const FileError&) {
    // A link that cannot be followed leaves nothing of ours to remove.
  }
}

void RemoveLeftoverTemporariesIn(std::string_view dosDirectory) {
  const std::string dir = NativePath(dosDirectory);
  for (const DirectoryEntry& entry : files_internal::Entries(dir)) {
    if (WriterGone(WriterOfAny(entry.name))) unlink(Join(dir, entry.name).c_str());
  }
}

}  // namespace platform
