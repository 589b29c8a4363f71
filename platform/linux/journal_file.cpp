// Journal files: made whole by a temporary file renamed into place, added
// to with flushed appends, and held by an open-file lock on the descriptor
// (so two holders in one process exclude each other too, and a process that
// dies, killed or not, lets its journals go). The lock is taken on the
// temporary file before the rename: nobody can take a journal between its
// appearance and its writer's hold on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/linux/files_internal.h"
#include "platform/linux/unique_fd.h"

namespace platform {
namespace {

using files_internal::DirectoryOf;
using files_internal::ErrorFor;
using files_internal::Fault;
using files_internal::WriteAll;

// A write lock on the whole file without waiting: false when another
// holder has it.
bool TryLock(int fd) { return files_internal::LockWhole(fd, false) == 0; }

// True while the descriptor is still the file the path names.
bool StillNamed(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && held.st_nlink > 0 && stat(path.c_str(), &named) == 0 &&
         named.st_ino == held.st_ino && named.st_dev == held.st_dev;
}

}  // namespace

JournalFile::JournalFile(JournalFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

JournalFile& JournalFile::operator=(JournalFile&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

JournalFile::~JournalFile() { Release(); }

JournalFile JournalFile::Create(std::string_view dosPath, std::string_view content) {
  const std::string path = NativePath(dosPath);
  std::string temp = files_internal::TempPattern(path);
  UniqueFd fd(mkstemp(temp.data()));
  if (!fd) throw ErrorFor(errno, path);
  int error = 0;
  if (fchmod(fd.get(), 0600) != 0 || !TryLock(fd.get()) || !WriteAll(fd.get(), content) ||
      fsync(fd.get()) != 0)
    error = errno != 0 ? errno : EIO;
  if (error == 0) error = Fault(FileAction::kWrite, path);
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    throw ErrorFor(error, path);
  }
  try {
    files_internal::SyncDirectory(DirectoryOf(path));
  } catch (const FileError&) {
    // A journal its directory may not keep is no journal: nothing is left
    // that a next holder would act on.
    unlink(path.c_str());
    throw;
  }
  return JournalFile(fd.release(), path);
}

std::optional<JournalFile> JournalFile::Take(std::string_view dosPath) {
  const std::string path = NativePath(dosPath);
  UniqueFd fd(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return std::nullopt;
  // Its holder may have finished and removed it while this one waited.
  if (!TryLock(fd.get()) || !StillNamed(fd.get(), path)) return std::nullopt;
  return JournalFile(fd.release(), path);
}

std::string JournalFile::Read() const {
  std::string content;
  char buffer[4096];
  for (off_t at = 0;;) {
    ssize_t n = pread(fd_, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ErrorFor(errno, path_);
    if (n == 0) return content;
    content.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

// A line the disk cut short is cut off again, so the journal ends in whole
// lines or in one the reader knows to be unfinished (no line end). The line
// is not flushed: a killed process loses none of it, and what a power loss
// takes back only makes the next holder do a step again.
void JournalFile::Add(std::string_view line) {
  if (fd_ < 0) throw FileError{kBadFileNumber, path_};
  const off_t end = lseek(fd_, 0, SEEK_END);
  int error = end < 0 ? errno : Fault(FileAction::kWrite, path_);
  if (error == 0 && !WriteAll(fd_, line)) error = errno;
  if (error != 0 && end >= 0 && ftruncate(fd_, end) != 0) error = error == 0 ? errno : error;
  if (error != 0) throw ErrorFor(error, path_);
}

void JournalFile::Remove() {
  if (fd_ < 0) return;
  const int error = unlink(path_.c_str()) == 0 || errno == ENOENT ? 0 : errno;
  Release();
  if (error != 0) throw ErrorFor(error, path_);
}

void JournalFile::Release() { UniqueFd(std::exchange(fd_, -1)).reset(); }

}  // namespace platform
