// The line is lent for the length of one program. The carrier-loss event
// stays disarmed meanwhile: the program owns the line, and whatever it left
// behind (a hang-up above all) is looked at once it has ended.
#include "door/transfer.h"

#include <algorithm>
#include <string>

#include "door/door.h"
#include "door/door_core.h"

namespace door {

int RunOnLine(std::string_view commandLine, bool privateFiles) {
  Door& d = Current();
  DoorState& s = d.state;
  bool onLine = !s.localMode && d.port.isOpen();
  platform::Line& line = d.system.line(s.useFossil);
  platform::Command command{.line = std::string(commandLine), .directory = ""};
  command.privateFiles = privateFiles;
  bool armed = d.port.armed();
  std::string where = onLine ? line.DeviceName() : "LOCAL";
  if (where.empty()) where = "STDIO";
  command.environment.emplace_back(kLineVariable, where);
  d.port.ComFlush();  // the door's last words come before the program's
  if (onLine) {
    d.port.ArmCarrierLost(false);
    d.port.ComPurgeInput();
    line.Lend();
    command.callerLine = line.ForProgram();
  }
  // In channel mode the program's terminal is the caller's; otherwise it
  // shares the console's, which then goes back to its normal mode.
  bool sharesConsole = !(onLine && s.useFossil);
  int status = sharesConsole ? RunOnConsole(command) : d.system.runner().Run(command);
  if (onLine) {
    line.Reclaim();
    d.port.ArmCarrierLost(armed);
    if (TheClock().StopRequested() || d.port.ComNoCarrier()) CarrierLost();
  }
  // The caller was busy with the program (a download): the idle limit
  // counts from its end.
  NoteActivity();
  return status;
}

void SettleLineAfterTransfer(bool zmodemEnded) {
  Door& d = Current();
  if (d.state.localMode || !d.port.isOpen()) return;
  platform::Clock& clock = TheClock();
  if (zmodemEnded) d.port.ComSend("OO");
  d.port.ComFlush();
  const platform::Millis end = clock.Now() + kSettleMs;
  platform::Millis quietFrom = clock.Now();
  d.port.ComPurgeInput();
  for (;;) {
    if (clock.StopRequested() || d.port.ComNoCarrier()) CarrierLost();
    const platform::Millis now = clock.Now();
    const platform::Millis until = std::min(quietFrom + kQuietMs, end);
    if (now >= until) break;
    Pause(until - now);
    if (d.port.ComCharsWaiting() > 0) {
      d.port.ComPurgeInput();
      quietFrom = clock.Now();
    }
  }
}

int RunOnConsole(const platform::Command& command) {
  Door& d = Current();
  d.port.ComFlush();  // the caller waits meanwhile: he sees all he was sent
  d.console.backend().Suspend();
  const int status = d.system.runner().Run(command);
  d.console.backend().Resume();
  return status;
}

}  // namespace door
