// The sample door run for real, as a BBS runs a native door: channel mode on
// a pseudo-terminal, the drop file written the way Linux BBS programs write
// it (lower-case name, bare LF).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>

#include "platform/cp437.h"
#include "platform/video_screen.h"
#include "testing/caller_terminal.h"
#include "tests/pty_harness.h"

namespace {

using pty_harness::Lines;
using pty_harness::PtyDoor;
using pty_harness::RemoteDoorSys;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/sample-door";

class SampleDoorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("door.cfg", "door.sys\nTest BBS\nPat\nSysop\n");
    dir.Write("door.sys", RemoteDoorSys());
  }

  // Starts the door and answers its terminal check as a CP437 ANSI terminal.
  std::unique_ptr<PtyDoor> Start() {
    auto door = std::make_unique<PtyDoor>(
        std::vector<std::string>{kDoor, "DOOR.CFG", "/FD"}, dir.path());
    EXPECT_TRUE(door->started());
    EXPECT_TRUE(pty_harness::AnswerAsCp437Terminal(*door));
    EXPECT_TRUE(door->WaitFor("Press a key (G = goodbye): "));
    return door;
  }

  std::string DropFileLine(int number) const {
    std::vector<std::string> lines = Lines(dir.Read("door.sys"));
    return number <= static_cast<int>(lines.size()) ? lines[number - 1] : "";
  }

  ScratchDir dir;
};

TEST_F(SampleDoorRun, GreetsTakesGoodbyeHangsUpAndHandsBackTheDropFile) {
  auto door = Start();
  EXPECT_NE(door->output().find("Hello, ALICE!"), std::string::npos);
  EXPECT_NE(door->output().find("You have 60 minutes left."), std::string::npos);
  door->Type("g");
  EXPECT_TRUE(door->WaitFor("Thanks for calling, ALICE!"));
  EXPECT_EQ(door->WaitExit(), 62);
  EXPECT_EQ(DropFileLine(19), "60");
  std::string written = dir.Read("door.sys");
  EXPECT_EQ(written.find('\r'), std::string::npos) << "bare LF kept";
  EXPECT_EQ(Lines(written).size(), 52u);
  EXPECT_FALSE(dir.Exists("DOOR.SYS")) << "the BBS's own file is rewritten";
}

TEST_F(SampleDoorRun, AnyOtherKeyEndsWithTheFarewell) {
  auto door = Start();
  door->Type("x");
  EXPECT_TRUE(door->WaitFor("Please wait while "));
  EXPECT_EQ(door->WaitExit(), 0);
  EXPECT_NE(door->output().find("Thank you for using "), std::string::npos);
  EXPECT_EQ(DropFileLine(1), "COM1:");
  EXPECT_EQ(DropFileLine(19), "60");
}

// A BBS reports the caller's hang-up with SIGHUP, and ends a door with
// SIGTERM or SIGINT; each hands the drop file back without a farewell.
TEST_F(SampleDoorRun, HangUpOrTerminationAtThePromptEndsTheDoorInOrder) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    dir.Write("door.sys", RemoteDoorSys());
    std::filesystem::last_write_time(dir.path() + "/door.sys",
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(1));
    auto door = Start();
    door->Signal(sig);
    EXPECT_EQ(door->WaitExit(3000), 0) << sig;
    EXPECT_EQ(door->output().find("Thank you for using"), std::string::npos);
    EXPECT_GT(std::filesystem::last_write_time(dir.path() + "/door.sys"),
              std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5))
        << "drop file rewritten after signal " << sig;
  }
}

