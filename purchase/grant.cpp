// GRANT.BAT runs where the caller never sees it: its input is nothing, its
// output the sysop's terminal or nowhere, and the grant reaches it only as
// environment variables, so no value a caller typed or a BBS wrote is ever
// read as part of a command. Card and account data are not among them.
#include "purchase/grant.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "door/door.h"
#include "door/door_core.h"
#include "door/transfer.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "purchase/dates.h"
#include "purchase/error_locations.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

constexpr char kGrantCommand[] = "GRANT.BAT";
// A hang-up lets the command finish what it is doing for this long before
// it is stopped, well before a BBS gives up waiting for the door.
constexpr int kStopGraceMs = 3000;
// The error-log location of a failed append of the failure's log line.

// YYYY-MM-DD of a day serial.
std::string IsoDate(std::int32_t serial) {
  const std::chrono::year_month_day date = DateOfSerial(serial);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// A line of its own, after a blank one.
void TellSysop(const std::string& text) { door::SayOnConsole("\r\n" + text); }

}  // namespace

std::vector<std::pair<std::string, std::string>> GrantEnvironment(const PurchaseRun& run) {
  const dropfile::CallerRecord& caller = door::Caller();
  const bool moved = run.item.subscriptionDays != 0 && run.expiryDay > 0;
  using dropfile::NumberText;
  return {
      {"MERCADOR_NAME", caller.userFullName},
      {"MERCADOR_ALIAS", caller.alias},
      {"MERCADOR_USER", NumberText(caller.userRecordNumber)},
      {"MERCADOR_NODE", NumberText(door::State().node)},
      {"MERCADOR_ITEM", run.payment.itemName},
      {"MERCADOR_ITEM_NUMBER", dropfile::Trim(run.itemNumberText)},
      {"MERCADOR_AMOUNT", run.payment.amount},
      {"MERCADOR_INVOICE", dropfile::Trim(run.invoice)},
      {"MERCADOR_EXPIRY", moved ? IsoDate(run.expiryDay) : ""},
      {"MERCADOR_DAYS", NumberText(static_cast<std::int64_t>(
                            std::nearbyint(static_cast<double>(run.item.subscriptionDays))))},
      {"MERCADOR_LEVEL", NumberText(caller.securityLevel)},
      {"MERCADOR_MINUTES", NumberText(static_cast<std::int64_t>(
                               std::nearbyint(static_cast<double>(run.item.bonusMinutes))))},
      {"MERCADOR_PAYMENT", run.payment.paymentMethod},
  };
}

std::string GrantFailureLine(const PurchaseRun& run, int status) {
  const std::string how = status < 0 ? std::string("did not run to its end")
                                     : "ended with exit status " + std::to_string(status);
  return std::string(kGrantCommand) + " " + how + " for invoice " +
         dropfile::Trim(run.invoice) + ": apply that grant by hand";
}

void RunGrantCommand(const PurchaseRun& run) {
  platform::Command command{.line = kGrantCommand, .directory = "",
                            .environment = GrantEnvironment(run),
                            .offLine = true, .stopGraceMs = kStopGraceMs};
  if (!door::Current().system.runner().Finds(command)) return;
  // Its output may be shown on the sysop's terminal, which the console
  // leaves meanwhile and draws again afterwards.
  const int status = door::RunOnConsole(command);
  if (status != 0) {
    const std::string line = GrantFailureLine(run, status);
    door::Trapped(kGrantLogLocation, [&] {
      platform::AppendFile(InDir(run.homeDir, "ONLINE.LOG"), line + "\r\n\r\n");
    });
    TellSysop(line);
  }
  if (door::TheClock().StopRequested()) door::CarrierLost();
}

}  // namespace purchase
