// The activity log: the line's form, one line per event whatever the event
// holds, and whole lines when many nodes write at once.
#include "door/activity_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "door/widget_test_support.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

class ActivityLogTest : public ::testing::Test {
 protected:
  ActivityLogTest() {
    fixture.state().node = 3;
    fixture.door().caller.userFullName = "JOHN Q PUBLIC";
  }
  widget_test::ScratchDir dir;
  testing_fakes::DoorFixture fixture;
};

TEST_F(ActivityLogTest, ALinePerEventWithTheMomentTheNodeAndTheCaller) {
  LogActivity("entered the door");
  fixture.clock().Advance(61000);
  LogActivity("wrote on the wall:\r\nhello");
  EXPECT_EQ(dir.Read("ACTIVITY.LOG"),
            "12-22-2026 14:00:00 Node 3 JOHN Q PUBLIC: entered the door\r\n"
            "12-22-2026 14:01:01 Node 3 JOHN Q PUBLIC: wrote on the wall:  hello\r\n");
  LogActivity("elsewhere", "OTHER.LOG");
  EXPECT_EQ(platform::SplitLines(dir.Read("OTHER.LOG")).size(), 1u);
}

TEST_F(ActivityLogTest, ANodeThatCannotWriteItsLogSaysWhy) {
  EXPECT_THROW(LogActivity("x", "NO/SUCH/DIR/A.LOG"), platform::FileError);
}

// Four nodes writing 200 events each at the same time lose no line and mix
// none.
TEST_F(ActivityLogTest, ManyNodesAppendWholeLines) {
  constexpr int kNodes = 4;
  constexpr int kEvents = 200;
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; ++node) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      fixture.state().node = node;
      for (int i = 0; i < kEvents; ++i)
        LogActivity("event " + std::to_string(i) + " " + std::string(100, 'x'));
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
  }
  std::vector<std::string> lines = platform::SplitLines(dir.Read("ACTIVITY.LOG"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kNodes * kEvents));
  std::map<int, int> perNode;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.substr(line.size() - 100), std::string(100, 'x')) << line;
    ++perNode[line[25] - '0'];  // "MM-DD-YYYY hh:mm:ss Node N"
  }
  for (int node = 1; node <= kNodes; ++node) EXPECT_EQ(perNode[node], kEvents);
}

}  // namespace
}  // namespace door
