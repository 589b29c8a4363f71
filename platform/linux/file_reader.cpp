// Reading a file a piece at a time through one open descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/files.h"
#include "platform/linux/files_internal.h"
#include "platform/linux/unique_fd.h"

namespace platform {

// Finds the native path and opens it once, throwing when that fails; each Read then goes on from
// the position the descriptor keeps.
FileReader::FileReader(std::string_view dosPath) : path_(NativePath(dosPath)) {
  fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw files_internal::ErrorFor(errno, path_);
}

FileReader::~FileReader() { UniqueFd(fd_).reset(); }

// The bytes are read into room nobody writes before the read does, so a
// short file touches only the memory it fills (a string of `length` would
// be cleared whole first, and a node's heap would keep those pages).
std::string FileReader::Read(std::size_t length) {
  std::unique_ptr<char[]> room(new char[length]);
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = read(fd_, room.get() + got, length - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw files_internal::ErrorFor(errno, path_);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return std::string(room.get(), got);
}

void FileReader::Rewind() {
  if (lseek(fd_, 0, SEEK_SET) != 0) throw files_internal::ErrorFor(errno, path_);
}

}  // namespace platform
