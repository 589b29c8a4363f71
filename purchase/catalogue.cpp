// The catalogue: the sysop's screen of items, the item number, the item's
// record from the data file, and the two rules of who may buy it.
#include "purchase/catalogue.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "door/clreol.h"
#include "door/door_core.h"
#include "dropfile/getsys.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "purchase/dates.h"
#include "purchase/flow.h"
#include "purchase/list_input.h"
#include "purchase/screens.h"

namespace purchase {
namespace {

using dropfile::Trim;
using dropfile::Upper;

constexpr char kPageBreak = 16;
constexpr int kCatalogueLocation = 240;

enum class Step { kList, kChosen };

void ShowItemList(const PurchaseRun& run) {
  StartPage();
  for (const std::string& line : ReadTextLines(run.settings.itemListFile)) {
    if (!line.empty() && line[0] == kPageBreak) {
      PressAnyKey(90);
      StartPage();
    } else {
      ShowSysopLine(line, false);
    }
  }
}

void AskItemNumber() {
  door::PrintText("`(Press Enter or input 0 to quit)`",
                  {.fg = 15, .row = 20, .col = 1, .markup = true});
  door::PrintText("{Enter Item number or type{ ^R^ {to reshow list, then press{ ",
                  {.fg = 15, .row = 21, .col = 1, .markup = true});
  door::InputField({.maxLen = 3, .timeout = 60, .echoFg = 15, .echoBg = 0,
                    .prompt = "ENTER: ", .promptFg = 14, .promptBg = 0});
}

// The item number's value, blanks ignored, read as far as it is a number;
// the whole part is how many records are read (2.7 reads two).
long RecordsToRead(std::string_view answer) {
  std::string text;
  for (char c : answer)
    if (c != ' ') text += c;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
    ++i;
  const double value = std::strtod(text.substr(0, i).c_str(), nullptr);
  return value >= 1 && value < 1e6 ? static_cast<long>(std::floor(value)) : 0;
}

// Records 1..count into the run; the last one read stays. A short file or a
// value that does not fit its field throws FormatError.
void LoadItem(PurchaseRun& run, const std::string& data, long count) {
  ListReader in(data);
  for (long record = 1; record <= count; ++record) {
    run.payment.itemName = in.Text();         // 1
    run.payment.amount = in.Text();           // 2 cents
    run.item.bonusMinutes = in.Single();      // 3
    run.item.grantedSecurity = in.Integer32();  // 4
    run.item.subscriptionDays = in.Single();  // 5
    run.item.minSecurity = in.Single();       // 6
    run.item.windowDays = in.Integer16();     // 7
    run.item.anyTime = in.Text();             // 8
    run.item.packetCommand = in.Text();       // 9
  }
}

void Refuse(std::string_view text, int row) {
  door::ClrEol(row, 1, 0);
  door::PrintText(text, {.fg = 4, .beep = true, .row = row, .centre = true});
  door::Delay(3);
}

bool AllowedByLevel(const PurchaseRun& run) {
  if (door::Caller().securityLevel >= run.item.minSecurity) return true;
  door::PrintText("Your not allowed to purchase that item!",
                  {.fg = 4, .blink = true, .beep = true, .row = 22, .centre = true});
  door::Delay(3);
  return false;
}

bool AllowedByWindow(const PurchaseRun& run) {
  if (run.item.anyTime == "YES") return true;
  const std::int32_t today = DaySerial(door::TheClock().Local());
  if (static_cast<std::int64_t>(run.expiryDay) - today <= run.item.windowDays) return true;
  door::ClrEol(20, 1, 0);
  door::ClrEol(21, 1, 0);
  door::PrintText("Your not allowed to purchase that item until you are within" +
                      dropfile::SpacedNumber(run.item.windowDays) + " day(s) of your",
                  {.fg = 4, .beep = true, .row = 20, .col = 1});
  door::PrintText("subscription expiration!", {.fg = 4, .beep = true, .row = 21, .col = 1});
  door::Delay(3);
  return false;
}

bool Confirmed(const PurchaseRun& run) {
  door::ClrEol(21, 1, 0);
  door::InputField({.maxLen = 1, .timeout = 60, .echoFg = 14, .echoBg = 0,
                    .autoEnter = true,
                    .prompt = "You selected Item " + run.itemNumberText +
                              " for purchase.  Is this correct [Y/n]? ",
                    .promptFg = 15, .promptBg = 0, .promptRow = 21, .promptCol = 1});
  std::string answer = Upper(Trim(door::State().answer));
  if (answer.empty() || answer == "Y") return true;
  if (answer == "N") return false;
  door::ClrEol(22, 1, 0);
  door::PrintText("^You must enter either a^ {Y{ ^or a^ {N{^.^",
                  {.fg = 0, .beep = true, .row = 22, .centre = true, .markup = true});
  door::Delay(3);
  return false;
}

// LOAD to CONFIRM for the number typed; true when the item is chosen.
bool TryItem(PurchaseRun& run) {
  std::string data;
  door::Trapped(kCatalogueLocation,
                [&] { data = platform::ReadFile(run.settings.itemDataFile); });
  try {
    const long count = RecordsToRead(run.itemNumberText);
    if (count < 1) throw dropfile::FormatError{62, "item number"};
    LoadItem(run, data, count);
  } catch (const dropfile::FormatError&) {
    Refuse("You are unable to make that selection.  Please try another selection.", 21);
    return false;
  }
  return AllowedByLevel(run) && AllowedByWindow(run) && Confirmed(run);
}

}  // namespace

void SelectItem(PurchaseRun& run) {
  for (;;) {
    ShowItemList(run);
    AskItemNumber();
    const std::string& typed = door::State().answer;
    const std::string choice = Upper(Trim(typed));
    if (choice == "R") continue;
    if (choice == "0" || choice.empty() || choice == "\r") {
      door::ClearScreen(0);
      Farewell(run);
      door::DoorExit("Y");
    }
    run.itemNumberText = typed;
    if (TryItem(run)) return;
  }
}

}  // namespace purchase
