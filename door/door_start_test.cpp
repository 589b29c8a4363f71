// Start-up and exit: the command line, the configuration file, the failures
// before the call begins, and the exit modes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "door/door_core.h"
#include "platform/text_lines.h"
#include "testing/scripted_call.h"

namespace {

using testing_fakes::ConfigText;
using testing_fakes::DoorSysText;
using testing_fakes::ScriptedCall;

// A door that starts, lets the test look at its state, and ends in `mode`.
std::function<void()> Door(std::function<void()> look = {}, std::string mode = "Y",
                           std::string title = "TEST DOOR") {
  return testing_fakes::DoorEndingIn(std::move(mode), std::move(look), std::move(title));
}

// The interrupt number counts only behind a slash or an asterisk: "/%IRQ%" with IRQ=10 gives 10,
// while a bare "%IRQ%" gives 0. "/FD" outranks a number, so "/FD /5" leaves irq at 0 with the
// channel on.
TEST(DoorStartTest, TheCommandLineGivesTheInterruptLineAndChannelMode) {
  struct Case { std::string line; std::string irqEnv; int irq; bool fossil; };
  const Case cases[] = {
      {"DOOR.CFG /5 LOCAL", "", 5, false},   {"DOOR.CFG *7 LOCAL", "", 7, false},
      {"DOOR.CFG /FD LOCAL", "", 0, true},   {"DOOR.CFG /FD /5 LOCAL", "", 0, true},
      {"DOOR.CFG /%IRQ% LOCAL", "10", 10, false},
      {"DOOR.CFG %IRQ% LOCAL", "10", 0, false},
  };
  for (const Case& c : cases) {
    ScriptedCall call;
    call.system.env["IRQ"] = c.irqEnv;
    // No case expects -1, so a door that ends before the look fails here instead of passing on a
    // default.
    int irq = -1;
    bool fossil = false;
    call.Run(c.line, Door([&] {
               irq = door::State().irq;
               fossil = door::State().useFossil;
             }));
    EXPECT_EQ(irq, c.irq) << c.line;
    EXPECT_EQ(fossil, c.fossil) << c.line;
  }
}

// Whether the caller is on the BBS's channel, by each way a BBS can say so,
// before the drop file is read (the usage of a wrong switch) and during the
// call.
TEST(DoorStartTest, OnChannelTakesEveryWayTheBbsNamesItsChannel) {
  const std::string serialDoorSys = DoorSysText();
  const std::string localDoorSys = DoorSysText({{1, "COM0:"}, {2, "LOCAL"}});
  const std::string door32Socket =
      "2\n7\n38400\nMystic BBS 1.12\n14\nJane Roe\nJayro\n90\n59\n1\n2\n";
  const std::string door32Stdio =
      "0\n-1\n38400\nSynchronet BBS for Linux  Version 3.20\n14\nJane Roe\nJayro\n90\n59\n1\n2\n";
  struct Case {
    const char* what;
    std::string commandLine;
    std::string dropFileName;
    std::string dropFile;
    bool onChannel;
  };
  const Case cases[] = {
      {"/FD", "DOOR.CFG /FD", "DOOR.SYS", serialDoorSys, true},
      {"/SOCKET", "DOOR.CFG /SOCKET:7", "DOOR.SYS", serialDoorSys, true},
      {"DOOR32.SYS socket", "DOOR.CFG", "DOOR32.SYS", door32Socket, true},
      {"DOOR32.SYS stdio", "DOOR.CFG", "DOOR32.SYS", door32Stdio, true},
      {"LOCAL", "DOOR.CFG LOCAL", "DOOR.SYS", serialDoorSys, false},
      {"a local drop file", "DOOR.CFG", "DOOR.SYS", localDoorSys, false},
      {"a local drop file with /FD", "DOOR.CFG /FD", "DOOR.SYS", localDoorSys, true},
      {"a serial caller", "DOOR.CFG", "DOOR.SYS", serialDoorSys, false},
  };
  for (const Case& c : cases) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", ConfigText(c.dropFileName));
    call.WriteFile(c.dropFileName, c.dropFile);
    bool onChannel = !c.onChannel;
    call.Run(c.commandLine, Door([&] { onChannel = door::OnChannel(); }));
    EXPECT_EQ(onChannel, c.onChannel) << c.what;
    // Before anything is read, the command line alone says it.
    ScriptedCall early;
    bool before = !c.onChannel;
    early.Run(c.commandLine, [&] {
      door::State().commandLine = c.commandLine;
      before = door::OnChannel();
    });
    const bool fromTheLine = c.commandLine.find('/') != std::string::npos;
    EXPECT_EQ(before, fromTheLine) << c.what << ", before the start";
  }
}

