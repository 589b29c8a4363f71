// The configuration file split: line 1's BBS variables put in (the first of
// each, into the path and the sysop's spelling alike), GTUSER.BBS's port and
// node lines, and a file short of the framework's lines.
#include "door/config_lines.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/files.h"

namespace door {
namespace {

Environment EnvironmentOf(std::map<std::string, std::string> values) {
  return [values](const std::string& name) {
    const auto found = values.find(name);
    return found == values.end() ? std::string() : found->second;
  };
}

TEST(SplitConfiguration, LineOneTakesTheFirstOfEachVariable) {
  const ConfigurationLines split = SplitConfiguration(
      {"  %pcbdrive%%PCBDIR%\\%PCBNODE%\\door.sys %PCBNODE% ", " Nite Owl ", "Pat", "Sysop",
       "A1", "A2"},
      EnvironmentOf({{"PCBDRIVE", "c:"}, {"PCBDIR", "\\pcb"}, {"PCBNODE", "2"}}), "DOOR.CFG");
  EXPECT_EQ(split.framework.dropFilePath, "c:\\pcb\\2\\DOOR.SYS %PCBNODE%");
  EXPECT_EQ(split.framework.dropFileSpelling, "c:\\pcb\\2\\door.sys %PCBNODE%");
  EXPECT_EQ(split.framework.bbsName, "Nite Owl");
  EXPECT_EQ(split.framework.sysopFirstName, "Pat");
  EXPECT_EQ(split.framework.sysopLastName, "Sysop");
  EXPECT_EQ(split.framework.comPort, std::nullopt);
  EXPECT_EQ(split.frameworkLineCount, 4u);
  EXPECT_EQ(split.application, (std::vector<std::string>{"A1", "A2"}));
}

// GTUSER.BBS (named outright or through a variable) takes lines 5 and 6;
// a missing line or a value below 1 is 1.
TEST(SplitConfiguration, GtUserTakesItsPortAndNodeLines) {
  struct Case {
    std::vector<std::string> lines;
    int port, node;
    std::size_t taken;
  };
  const std::map<std::string, std::string> bbs{{"BBSDEV_DRP", "C:\\GT\\GTUSER.BBS"}};
  const Case cases[] = {
      {{"gtuser.bbs", "B", "P", "S", "2", "3", "A1"}, 2, 3, 6},
      {{"%BBSDEV_DRP%", "B", "P", "S", "2", "3", "A1"}, 2, 3, 6},
      {{"gtuser.bbs", "B", "P", "S", "0", "-4", "A1"}, 1, 1, 6},
      {{"gtuser.bbs", "B", "P", "S", "2"}, 2, 1, 5},
      {{"gtuser.bbs", "B", "P", "S"}, 1, 1, 4},
  };
  for (const Case& c : cases) {
    const ConfigurationLines split = SplitConfiguration(c.lines, EnvironmentOf(bbs), "DOOR.CFG");
    EXPECT_EQ(split.framework.comPort, c.port) << c.lines[0] << " " << c.lines.size();
    EXPECT_EQ(split.framework.node, c.node) << c.lines[0] << " " << c.lines.size();
    EXPECT_EQ(split.frameworkLineCount, c.taken) << c.lines[0] << " " << c.lines.size();
    EXPECT_EQ(split.application.size(), c.lines.size() - c.taken);
  }
}

TEST(SplitConfiguration, AFileShortOfTheFrameworksLinesNamesTheLineMissing) {
  for (std::size_t count = 0; count < 4; ++count) {
    const std::vector<std::string> lines(count, "x");
    try {
      SplitConfiguration(lines, EnvironmentOf({}), "DOOR.CFG");
      ADD_FAILURE() << count << " lines split";
    } catch (const platform::FileError& e) {
      EXPECT_EQ(e.code, platform::kInputPastEnd);
      EXPECT_EQ(e.path, "door configuration file DOOR.CFG: line " + std::to_string(count + 1) +
                            " is missing");
    }
  }
}

}  // namespace
}  // namespace door
