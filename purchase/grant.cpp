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
#include "purchase/journal.h"
#include "purchase/record_files.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

constexpr char kGrantCommand[] = "GRANT.BAT";
// A hang-up lets the command finish what it is doing for this long before
// it is stopped, well before a BBS gives up waiting for the door.
constexpr int kStopGraceMs = 3000;

}  // namespace

// As the process runner finds it when it runs it: the door's directory in
// any letter case, then PATH by its exact name.
bool GrantCommandFound(const std::string& homeDir) {
  return door::Current().system.runner().Finds(
      {.line = kGrantCommand, .directory = homeDir});
}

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
      {"MERCADOR_EXPIRY", moved ? IsoDateText(run.expiryDay) : ""},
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

int RunGrantBat(const std::string& homeDir,
                const std::vector<std::pair<std::string, std::string>>& environment) {
  if (!GrantCommandFound(homeDir)) return kGrantBatMissing;
  platform::Command command{.line = kGrantCommand, .directory = homeDir,
                            .environment = environment,
                            .offLine = true, .stopGraceMs = kStopGraceMs};
  // Its output may be shown on the sysop's terminal, which the console
  // leaves meanwhile and draws again afterwards.
  return door::RunOnConsole(command);
}

namespace {

// The journal let go when the purchase is over, kept for the packet's
// delivery, or kept to the end of the call for the next start.
void LetJournalGo(PurchaseRun& run) {
  const bool finished = run.recordingStage == JournalStage::kGranted;
  if (run.recordingPacket) {
    run.awaitingDelivery.push_back(std::move(run.recording));
    run.awaitingFinished = finished;
  } else if (finished) {
    try {
      run.recording.Remove();
    } catch (const platform::FileError&) {
      // Every stage is marked: the next start finds nothing left to do.
    }
  } else {
    run.unfinished.push_back(std::move(run.recording));
  }
  run.recording = platform::JournalFile();
}

void Reach(PurchaseRun& run, JournalStage stage) {
  run.recordingStage = stage;
  try {
    run.recording.Add(StageLine(stage));
  } catch (const platform::FileError&) {
    // GRANT.BAT would run again at the next start: said there.
  }
}

}  // namespace

void RunGrantCommand(PurchaseRun& run) {
  if (!run.recording.held()) return;
  // With a record left undone the next start finishes it and then runs
  // GRANT.BAT: the grant comes after the records, always.
  if (run.recordingStage != JournalStage::kLogged) return LetJournalGo(run);
  if (door::LocalTestRun()) {
    door::SayOnConsole("LOCAL TEST: GRANT.BAT IS NOT RUN FOR A TEST PURCHASE");
    Reach(run, JournalStage::kGranted);
    return LetJournalGo(run);
  }
  const int status =
      run.grantFound ? RunGrantBat(run.homeDir, GrantEnvironment(run)) : kGrantBatMissing;
  if (status != kGrantBatMissing && status != 0) {
    const std::string line = GrantFailureLine(run, status);
    door::Trapped(kGrantLogLocation, [&] {
      platform::AppendFile(run.files.onlineLog, line + "\r\n\r\n");
    });
    door::SayOnConsole("\r\n" + line);  // a line of its own, after a blank one
  }
  // Stopped (a hang-up, the BBS's signal) before its end: the next start
  // runs it again.
  if (status != -1) Reach(run, JournalStage::kGranted);
  LetJournalGo(run);
  if (door::TheClock().StopRequested()) door::CarrierLost();
}

}  // namespace purchase