// No DOOR.CFG is written, so a local run has to start without one, and the lower-case "local" must
// count. The date and logon time are those of the scripted clock, which stands at 14:00 on
// 12-22-2026.
TEST(DoorStartTest, LocalAsAWordOfItsOwnMeansATestRun) {
  ScriptedCall call;
  std::string name;
  EXPECT_EQ(call.Run("door.cfg local", Door([&] {
                       name = door::Caller().userFullName;
                       EXPECT_EQ(door::State().timeLimit, 999);
                       EXPECT_EQ(door::Caller().lastCallDate, "122226");
                       EXPECT_EQ(door::Caller().logonTime, "14:00");
                     })),
            0);
  EXPECT_EQ(name, "SysOp");
}

// "LOCAL" and "/FD" inside a path are part of the path: the call is the
// caller's, on the line the switches say.
TEST(DoorStartTest, SwitchesInsideAPathAreNotSwitches) {
  struct Case { std::string commandLine, config; bool channel; };
  const Case cases[] = {
      {"local/door.cfg", "LOCAL/DOOR.CFG", false},
      {"c:\\local\\door.cfg /FD", "LOCAL/DOOR.CFG", true},
      {"bbs/localdoor.cfg /fd", "BBS/LOCALDOOR.CFG", true},
      {"bbs/fdoors/door.cfg", "BBS/FDOORS/DOOR.CFG", false},
  };
  for (const Case& c : cases) {
    ScriptedCall call;
    setenv("DOOR_DRIVE_C", call.dir().c_str(), 1);
    call.WriteFile(c.config, ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", DoorSysText());
    std::string name;
    bool channel = !c.channel;
    EXPECT_EQ(call.Run(c.commandLine, Door([&] {
                         name = door::Caller().userFullName;
                         channel = door::State().useFossil;
                       })),
              0)
        << c.commandLine;
    unsetenv("DOOR_DRIVE_C");
    EXPECT_EQ(name, "JOHN Q PUBLIC") << c.commandLine;
    EXPECT_EQ(channel, c.channel) << c.commandLine;
    EXPECT_FALSE(call.Exists("PCULLIS.ERR")) << c.commandLine;
  }
}

// The configured line has blanks around it and a variable name in lower case. Trimmed and expanded
// it becomes C:\pcb\DOOR.SYS: the file name is upper-cased and the directory keeps its case, yet
// the lower-case pcb/door.sys on disk must still be found.
TEST(DoorStartTest, TheDropFilePathTakesTheBbsVariables) {
  ScriptedCall call;
  setenv("DOOR_DRIVE_C", call.dir().c_str(), 1);
  call.system.env = {{"PCBDRIVE", "C:"}, {"PCBDIR", "\\pcb"}};
  call.WriteFile("DOOR.CFG", ConfigText("  %pcbdrive%%PCBDIR%\\door.sys  "));
  call.WriteFile("pcb/door.sys", DoorSysText());
  std::string path;
  EXPECT_EQ(call.Run("DOOR.CFG", Door([&] { path = door::State().dropFilePath; })), 0);
  unsetenv("DOOR_DRIVE_C");
  EXPECT_EQ(path, "C:\\pcb\\DOOR.SYS");
  // Index 18 is the nineteenth line of DOOR.SYS, the minutes left. It is read from disk after the
  // run, so it checks the file as it stands after the hand-back and not the door's state.
  EXPECT_EQ(platform::SplitLines(call.ReadFile("pcb/door.sys"))[18], "45");
}

// Synchronet gives a native door its node directory, slash included, in
// SBBSNODE; one configuration file then serves every node.
TEST(DoorStartTest, SynchronetsNodeDirectoryNamesTheDropFile) {
  for (const char* node : {"node1", "node2"}) {
    ScriptedCall call;
    // The value ends in a slash, so "%sbbsnode%door.sys" needs no separator of its own:
    // ".../node1/" and "door.sys" join to ".../node1/door.sys".
    call.system.env = {{"SBBSNODE", call.dir().string() + "/" + node + "/"}};
    call.WriteFile("DOOR.CFG", ConfigText("%sbbsnode%door.sys"));
    call.WriteFile(std::string(node) + "/door.sys", DoorSysText({{10, node}}));
    std::string path, name;
    EXPECT_EQ(call.Run("DOOR.CFG /FD", Door([&] {
                         path = door::State().dropFilePath;
                         name = door::Caller().userFullName;
                       })),
              0);
    EXPECT_EQ(path, call.dir().string() + "/" + node + "/DOOR.SYS");
    EXPECT_EQ(name, node);
    EXPECT_EQ(platform::SplitLines(call.ReadFile(std::string(node) + "/door.sys"))[18], "45");
  }
}

// The application's lines follow the framework's by one rule, whether
// start-up read the file (a call) or not (a local test run); GTUSER.BBS's
// port and node lines are the framework's too.
TEST(DoorStartTest, TheApplicationLinesFollowTheFrameworks) {
  struct Case {
    const char* config;
    const char* commandLine;
    std::vector<std::string> expected;
  };
  // The framework owns four lines: drop file, BBS name, and the sysop's first and last name.
  // GTUSER.BBS adds two, so its seven-line file leaves one line, A1. The last file has five lines,
  // one short of the framework's six, and must give an empty list rather than an error.
  const Case cases[] = {
      {"door.sys\r\nBBS\r\nJo\r\nDoe\r\nA1\r\nA2\r\n", "DOOR.CFG", {"A1", "A2"}},
      {"door.sys\r\nBBS\r\nJo\r\nDoe\r\nA1\r\nA2\r\n", "DOOR.CFG LOCAL", {"A1", "A2"}},
      {"gtuser.bbs\r\nBBS\r\nJo\r\nDoe\r\n2\r\n3\r\nA1\r\n", "DOOR.CFG LOCAL", {"A1"}},
      {"gtuser.bbs\r\nBBS\r\nJo\r\nDoe\r\n2\r\n", "DOOR.CFG LOCAL", {}},
  };
  for (const Case& c : cases) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", c.config);
    call.WriteFile("door.sys", DoorSysText());
    // The marker tells a list that came back empty, as the last case expects, from one that was
    // not fetched at all.
    std::vector<std::string> lines{"not read"};
    EXPECT_EQ(call.Run(c.commandLine, Door([&] { lines = door::ReadApplicationLines(); })), 0);
    EXPECT_EQ(lines, c.expected) << c.config << " with " << c.commandLine;
  }
}

