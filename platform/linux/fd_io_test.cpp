// Writing to a caller who stopped reading: the write sleeps while the
// descriptor is full, and a stop signal or the hang-up of the line's input
// ends it at once, also after a write that went out only in part. The
// blocked writers run in child processes, so that a write that never comes
// back fails the test instead of hanging it.
#include "platform/linux/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/linux/signals.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using std::chrono::milliseconds;

// More than any pipe or socket buffer takes: the writer blocks for good.
const std::string kFlood(4 << 20, 'x');

enum class Output { kBlockingPipe, kNonBlockingPipe, kBlockingSocket };

const char* NameOf(Output output) {
  switch (output) {
    case Output::kBlockingPipe: return "blocking pipe";
    case Output::kNonBlockingPipe: return "non-blocking pipe";
    case Output::kBlockingSocket: return "blocking socket";
  }
  return "?";
}

// A descriptor pair: the writer's end and the end nobody reads.
struct Channel {
  explicit Channel(Output output) {
    int fds[2];
    if (output == Output::kBlockingSocket) {
      socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
      writeFd = fds[0];
      otherFd = fds[1];
    } else {
      [[maybe_unused]] int ok = pipe(fds);
      writeFd = fds[1];
      otherFd = fds[0];
      if (output == Output::kNonBlockingPipe)
        fcntl(writeFd, F_SETFL, fcntl(writeFd, F_GETFL) | O_NONBLOCK);
    }
    socket = output == Output::kBlockingSocket;
  }
  ~Channel() {
    close(writeFd);
    close(otherFd);
  }
  int writeFd = -1;
  int otherFd = -1;
  bool socket = false;
};

// Waits up to `ms` for `pid`; its exit code, or -1 when it had to be
// killed (it was still writing).
int ExitWithin(pid_t pid, int ms) {
  auto deadline = std::chrono::steady_clock::now() + milliseconds(ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's exit codes: the write gave up (the wanted end), or it claimed
// to have written everything.
constexpr int kGaveUp = 10;
constexpr int kWroteAll = 11;

TEST(WriteFullyTest, AStopSignalEndsAWriteBlockedAfterAPartialWrite) {
  for (Output output : {Output::kBlockingPipe, Output::kNonBlockingPipe,
                        Output::kBlockingSocket}) {
    for (int sig : {SIGHUP, SIGTERM}) {
      Channel channel(output);
      pid_t pid = fork();
      if (pid == 0) {
        InstallSignalHandling();
        ClearStopSignal();
        bool all = WriteFully(channel.writeFd, kFlood,
                              [] { return !StopSignalled(); },
                              {.socket = channel.socket});
        _exit(all ? kWroteAll : kGaveUp);
      }
      // Once part of the flood went out and the rest waits: one signal, as
      // ENiGMA sends, and nothing else.
      ASSERT_TRUE(test_support::WaitUntilBlockedWriting(pid, channel.otherFd))
          << NameOf(output);
      kill(pid, sig);
      EXPECT_EQ(ExitWithin(pid, 3000), kGaveUp)
          << NameOf(output) << ", signal " << sig;
    }
  }
}

TEST(WriteFullyTest, TheHangUpOfTheWatchedInputEndsABlockedWrite) {
  for (Output output : {Output::kBlockingPipe, Output::kNonBlockingPipe,
                        Output::kBlockingSocket}) {
    Channel channel(output);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(input[1]);
      InstallSignalHandling();
      ClearStopSignal();
      bool all = WriteFully(channel.writeFd, kFlood, [] { return true; },
                            {.hangUpFd = input[0], .socket = channel.socket});
      _exit(all ? kWroteAll : kGaveUp);
    }
    close(input[0]);
    ASSERT_TRUE(test_support::WaitUntilBlockedWriting(pid, channel.otherFd)) << NameOf(output);
    close(input[1]);  // the caller's side of the input goes
    EXPECT_EQ(ExitWithin(pid, 3000), kGaveUp) << NameOf(output);
  }
}

TEST(WriteFullyTest, AReaderThatKeepsUpGetsEveryByteInOrder) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + ' ';
  for (Output output : {Output::kBlockingPipe, Output::kNonBlockingPipe,
                        Output::kBlockingSocket}) {
    Channel channel(output);
    std::string got;
    std::thread reader([&] {
      char buffer[1000];  // small reads: the writer often finds it full
      while (got.size() < text.size()) {
        ssize_t n = read(channel.otherFd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
      }
    });
    EXPECT_TRUE(WriteFully(channel.writeFd, text, [] { return true; },
                           {.socket = channel.socket}))
        << NameOf(output);
    reader.join();
    EXPECT_TRUE(got == text) << NameOf(output) << ": " << got.size() << " bytes";
  }
}

TEST(WriteFullyTest, AReaderThatHasGoneFailsTheWrite) {
  for (Output output : {Output::kBlockingPipe, Output::kBlockingSocket}) {
    Channel channel(output);
    close(channel.otherFd);
    channel.otherFd = open("/dev/null", O_RDONLY);
    InstallSignalHandling();  // SIGPIPE ignored, as in the door
    EXPECT_FALSE(WriteFully(channel.writeFd, "hello", [] { return true; },
                            {.socket = channel.socket}))
        << NameOf(output);
  }
}

}  // namespace
}  // namespace platform::posix
