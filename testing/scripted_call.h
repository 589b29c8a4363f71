// A whole call in virtual time: a scratch directory as the BBS's, the fakes of
// the machine, a script of caller and sysop keys, and the door run to its
// end. Tests then look at the two screens, the files and the exit code.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "testing/fakes.h"

namespace testing_fakes {

// A whole call of a door in virtual time, in a scratch directory of its own.
class ScriptedCall {
 public:
  ScriptedCall();   // makes a scratch directory and enters it
  ~ScriptedCall();  // leaves and removes it
  ScriptedCall(const ScriptedCall&) = delete;
  ScriptedCall& operator=(const ScriptedCall&) = delete;

  // Files of the scratch directory, by name.
  void WriteFile(const std::string& name, const std::string& content);
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  const std::filesystem::path& dir() const { return dir_; }

  // The script, in milliseconds from the start of the call.
  void CallerTypes(Millis at, std::string bytes) { system.fakeLine().Type(at, std::move(bytes)); }
  void SysopPresses(Millis at, int key) { system.fakeConsole().Press(at, key); }
  void CarrierDropsAt(Millis at) { system.fakeLine().dropAt = system.fakeClock().At(at); }
  void LineClosesAt(Millis at) { system.fakeLine().closesAt = system.fakeClock().At(at); }
  void BbsStopsAt(Millis at) { system.fakeClock().stopAt = system.fakeClock().At(at); }

  // Runs `program` as the door with `commandLine`; returns the exit code.
  int Run(const std::string& commandLine, const std::function<void()>& program);

  // Row `row` of the caller's screen (rebuilt from the bytes on the line) and
  // of the sysop's console as last shown, CP437, trailing blanks removed.
  std::string CallerRow(int row) const { return system.fakeLine().callerScreen.RowText(row); }
  std::string ConsoleRow(int row) const { return system.fakeConsole().shown.RowText(row); }
  const platform::VideoScreen& consoleScreen() const { return system.fakeConsole().shown; }
  const platform::VideoScreen& callerScreen() const { return system.fakeLine().callerScreen; }
  const std::string& sent() const { return system.fakeLine().sent; }
  Millis elapsed() const { return system.fakeClock().Elapsed(); }

  mutable ScriptedSystem system;

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

// Begins a door program as a door author would: its identity (idle limit
// 240 s), the start-up, no settings of its own, the terminal check and a
// cleared screen.
void StartDoor(const std::string& title);

// A door program that starts (identity "`title` 1.0", idle limit 240 s),
// closes its configuration file, lets the test look at or change its state,
// and ends in `mode`.
std::function<void()> DoorEndingIn(std::string mode,
                                   std::function<void()> look = {},
                                   std::string title = "TEST DOOR");

// A DOOR.SYS of 52 lines for a caller on COM1 with ANSI colour; `changes`
// replaces lines by number.
std::string DoorSysText(const std::map<int, std::string>& changes = {},
                        const std::string& lineEnd = "\r\n");

// A door configuration file naming `dropFile`.
std::string ConfigText(const std::string& dropFile,
                       const std::string& bbsName = "Test BBS");

}  // namespace testing_fakes
