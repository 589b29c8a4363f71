// Text file display: telling ANSI screens from plain files, plain files in
// pages, the page prompt's exit, a missing file, and an ANSI screen that
// must come out the same on the console and on the caller's terminal.
#include "door/file_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "door/display.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

const std::string kExamples = SOURCE_DIR "/examples/bbs/";

TEST(IsAnsiScreenTest, ACursorMoveOrSaveMakesAnAnsiScreen) {
  struct Case {
    std::vector<std::string> lines;
    bool ansi;
  };
  const Case cases[] = {
      {{"plain", "text"}, false},
      {{"up \x1b[A"}, true},
      {{"x", "\x1b[B"}, true},
      {{"\x1b[C"}, true},
      {{"\x1b[D"}, true},
      {{"save \x1b[s here"}, true},  // upper-cased, ESC [s is ESC [S
      {{"lower \x1b[a"}, true},
      {{"\x1b[2J\x1b[1;33mcolour only"}, false},
      {{"\x1b[5C moves with a count"}, false},
      {{"[A without ESC"}, false},
      {{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAnsiScreen(c.lines), c.ansi) << (c.lines.empty() ? "" : c.lines[0]);
}

class ShowTextFileTest : public ::testing::Test {
 protected:
  ShowTextFileTest() {
    fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60;
    std::filesystem::create_directories(dir);
  }
  ~ShowTextFileTest() override { std::filesystem::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
    return (dir / name).string();
  }
  std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
    return text;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  const platform::VideoScreen& caller() { return fixture.line().callerScreen; }
  const platform::VideoScreen& local() { return fixture.door().console.screen(); }
  void ExpectScreensAgree() {
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(local().At(row, col), caller().At(row, col)) << row << "," << col;
  }

  testing_fakes::DoorFixture fixture;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("show-text-" + std::to_string(::getpid()));
};

TEST_F(ShowTextFileTest, APlainFileComesInPagesOf21LinesWithThePagePrompt) {
  std::string path = "  " + Write("PAGES.TXT", Lines(50)) + "  ";
  fixture.line().Type(1000, "\r");
  fixture.line().Type(2000, " ");
  ShowTextFile(path, false, true);
  EXPECT_EQ(path, (dir / "PAGES.TXT").string()) << "the path is trimmed";
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "to Exit"), 2);
  auto prompt = sent.find("to Exit");
  EXPECT_LT(sent.find(std::string("Line 21\0\r\n", 10)), prompt);
  EXPECT_GT(sent.find("Line 22"), prompt);
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(caller().RowText(row), "Line " + std::to_string(42 + row));
  }
  EXPECT_EQ(caller().RowText(9), "");
  EXPECT_EQ(fixture.state().row, 9);
  ExpectScreensAgree();
  EXPECT_EQ(local().At(1, 1).attr, platform::MakeAttr(15, 0));
}

TEST_F(ShowTextFileTest, EAtThePagePromptStopsTheFile) {
  std::string path = Write("PAGES.TXT", Lines(50));
  fixture.line().Type(1000, "e");
  fixture.line().Type(3000, "\r");
  ShowTextFile(path, true, true);
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "to Exit"), 1);
  EXPECT_EQ(sent.find("Line 22"), std::string::npos);
  EXPECT_EQ(caller().RowText(21), "Line 21");
  EXPECT_NE(sent.find(" Press <"), std::string::npos) << "then the pause at the end";
  EXPECT_GE(fixture.clock().Elapsed(), 3000);
}

// A page prompt comes only when more lines follow, so a file that fits the
// screen stays on it.
TEST_F(ShowTextFileTest, ThePagePromptComesOnlyBetweenPages) {
  struct Case {
    int lines;
    int prompts;
  };
  for (Case c : {Case{20, 0}, {21, 0}, {22, 1}, {42, 1}, {43, 2}}) {
    std::string path = Write("N.TXT", Lines(c.lines));
    for (int i = 0; i < c.prompts; ++i) fixture.line().Type(fixture.clock().Elapsed() + 100, " ");
    ShowTextFile(path, false, true);
    EXPECT_EQ(Count(fixture.TakeSent(), "to Exit"), c.prompts) << c.lines;
    int last = (c.lines - 1) % kPageLines + 1;
    EXPECT_EQ(caller().RowText(last), "Line " + std::to_string(c.lines)) << c.lines;
  }
}

