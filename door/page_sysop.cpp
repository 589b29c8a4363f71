// The page is drawn straight into the console's cells over the status rows,
// as the video BIOS would, and the status line drawn again afterwards; the
// wait is ReadAnyKey's, so the call's limits and carrier watch go on.
#include "door/page_sysop.h"

#include <string>

#include "door/caller_key.h"
#include "door/chat.h"
#include "door/display.h"
#include "door/door.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "platform/video_screen.h"

namespace door {
namespace {

constexpr int kAnswerKey = platform::ExtendedKey(platform::kScanF1 + 9);  // F10
constexpr std::uint8_t kPageAttr = platform::MakeAttr(15, 4, true);
constexpr std::uint8_t kHintAttr = platform::MakeAttr(14, 4);

void ShowPage(const std::string& banner) {
  Door& d = Current();
  LocalConsole::Hold hold(d.console);
  d.console.PutText(24, 1, banner, kPageAttr);
  std::string hint = " F10 answers with a chat, Esc declines";
  hint.resize(80, ' ');
  d.console.PutText(25, 1, hint, kHintAttr);
}

// The status rows as they were: drawn again, or blank with the local
// display off.
void EndPage() {
  Door& d = Current();
  if (d.state.localScreen) {
    UpdateStatus();
  } else {
    d.console.ClearRows(24, 25, platform::MakeAttr(7, 0));
  }
}

}  // namespace

std::string PageBanner(std::string_view callerName, std::string_view reason) {
  std::string buffer = " PAGE: ";
  buffer += callerName;
  buffer += " wants to chat";
  if (!reason.empty()) {
    buffer += " - ";
    buffer += reason;
  }
  buffer.resize(80, ' ');
  return buffer;
}

bool PageSysop(std::string_view reason, int seconds) {
  Door& d = Current();
  DoorState& s = d.state;
  const std::string banner = PageBanner(Caller().userFullName, reason);
  if (s.col > 1) NewLines(1);
  PrintText("Paging " + s.sysopName + " ", {.fg = 11});
  bool answered = false;
  for (int second = 0; second < seconds && !answered; ++second) {
    ShowPage(banner);
    if (s.pageBell) d.console.Bell();
    int key = ReadAnyKey(1);
    if ((key & kLocalKey) != 0) {
      int code = key & ~kLocalKey;
      if (code == kAnswerKey) {
        answered = true;
      } else if (code == kKeyEscape) {
        break;
      } else {
        HandleSysopKey(code);
      }
    } else if (key == kKeyEscape) {
      break;
    } else if (key == 0) {
      PrintText(".", {.fg = 11});
    }
  }
  EndPage();
  NewLines(1);
  if (answered) {
    SysopChat();
    return true;
  }
  PrintText("The sysop is not available right now.", {.fg = 12, .newline = true});
  return false;
}

}  // namespace door