TEST(DoorStartTest, TheFirstNameComesFromTheFullName) {
  struct Case { std::string fullName, thanks; };
  // The first name runs to the first blank after the name is trimmed; without the trim, "  Bob  "
  // would give an empty one. A single word is taken whole, and the case is kept.
  const Case cases[] = {{"MARY ANN SMITH", "Thanks for calling, MARY!"},
                        {"PRINCE", "Thanks for calling, PRINCE!"},
                        {"  Bob  ", "Thanks for calling, Bob!"}};
  for (const Case& c : cases) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", DoorSysText({{10, c.fullName}}));
    EXPECT_EQ(call.Run("DOOR.CFG", Door({}, "g")), 62) << "g is G";
    EXPECT_NE(call.sent().find(c.thanks), std::string::npos) << c.fullName;
  }
}

// Each start-up failure shows its text on the console and writes no drop
// file; the error trap's end has an exit code of its own.
TEST(DoorStartTest, StartUpFailuresReportAndEnd) {
  struct Case {
    std::string commandLine, config, consoleText;
    int row;
    std::string log;  // empty: no error log at all
    int exitCode;
  };
  const Case cases[] = {
      {" /5", "", "No Configuration file has been specified!", 20, "", door::kFatalExitCode},
      {"MISSING.CFG", "", "File not found  Aborting.......", 20,
       "Portcullis: ERROR #  53  in Line 7  ON 12-22-2026 AT 14:00:02 (File not found): "
       "MISSING.CFG\r\n", 3},
      {"DOOR.CFG", "DOOR.SYS\r\nTwo lines only\r\n", "Input Past End  Aborting.......", 20,
       "Portcullis: ERROR #  62  in Line 7  ON 12-22-2026 AT 14:00:02 (Input Past End): "
       "door configuration file DOOR.CFG: line 3 is missing\r\n", 3},
      {"DOOR.CFG", ConfigText("C:\\BBS\\CURRUSER.BBS"),
       "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, or TRIBBS.SYS.", 4, "", door::kFatalExitCode},
      {"DOOR.CFG", ConfigText("NODE1\\DOOR.SYS"), "File not found  Aborting.......", 20,
       "Portcullis: ERROR #  53  in Line 30  ON 12-22-2026 AT 14:00:05 (File not found): "
       "NODE1\\DOOR.SYS\r\n", 3},
  };
  for (const Case& c : cases) {
    ScriptedCall call;
    if (!c.config.empty()) call.WriteFile("DOOR.CFG", c.config);
    EXPECT_EQ(call.Run(c.commandLine, Door()), c.exitCode) << c.commandLine;
    EXPECT_EQ(call.ConsoleRow(c.row).find(c.consoleText), 19u * (c.row == 20))
        << c.consoleText << " / " << call.ConsoleRow(c.row);
    if (c.log.empty()) {
      EXPECT_FALSE(call.Exists("PCULLIS.ERR")) << c.commandLine;
    } else {
      EXPECT_EQ(call.ReadFile("PCULLIS.ERR"), c.log) << c.commandLine;
    }
    EXPECT_TRUE(call.sent().empty());
  }
}

