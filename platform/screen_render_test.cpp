// The renderer: exact output for small changes, and for whole frames the
// proof that matters, that a terminal fed the output ends up showing the
// frame. An AnsiDevice plays that terminal; it reads CP437, so the round
// trips render with utf8 off.
#include "platform/screen_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/ansi_device.h"

namespace platform {
namespace {

// Raw output lets the single-byte checks and the device round trips compare CP437 codes directly;
// tests that pass {} get the default, UTF-8.
const RenderOptions kRaw{.utf8 = false};

// Makes the ESC bytes printable, so a failure message shows the sequences instead of having the
// terminal obey them.
std::string Escaped(const std::string& s) { return testing::PrintToString(s); }

TEST(RenderFrame, IdenticalFramesNeedNothing) {
  VideoScreen frame;
  frame.At(4, 4) = {'x', 0x1F};
  // Hidden in both frames: visibility is sent on a change, not because the cursor is off.
  frame.cursorVisible = false;
  EXPECT_EQ(RenderFrame(frame, frame, {}), "");
}

TEST(RenderFrame, AFullDrawResetsClearsAndShowsTheCursor) {
  VideoScreen frame;
  std::string out = RenderFrame(std::nullopt, frame, {});
  // Colours follow the clear although it has just reset them, because the painter starts with its
  // attribute unknown. The next blanks share that attribute and add no sequence.
  EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[H\x1b[0;37;40m   "))
      << Escaped(out.substr(0, 30));
  // The last cell drawn is in column 80, which leaves the painter's column unknown, so the cursor
  // move is always sent.
  EXPECT_TRUE(out.ends_with("\x1b[1;1H\x1b[?25h")) << Escaped(out);
}

TEST(RenderFrame, OneChangedCellMovesThereAndSetsItsColours) {
  VideoScreen last, next;
  next.At(3, 5) = {'A', 0x1F};
  // 0x1F is background 1, the bright bit and foreground 7. PC blue 1 is ANSI 4, hence 1;37;44. The
  // last move returns to the unchanged cursor at 1;1.
  EXPECT_EQ(RenderFrame(last, next, {}), "\x1b[3;5H\x1b[0;1;37;44mA\x1b[1;1H");
}

TEST(RenderFrame, AdjacentChangesGoOutAsOneRun) {
  VideoScreen last, next;
  next.At(2, 2) = {'A', 0x07};
  next.At(2, 3) = {'B', 0x07};
  next.At(2, 4) = {'C', 0x04};
  // The gap costs a move but no colours, since C already set 0x04. Drawing D leaves the cursor in
  // column 10, where the frame wants it.
  next.At(2, 9) = {'D', 0x04};
  next.cursorRow = 2;
  next.cursorCol = 10;
  EXPECT_EQ(RenderFrame(last, next, {}),
            "\x1b[2;2H\x1b[0;37;40mAB\x1b[0;31;40mC\x1b[2;9HD");
}

TEST(RenderFrame, NoMoveWhenTheCursorIsAlreadyThere) {
  VideoScreen last, next;
  next.At(1, 1).ch = 'o';
  next.At(1, 2).ch = 'k';
  next.cursorCol = 3;
  EXPECT_EQ(RenderFrame(last, next, {}), "\x1b[0;37;40mok");
}

TEST(RenderFrame, AfterTheLastColumnTheNextCellIsPlacedExplicitly) {
  VideoScreen last, next;
  next.At(1, 80).ch = 'a';
  next.At(2, 1).ch = 'b';
  EXPECT_EQ(RenderFrame(last, next, {}),
            "\x1b[1;80H\x1b[0;37;40ma\x1b[2;1Hb\x1b[1;1H");
}

TEST(RenderFrame, CursorVisibilityIsSentWhenItChanges) {
  VideoScreen last, next;
  next.cursorVisible = false;
  EXPECT_EQ(RenderFrame(last, next, {}), "\x1b[?25l");
  EXPECT_EQ(RenderFrame(next, last, {}), "\x1b[?25h");
}

TEST(RenderFrame, AttributesBecomeOneFullSgrSequence) {
  // The high nibble holds blink and background, the low one bright and foreground: 0xD2 is blink
  // (5), background 5 (45) and foreground 2 (32).
  const struct {
    std::uint8_t attr;
    std::string_view sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},   {0x04, "\x1b[0;31;40m"},
      {0x01, "\x1b[0;34;40m"},   {0x06, "\x1b[0;33;40m"},
      {0x03, "\x1b[0;36;40m"},   {0x70, "\x1b[0;30;47m"},
      {0x4E, "\x1b[0;1;33;41m"}, {0x8E, "\x1b[0;1;5;33;40m"},
      {0xD2, "\x1b[0;5;32;45m"},
  };
  for (const auto& c : cases) {
    VideoScreen last, next;
    next.At(1, 1) = {'x', c.attr};
    // Where the painter stands after the x, so no closing move joins the expected text.
    next.cursorCol = 2;
    EXPECT_EQ(RenderFrame(last, next, {}), std::string(c.sgr) + "x");
  }
}

TEST(RenderFrame, CharactersAsUtf8OrAsCp437Bytes) {
  VideoScreen last, next;
  next.At(1, 1) = {0xC9, 0x07};
  next.At(1, 2) = {0x1B, 0x07};  // a glyph, never an escape
  next.cursorCol = 3;
  EXPECT_EQ(RenderFrame(last, next, {.utf8 = true}), "\x1b[0;37;40m╔←");
  EXPECT_EQ(RenderFrame(last, next, kRaw), "\x1b[0;37;40m\xC9 ");
}

// A fixed-seed generator, so every run checks the same frames.
class FrameMaker {
 public:
  // A drawable CP437 byte: any but those a CP437 terminal acts on.
  std::uint8_t Char() {
    for (;;) {
      // Draws again on a control byte: raw output turns those into blanks, so a frame holding one
      // could not survive the round trip. The length 8 is needed because the list begins with a
      // NUL.
      auto ch = static_cast<std::uint8_t>(random_() % 256);
      if (std::string_view("\0\a\b\t\n\f\r\x1b", 8)
              .find(static_cast<char>(ch)) == std::string_view::npos) {
        return ch;
      }
    }
  }
  std::uint8_t Attr() { return static_cast<std::uint8_t>(random_() % 256); }
  // From 0 to n - 1, so n must be positive; callers add 1 because rows and columns count from 1.
  int Below(int n) { return static_cast<int>(random_() % n); }

  VideoScreen Random() {
    VideoScreen frame;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) {
        frame.At(row, col) = {Char(), Attr()};
      }
    }
    MoveCursor(frame);
    return frame;
  }

