// The smallest complete door: greets the caller, says how much time is left,
// asks for one key and says goodbye. Copy it to start a door of your own.
#pragma once

#include <string>

#include "door/door_core.h"
#include "dropfile/number.h"

namespace examples {

inline void RunSampleDoor() {
  door::DoorState& s = door::State();
  s.programTitle = "SAMPLE DOOR";
  s.programVersion = " 1.0";
  s.idleLimitSeconds = 240;
  door::DoorStart();
  door::CloseConfigFile();  // this door has no settings of its own
  door::ClearScreen(0);
  door::DetectTerminal();

  door::PrintText("Hello, " + door::Caller().userFirstName + "!",
                  {.fg = 11, .row = 2, .newline = true, .centre = true});
  door::PrintText("You have" + dropfile::PrintNumber(s.minutesLeft) +
                      "minutes left.",
                  {.fg = 15, .newline = true});
  door::InputField({.maxLen = 1,
                    .timeout = 60,
                    .echoFg = 10,
                    .echoBg = 0,
                    .autoEnter = true,
                    .prompt = "Press a key (G = goodbye): ",
                    .promptFg = 15,
                    .promptBg = 0,
                    .promptRow = 5,
                    .promptCol = 1,
                    .echo = true});
  // A time-out answers "-1", which is not "G": a normal goodbye.
  bool goodbye = dropfile::Upper(dropfile::Trim(s.answer)) == "G";
  door::DoorExit(goodbye ? "G" : "Y");
}

}  // namespace examples