// No argument at all, or a word that is no switch ("/DF" for "/FD", which
// would open the machine's serial port): the usage on standard error, exit
// 2, before anything of the door starts: no banner, no error log, nothing
// sent. The switches the door knows, in any case, run it.
TEST(DoorStartTest, AWrongCommandLineGetsTheUsage) {
  struct Case {
    std::string commandLine;
    std::string said;  // empty: the door runs
  };
  const Case cases[] = {
      {"", "usage: test-door CONFIGURATION-FILE [/FD] [/n | *n] [LOCAL]"},
      {"DOOR.CFG /DF", "test-door: unknown switch \"/DF\"\nusage: test-door "},
      {"DOOR.CFG --bogus", "test-door: unknown switch \"--bogus\"\nusage: "},
      {"bbs/fdoors/door.cfg /FDX", "test-door: unknown switch \"/FDX\""},
      {"DOOR.CFG /FD LOCAL extra", "test-door: unknown switch \"extra\""},
      {"DOOR.CFG /5 LOCAL", ""},
      {"DOOR.CFG *7 /fd local", ""},
      {"DOOR.CFG /%irq% %IRQ% LOCAL", ""},
  };
  for (const Case& c : cases) {
    ScriptedCall call;
    bool ran = false;
    const int code = call.Run(c.commandLine, [&] {
      door::State().programTitle = "TEST DOOR";
      door::DoorStart();
      ran = true;
    });
    const auto& reports = call.system.reports;
    if (c.said.empty()) {
      EXPECT_TRUE(ran) << c.commandLine;
      EXPECT_EQ(code, 0) << c.commandLine;
      EXPECT_TRUE(reports.empty()) << c.commandLine;
      continue;
    }
    EXPECT_FALSE(ran) << c.commandLine;
    EXPECT_EQ(code, 2) << c.commandLine;
    ASSERT_EQ(reports.size(), 1u) << c.commandLine;
    EXPECT_EQ(reports[0].rfind(c.said, 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("README.md"), std::string::npos) << reports[0];
    EXPECT_FALSE(call.Exists("PCULLIS.ERR")) << c.commandLine;
    EXPECT_EQ(call.ConsoleRow(20), "") << c.commandLine;
    EXPECT_TRUE(call.sent().empty()) << c.commandLine;
  }
}

// A configuration file that is not there is said on standard error in
// plain words, besides the trap's panel and log line.
TEST(DoorStartTest, AMissingConfigurationFileIsSaidOnStandardError) {
  ScriptedCall call;
  EXPECT_EQ(call.Run("Nowhere.cfg", [] {
    door::State().programTitle = "TEST DOOR";
    door::DoorStart();
  }),
            door::kFatalExitCode);
  const auto& reports = call.system.reports;
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0], "test-door: no configuration file Nowhere.cfg (test-door --help tells "
                        "how it is started)");
  EXPECT_NE(call.ReadFile("PCULLIS.ERR").find("(File not found): Nowhere.cfg"), std::string::npos);
}

TEST(DoorStartTest, AnOldDosIsRefusedQuietly) {
  ScriptedCall call;
  call.system.dosVersion = 2;
  EXPECT_EQ(call.Run("DOOR.CFG LOCAL", Door()), 0);
  EXPECT_EQ(call.ConsoleRow(2), "This program requires the use of DOS 3.x and above!!");
  EXPECT_EQ(call.system.fakeConsole().bells, 2);
}