// A caller on a UTF-8 terminal: the test is that terminal, a screen that
// reads what the door sends as UTF-8 and answers the door's requests from
// where its own cursor is. The welcome box and the sysop's ANSI screen in it
// come out in Unicode, with no raw CP437 byte; the letter typed arrives.
TEST_F(SampleDoorRun, AUtf8TerminalShowsTheWelcomeBoxInUnicode) {
  std::ifstream in(SOURCE_DIR "/examples/bbs/WELCOME.ANS", std::ios::binary);
  std::ostringstream welcome;
  welcome << in.rdbuf();
  dir.Write("WELCOME.ANS", welcome.str());
  platform::VideoScreen screen;
  testing_fakes::CallerTerminal terminal(screen);
  terminal.utf8 = true;
  PtyDoor door({kDoor, "DOOR.CFG", "/FD"}, dir.path());
  ASSERT_TRUE(door.started());
  terminal.device().onReply = [&](const std::string& reply) { door.Type(reply); };
  door.onOutput = [&](std::string_view bytes) { terminal.Write(bytes); };
  ASSERT_TRUE(door.WaitFor("Press a key (G = goodbye): ", 3000)) << door.output();
  door.Type("\xC3\xA9");  // e acute
  EXPECT_EQ(door.WaitExit(), 0);

  const std::string& out = door.output();
  EXPECT_NE(out.find("\xE2\x95\x94"), std::string::npos) << "the double corner";
  EXPECT_NE(out.find("\xE2\x95\x90"), std::string::npos) << "the double line";
  EXPECT_EQ(terminal.malformed, 0) << "no raw CP437 byte";
  EXPECT_EQ(terminal.foreign, 0);
  std::string line;
  for (int i = 0; i < 22; ++i) line += "\xE2\x95\x90";
  EXPECT_EQ(platform::Cp437StringToUtf8(screen.RowText(10)),
            "       \xE2\x95\x94" + line + "\xE2\x95\xA1 SAMPLE DOOR 1.0 \xE2\x95\x9E" + line +
                "\xE2\x95\x97");
  EXPECT_EQ(platform::Cp437StringToUtf8(screen.RowText(11).substr(9, 5)),
            "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88\xE2\x96\x88")
      << "the sysop's screen in the box";
  EXPECT_EQ(platform::Cp437StringToUtf8(screen.RowText(5)),
            "Press a key (G = goodbye): \xC3\xA9");
  EXPECT_EQ(screen.At(10, 7).ch, ' ') << "one column for each character";
  EXPECT_EQ(screen.At(10, 72).ch, 0xBB);
}

// A terminal taken as CP437 that types UTF-8 all the same (ENiGMA½ passes
// a UTF-8 caller's keys as they come): "é" arrives as the one CP437 letter,
// and is echoed so, not as the two characters of its bytes.
TEST_F(SampleDoorRun, ACp437CallerTypingUtf8GivesTheLetter) {
  auto door = Start();
  const std::size_t prompt = door->output().size();
  door->Type("\xC3\xA9");  // e acute
  EXPECT_EQ(door->WaitExit(), 0);
  const std::string after = door->output().substr(prompt);
  ASSERT_NE(after.find("\x82"), std::string::npos) << "the letter echoed";
  EXPECT_LT(after.find("\x82"), after.find("Thank you for using")) << "before the farewell";
  EXPECT_EQ(after.find("\xC3"), std::string::npos) << "no byte of its UTF-8";
}

// A signal that comes before the door has run at all (here it is already
// pending when the program begins) still ends it in order.
TEST_F(SampleDoorRun, ASignalBeforeTheDoorRunsEndsItInOrder) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    dir.Write("door.sys", RemoteDoorSys());
    std::filesystem::last_write_time(dir.path() + "/door.sys",
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(1));
    PtyDoor door({kDoor, "DOOR.CFG", "/FD"}, dir.path(), {}, "", sig);
    EXPECT_EQ(door.WaitExit(3000), 0) << sig;
    EXPECT_GT(std::filesystem::last_write_time(dir.path() + "/door.sys"),
              std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5))
        << "drop file rewritten after signal " << sig;
    EXPECT_EQ(DropFileLine(1), "COM1:") << sig;
  }
}

