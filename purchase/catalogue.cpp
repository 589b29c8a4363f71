// The catalogue: the sysop's screen of items, the item number, the item's
// record from the data file, and the two rules of who may buy it.
#include "purchase/catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "door/clreol.h"
#include "door/door_core.h"
#include "dropfile/getsys.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/dates.h"
#include "purchase/error_locations.h"
#include "purchase/list_input.h"
#include "purchase/screens.h"

namespace purchase {
namespace {

using dropfile::TrimUpper;


// Lets the caller pick an item and leaves it loaded in the run. SelectItem shows the list, takes a
// number and hands it to TryItem, which reads the data file from its first record up to that
// number, checks the values, then the caller's rights, then asks for a yes. The run is shared
// working space: records overwrite one another in it, and a refused item stays there until the
// next try, so its item counts as chosen only once SelectItem returns. A refusal at any stage
// leads back to the list.
void ShowItemList(const PurchaseRun& run) {
  ShowPages(ReadTextLines(run.settings.itemListFile), false);
}

std::string AskItemNumber() {
  door::PrintText("`(Press Enter or input 0 to quit)`",
                  {.fg = 15, .row = 20, .col = 1, .markup = true});
  door::PrintText("{Enter Item number or type{ ^R^ {to reshow list, then press{ ",
                  {.fg = 15, .row = 21, .col = 1, .markup = true});
  return door::InputField({.maxLen = 3, .timeout = 60, .echoFg = 15, .echoBg = 0,
                           .prompt = "ENTER: ", .promptFg = 14, .promptBg = 0});
}

// The item number's value, blanks ignored, read as far as it is a number;
// the whole part is how many records are read (2.7 reads two).
long RecordsToRead(std::string_view answer) {
  const std::int64_t value = dropfile::WholeNumberValue(answer);
  // Zero stands for no usable number, and TryItem refuses it without reading a record. The upper
  // bound keeps the value within a 32-bit long.
  return value >= 1 && value < 1000000 ? static_cast<long>(value) : 0;
}

void Refuse(std::string_view text, int row) {
  // Centred text covers only the middle of the row, so whatever stood there before would stay
  // visible on both sides.
  door::ClrEol(row, 1, 0);
  door::PrintText(text, {.fg = 4, .beep = true, .row = row, .centre = true});
}

bool AllowedByLevel(const PurchaseRun& run) {
  if (door::Caller().securityLevel >= run.item.minSecurity) return true;
  door::PrintText("Your not allowed to purchase that item!",
                  {.fg = 4, .blink = true, .beep = true, .row = 22, .centre = true});
  // SelectItem redraws the list as soon as this returns, so the pause is what gives the caller
  // time to read the message.
  door::Delay(3);
  return false;
}

bool AllowedByWindow(const PurchaseRun& run) {
  if (run.item.anyTime == "YES") return true;
  // A subscription that never expires is as far from its end as any: an
  // item of days is refused, one of no days passes.
  const bool never = run.item.subscriptionDays != 0 &&
                     door::State().dropFileKind != dropfile::DropFileKind::PcboardSys &&
                     door::State().dropFileKind != dropfile::DropFileKind::UsersSys &&
                     IsNeverExpiryMark(door::Caller().expirationDate);
  const std::int32_t today = DaySerial(door::LocalNow());
  if (!never && static_cast<std::int64_t>(run.expiryDay) - today <= run.item.windowDays)
    return true;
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
  const std::string answer = TrimUpper(door::InputField(
      {.maxLen = 1, .timeout = 60, .echoFg = 14, .echoBg = 0, .autoEnter = true,
       .prompt = "You selected Item " + run.itemNumberText +
                 " for purchase.  Is this correct [Y/n]? ",
       .promptFg = 15, .promptBg = 0, .promptRow = 21, .promptCol = 1}));
  if (answer.empty() || answer == "Y") return true;
  if (answer == "N") return false;
  door::ClrEol(22, 1, 0);
  door::PrintText("^You must enter either a^ {Y{ ^or a^ {N{^.^",
                  {.fg = 0, .beep = true, .row = 22, .centre = true, .markup = true});
  door::Delay(3);
  return false;
}

// The sysop learns why an item was refused: the console's last two rows,
// under the caller's message, until the list is drawn again.
void ShowSysopWhyRefused(const PurchaseRun& run, long record, std::string_view what) {
  std::string text = run.settings.itemDataFile + " item " + std::to_string(record);
  if (record == RecordsToRead(run.itemNumberText) && !run.payment.itemName.empty())
    text += " (" + run.payment.itemName + ")";
  text += ": " + std::string(what);
  door::LocalConsole& console = door::Current().console;
  for (int row = 22; row <= 23; ++row) {
    const std::size_t from = static_cast<std::size_t>(row - 22) * platform::kScreenCols;
    console.ClearRows(row, row, platform::MakeAttr(7, 0));
    if (from < text.size())
      console.PutText(row, 1, std::string_view(text).substr(from, platform::kScreenCols),
                      platform::MakeAttr(12, 0));
  }
}

ItemLimits LimitsNow(const PurchaseRun& run) {
  // The clock is read once, so that today and the last sellable day can't fall on different sides
  // of a new year.
  const platform::CivilTime now = door::LocalNow();
  return {.expiryDay = run.expiryDay,
          .today = DaySerial(now),
          .lastDay = LastSellableExpiry(now.year),
          .maxLevel = MaxGrantedLevel(door::State().dropFileKind)};
}

// LOAD to CONFIRM for the number typed; true when the item is chosen.
bool TryItem(PurchaseRun& run) {
  std::string data;
  door::Trapped(kCatalogueLocation,
                [&] { data = platform::ReadFile(run.settings.itemDataFile); });
  const long count = RecordsToRead(run.itemNumberText);
  std::string fault;
  long record = count;
  if (count < 1) {
    fault = "no item number in \"" + run.itemNumberText + "\"";
  } else {
    try {
      // Its lines as every text file's are cut: a lone CR ends one, a Ctrl-Z the file.
      ListReader in(platform::JoinLines(platform::SplitLines(data), "\n"));
      LoadItem(run, in, count);
      fault = ItemFault(run, LimitsNow(run));
    } catch (const CatalogueFault& e) {
      record = e.record;
      fault = e.what;
      // A fault the catalogue handles itself: the exit logs it.
      door::State().lastErrorCode = e.code;
      door::State().lastErrorLocation = kCatalogueLocation;
    }
  }
  if (!fault.empty()) {
    Refuse("You are unable to make that selection.  Please try another selection.", 21);
    if (count >= 1) ShowSysopWhyRefused(run, record, fault);
    door::Delay(3);
    return false;
  }
  return AllowedByLevel(run) && AllowedByWindow(run) && Confirmed(run);
}

}  // namespace

// SFUSERS.DAT keeps the expiry as a DOS date, whose years end with 2107.
std::int32_t LastSellableExpiry(int currentYear) {
  // In 2026 the two-digit year is the tighter limit and gives the end of 2075; in 2080 it would
  // reach past 2107, so the DOS date wins.
  return std::min(LastExpressibleDay(currentYear), DaySerial(2107, 12, 31));
}

std::int32_t MaxGrantedLevel(dropfile::DropFileKind kind) {
  return kind == dropfile::DropFileKind::PcboardSys ? 255 : 32767;
}

namespace {

// In the order LoadItem reads them. ReadValue takes value numbers from 1 and looks up value - 1,
// so a change to the record's layout must change both.
constexpr const char* kValueNames[9] = {
    "name", "price", "bonus minutes", "granted level", "subscription days",
    "minimum level", "window days", "any-time flag", "packet command"};

// One value of a record; a fault names the record and the value.
template <typename Read>
auto ReadValue(ListReader& in, long record, int value, Read read) {
  try {
    return read(in);
  } catch (const dropfile::FormatError& e) {
    std::string what = "value " + std::to_string(value) + " (" + kValueNames[value - 1] + ") ";
    if (e.code == platform::kInputPastEnd) what += "is missing: the data file ends before it";
    else if (e.code == 6) what += "does not fit its field";
    else what += "is not a number";
    throw CatalogueFault{record, what, e.code};
  }
}

// The finite test is needed because infinity equals its own floor and would pass as whole.
bool IsWhole(double value) { return std::isfinite(value) && value == std::floor(value); }

std::string Shown(double value) {
  // Whole numbers skip %g, which keeps six digits and would show 1234567 as 1.23457e+06. The bound
  // keeps the cast within 64 bits, so 1e30 is left to %g and reads 1e+30.
  if (IsWhole(value) && std::fabs(value) < 1e15)
    return dropfile::NumberText(static_cast<std::int64_t>(value));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

}  // namespace

void LoadItem(PurchaseRun& run, ListReader& in, long count) {
  PaymentRecord& p = run.payment;
  PurchaseItem& item = run.item;
  for (long r = 1; r <= count; ++r) {
    auto text = [](ListReader& list) { return list.Text(); };
    p.itemName = ReadValue(in, r, 1, text);
    p.amount = ReadValue(in, r, 2, text);
    item.bonusMinutes = ReadValue(in, r, 3, [](ListReader& l) { return l.Single(); });
    item.grantedSecurity = ReadValue(in, r, 4, [](ListReader& l) { return l.Integer32(); });
    item.subscriptionDays = ReadValue(in, r, 5, [](ListReader& l) { return l.Single(); });
    item.minSecurity = ReadValue(in, r, 6, [](ListReader& l) { return l.Single(); });
    item.windowDays = ReadValue(in, r, 7, [](ListReader& l) { return l.Integer16(); });
    item.anyTime = ReadValue(in, r, 8, text);
    item.packetCommand = ReadValue(in, r, 9, text);
    if (!in.EndedLine())
      throw CatalogueFault{r,
                           "the record does not end its line after 9 values "
                           "(a value missing or one too many)",
                           13};  // its values would not match their types
  }
}

std::string ItemFault(const PurchaseRun& run, const ItemLimits& limits) {
  const std::string& price = run.payment.amount;
  const PurchaseItem& item = run.item;
  // A carriage return or a NUL would end or cut the records' lines.
  if (run.payment.itemName.find_first_of(std::string_view("\r\0", 2)) != std::string::npos)
    return "name holds a carriage return or a NUL";
  if (price.empty() || price.find_first_not_of("0123456789") != std::string::npos ||
      price.find_first_not_of('0') == std::string::npos)
    return "price \"" + price + "\" is not a whole positive number of cents";
  // The amount box on the payment picture has room for $99999.99.
  if (price.size() - std::min(price.find_first_not_of('0'), price.size()) > 7)
    return "price \"" + price + "\" is more than 9999999 cents";
  const double minutes = item.bonusMinutes;
  if (minutes < 0) return "bonus minutes " + Shown(minutes) + " are negative";
  if (!IsWhole(minutes)) return "bonus minutes " + Shown(minutes) + " are not whole";
  if (minutes > 32767) return "bonus minutes " + Shown(minutes) + " are more than 32767";
  if (item.grantedSecurity < 0)
    return "granted level " + Shown(item.grantedSecurity) + " is negative";
  if (item.grantedSecurity > limits.maxLevel)
    return "granted level " + Shown(item.grantedSecurity) + " is above " +
           Shown(limits.maxLevel) + ", the most the drop file can hold";
  const double days = item.subscriptionDays;
  if (days < 0) return "subscription days " + Shown(days) + " are negative";
  if (!IsWhole(days)) return "subscription days " + Shown(days) + " are not whole";
  // A purchase after noon may start the days from tomorrow.
  const double from = std::max(limits.expiryDay, limits.today + 1);
  if (days > 0 && from + days > limits.lastDay)
    return "subscription days " + Shown(days) + " would move the expiry past " +
           ShortDateText(limits.lastDay) + " (" +
           std::to_string(static_cast<int>(DateOfSerial(limits.lastDay).year())) +
           "), the last date the BBS's files can say";
  return {};
}

void SelectItem(PurchaseRun& run) {
  for (;;) {
    ShowItemList(run);
    const std::string typed = AskItemNumber();
    const std::string choice = TrimUpper(typed);
    if (choice == "R") continue;
    if (choice == "0" || choice.empty()) LeaveDoor(run);
    run.itemNumberText = typed;
    if (TryItem(run)) return;
  }
}

}  // namespace purchase
