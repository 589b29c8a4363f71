// The smallest complete door: greets the caller, says how much time is left,
// asks for one key and says goodbye. Copy it to start a door of your own.
#pragma once

#include <string>

#include <door/boxit.h>
#include <door/door_core.h>
#include <door/dropfile/number.h>
#include <door/file_display.h>
#include <door/platform/files.h>

namespace examples {

// A framed welcome with the sysop's ANSI screen in it, when the BBS has one.
// Only for ANSI callers: a plain terminal cannot be drawn on at a place.
inline void ShowWelcome() {
  door::DoorState& s = door::State();
  if (!s.ansiTerminal) return;
  door::BoxIt({.top = 10, .left = 8, .bottom = 20, .right = 72, .style = 2,
               .borderFg = 11, .borderBg = 1, .fillFg = 15, .fillBg = 1,
               .titleFg = 14, .titleBg = 1},
              s.programTitle + s.programVersion);
  if (platform::FileExists("WELCOME.ANS"))
    door::ShowTextFile("WELCOME.ANS", false, false);
}

// The door's whole call, from start-up to its end through DoorExit.
inline void RunSampleDoor() {
  door::DoorState& s = door::State();
  s.programTitle = "SAMPLE DOOR";
  s.programVersion = " 1.0";
  s.idleLimitSeconds = 240;
  door::DoorStart();
  door::CloseConfigFile();  // this door has no settings of its own
  // Ask the terminal first: most drop files do not say whether the caller
  // has ANSI, and a clear before the answer would be a bare form feed,
  // which today's terminals take as a line feed. The same check finds out
  // whether the terminal reads UTF-8; the door's CP437 is translated for it.
  door::DetectTerminal();
  door::ClearScreen(0);

  door::PrintText("Hello, " + door::CallerFirstName() + "!",
                  {.fg = 11, .row = 2, .newline = true, .centre = true});
  door::PrintText("You have" + dropfile::PrintNumber(s.minutesLeft) +
                      "minutes left.",
                  {.fg = 15, .newline = true});
  ShowWelcome();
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
