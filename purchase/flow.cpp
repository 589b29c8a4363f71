// The program entry and the purchase cycle. The cycle is a table of states,
// each step a function that returns the state after it, so the order of the
// steps reads as the table does.
#include "purchase/flow.h"

#include <filesystem>

#include "door/door.h"
#include "door/door_core.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "purchase/catalogue.h"
#include "purchase/journal.h"
#include "purchase/onp.h"
#include "purchase/packet.h"
#include "purchase/records.h"
#include "purchase/screens.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

using dropfile::Trim;
using dropfile::Upper;

enum class Step { kNew, kPay, kReview, kRecord, kPacket, kReceipt, kDownload, kAgain, kFinish };

// The error-log locations of the packet directory's checks at start.
constexpr int kLeftPacketLocation = 270;
constexpr int kPacketDirLocation = 280;

// The local sysop trying the door out may buy anything.
constexpr std::int32_t kLocalSysopLevel = 255;

bool IsLocalTest() {
  const door::DoorState& s = door::State();
  return s.localMode && s.dropFileKind == dropfile::DropFileKind::None;
}

void RefuseBlockedCaller(PurchaseRun& run) {
  const std::string caller = Upper(Trim(door::Caller().userFullName));
  for (const std::string& line : ReadTextLines(run.settings.blockedNamesFile)) {
    const std::string name = Upper(Trim(line));
    if (!name.empty() && name == caller)
      ShowBlockedNotice(run, run.settings.blockedNoticeFile);
  }
}

// Every file of the packet directory is deleted after each download, so it
// must be a directory of its own: none at all, or the door's home, would
// take the charge records and the door's files with it.
void CheckPacketDir(const PurchaseRun& run) {
  const std::string& dir = run.settings.packetDir;
  std::error_code error;
  if (Trim(dir).empty() ||
      std::filesystem::equivalent(platform::NativePath(dir), run.homeDir, error)) {
    door::FatalError(kPacketDirLocation, platform::kBadFileName);
  }
}

// What an earlier call left in the packet directory (a caller who hung up
// before the transfer was over) is no one else's to receive: this caller's
// downloads start from an empty directory. A directory that is missing is
// the download's fault to report, and the door's own is never emptied.
void ClearLeftPacket(const PurchaseRun& run) {
  const std::string& dir = run.settings.packetDir;
  if (Trim(dir).empty()) return;
  std::error_code error;
  const std::filesystem::path native = platform::NativePath(dir);
  if (!std::filesystem::is_directory(native, error)) return;
  if (std::filesystem::equivalent(native, run.homeDir, error) || error) return;
  door::Trapped(kLeftPacketLocation, [&] { platform::RemoveAllFiles(dir); });
}

Step Pay(PurchaseRun& run) {
  ChoosePaymentMethod(run);
  if (run.payment.paymentMethod == "C") CheckForm(run);
  else if (run.payment.paymentMethod == "P") CardForm(run);
  return Step::kReview;
}

Step Review(PurchaseRun& run) {
  ReviewPayment(run);
  if (run.payment.reviewAnswer == "N") CorrectionMenu(run);
  const std::string answer = Upper(Trim(door::State().answer));
  if (answer == "-1" || answer == "E") return Step::kNew;
  if (run.payment.reviewAnswer == "R") return Step::kReview;
  return Step::kRecord;
}

Step Receipt(PurchaseRun& run, std::string& receiptAnswer) {
  receiptAnswer = OfferReceipt(run);
  if (run.item.packetCommand != "NO" && receiptAnswer == "N") return Step::kDownload;
  return receiptAnswer == "Y" ? Step::kDownload : Step::kAgain;
}

Step Download(PurchaseRun& run, const std::string& receiptAnswer) {
  const std::string protocol = Upper(Trim(DownloadPacket(run, receiptAnswer)));
  return protocol == "A" || protocol == "B" || protocol == "C" ? Step::kAgain : Step::kPacket;
}

Step Again() {
  ShowHeading();
  door::InputField({.maxLen = 1, .timeout = 30, .echoFg = 10, .echoBg = 0,
                    .autoEnter = true,
                    .prompt = "Do you wish to make an additional purchase? [y/n] ",
                    .promptFg = 15, .promptBg = 0, .promptRow = 7, .promptCol = 5});
  const std::string answer = Upper(door::State().answer);
  if (answer == "Y") return Step::kNew;
  return answer == "N" ? Step::kFinish : Step::kAgain;
}

[[noreturn]] void Finish(PurchaseRun& run) {
  ShowCompletion(run, run.settings.closingFile, run.payment.checkNumber,
                 run.payment.paymentMethod);
  door::ClearScreen(0);
  Farewell(run);
  door::DoorExit("Y");
}

}  // namespace

void PurchaseLoop(PurchaseRun& run) {
  Step step = Step::kNew;
  std::string receiptAnswer;
  for (;;) {
    switch (step) {
      case Step::kNew:
        ClearPurchase(run);
        SelectItem(run);
        step = Step::kPay;
        break;
      case Step::kPay: step = Pay(run); break;
      case Step::kReview: step = Review(run); break;
      case Step::kRecord:
        // A purchase refused before anything was written goes back to the
        // catalogue.
        step = RecordTransaction(run) ? Step::kPacket : Step::kNew;
        break;
      case Step::kPacket:
        PrepareCustomPacket(run);
        step = Step::kReceipt;
        break;
      case Step::kReceipt: step = Receipt(run, receiptAnswer); break;
      case Step::kDownload: step = Download(run, receiptAnswer); break;
      case Step::kAgain: step = Again(); break;
      case Step::kFinish: Finish(run);
    }
  }
}

void RunMercador() {
  door::DoorState& s = door::State();
  s.programTitle = "MERCADOR";
  s.programVersion = " Ver. 1.00.3";
  s.idleLimitSeconds = 240;
  door::DoorStart();
  PurchaseRun run;
  std::error_code error;
  run.homeDir = std::filesystem::current_path(error).string();
  if (error) run.homeDir = ".";
  FinishUnfinishedPurchases(run.homeDir);
  ReadSettings(run);
  CheckPacketDir(run);
  if (IsLocalTest()) door::Caller().securityLevel = kLocalSysopLevel;
  ReadExpiry(run);
  // The terminal is asked first: a clear before it would reach an ANSI
  // caller, whose drop file said nothing of ANSI, as a bare form feed.
  door::DetectTerminal();
  door::ClearScreen(0);
  ShowBanner();
  RefuseBlockedCaller(run);
  ClearLeftPacket(run);
  ShowPagedFile(run.settings.introFile, 90);
  PurchaseLoop(run);
}

}  // namespace purchase