  // A few scattered cells and a short run changed, as a door's next frame.
  VideoScreen Changed(VideoScreen frame) {
    // At most 40 cells change, as a position can come up twice.
    for (int i = 0; i < 40; ++i) {
      frame.At(1 + Below(kScreenRows), 1 + Below(kScreenCols)) = {Char(),
                                                                  Attr()};
    }
    int row = 1 + Below(kScreenRows);
    std::uint8_t attr = Attr();
    // Eleven cells in one attribute, ending in the last column so that the wrap case is covered.
    for (int col = 70; col <= kScreenCols; ++col)
      frame.At(row, col) = {Char(), attr};
    MoveCursor(frame);
    return frame;
  }

 private:
  void MoveCursor(VideoScreen& frame) {
    frame.cursorRow = 1 + Below(kScreenRows);
    frame.cursorCol = 1 + Below(kScreenCols);
  }
  // Each call advances this state, so adding or reordering calls changes the later frames.
  std::mt19937 random_{437};
};

// Every row gets its own attribute (0x11, 0x12 and so on). A row must fit in the screen's columns.
VideoScreen Text(std::initializer_list<std::string_view> rows) {
  VideoScreen frame;
  int row = 1;
  for (std::string_view text : rows) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      frame.At(row, static_cast<int>(i) + 1) = {
          static_cast<std::uint8_t>(text[i]),
          static_cast<std::uint8_t>(0x10 + row)};
    }
    ++row;
  }
  frame.cursorRow = row;
  return frame;
}

TEST(RenderFrame, ATerminalFedTheOutputShowsEachFrame) {
  FrameMaker maker;
  VideoScreen first = maker.Random();
  VideoScreen second = maker.Changed(first);
  std::vector<VideoScreen> frames = {
      Text({"Hello", "\xC9\xCD\xBB"}),
      Text({"Hello, world", "", "third row"}),
      VideoScreen{},
      first,
      second,
      maker.Changed(second),
      maker.Random(),
      Text({std::string(80, '#'), std::string(80, '.')}),
  };
  VideoScreen terminal;
  AnsiDevice device(terminal);
  device.Write(RenderFrame(std::nullopt, frames[0], kRaw));
  // Stops at the first mismatch, because each later output is only right for a terminal that shows
  // the frame before it.
  ASSERT_EQ(terminal, frames[0]);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    std::string out = RenderFrame(frames[i - 1], frames[i], kRaw);
    device.Write(out);
    ASSERT_EQ(terminal, frames[i]) << "frame " << i;
  }
  EXPECT_EQ(RenderFrame(frames[3], frames[3], kRaw), "");
}

// About 50 changed cells must not cost anything near a redraw (which is
// over 20000 bytes for a frame of random colours).
TEST(RenderFrame, ASmallChangeCostsLittle) {
  FrameMaker maker;
  VideoScreen before = maker.Random();
  VideoScreen after = maker.Changed(before);
  // A scattered cell costs at most about 23 bytes: 8 to move, 14 for colours, 1 for the character.
  // Forty of them and the run stay below 1000.
  EXPECT_LT(RenderFrame(before, after, kRaw).size(), 1500u);
  EXPECT_GT(RenderFrame(std::nullopt, after, kRaw).size(), 20000u);
}

TEST(RenderFrame, AFullDrawOverAnyScreenShowsTheFrame) {
  FrameMaker maker;
  VideoScreen terminal = maker.Random();
  AnsiDevice device(terminal);
  // Leaves the device in bright, blinking colours, which the full draw has to override.
  device.Write("\x1b[1;5;31;42m");
  VideoScreen frame = maker.Random();
  device.Write(RenderFrame(std::nullopt, frame, kRaw));
  EXPECT_EQ(terminal, frame);
}

}  // namespace
}  // namespace platform
