// The registration packet. CUSTOM.LST tells the item's packet command who
// bought it; ONP.BAT, the sysop's transfer batch file, sends whatever the
// packet directory holds (the packet, the receipt) with the protocol the
// caller picks. Both run with the caller's line handed to them.
#include "purchase/packet.h"

#include <string>

#include "door/door_core.h"
#include "door/transfer.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "purchase/flow.h"

namespace purchase {
namespace {

// Error locations: the numbered steps that touch files.
constexpr int kWriteCustomList = 5;
constexpr int kEmptyPacketDir = 7;

// The BBS name the packet is made out to: a timeout is no name; blanks are
// kept as typed.
std::string AskBbsName() {
  door::InputField({.maxLen = 0, .timeout = 20, .echoFg = 14, .echoBg = 0,
                    .autoEnter = false,
                    .prompt = "Enter your BBS name then press Enter: ",
                    .promptFg = 15, .promptBg = 0, .promptRow = 10,
                    .promptCol = 5, .echo = true});
  const std::string& answer = door::State().answer;
  return answer == "-1" ? std::string() : dropfile::Upper(answer);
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

}  // namespace

void PrepareCustomPacket(PurchaseRun& run) {
  if (run.item.packetCommand == "NO") return;
  ShowHeading();
  std::string bbsName = AskBbsName();
  std::string list =
      door::Caller().userFullName + "\r\n" + bbsName + "\r\n";  // 1, 2
  door::Trapped(kWriteCustomList,
                [&] { platform::ReplaceFile("CUSTOM.LST", list); });
  door::RunOnLine(run.item.packetCommand);
}

std::string DownloadPacket(PurchaseRun& run, std::string_view receiptAnswer) {
  ShowHeading();
  ShowProtocolMenu(receiptAnswer);
  door::InputField({.maxLen = 1, .timeout = 30, .echoFg = 10, .echoBg = 0,
                    .autoEnter = true, .prompt = "Please select A, B, or C. ",
                    .promptFg = 15, .promptBg = 0, .promptRow = 13,
                    .promptCol = 2, .echo = true});
  std::string answer = dropfile::Upper(dropfile::Trim(door::State().answer));
  door::PrintText("BEGIN YOUR DOWNLOAD NOW!",
                  {.fg = 15, .bg = 0, .blink = true, .beep = true, .row = 20,
                   .newline = true, .centre = true, .caseMode = 1});
  if (answer != "A" && answer != "B" && answer != "C") return answer;
  door::RunOnLine("ONP.BAT " + answer);
  door::Trapped(kEmptyPacketDir, [&] {
    platform::RemoveAllFiles(run.settings.packetDir);
  });
  door::FlushInput(0);
  return answer;
}

}  // namespace purchase
