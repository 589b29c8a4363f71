// Start-up reads: the settings after the framework's lines of the
// configuration file, and the caller's expiry from the BBS's files.
#include "purchase/settings.h"

#include "door/door.h"
#include "door/door_core.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/dates.h"
#include "purchase/error_locations.h"

namespace purchase {
namespace {

using dropfile::DropFileKind;


std::string Unquoted(std::string line) {
  line = dropfile::Trim(line);
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
    line = line.substr(1, line.size() - 2);
  return line;
}

// The BBS's DOOR.SYS. Synchronet (SBBSNODE set) writes none beside the
// SFDOORS.DAT it offers, nor SFUSERS.DAT, so the missing file is named with
// the drop type that works there.
std::string ReadBbsDoorSys(const std::string& path) {
  try {
    return platform::ReadFile(path);
  } catch (const platform::FileError& e) {
    if (e.code != platform::kFileNotFound ||
        door::Current().system.GetEnv("SBBSNODE").empty())
      throw;
    throw platform::FileError{
        e.code, "Synchronet writes no DOOR.SYS for SFDOORS.DAT: choose drop type DOOR.SYS (" +
                    path + ")"};
  }
}

// A DOOR.SYS left by an earlier call (a node file the BBS did not write
// for this one) would give this caller another's expiry, and the purchase
// would move another's. The door stops before anything is sold: the caller
// is told in a line, the sysop by the trap, which names both callers.
[[noreturn]] void RefuseOthersDoorSys(const std::string& path, const std::string& named) {
  door::PrintText("The BBS has not set this door up for your call: nothing can be sold now,",
                  {.fg = 12, .newline = true});
  door::PrintText("and you have not been charged.  The sysop has been told.",
                  {.fg = 12, .newline = true});
  door::Delay(3);
  door::FatalError(kExpiryLocation, platform::kFileNotFound,
                   path + " is not this caller's: its line 10 names \"" + named +
                       "\", the drop file \"" + dropfile::Trim(door::Caller().userFullName) +
                       "\"");
}

// Line 25 of the BBS directory's DOOR.SYS, which must have 25 lines and be
// this caller's: its line 10 (the name) is the name SFDOORS.DAT gave. Its
// lines end as a drop file's may: CR LF, LF or a bare CR.
std::string BbsDoorSysLine25(const std::string& path) {
  std::vector<std::string> lines;
  door::Trapped(kExpiryLocation,
                [&] { lines = dropfile::DropFileLines(ReadBbsDoorSys(path)); });
  if (lines.size() < 25) door::FatalError(kExpiryLocation, platform::kInputPastEnd, path);
  const std::string named = dropfile::Trim(lines[9]);
  if (dropfile::Upper(named) != dropfile::TrimUpper(door::Caller().userFullName))
    RefuseOthersDoorSys(path, named);
  return lines[24];
}

// One setting; a fault names it, so the error log says which to mend.
template <typename Read>
auto Setting(ListReader& in, int number, std::string_view name, Read read) {
  try {
    return read(in);
  } catch (const dropfile::FormatError& e) {
    std::string what = "setting " + std::to_string(number) + " (" + std::string(name) + ") ";
    if (e.code == platform::kInputPastEnd) what += "is missing";
    else if (e.code == 6) what += "does not fit its field";
    else what += "is not a number";
    throw dropfile::FormatError{e.code, what};
  }
}

std::string TextOf(ListReader& in) { return in.Text(); }
std::int32_t Integer32Of(ListReader& in) { return in.Integer32(); }
float SingleOf(ListReader& in) { return in.Single(); }

}  // namespace

ApplicationSettings ParseSettings(ListReader& in) {
  ApplicationSettings s;
  s.unused1 = Setting(in, 1, "not used", Integer32Of);
  s.merchantId = Setting(in, 2, "MerchantId", TextOf);
  s.unused3 = Setting(in, 3, "not used", SingleOf);
  s.userFileDir = Setting(in, 4, "UserFileDir", TextOf);
  s.packetDir = Setting(in, 5, "PacketDir", TextOf);
  s.introFile = Setting(in, 6, "IntroFile", TextOf);
  s.closingFile = Setting(in, 7, "ClosingFile", TextOf);
  s.itemDataFile = Setting(in, 8, "ItemDataFile", TextOf);
  s.itemListFile = Setting(in, 9, "ItemListFile", TextOf);
  s.notAllowEnabled = Setting(in, 10, "NotAllowEnabled", TextOf);
  s.notAllowMaxSecurity = Setting(in, 11, "NotAllowMaxSecurity", Integer32Of);
  s.blockedNamesFile = Setting(in, 12, "BlockedNamesFile", TextOf);
  s.blockedNoticeFile = Setting(in, 13, "BlockedNoticeFile", TextOf);
  // The retailer block: whole lines, since an address may hold commas.
  if (!in.AtEnd()) s.retailerStreet = Unquoted(in.Line());
  if (!in.AtEnd()) s.retailerCity = Unquoted(in.Line());
  if (!in.AtEnd()) s.retailerPhone = Unquoted(in.Line());
  return s;
}

void ReadSettings(PurchaseRun& run) {
  door::Trapped(kSettingsLocation, [&] {
    std::vector<std::string> lines = door::ReadApplicationLines();
    door::CloseConfigFile();
    ListReader in(platform::JoinLines(lines, "\n"));
    try {
      run.settings = ParseSettings(in);
    } catch (const dropfile::FormatError& e) {
      throw dropfile::FormatError{e.code, door::State().configPath + ": " + e.what};
    }
  });
}

Expiry ExpiryOf(std::string_view lineRead, std::string_view todayText, int currentYear) {
  Expiry e{dropfile::Trim(lineRead), {}};
  // The never mark is kept as the BBS wrote it (a purchase never shortens
  // it); as a day it counts as today, as no expiry does.
  if (!IsNeverExpiryMark(e.expirationDate) &&
      SerialOfExpiryText(e.expirationDate, currentYear) != 0)
    e.effectiveText = e.expirationDate;
  else
    e.effectiveText = std::string(todayText);
  return e;
}

void ReadExpiry(PurchaseRun& run) {
  door::DoorState& s = door::State();
  dropfile::CallerRecord& caller = door::Caller();
  std::string read;
  bool yearFirst = false;
  switch (s.dropFileKind) {
    case DropFileKind::SfDoorsDat:
      read = BbsDoorSysLine25(run.files.bbsDoorSys);
      break;
    case DropFileKind::DoorSys:
    case DropFileKind::UserInfoDat:
      door::SayOnConsole("EXPIRY FROM LINE 25 OF THE DROP FILE DOOR.SYS");
      read = caller.expirationDate;
      break;
    case DropFileKind::PcboardSys:
    case DropFileKind::UsersSys:
      // Without PCBoard's user file (Synchronet) USERS.SYS carries it.
      door::SayOnConsole(door::Current().pcboard.withoutPcboardDat
                       ? "EXPIRY FROM THE DROP FILE USERS.SYS"
                       : "EXPIRY FROM THE PCBOARD USER RECORD");
      read = caller.expirationDate;
      yearFirst = true;
      break;
    default:
      door::SayOnConsole(door::State().dropFileKind == DropFileKind::None
                       ? "LOCAL TEST: NO DROP FILE, NO EXPIRY"
                       : "NO EXPIRY IN THIS DROP FILE: THE CALLER HAS NONE");
      run.expiryDay = DaySerial(door::LocalNow());
      return;
  }
  if (yearFirst) {
    // PCBoard keeps "YYMMDD"; all zeros (or blanks) is no expiry.
    caller.expirationDate = dropfile::Trim(read);
    const std::int32_t serial =
        SerialOfExpiryText(caller.expirationDate, door::LocalNow().year, true);
    run.expiryDay = serial != 0 ? serial : DaySerial(door::LocalNow());
    return;
  }
  Expiry e = ExpiryOf(read, ShortDateText(door::LocalNow()), door::LocalNow().year);
  // A drop file's own expiry goes back to the BBS as it came unless a
  // purchase moves it; only the SFDOORS.DAT BBS's DOOR.SYS is read into it.
  if (s.dropFileKind == DropFileKind::SfDoorsDat) caller.expirationDate = e.expirationDate;
  run.expiryDay = SerialOfExpiryText(e.effectiveText, door::LocalNow().year);
  // A text that is no date at all counts as today, as no expiry does.
  if (run.expiryDay == 0) run.expiryDay = DaySerial(door::LocalNow());
}

}  // namespace purchase