// The README's entry for Synchronet's external programs, run as Synchronet
// runs it: its command line in the entry's start-up directory, SBBSNODE
// naming the node directory, DOOR.SYS there with bare LF.
TEST_F(SampleDoorRun, TheReadmesSynchronetEntryRunsTheDoor) {
  std::ifstream readme(SOURCE_DIR "/README.md");
  std::vector<std::string> args;
  std::string config;
  int configLines = 0;
  bool inEntry = false;  // the sample door's entry, not the store's
  for (std::string line; std::getline(readme, line);) {
    std::string trimmed = line.substr(line.find_first_not_of(" \t") == std::string::npos
                                          ? line.size()
                                          : line.find_first_not_of(" \t"));
    if (trimmed == "[prog:GAMES:SAMPLE]") inEntry = true;
    if (trimmed.rfind("cmd=", 0) == 0 && args.empty() && inEntry) {
      std::istringstream words(trimmed.substr(4));
      for (std::string word; words >> word;) args.push_back(word);
    }
    if (trimmed == "%SBBSNODE%door.sys") configLines = 4;
    if (configLines > 0) {
      config += trimmed + "\n";
      --configLines;
    }
  }
  ASSERT_EQ(args.size(), 3u) << "cmd=program door.cfg /FD";
  ASSERT_FALSE(config.empty());
  args[0] = kDoor;
  std::filesystem::create_directories(dir.path() + "/xtrn/sample");
  std::filesystem::create_directories(dir.path() + "/node2");
  dir.Write("xtrn/sample/" + args[1], config);
  dir.Write("node2/door.sys", RemoteDoorSys());
  PtyDoor door(args, dir.path() + "/xtrn/sample", {{"SBBSNODE", dir.path() + "/node2/"}});
  ASSERT_TRUE(pty_harness::AnswerAsCp437Terminal(door)) << door.output();
  ASSERT_TRUE(door.WaitFor("Press a key (G = goodbye): ")) << door.output();
  EXPECT_NE(door.output().find("Hello, ALICE!"), std::string::npos);
  door.Type("x");
  EXPECT_EQ(door.WaitExit(), 0);
  std::vector<std::string> lines = Lines(dir.Read("node2/door.sys"));
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[0], "COM1:");
  EXPECT_EQ(dir.Read("node2/door.sys").find('\r'), std::string::npos) << "bare LF kept";
  EXPECT_FALSE(dir.Exists("xtrn/sample/PCULLIS.ERR"));
}

// A drop file that says the call is local, run in channel mode: the screen
// is shown on standard output, but the sysop's keys (F5 and its shell above
// all) come only from DOOR_CONSOLE, never from whoever is on standard input.
TEST_F(SampleDoorRun, ALocalCallInChannelModeTakesSysopKeysOnlyFromDoorConsole) {
  std::ifstream in(SOURCE_DIR "/examples/bbs/DOOR.SYS", std::ios::binary);
  std::ostringstream local;
  local << in.rdbuf();
  ASSERT_EQ(Lines(local.str())[0], "COM0:");
  dir.Write("shell.sh", "#!/bin/sh\ntouch shell-ran\n");
  std::filesystem::permissions(dir.path() + "/shell.sh", std::filesystem::perms::owner_all);
  const std::string f5 = "\x1b[15~";
  for (bool withConsole : {false, true}) {
    SCOPED_TRACE(withConsole ? "with DOOR_CONSOLE" : "without DOOR_CONSOLE");
    std::filesystem::remove(dir.path() + "/shell-ran");
    dir.Write("door.sys", local.str());
    pty_harness::SysopTerminal sysop;
    std::map<std::string, std::string> env{{"SHELL", dir.path() + "/shell.sh"}};
    if (withConsole) env["DOOR_CONSOLE"] = sysop.path();
    PtyDoor door({kDoor, "DOOR.CFG", "/FD"}, dir.path(), env);
    // The console is drawn by frame differences: blanks between words that
    // are already blank are skipped, so only one word is looked for.
    ASSERT_TRUE(door.WaitFor("goodbye):")) << door.output();
    door.Type(f5);
    if (withConsole) {
      EXPECT_TRUE(sysop.WaitFor("\x1b[?1049h")) << "the keys' terminal is taken";
      sysop.Type(f5);
    }
    // The shell would show its "I'm back" on the door's screen at once.
    EXPECT_EQ(door.WaitFor("I'm back. Thanks for waiting!", 500), withConsole);
    EXPECT_EQ(dir.Exists("shell-ran"), withConsole);
    door.Signal(SIGTERM);
    EXPECT_EQ(door.WaitExit(3000), 0);
  }
}

// The failure is shown on the sysop's terminal, whose keys end its pauses;
// the caller, whose terminal is also the door's standard error here, sees
// nothing of it.
TEST_F(SampleDoorRun, AMissingDropFileIsLoggedAndNothingIsWritten) {
  std::filesystem::remove(dir.path() + "/door.sys");
  pty_harness::SysopTerminal sysop;
  ASSERT_FALSE(sysop.path().empty());
  PtyDoor door({kDoor, "DOOR.CFG", "/FD"}, dir.path(), {{"DOOR_CONSOLE", sysop.path()}});
  ASSERT_TRUE(sysop.WaitFor("Error reading System File!!"));
  sysop.Type("x");
  ASSERT_TRUE(sysop.WaitFor("Aborting......."));
  sysop.Type("x");
  EXPECT_EQ(door.WaitExit(), 3);
  std::string log = dir.Read("PCULLIS.ERR");
  EXPECT_EQ(log.rfind("Portcullis: ERROR #  53  in Line 30  ON ", 0), 0u) << log;
  EXPECT_EQ(door.output().find("Portcullis"), std::string::npos) << door.output();
  EXPECT_EQ(door.output().find("File not found"), std::string::npos) << door.output();
  EXPECT_FALSE(dir.Exists("door.sys"));
  EXPECT_FALSE(dir.Exists("DOOR.SYS"));
}

