// Screen save and replay. Replay prints runs of cells that share their
// colours, so a whole screen costs a few dozen prints, not 1840.
#include "door/scrsave.h"

#include <string>
#include <string_view>

#include "door/display.h"
#include "door/door.h"

namespace door {
namespace {

constexpr platform::Cell kBlank{' ', 0x07};

void PrintRun(const std::string& run, std::uint8_t attr) {
  if (run.empty()) return;
  PrintText(run, {.fg = attr & 0x0F,
                  .bg = (attr >> 4) & 0x07,
                  .blink = (attr & 0x80) != 0});
}

// A cell that differs from the run before it ends that run and is printed
// on its own; the next run starts after it.
void ReplayRow(const SavedScreen& buffer, int row) {
  std::string run;
  std::uint8_t runAttr = 0;
  for (int col = 1; col <= platform::kScreenCols; ++col) {
    platform::Cell cell =
        WordCell(buffer[(row - 1) * platform::kScreenCols + col - 1]);
    std::string ch(1, static_cast<char>(PrintableChar(cell.ch)));
    if (run.empty()) {
      run = ch;
      runAttr = cell.attr;
    } else if (cell.attr == runAttr) {
      run += ch;
    } else {
      PrintRun(run, runAttr);
      PrintRun(ch, cell.attr);
      run.clear();
    }
  }
  PrintRun(run, runAttr);
}

}  // namespace

std::uint8_t PrintableChar(std::uint8_t ch) {
  constexpr std::string_view kActedOn("\0\a\b\t\n\f\r\x1b", 8);
  return kActedOn.find(static_cast<char>(ch)) == kActedOn.npos ? ch : ' ';
}

void ScreenSave(SavedScreen& buffer, int page, bool /*fast*/) {
  const platform::VideoScreen& screen = Current().console.screen();
  for (int row = 1; row <= platform::kScreenRows; ++row)
    for (int col = 1; col <= platform::kScreenCols; ++col)
      buffer[(row - 1) * platform::kScreenCols + col - 1] =
          CellWord(page == 0 ? screen.At(row, col) : kBlank);
}

void ReplayScreen(const SavedScreen& buffer) {
  LocalConsole::Hold hold(Current().console);
  ClearScreen(0);
  for (int row = 1; row <= kCallerRows; ++row) {
    ReplayRow(buffer, row);
    if (row < kCallerRows) NewLines(1);
  }
}

}  // namespace door