TEST_F(ShowTextFileTest, AMissingFileIsReportedAndTheWaitIsTwoSeconds) {
  PrintText("before", {.row = 4, .col = 1});
  fixture.TakeSent();
  ShowTextFile((dir / "NOSUCH.TXT").string(), true, true);
  EXPECT_GE(fixture.clock().Elapsed(), 2000);
  EXPECT_LT(fixture.clock().Elapsed(), 2100);
  std::string text = "File not found!";
  EXPECT_EQ(caller().RowText(5), std::string(31, ' ') + text) << "centred at column 32";
  EXPECT_EQ(caller().RowText(4), "before") << "no clearing";
  std::string sent = fixture.TakeSent();
  EXPECT_NE(sent.find('\a'), std::string::npos) << "with a beep";
  EXPECT_EQ(sent.find("Press"), std::string::npos) << "no pause";
}

TEST_F(ShowTextFileTest, AnAnsiScreenLooksTheSameOnTheConsoleAndTheCallersTerminal) {
  std::string path = kExamples + "WELCOME.ANS";
  ShowTextFile(path, false, true);
  ExpectScreensAgree();
  EXPECT_EQ(local().At(11, 10), (platform::Cell{0xB0, platform::MakeAttr(6, 1)}));
  EXPECT_EQ(local().At(11, 33), (platform::Cell{'T', platform::MakeAttr(0, 6)}));
  EXPECT_EQ(local().At(11, 70), (platform::Cell{0xB0, platform::MakeAttr(6, 1)}))
      << "the band around the saved and restored title";
  EXPECT_EQ(local().At(17, 16).ch, 'C') << "ESC [C skipped a cell";
  EXPECT_EQ(local().At(19, 13), (platform::Cell{0xDF, platform::MakeAttr(9, 1)}));
  EXPECT_EQ(fixture.state().row, 8) << "the row is the number of lines";
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(sent.back(), '\0');
  EXPECT_NE(sent.find("\r\n\x1b[13;14H"), std::string::npos) << "its lines keep their breaks";
}

