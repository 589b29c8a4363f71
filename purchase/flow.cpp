// The program entry and the purchase cycle. The cycle is a table of states,
// each step a function that returns the state after it, so the order of the
// steps reads as the table does.
#include "purchase/flow.h"

#include "door/door.h"
#include "door/door_core.h"
#include "dropfile/number.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "purchase/catalogue.h"
#include "purchase/charge_file.h"
#include "purchase/delivery.h"
#include "purchase/error_locations.h"
#include "purchase/grant.h"
#include "purchase/journal.h"
#include "purchase/onp.h"
#include "purchase/onp_card.h"
#include "purchase/onp_check.h"
#include "purchase/own_expiry.h"
#include "purchase/packet.h"
#include "purchase/receipt.h"
#include "purchase/records.h"
#include "purchase/screens.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

using dropfile::Trim;
using dropfile::TrimUpper;
using dropfile::Upper;

enum class Step { kNew, kPay, kReview, kRecord, kPacket, kReceipt, kDownload, kAgain, kFinish };

// The local sysop trying the door out may buy anything.
constexpr std::int32_t kLocalSysopLevel = 255;

void RefuseBlockedCaller(PurchaseRun& run) {
  const std::string caller = TrimUpper(door::Caller().userFullName);
  for (const std::string& line : ReadTextLines(run.settings.blockedNamesFile)) {
    const std::string name = TrimUpper(line);
    if (!name.empty() && name == caller)
      ShowBlockedNotice(run.settings.blockedNoticeFile);
  }
}

[[noreturn]] void RefusePacketDir(std::string_view why) {
  door::FatalError(kPacketDirLocation, platform::kBadFileName,
                   "Packet directory (config line 9) " +
                       std::string(why));
}

// The directory of a file, as a real path; empty when there is none.
std::string RealDirectoryOf(const std::string& file) {
  if (Trim(file).empty()) return {};
  const std::string real = platform::RealPath(file);
  const std::size_t slash = real.rfind('/');
  return slash == std::string::npos ? std::string() : real.substr(0, slash == 0 ? 1 : slash);
}

// The packet command and ONP.BAT share the packet directory with whatever
// else is there, and the transfer sends all of it: it must be a directory
// of its own, never one that holds the door's, the BBS's or the callers'
// files. Real paths are compared, so no spelling, link or ".." gets round
// it. A directory that does not exist yet holds nothing of anyone's.
void CheckPacketDir(const PurchaseRun& run) {
  const std::string& dir = run.settings.packetDir;
  if (Trim(dir).empty()) RefusePacketDir("is not set");
  const std::string real = platform::RealPath(dir);
  if (real.empty()) return;
  const std::string& home = run.homeDir;  // a real path already
  if (real == "/") RefusePacketDir("is the root directory");
  if (real == home) RefusePacketDir("is the door's own directory");
  if (home.rfind(real + "/", 0) == 0) RefusePacketDir("is above the door's directory");
  const struct {
    std::string path;
    const char* what;
  } others[] = {
      {door::Caller().bbsDirectory.empty() ? "" : platform::RealPath(door::Caller().bbsDirectory),
       "is the BBS directory"},
      {run.settings.userFileDir.empty() ? "" : platform::RealPath(run.settings.userFileDir),
       "is the user-file directory"},
      {RealDirectoryOf(door::State().dropFilePath), "is the drop file's directory"},
  };
  for (const auto& other : others)
    if (!other.path.empty() && other.path == real) RefusePacketDir(other.what);
  // A file another user plants there would be sent, or changed, for him.
  if (const std::string why = platform::OthersMayWrite(real); !why.empty()) RefusePacketDir(why);
}

Step Pay(PurchaseRun& run) {
  ChoosePaymentMethod(run);
  if (run.payment.paymentMethod == "C") CheckForm(run);
  else if (run.payment.paymentMethod == "P") CardForm(run);
  return Step::kReview;
}

Step Review(PurchaseRun& run) {
  ReviewPayment(run);
  if (run.payment.reviewAnswer == "N" && CorrectionMenu(run)) return Step::kNew;
  if (run.payment.reviewAnswer == "R") return Step::kReview;
  return Step::kRecord;
}

// A packet has been paid for: its download follows whatever the receipt
// answer was. Without a packet only a receipt is sent, and only when asked
// for; a receipt of an earlier round not sent then is kept for the sysop.
Step Receipt(PurchaseRun& run, PacketDelivery& delivery, std::string& receiptAnswer) {
  receiptAnswer = OfferReceipt(run, delivery);
  if (run.item.packetCommand != "NO" || receiptAnswer == "Y") return Step::kDownload;
  delivery.Undelivered();
  return Step::kAgain;
}

Step Download(PurchaseRun& run, PacketDelivery& delivery, const std::string& receiptAnswer) {
  const DownloadResult result = DownloadPacket(run, receiptAnswer, delivery);
  return result == DownloadResult::kNoProtocol ? Step::kPacket : Step::kAgain;
}

Step Again() {
  ShowHeading();
  const std::string answer = Upper(door::InputField(
      {.maxLen = 1, .timeout = 30, .echoFg = 10, .echoBg = 0, .autoEnter = true,
       .prompt = "Do you wish to make an additional purchase? [y/n] ", .promptFg = 15,
       .promptBg = 0, .promptRow = 7, .promptCol = 5}));
  if (answer == "Y") return Step::kNew;
  return answer == "N" ? Step::kFinish : Step::kAgain;
}

[[noreturn]] void Finish(PurchaseRun& run) {
  ShowCompletion(run, run.settings.closingFile, run.payment.checkNumber,
                 run.payment.paymentMethod);
  LeaveDoor(run);
}

}  // namespace

void PurchaseLoop(PurchaseRun& run) {
  Step step = Step::kNew;
  std::string receiptAnswer;
  // Open from the packet step to the end of the download; closed by the
  // unwinding of any end of the call in between.
  PacketDelivery delivery(run);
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
        // catalogue; a recorded one is told to the sysop's grant command.
        if (const std::int32_t before = run.expiryDay; RecordTransaction(run)) {
          KeepOwnExpiryAfterPurchase(run, before);
          RunGrantCommand(run);
          step = Step::kPacket;
        } else {
          step = Step::kNew;
        }
        break;
      case Step::kPacket:
        PrepareCustomPacket(run, delivery);
        step = Step::kReceipt;
        break;
      case Step::kReceipt: step = Receipt(run, delivery, receiptAnswer); break;
      case Step::kDownload: step = Download(run, delivery, receiptAnswer); break;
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
  run.homeDir = platform::RealPath(".");
  if (run.homeDir.empty()) run.homeDir = ".";
  ReadSettings(run);
  run.files = DoorFilesOf(run.homeDir, run.settings.packetDir, run.settings.userFileDir,
                          door::Caller().bbsDirectory,
                          door::State().dropFileKind == dropfile::DropFileKind::SfDoorsDat);
  FinishUnfinishedPurchases(run.files, JournalFilesOf(run));
  SecureChargeFile(run.files);
  CheckPacketDir(run);
  SetAsideDeadDelivery(run);
  if (door::LocalTestRun()) door::Caller().securityLevel = kLocalSysopLevel;
  ReadExpiry(run);
  TakeOwnExpiry(run);
  // The terminal is asked first: a clear before it would reach an ANSI
  // caller, whose drop file said nothing of ANSI, as a bare form feed.
  door::DetectTerminal();
  door::ClearScreen(0);
  ShowBanner();
  RefuseBlockedCaller(run);
  ShowPagedFile(run.settings.introFile, 90);
  PurchaseLoop(run);
}

}  // namespace purchase