// Where standard error is the BBS's log and not the caller's line, the
// report goes there too.
TEST_F(SampleDoorRun, TheFailureIsReportedOnAStandardErrorOfItsOwn) {
  std::filesystem::remove(dir.path() + "/door.sys");
  pty_harness::SysopTerminal sysop;
  PtyDoor door({kDoor, "DOOR.CFG", "/FD"}, dir.path(), {{"DOOR_CONSOLE", sysop.path()}},
               dir.path() + "/bbs.log");
  ASSERT_TRUE(sysop.WaitFor("Error reading System File!!"));
  sysop.Type("x");
  ASSERT_TRUE(sysop.WaitFor("Aborting......."));
  sysop.Type("x");
  EXPECT_EQ(door.WaitExit(), 3);
  std::string log = dir.Read("bbs.log");
  EXPECT_EQ(log.rfind("Portcullis: ERROR #  53  in Line 30  ON ", 0), 0u) << log;
  EXPECT_NE(log.find(" (File not found): "), std::string::npos) << log;
  // Named as the sysop configured it, not upper-cased.
  EXPECT_NE(log.find("): door.sys\n"), std::string::npos) << log;
}

// In channel mode a failure's report goes to standard error only where it
// cannot reach the caller: a file or a terminal other than his. A pipe may
// be copied to him (Synchronet does so without its binary setting), so
// nothing goes there; PCULLIS.ERR has the line either way.
TEST(FailureReport, StandardErrorGetsItOnlyWhereTheCallerCannotReadIt) {
  enum class Stderr { kFile, kOtherTerminal, kPipe };
  struct ReportCase {
    const char* name;
    Stderr kind;
    bool reported;
  };
  const ReportCase cases[] = {
      {"a file", Stderr::kFile, true},
      {"a terminal other than the caller's", Stderr::kOtherTerminal, true},
      {"a pipe", Stderr::kPipe, false},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("door.cfg", "door.sys\nTest BBS\nPat\nSysop\n");
    pty_harness::SysopTerminal sysop;
    pty_harness::SysopTerminal log;
    std::string stderrPath = dir.path() + "/bbs.log";
    int pipeReader = -1;
    if (c.kind == Stderr::kOtherTerminal) stderrPath = log.path();
    if (c.kind == Stderr::kPipe) {
      stderrPath = dir.path() + "/bbs.pipe";
      ASSERT_EQ(mkfifo(stderrPath.c_str(), 0600), 0);
      pipeReader = open(stderrPath.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(pipeReader, 0);
    }
    PtyDoor door({kDoor, "DOOR.CFG", "/FD"}, dir.path(), {{"DOOR_CONSOLE", sysop.path()}},
                 stderrPath);
    ASSERT_TRUE(sysop.WaitFor("Error reading System File!!"));
    sysop.Type("x");
    ASSERT_TRUE(sysop.WaitFor("Aborting......."));
    sysop.Type("x");
    EXPECT_EQ(door.WaitExit(), 3);
    std::string reported;
    switch (c.kind) {
      case Stderr::kFile:
        reported = dir.Read("bbs.log");
        break;
      case Stderr::kOtherTerminal:
        log.WaitFor("Portcullis", 2000);
        reported = log.output();
        break;
      case Stderr::kPipe: {
        char buffer[4096];
        for (ssize_t n; (n = read(pipeReader, buffer, sizeof buffer)) > 0;)
          reported.append(buffer, std::size_t(n));
        close(pipeReader);
        break;
      }
    }
    EXPECT_EQ(reported.find("Portcullis: ERROR #  53  in Line 30") != std::string::npos,
              c.reported)
        << reported;
    EXPECT_EQ(door.output().find("Portcullis"), std::string::npos) << door.output();
    EXPECT_EQ(dir.Read("PCULLIS.ERR").rfind("Portcullis: ERROR #  53  in Line 30", 0), 0u);
  }
}

}  // namespace