// A screen as an art editor saves it: colour codes, runs of cursor-forward
// and CR LF lines. A line that reached column 80 gets no break (the
// terminal's own wrap ends it), whether the terminal wraps at once or, as
// this one does, with the next character.
TEST_F(ShowTextFileTest, AnAnsiScreenKeepsItsLineBreaks) {
  const std::string E = "\x1b";
  const std::string solid(40, '\xDB'), shade(40, '\xB1');
  const std::vector<std::string> lines = {
      E + "[0;1;33;44m" + E + "[10CMERCADOR" + E + "[0m",
      E + "[1;32m" + solid + E + "[0;32m" + shade,       // fills the 80 columns
      E + "[C" + E + "[4C" + E + "[1;37mTail" + E + "[0m",  // a single ESC [C
      "",
      E + "[1;36m" + E + "[78Cab",                          // a run reaches column 80
      E + "[0mx" + E + "[78C",                               // the cursor there, no text
      E + "[31mend",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  ShowTextFile(Write("ART.ANS", text), false, true);
  EXPECT_EQ(caller().RowText(1), std::string(10, ' ') + "MERCADOR");
  EXPECT_EQ(caller().RowText(2), solid + shade);
  EXPECT_EQ(caller().RowText(3), "     Tail");
  EXPECT_EQ(caller().RowText(4), "");
  EXPECT_EQ(caller().RowText(5), std::string(78, ' ') + "ab");
  EXPECT_EQ(caller().RowText(6), "x");
  EXPECT_EQ(caller().RowText(7), "end");
  EXPECT_EQ(caller().At(7, 1).attr, platform::MakeAttr(4, 0));
  ExpectScreensAgree();
  EXPECT_EQ(fixture.state().row, 7);
  std::string sent = fixture.TakeSent();
  EXPECT_NE(sent.find(shade + E + "[3;1H" + E + "[C"), std::string::npos)
      << "no break after a full line; a move after it starts from the next row";
  EXPECT_NE(sent.find("ab" + E + "[0mx"), std::string::npos) << "nor after a run to column 80";
  EXPECT_NE(sent.find("\r\n" + E + "[31mend" + std::string(1, '\0')), std::string::npos);
  EXPECT_EQ(Count(sent, "\r\n"), 4);
}

TEST_F(ShowTextFileTest, APlainFileStartsAtTheTopLeftWithoutClearing) {
  PrintText(std::string(60, '#'), {.row = 5, .col = 1});
  ShowTextFile(kExamples + "WELCOME.TXT", false, false);
  EXPECT_EQ(caller().RowText(1), "Welcome to the Example BBS!");
  EXPECT_EQ(caller().RowText(5),
            "shows it with ShowTextFile, in pages of 21 lines with a prompt between")
      << "written over what was there";
  EXPECT_EQ(fixture.state().row, 10);
  // The console shows the lines in bright white; the caller's terminal keeps
  // its own colour, as nothing but the text is sent.
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(local().RowText(row), caller().RowText(row));
}

// A screen file larger than the pieces the door reads goes out byte for
// byte as if read whole: a CR LF cut between two pieces, a line longer than
// a piece, and a Ctrl-Z that ends the text before the junk behind it.
TEST_F(ShowTextFileTest, AScreenFileLargerThanTheReadsComesOutAsIfReadWhole) {
  const std::string E = "\x1b";
  std::vector<std::string> lines = {E + "[C" + E + "[1;33mLarge screen"};
  std::string text = lines[0] + "\r\n";
  for (int i = 0; text.size() < 65536 - 40; ++i) {
    lines.push_back(E + "[0;3" + std::to_string(i % 8) + "mRow " + std::to_string(i));
    text += lines.back() + "\r\n";
  }
  // The next line's CR LF straddles the end of a piece (at 64 KB).
  std::string cut = E + "[0m" + std::string(65535 - text.size() - 3 - 1, 'c');
  cut.resize(65535 - text.size());
  lines.push_back(cut);
  text += cut + "\r\n";
  ASSERT_EQ(text[65535], '\r');
  std::string colours;  // longer than a piece, and nothing visible
  while (colours.size() < 70000) colours += E + "[1;3" + std::to_string(colours.size() % 7) + "m";
  lines.push_back(colours);
  text += colours + "\n";  // a bare LF ends a line as well
  for (int i = 0; i < 2000; ++i) {
    lines.push_back("tail " + std::to_string(i));
    text += lines.back() + "\r\n";
  }
  lines.back() += "!";
  text.resize(text.size() - 2);
  text += "!\x1a" + E + "[2J junk after the end";
  ShowTextFile(Write("LARGE.ANS", text), false, true);
  std::string expected;
  for (const std::string& line : lines) expected += (expected.empty() ? "" : "\r\n") + line;
  expected += '\0';
  const std::string sent = fixture.TakeSent();
  ASSERT_GE(sent.size(), expected.size());
  EXPECT_TRUE(sent.substr(sent.size() - expected.size()) == expected)
      << "sent " << sent.size() << " bytes, " << expected.size() << " expected at the end";
  EXPECT_EQ(fixture.state().row, 23);
  EXPECT_EQ(local().RowText(23), "tail 1999!") << "the console got it all too";
}

// Without a terminal behind the console (headless) the file goes to the
// caller only; nothing interprets it for a screen nobody sees.
TEST_F(ShowTextFileTest, AConsoleThatIsNotThereGetsNothing) {
  fixture.door().console.SetBackend(nullptr);
  ShowTextFile(kExamples + "WELCOME.ANS", false, true);
  EXPECT_EQ(caller().At(11, 10).ch, 0xB0);
  EXPECT_EQ(local().At(11, 10).ch, ' ');
  ShowTextFile(kExamples + "WELCOME.TXT", false, true);
  EXPECT_EQ(caller().RowText(1), "Welcome to the Example BBS!");
  EXPECT_EQ(local().RowText(1), "");
}

TEST(ShowTextFileLocalTest, ALocalCallShowsTheFileOnlyOnTheConsole) {
  testing_fakes::DoorFixture fixture(false);
  ShowTextFile(kExamples + "WELCOME.ANS", false, true);
  EXPECT_EQ(fixture.TakeSent(), "");
  EXPECT_EQ(fixture.door().console.screen().At(11, 10).ch, 0xB0);
}

}  // namespace
}  // namespace door
