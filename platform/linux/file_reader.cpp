// Reading a file a piece at a time through one open descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/linux/files_internal.h"
#include "platform/linux/unique_fd.h"

namespace platform {

FileReader::FileReader(std::string_view dosPath) : path_(NativePath(dosPath)) {
  fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw files_internal::ErrorFor(errno, path_);
}

FileReader::~FileReader() { UniqueFd(fd_).reset(); }

std::string FileReader::Read(std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = read(fd_, bytes.data() + got, length - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw files_internal::ErrorFor(errno, path_);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace platform
