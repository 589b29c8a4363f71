// Directories on a POSIX file system: listings by readdir() (files_internal
// Entries, the one loop over a directory), real paths by
// realpath(), moves by rename() with a copy for another file system.
#include "platform/directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files.h"
#include "platform/linux/files_internal.h"
#include "platform/linux/unique_fd.h"

namespace platform {
namespace {

using files_internal::ErrorFor;
using files_internal::WriteAll;

// Strips every slash at the end but never the first character, so "/a//" gives "/a" and "/" stays
// the root.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The copy for a move across file systems: the target is whole on disk
// before the source goes.
void CopyThenRemove(const std::string& from, const std::string& to) {
  const UniqueFd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) throw ErrorFor(errno, from);
  struct stat info {};
  fstat(in.get(), &info);
  // O_NOFOLLOW makes a symbolic link at the target fail the open, so the file it names is not
  // overwritten; the source is still untouched then.
  UniqueFd out(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                    info.st_mode & 0777));
  if (!out) throw ErrorFor(errno, to);
  int error = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    if (!WriteAll(out.get(), std::string_view(buffer, std::size_t(n)))) {
      error = errno;
      break;
    }
  }
  if (error == 0 && fsync(out.get()) != 0) error = errno;
  // Closing can report a write failure too, so its result counts, but an earlier error is kept as
  // the cause.
  const int closed = out.Close();
  if (error == 0) error = closed;
  if (error != 0) {
    // A partial copy goes, and the source, not yet unlinked, still holds the content.
    unlink(to.c_str());
    throw ErrorFor(error, to);
  }
  // A source that has already gone is as good as removed.
  if (unlink(from.c_str()) != 0 && errno != ENOENT) throw ErrorFor(errno, from);
}

}  // namespace

std::vector<DirectoryEntry> ListDirectory(std::string_view dosDirectory) {
  return files_internal::Entries(WithoutTrailingSlash(NativePath(dosDirectory)));
}

// Only directories are left out: links, even to directories, and pipes are listed.
std::vector<std::string> ListFiles(std::string_view dosDirectory) {
  std::vector<std::string> names;
  for (DirectoryEntry& entry : ListDirectory(dosDirectory)) {
    if (entry.kind != EntryKind::kDirectory) names.push_back(std::move(entry.name));
  }
  return names;
}

std::string RealPath(std::string_view dosPath) {
  std::string path = NativePath(dosPath);
  if (path.empty()) path = ".";
  // With a null buffer realpath() allocates the result, which is freed here once copied. A path
  // that cannot be resolved gives an empty string.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result = resolved;
  std::free(resolved);
  return result;
}

void MakePrivateDirectory(std::string_view dosPath) {
  // With a slash left at the end, the loop would make the last directory itself with the wider
  // mode.
  std::string path = WithoutTrailingSlash(NativePath(dosPath));
  // Starts past a leading slash: "/a/b/c" makes "/a" and "/a/b" here, and "/a/b/c" below.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string above = path.substr(0, slash);
    if (mkdir(above.c_str(), 0777) != 0 && errno != EEXIST) throw ErrorFor(errno, above);
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) throw ErrorFor(errno, path);
  // mkdir() leaves an existing directory's mode alone, so it is set here.
  if (chmod(path.c_str(), 0700) != 0) throw ErrorFor(errno, path);
}

void MoveFile(std::string_view fromDosPath, std::string_view toDosPath) {
  std::string from = NativePath(fromDosPath);
  std::string to = NativePath(toDosPath);
  if (rename(from.c_str(), to.c_str()) == 0) return;
  // Only EXDEV, a target on another file system, leads to the copy.
  if (errno != EXDEV) throw ErrorFor(errno, from);
  CopyThenRemove(from, to);
}

}  // namespace platform
