// A door installed on the fakes without running start-up, for tests of single
// operations: the caller on an open channel line, ANSI and colour on, the
// local screen mirrored on the fake console.
#pragma once

#include <string>

#include "door/door.h"
#include "testing/fakes.h"

namespace testing_fakes {

// A door on the fakes, installed for the lifetime of this object; `remote`:
// a caller on the line (else a local call).
class DoorFixture {
 public:
  explicit DoorFixture(bool remote = true) : door_(system) {
    door::DoorState& s = door_.door().state;
    s.ansiTerminal = true;
    s.colourAllowed = true;
    s.localScreen = true;
    s.localMode = !remote;
    s.baudText = remote ? "38400" : "LOCAL";
    s.idleLimitSeconds = 240;
    s.timeLimit = 60;
    s.minutesLeft = 60;
    s.node = 1;
    const platform::CivilTime start = system.fakeClock().Local();
    s.doorStartMinute = start.MinuteOfDay();
    s.doorStartMinuteMs =
        system.fakeClock().Now() - (start.second * 1000LL + start.millisecond);
    door_.door().console.SetBackend(&system.fakeConsole());
    if (remote) {
      int status = 0;
      door_.door().port.Attach(&system.line(true));
      door_.door().port.ComOpen(1, status, 0, 3, true);
    }
  }

  // The door, and its state.
  door::Door& door() { return door_.door(); }
  door::DoorState& state() { return door_.door().state; }
  // The caller's side of the line, once what the door gathered for it has
  // gone out, as it does before the door's next wait.
  FakeLine& line() {
    door_.door().port.ComFlush();
    return system.fakeLine();
  }
  FakeConsole& console() { return system.fakeConsole(); }
  FakeClock& clock() { return system.fakeClock(); }

  // What the door sent since the last call.
  std::string TakeSent() {
    door_.door().port.ComFlush();
    std::string sent = std::move(system.fakeLine().sent);
    system.fakeLine().sent.clear();
    return sent;
  }

  // Runs `step`, which is expected to end the door; returns the exit code,
  // or -1 when it returned instead.
  template <typename Step>
  int RunToEnd(Step&& step) {
    try {
      step();
    } catch (const door::DoorEnded& end) {
      return end.exitCode;
    }
    return -1;
  }

  ScriptedSystem system;

 private:
  door::ScopedDoor door_;
};

}  // namespace testing_fakes
