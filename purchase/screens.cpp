// The screens every purchase step shares: the heading, the start-up banner,
// paged text files, the notice to a refused caller, the record reset and the
// farewell rule.
#include "door/boxit.h"
#include "door/clreol.h"
#include "door/door_core.h"
#include "door/file_display.h"
#include "door/lines.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/error_locations.h"
#include "purchase/screens.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

// Counts only as the first character of a line; elsewhere in a line it is printed like other text.
constexpr char kPageBreak = 16;


// Takes an unsigned char because the frame's codes, such as 218, lie above 127 and may not fit a
// plain char; the cast keeps the same byte for output.
void Corner(unsigned char ch, int row, int col, int fg) {
  door::PrintText(std::string(1, static_cast<char>(ch)),
                  {.fg = fg, .bg = 1, .row = row, .col = col});
}

}  // namespace

// The order matters: the title is printed over the line just drawn across row 1, so drawing the
// line later would wipe it out. Printing ends on row 24, which is why StartPage moves the cursor
// back up before any text.
void ShowHeading() {
  door::ClearScreen(0);
  door::DrawLine({.row = 1, .col = 1, .length = 80, .direction = "H",
                  .lineStyle = 1, .fg = 1, .bg = 1});
  door::PrintText("MERCADOR  Ver 1.00.3",
                  {.fg = 15, .bg = 1, .row = 1, .centre = true});
  std::string bar =
      "  Purchases are recorded for the sysop of this BBS.  Thank you for "
      "your support!";
  // The text is exactly 80 characters now, so this changes nothing; a shorter wording would be
  // padded to fill the row, a longer one cut off.
  bar.resize(80, ' ');
  door::PrintText(bar, {.fg = 15, .bg = 1, .row = 24, .col = 1});
}

// The box goes first, as its fill would cover the rest. The frame sits one column inside it, at
// columns 23 and 56, with top and right in colour 15 and left and bottom in colour 0.
void ShowBanner() {
  door::BoxIt({.top = 8, .left = 22, .bottom = 12, .right = 57, .style = 0,
               .borderFg = 0, .borderBg = 1, .fillFg = 0, .fillBg = 1,
               .fillChar = ' ', .shadow = -1});
  door::DrawLine({.row = 8, .col = 24, .length = 32, .direction = "H",
                  .lineStyle = 1, .fg = 15, .bg = 1});
  door::DrawLine({.row = 9, .col = 23, .length = 3, .direction = "V",
                  .lineStyle = 1, .fg = 0, .bg = 1});
  door::DrawLine({.row = 9, .col = 56, .length = 3, .direction = "V",
                  .lineStyle = 1, .fg = 15, .bg = 1});
  door::DrawLine({.row = 12, .col = 24, .length = 32, .direction = "H",
                  .lineStyle = 1, .fg = 0, .bg = 1});
  // The horizontal lines cover columns 24 to 55 and the vertical ones rows 9 to 11, leaving just
  // these four cells open. Move a line and its corners must move too.
  Corner(218, 8, 23, 0);
  Corner(191, 8, 56, 15);
  Corner(192, 12, 23, 0);
  Corner(217, 12, 56, 15);
  door::PrintText("MERCADOR", {.fg = 10, .bg = 1, .row = 9, .centre = true});
  door::PrintText("P U R C H A S E", {.fg = 10, .bg = 1, .row = 10, .centre = true});
  door::PrintText("Version 1.00.3", {.fg = 11, .bg = 1, .row = 11, .centre = true});
  door::PrintText("Memberships, subscriptions and registrations for this BBS",
                  {.fg = 15, .row = 14, .centre = true});
  door::PrintText("Pay by check or by credit card, safely on line",
                  {.fg = 15, .row = 15, .centre = true});
  door::Delay(2);
}

// The field's result is dropped, so callers can't tell a key press from a timeout; both simply go
// on.
void PressAnyKey(int timeout) {
  door::InputField({.maxLen = 1, .timeout = timeout, .autoEnter = true,
                    .prompt = "Press Any Key to Continue", .promptFg = 14,
                    .promptBg = 0, .promptRow = 21, .promptCol = 29,
                    .echo = false});
}

std::vector<std::string> ReadTextLines(std::string_view path) {
  std::vector<std::string> lines;
  door::Trapped(kTextFileLocation, [&] {
    lines = platform::SplitLines(platform::ReadFile(path));
  });
  return lines;
}

void StartPage() {
  ShowHeading();
  // Prints nothing, but its newline from row 1 puts the cursor on row 2, just below the heading.
  door::PrintText("", {.row = 1, .col = 1, .newline = true});
}

void ShowSysopLine(const std::string& line, bool centre) {
  if (line.empty()) {
    door::PrintText(std::string(80, ' '), {.fg = 15, .newline = true});
  } else {
    door::PrintText(line, {.fg = 15, .newline = true, .centre = centre});
  }
}

// Pages break only at marked lines; rows aren't counted, so a text must carry its own breaks. No
// prompt follows the last page: that is left to the caller, as in ShowPagedFile.
void ShowPages(const std::vector<std::string>& lines, bool centre) {
  StartPage();
  for (const std::string& line : lines) {
    // The whole marked line is consumed, so any text after the mark on it is not shown.
    if (!line.empty() && line[0] == kPageBreak) {
      PressAnyKey(90);
      StartPage();
    } else {
      ShowSysopLine(line, centre);
    }
  }
}

void ShowPagedFile(std::string_view path, int finalTimeout) {
  ShowPages(ReadTextLines(path), true);
  PressAnyKey(finalTimeout);
}

// Doesn't go through LeaveDoor, so the NOTALLOW rule is not applied to a refused caller.
void ShowBlockedNotice(std::string_view path) {
  ShowPagedFile(path, 20);
  door::ClearScreen(0);
  door::DoorExit("Y");
}

void ClearPurchase(PurchaseRun& run) {
  // Saved before the reset, which would otherwise empty it too. Assigning a fresh PaymentRecord
  // also resets any field added later; the rest of the run, such as its settings, is untouched.
  std::string review = std::move(run.payment.reviewAnswer);
  run.payment = PaymentRecord{};
  run.payment.reviewAnswer = std::move(review);
}

void LeaveDoor(const PurchaseRun& run, bool clear) {
  if (clear) door::ClearScreen(0);
  // Comes after the clearing, so the NOTALLOW text isn't wiped, and before the normal exit, which
  // is reached only when the rule lets the caller pass.
  Farewell(run);
  door::DoorExit("Y");
}

void Farewell(const PurchaseRun& run) {
  const auto& settings = run.settings;
  if (dropfile::Upper(settings.notAllowEnabled) != "YES") return;
  // With a limit of 10, a caller at level 10 goes on to the notice and the "G" exit, while one at
  // 11 returns here.
  if (settings.notAllowMaxSecurity < door::Caller().securityLevel) return;
  door::ShowTextFile(run.files.InHome("NOTALLOW"), false, true);
  door::DoorExit("G");
}

}  // namespace purchase
