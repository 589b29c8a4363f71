// What a paste costs: one long run without a blank typed into an endless
// field of the echo door on a pseudo-terminal in channel mode, as a BBS runs
// a native door, and the door's CPU time from the first byte to the prompt
// of the next field.
//
//   paste-bench BIN_DIR EXAMPLE_BBS_DIR [kilobytes...]
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_door.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

using bench::Child;
using bench::Spawn;

// Writes `input` while reading what comes back, until `needle` has come back
// after all of the input went out (or 120 s pass). The door echoes every
// key, so neither side may wait for the other.
bool Exchange(int fd, const std::string& input, const std::string& needle) {
  auto deadline = Clock::now() + std::chrono::seconds(120);
  std::size_t written = 0;
  std::string tail;  // what came back since the input ended, kept short
  while (Clock::now() < deadline) {
    pollfd p{fd, static_cast<short>(POLLIN | (written < input.size() ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 1000) < 0) return false;
    if (p.revents & POLLIN) {
      char buffer[65536];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      if (written == input.size()) {
        tail.append(buffer, static_cast<std::size_t>(n));
        if (tail.find(needle) != std::string::npos) return true;
        if (tail.size() > 4096) tail.erase(0, tail.size() - needle.size());
      }
    }
    if ((p.revents & POLLOUT) && written < input.size()) {
      ssize_t n = write(fd, input.data() + written, std::min<std::size_t>(4096, input.size() - written));
      if (n > 0) written += static_cast<std::size_t>(n);
    }
    if (p.revents & (POLLERR | POLLHUP)) return false;
  }
  return false;
}

std::string PrepareBbs(const std::string& example) {
  return bench::CopyBbsForRemoteCall(example, "/tmp/door-paste");
}

// The prompt of the echo door's next field, at row 1 column 1.
const std::string kPrompt = "\x1b[1;1f\x1b[1;37;40m> ";

void PasteCost(const std::string& bin, const std::string& dir, int kilobytes) {
  int fd = -1;
  Child door = Spawn({bin + "/echo-door", "DOOR.CFG", "/FD"}, dir);
  fd = door.master;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  bool ok = Exchange(fd, "", "\x1b[6n") && Exchange(fd, "\x1b[1;1R", "\xC3\xA9\x1b[6n") &&
            Exchange(fd, "\x1b[1;3R", kPrompt);
  double before = bench::CpuSecondsOf(door.pid);
  auto start = Clock::now();
  std::string paste(static_cast<std::size_t>(kilobytes) * 1024, 'x');
  for (std::size_t i = 0; i < paste.size(); ++i) paste[i] = static_cast<char>('a' + i % 26);
  ok = ok && Exchange(fd, paste + "\r", kPrompt);
  double cpu = bench::CpuSecondsOf(door.pid) - before;
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  bench::Finish(door);
  if (!ok) {
    std::printf("paste of %d KB without a blank: the field did not end\n", kilobytes);
    return;
  }
  std::printf("paste of %d KB without a blank into an endless field: door CPU %.3f s "
              "(%.2f us a key), %.3f s wall\n",
              kilobytes, cpu, cpu * 1e6 / (kilobytes * 1024.0), wall);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: paste-bench BIN_DIR EXAMPLE_BBS_DIR [kilobytes...]\n");
    return 2;
  }
  std::string bin = fs::absolute(argv[1]).string();
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {256, 1024};
  std::string dir = PrepareBbs(argv[2]);
  for (int kilobytes : sizes) PasteCost(bin, dir, kilobytes);
  fs::remove_all(dir);
  return 0;
}