// Whatever the console showed before, the two screens about a wrong
// command line or configuration stand alone on it.
TEST(DoorStartTest, TheConfigurationScreensClearTheConsoleFirst) {
  struct Case {
    std::string commandLine, config;
    int row;
    std::string text;
  };
  const Case cases[] = {
      // An empty first word (the BBS passed ""), switches after it.
      {" /5", "", 20, "                   No Configuration file has been specified!"},
      {"DOOR.CFG", ConfigText("C:\\BBS\\CURRUSER.BBS"), 2,
       "Configuration error!  You must specify the path to one of the following:"},
  };
  for (const Case& c : cases) {
    ScriptedCall call;
    if (!c.config.empty()) call.WriteFile("DOOR.CFG", c.config);
    EXPECT_EQ(call.Run(c.commandLine, [] {
                door::LocalConsole& console = door::Current().console;
                for (int row = 1; row <= 25; ++row)
                  console.PutText(row, 1, std::string(80, 'x'), platform::MakeAttr(7, 0));
                door::State().programTitle = "TEST DOOR";
                door::DoorStart();
              }),
              door::kFatalExitCode);
    EXPECT_EQ(call.ConsoleRow(c.row), c.text) << c.commandLine;
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(call.ConsoleRow(row).find("xxx"), std::string::npos) << c.commandLine << " " << row;
  }
}

TEST(DoorExitTest, ALongTitleIsCutForTheIndentOnly) {
  ScriptedCall call;
  call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
  call.WriteFile("DOOR.SYS", DoorSysText());
  // A terminal that leaves the cursor request unanswered gets the plain farewell, whose indent is
  // made of spaces that can be counted.
  call.system.fakeLine().answersCursorRequest = false;
  std::string title(79, 'T');
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door({}, "Y", title)), 0);
  EXPECT_NE(call.sent().find("\r\n Thank you for using " + title + "\r\n"), std::string::npos);
  EXPECT_NE(call.sent().find("\r\n" + std::string(22, ' ') + "Please wait while Test BBS reloads. "),
            std::string::npos);
}

// The plain farewell is indented by half of what the line leaves, halves to
// even; a BBS name that fills the line or more leaves no indent at all.
TEST(DoorExitTest, ALongBbsNameIsNotIndented) {
  struct Case { std::size_t nameLength; int indent; };
  // "Please wait while " and " reloads." take 27 columns, leaving 53 of 80 for the name. Length 50
  // leaves 3, and half of that, 1.5, goes to 2; length 52 leaves 1, and 0.5 goes to 0. From 54 on
  // the remainder is negative and has to be held at 0.
  const Case cases[] = {{50, 2}, {51, 1}, {52, 0}, {53, 0}, {54, 0}, {55, 0}, {70, 0}};
  for (const Case& c : cases) {
    ScriptedCall call;
    std::string name(c.nameLength, 'B');
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS", name));
    call.WriteFile("DOOR.SYS", DoorSysText());
    call.system.fakeLine().answersCursorRequest = false;
    int code = -1;
    // A negative indent used as a string length would throw std::length_error, so the run itself
    // is part of the check.
    EXPECT_NO_THROW(code = call.Run("DOOR.CFG /FD", Door()));
    EXPECT_EQ(code, 0) << c.nameLength;
    // The line break in front pins the indent exactly: one space too many or too few and the text
    // is not found.
    EXPECT_NE(call.sent().find("\r\n" + std::string(c.indent, ' ') + "Please wait while " +
                               name + " reloads. "),
              std::string::npos)
        << c.nameLength;
    EXPECT_EQ(platform::SplitLines(call.ReadFile("DOOR.SYS"))[18], "45") << c.nameLength;
  }
}

TEST(DoorExitTest, AnEarlierErrorIsLoggedAtTheEnd) {
  ScriptedCall call;
  call.Run("DOOR.CFG LOCAL", [] {
    door::State().programTitle = "T";
    door::DoorStart();
    // The error is planted after start-up, as if trapped during the run, so that DoorExit finds it
    // and writes the line.
    door::State().lastErrorCode = 57;
    door::State().lastErrorLocation = 3;
    door::DoorExit("Y");
  });
  // rfind from position 0 tests for a prefix, which leaves the date and time after "ON" out of the
  // comparison.
  EXPECT_EQ(call.ReadFile("PCULLIS.ERR").rfind("Portcullis: ERROR #  57  AT LINE  3  ON ", 0), 0u);
}

TEST(DoorExitTest, RtDoorsRemoveTheirGameFiles) {
  // The second title is the control: without the leading "RT" the same two files must survive the
  // exit.
  for (std::string title : {"RT Quest", "Quest"}) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", DoorSysText());
    call.WriteFile("synch.dat", "x");
    call.WriteFile("GAME2", "x");
    call.Run("DOOR.CFG /FD", Door({}, "N", title));
    bool removed = title == "RT Quest";
    EXPECT_EQ(call.Exists("synch.dat"), !removed) << title;
    EXPECT_EQ(call.Exists("GAME2"), !removed) << title;
  }
}

}  // namespace
