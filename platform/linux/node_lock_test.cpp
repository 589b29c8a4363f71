// The node lock with real locks: two opens of one lock file exclude each
// other as two nodes do, a lock taken is waited for in the clock's wait
// (which ends when it is free, and not before), a node killed holding it
// gives it back with its note left for the next one.
#include "platform/linux/node_lock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/linux/real_clock.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::TempDir;

TEST(NodeLockTest, OneNodeAtATime) {
  TempDir dir;
  const std::string path = dir / "PACKET.LCK";
  RealClock clock;
  PosixNodeLock first(&clock);
  PosixNodeLock second(&clock);
  ASSERT_TRUE(first.Take(path));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(second.Take(path));
  // While the first holds it, the second's wait runs to its end.
  const Millis before = clock.Now();
  clock.Wait(200);
  EXPECT_GE(clock.Now() - before, 150);
  EXPECT_FALSE(second.Held());
  // Given back: the waiting node's wait ends at once, and it holds it.
  first.Release();
  const Millis released = clock.Now();
  while (!second.Held() && clock.Now() - released < 10'000) clock.Wait(10'000);
  EXPECT_TRUE(second.Held());
  EXPECT_LT(clock.Now() - released, 10'000);
  EXPECT_FALSE(first.Take(path));
  second.Release();
  first.Release();
}

TEST(NodeLockTest, AWaitGivenUpTakesNothing) {
  TempDir dir;
  const std::string path = dir / "PACKET.LCK";
  RealClock clock;
  PosixNodeLock holder(&clock);
  PosixNodeLock quitter(&clock);
  PosixNodeLock next(&clock);
  ASSERT_TRUE(holder.Take(path));
  EXPECT_FALSE(quitter.Take(path));
  quitter.Release();  // the caller hung up while waiting
  holder.Release();
  EXPECT_TRUE(next.Take(path));
}

// Another node: a process that takes the lock at `path`, writes `note` in
// it, and then waits for ever (stopped, with `stop`, as a hung holder is).
// Its pid once it holds the lock; -1 when it could not take it.
pid_t HolderProcess(const std::string& path, const std::string& note, bool stop) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    PosixNodeLock held(nullptr);
    if (!held.Take(path)) _exit(1);
    if (!note.empty()) held.WriteNote(note);
    [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
    if (stop) raise(SIGSTOP);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  const bool holds = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (!holds) waitpid(pid, nullptr, 0);
  return holds ? pid : -1;
}

// A node killed with its lock (kill -9 lets it run no clean-up) gives it
// back as its descriptors go; the note it wrote is there for the next.
TEST(NodeLockTest, ANodeKilledHoldingTheLockGivesItBackWithItsNote) {
  TempDir dir;
  const std::string path = dir / "PACKET.LCK";
  const pid_t node = HolderProcess(path, "invoice=35231 14:05:09\r\n", false);
  ASSERT_GT(node, 0);
  RealClock clock;
  PosixNodeLock next(&clock);
  EXPECT_FALSE(next.Take(path));
  kill(node, SIGKILL);
  waitpid(node, nullptr, 0);
  const Millis killed = clock.Now();
  while (!next.Held() && clock.Now() - killed < 10'000) clock.Wait(10'000);
  ASSERT_TRUE(next.Held());
  EXPECT_EQ(next.ReadNote(), "invoice=35231 14:05:09\r\n");
  next.WriteNote("");
  EXPECT_EQ(next.ReadNote(), "");
}

// A holder that hangs (stopped, not killed) keeps its lock: the next node's
// wait runs to the end the door gives it, and the node can give up then, at
// once, leaving nothing behind that would take the lock later.
TEST(NodeLockTest, AWaitBehindAStoppedHolderCanBeGivenUp) {
  TempDir dir;
  const std::string path = dir / "PACKET.LCK";
  const pid_t holder = HolderProcess(path, "", true);
  ASSERT_GT(holder, 0);
  RealClock clock;
  PosixNodeLock waiting(&clock);
  EXPECT_FALSE(waiting.Take(path));
  const Millis before = clock.Now();
  clock.Wait(300);
  EXPECT_GE(clock.Now() - before, 250);
  EXPECT_FALSE(waiting.Held());
  const Millis givingUp = clock.Now();
  waiting.Release();
  EXPECT_LT(clock.Now() - givingUp, 1'000);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  // The lock is free for whoever comes next, not held by a helper left over.
  PosixNodeLock next(&clock);
  EXPECT_TRUE(next.Take(path));
}

// A link planted under the lock file's name is not followed.
TEST(NodeLockTest, ALinkInPlaceOfTheLockFileIsRefused) {
  TempDir dir;
  const std::string target = dir / "elsewhere";
  ASSERT_EQ(symlink(target.c_str(), (dir / "PACKET.LCK").c_str()), 0);
  PosixNodeLock lock(nullptr);
  EXPECT_THROW(lock.Take(dir / "PACKET.LCK"), FileError);
  struct stat info {};
  EXPECT_NE(lstat(target.c_str(), &info), 0) << "made through the link";
}

}  // namespace
}  // namespace platform::posix
