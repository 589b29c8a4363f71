// Directories on a POSIX file system: listings by readdir(), real paths by
// realpath(), moves by rename() with a copy for another file system.
#include "platform/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files.h"
#include "platform/linux/files_internal.h"

namespace platform {
namespace {

using files_internal::ErrorFor;
using files_internal::WriteAll;

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The copy for a move across file systems: the target is whole on disk
// before the source goes.
void CopyThenRemove(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw ErrorFor(errno, from);
  struct stat info {};
  fstat(in, &info);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                 info.st_mode & 0777);
  if (out < 0) {
    int error = errno;
    close(in);
    throw ErrorFor(error, to);
  }
  int error = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    if (!WriteAll(out, std::string_view(buffer, std::size_t(n)))) {
      error = errno;
      break;
    }
  }
  if (error == 0 && fsync(out) != 0) error = errno;
  if (close(out) != 0 && error == 0) error = errno;
  close(in);
  if (error != 0) {
    unlink(to.c_str());
    throw ErrorFor(error, to);
  }
  if (unlink(from.c_str()) != 0 && errno != ENOENT) throw ErrorFor(errno, from);
}

}  // namespace

std::vector<std::string> ListFiles(std::string_view dosDirectory) {
  std::string dir = WithoutTrailingSlash(NativePath(dosDirectory));
  std::vector<std::string> names;
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    std::string path = (dir.empty() ? "." : dir) + "/" + entry->d_name;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
      names.emplace_back(entry->d_name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListDirectories(std::string_view dosDirectory) {
  std::string dir = WithoutTrailingSlash(NativePath(dosDirectory));
  if (dir.empty()) dir = ".";
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (stat((dir + "/" + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      names.emplace_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

std::string RealPath(std::string_view dosPath) {
  std::string path = NativePath(dosPath);
  if (path.empty()) path = ".";
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result = resolved;
  std::free(resolved);
  return result;
}

void MakePrivate(std::string_view dosPath) {
  std::string path = NativePath(dosPath);
  if (chmod(path.c_str(), 0600) != 0) throw ErrorFor(errno, path);
}

void MakePrivateDirectory(std::string_view dosPath) {
  std::string path = WithoutTrailingSlash(NativePath(dosPath));
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string above = path.substr(0, slash);
    if (mkdir(above.c_str(), 0777) != 0 && errno != EEXIST) throw ErrorFor(errno, above);
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) throw ErrorFor(errno, path);
  if (chmod(path.c_str(), 0700) != 0) throw ErrorFor(errno, path);
}

void MoveFile(std::string_view fromDosPath, std::string_view toDosPath) {
  std::string from = NativePath(fromDosPath);
  std::string to = NativePath(toDosPath);
  if (rename(from.c_str(), to.c_str()) == 0) return;
  if (errno != EXDEV) throw ErrorFor(errno, from);
  CopyThenRemove(from, to);
}

}  // namespace platform
