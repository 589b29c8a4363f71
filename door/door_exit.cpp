// The single orderly way out: farewell, the drop file handed back, the
// hang-up with its exit code, the error-log line, and the end of the process.
#include <cctype>

#include "door/door_core.h"
#include "door/drop_file_io.h"
#include "door/error_locations.h"
#include "dropfile/number.h"
#include "platform/files.h"

namespace door {
namespace {

using dropfile::DropFileKind;

bool CommandLineSaysLocal() { return CommandLineHas("LOCAL"); }

// Half of what is left of the line, halves rounded to the even neighbour; a
// line that fills the screen or more is not indented.
int PlainIndent(std::size_t length) {
  if (length >= 80) return 0;
  int rest = 80 - static_cast<int>(length);
  int half = rest / 2;
  if (rest % 2 != 0 && half % 2 != 0) ++half;
  return half;
}

void Farewell() {
  DoorState& s = State();
  NewLines(1);
  std::string thanks = "Thank you for using " + s.programTitle;
  if (thanks.size() > 78) thanks.resize(78);
  std::string text = "Thank you for using ^" + s.programTitle + "^";
  if (s.ansiTerminal) {
    PrintText(text, {.fg = 14, .newline = true, .centre = true, .markup = true});
  } else {
    PrintText(std::string(PlainIndent(thanks.size()), ' ') + text,
              {.fg = 14, .newline = true, .markup = true});
  }
  NewLines(1);
  std::string bbs = dropfile::Trim(s.bbsName);
  std::string wait = "Please wait while " + bbs + " RELOADS.";
  text = "Please wait while |" + bbs + "| reloads.";
  if (s.ansiTerminal) {
    PrintText(text, {.fg = 11, .centre = true, .markup = true});
  } else {
    PrintText(std::string(PlainIndent(wait.size()), ' ') + text,
              {.fg = 11, .markup = true});
  }
  PrintText(" ", {.fg = 15, .newline = true});
}

int HangUpExitCode(DropFileKind kind) {
  return kind == DropFileKind::CallInfoBbs || kind == DropFileKind::UserInfoDat ? 1 : 62;
}

// A BBS's channel has no modem to command: the door ends the call where the
// channel lets it (a socket is shut down) and otherwise asks the BBS to.
// Synchronet names the node directory in SBBSNODE for its native doors and,
// once the door has gone, hangs up when it finds hangup.now there.
void EndChannelCall() {
  Door& d = Current();
  if (d.port.ComEndCall()) return;
  std::string node = d.system.GetEnv("SBBSNODE");
  if (node.empty()) return;
  if (node.back() != '/' && node.back() != '\\') node += '/';
  try {
    // An empty marker the BBS removes: whole is enough.
    platform::ReplaceFile(node + "hangup.now", "",
                          platform::Durability::kProcessEnd);
  } catch (const platform::FileError&) {
    // The call then ends when the caller leaves; nothing else to do.
  }
}

void HangUp() {
  Door& d = Current();
  DoorState& s = d.state;
  NewLines(1);
  PrintText("Minutes Used:" + dropfile::SpacedNumber(s.timeOnMinutes),
            {.fg = 11, .newline = true});
  NewLines(1);
  PrintText("Thanks for calling, " + CallerFirstName() + "!",
            {.fg = 10, .newline = true});
  if (s.localMode) return;
  d.port.ArmCarrierLost(false);
  if (s.useFossil) {
    EndChannelCall();
    return;
  }
  Delay(2);
  d.port.ComSetDtr(0);
  Delay(2);
  d.port.ComSetDtr(1);
  Delay(2);
  d.port.ComSend("ATH1\r\n");
  Delay(2);
}

void LogEarlierError() {
  const DoorState& s = State();
  if (s.lastErrorCode == 0) return;
  std::string line = "Portcullis: ERROR # " +
                     dropfile::PrintNumber(s.lastErrorCode) + " AT LINE " +
                     dropfile::PrintNumber(s.lastErrorLocation) + " ON " +
                     CurrentDateText() + " AT " + CurrentTimeText();
  Trapped(kErrorLogLocation, [&] { platform::AppendFile("PCULLIS.ERR", line + "\r\n"); });
}

// Doors whose titles begin "RT " leave game files behind for the node.
void RemoveGameFiles() {
  const DoorState& s = State();
  if (dropfile::Upper(s.programTitle.substr(0, 3)) != "RT ") return;
  Trapped(kGameFilesLocation, [&] {
    platform::RemoveFile("synch.dat");
    platform::RemoveFile("GAME" + std::to_string(s.node));
  });
}

}  // namespace

void DoorExit(std::string_view mode) {
  Door& d = Current();
  DoorState& s = d.state;
  char letter = mode.empty() ? 'N' : static_cast<char>(std::toupper(static_cast<unsigned char>(mode[0])));
  d.config.Close();
  int exitCode = 0;
  if (CommandLineSaysLocal()) {
    d.console.SetColour(7, 0);
    d.console.Write("\r\nReturning you to DOS\r\n");
  } else {
    if (letter == 'Y') Farewell();
    if (letter == 'G') s.hangUpOnExit = true;
    try {
      // At the end only the time has changed, unless a grant is still to
      // be handed back: then the file must survive a power cut as well.
      WriteDropFile(s.grantsUnsaved ? platform::Durability::kPowerLoss
                                    : platform::Durability::kProcessEnd);
    } catch (const DoorEnded&) {
      // The error trap has ended the run; a caller who said goodbye is
      // still hung up as he asked.
      if (s.hangUpOnExit) HangUp();
      throw;
    }
  }
  if (s.hangUpOnExit) {
    exitCode = HangUpExitCode(s.dropFileKind);
    HangUp();
  }
  LogEarlierError();
  if (!s.localMode) d.port.ComClose();
  RemoveGameFiles();
  EndProcess(exitCode);
}

void CarrierLost() {
  Door& d = Current();
  // The loss is known now: what the way out sends to the line may fail
  // without raising it again (and handing the drop file back twice).
  d.port.ArmCarrierLost(false);
  if (d.state.localScreen) {
    ClearScreen(0);
    LocalConsole::Hold hold(d.console);
    d.console.MoveCursor(10, 20);
    d.console.SetColour(12, 0);
    d.console.Write("Carrier lost ...");
    d.console.SetColour(11, 0);
    d.console.Write(" Loading " + d.state.bbsName + "\r\n");
  }
  DoorExit("N");
}

}  // namespace door
