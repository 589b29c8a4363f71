// The registration packet. CUSTOM.LST tells the item's packet command who
// bought it; ONP.BAT, the sysop's transfer batch file, sends whatever the
// packet directory holds (the packet, the receipt) with the protocol the
// caller picks, and says by its exit status whether it went through. Both
// run with the caller's line handed to them, under the node lock.
#include "purchase/packet.h"

#include <string>

#include "door/door_core.h"
#include "door/transfer.h"
#include "dropfile/number.h"
#include "purchase/screens.h"

namespace purchase {
namespace {

// The BBS name the packet is made out to: a timeout is no name; blanks are
// kept as typed. It ends where the prompt's line ends (the answer starts at
// column 44 of 80), which holds any BBS name a packet is made out to; a key
// past that is refused, so no paste grows CUSTOM.LST.
constexpr int kBbsNameLength = 35;

std::string AskBbsName() {
  const std::string answer =
      door::InputField({.maxLen = kBbsNameLength, .timeout = 20, .echoFg = 14, .echoBg = 0,
                        .autoEnter = false,
                        .prompt = "Enter your BBS name then press Enter: ",
                        .promptFg = 15, .promptBg = 0, .promptRow = 10,
                        .promptCol = 5, .echo = true});
  return answer == "-1" ? std::string() : dropfile::Upper(answer);
}

bool IsProtocol(const std::string& answer) {
  return answer == "A" || answer == "B" || answer == "C";
}

void ShowProtocolMenu(std::string_view receiptAnswer) {
  door::PrintText(receiptAnswer == "Y"
                      ? "What protocol would you like to use?"
                      : "What protocal would you like to use to download "
                        "your registration packet?",
                  {.fg = 15, .bg = 0, .row = 7, .newline = true,
                   .centre = true});
  const char* entries[] = {"`A`}. Xmodem}", "`B`}. Ymodem}", "`C`}. Zmodem}"};
  int row = 9;
  for (const char* entry : entries) {
    door::PrintText(entry, {.fg = 15, .bg = 0, .row = row++, .newline = true,
                            .centre = true, .markup = true});
  }
}

// The menu's answer, trimmed and upper case, and the line that flashes
// whatever it was.
std::string AskProtocol() {
  std::string answer = dropfile::TrimUpper(
      door::InputField({.maxLen = 1, .timeout = 30, .echoFg = 10, .echoBg = 0,
                        .autoEnter = true, .prompt = "Please select A, B, or C. ",
                        .promptFg = 15, .promptBg = 0, .promptRow = 13,
                        .promptCol = 2, .echo = true}));
  door::PrintText("BEGIN YOUR DOWNLOAD NOW!",
                  {.fg = 15, .bg = 0, .blink = true, .beep = true, .row = 20,
                   .newline = true, .centre = true, .caseMode = 1});
  return answer;
}

// After a transfer that did not go through: the caller is told so, and
// may try again with any protocol, or leave it to the sysop.
std::string AskAfterFailure(std::string_view receiptAnswer) {
  ShowHeading();
  door::PrintText("Your download did not complete.",
                  {.fg = 12, .bg = 0, .row = 3, .newline = true, .centre = true});
  door::PrintText("You may try again, or pick another protocol.",
                  {.fg = 15, .bg = 0, .row = 4, .newline = true, .centre = true});
  ShowProtocolMenu(receiptAnswer);
  door::PrintText("Any other key: the sysop keeps your order and will send it to you.",
                  {.fg = 15, .bg = 0, .row = 15, .newline = true, .centre = true});
  return AskProtocol();
}

}  // namespace

void PrepareCustomPacket(PurchaseRun& run, PacketDelivery& delivery) {
  if (run.item.packetCommand == "NO" || !delivery.Begin()) return;
  ShowHeading();
  std::string bbsName = AskBbsName();
  if (!delivery.WriteCustomList(door::Caller().userFullName + "\r\n" + bbsName +
                                "\r\n"))  // 1, 2
    return;
  // Its exit status says whether the packet was made, as ONP.BAT's says
  // whether it was sent.
  delivery.PacketMade(door::RunOnLine(run.item.packetCommand, true));
}

DownloadResult DownloadPacket(PurchaseRun&, std::string_view receiptAnswer,
                              PacketDelivery& delivery) {
  if (delivery.givenUp()) {
    delivery.Undelivered();  // the sysop has it already
    return DownloadResult::kUndelivered;
  }
  ShowHeading();
  ShowProtocolMenu(receiptAnswer);
  std::string answer = AskProtocol();
  if (!IsProtocol(answer)) return DownloadResult::kNoProtocol;
  for (;;) {
    const int status = door::RunOnLine("ONP.BAT " + answer);
    door::SettleLineAfterTransfer(answer == "C" && status == 0);
    door::FlushInput(0);
    if (status == 0) {
      delivery.Delivered();
      return DownloadResult::kDelivered;
    }
    answer = AskAfterFailure(receiptAnswer);
    if (!IsProtocol(answer)) {
      delivery.Undelivered();
      return DownloadResult::kUndelivered;
    }
  }
}

}  // namespace purchase
