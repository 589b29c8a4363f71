// The owning descriptor: closed when its owner goes or is given another,
// handed on by release, moved with its owner, and its close's error told.
#include "platform/linux/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

int OpenNull() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFdTest, ClosesWhatItHoldsWhenItGoes) {
  int fd = -1;
  {
    const UniqueFd held(OpenNull());
    fd = held.get();
    ASSERT_TRUE(held);
    EXPECT_TRUE(IsOpen(fd));
  }
  EXPECT_FALSE(IsOpen(fd));
}

TEST(UniqueFdTest, ReleaseHandsTheDescriptorOn) {
  UniqueFd held(OpenNull());
  const int fd = held.release();
  EXPECT_FALSE(held);
  EXPECT_EQ(held.get(), -1);
  held.reset();  // holds none: closes nothing
  EXPECT_TRUE(IsOpen(fd));
  close(fd);
}

TEST(UniqueFdTest, ResetClosesTheOldOneAndHoldsTheNew) {
  UniqueFd held(OpenNull());
  const int first = held.get();
  const int second = OpenNull();
  held.reset(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_EQ(held.get(), second);
  EXPECT_TRUE(IsOpen(second));
}

TEST(UniqueFdTest, AMoveTakesTheDescriptorAlongAndClosesTheOneItHad) {
  UniqueFd from(OpenNull());
  UniqueFd to(OpenNull());
  const int moved = from.get();
  const int dropped = to.get();
  to = std::move(from);
  EXPECT_FALSE(from);  // NOLINT(bugprone-use-after-move): moved from is empty
  EXPECT_EQ(to.get(), moved);
  EXPECT_FALSE(IsOpen(dropped));
  const UniqueFd last(std::move(to));
  EXPECT_EQ(last.get(), moved);
  EXPECT_TRUE(IsOpen(moved));
}

// Close says how the close went; a descriptor closed behind its owner's
// back is EBADF, and one held by none is nothing to report.
TEST(UniqueFdTest, CloseTellsItsError) {
  UniqueFd held(OpenNull());
  EXPECT_EQ(held.Close(), 0);
  EXPECT_FALSE(held);
  EXPECT_EQ(held.Close(), 0);
  UniqueFd stale(OpenNull());
  close(stale.get());
  EXPECT_EQ(stale.Close(), EBADF);
}

}  // namespace
}  // namespace platform
