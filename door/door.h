// The running door: its two records, the machine it runs on, the line, the
// local console and the configuration file held open for the application.
// One door runs at a time; the program entry (or a test) installs it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_state.h"
#include "door/local_console.h"
#include "door/serial/serial_port.h"
#include "dropfile/caller_record.h"
#include "dropfile/pcboard.h"
#include "platform/system.h"

namespace door {

// Thrown to end the process: unwinds to the program entry, which returns
// `exitCode` from main (or hands it to the test that ran the door).
struct DoorEnded {
  int exitCode;
};

// The lines of the door configuration file, read at start-up and held until
// the application has read its own settings from the lines that follow.
class ConfigFile {
 public:
  // Holds `lines` (the whole file) and reads from the first; Close lets them go.
  void Open(std::vector<std::string> lines);
  void Close();
  bool isOpen() const { return open_; }
  bool AtEnd() const { return next_ >= lines_.size(); }
  // The next line; reading past the end is error 62 (Input Past End).
  std::string ReadLine();

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  bool open_ = false;
};

// Everything of the running door in one place: its two records, the machine,
// the line, the local console and the configuration file.
struct Door {
  explicit Door(platform::System& system);

  DoorState state;
  dropfile::CallerRecord caller;
  platform::System& system;
  serial::SerialPort port;
  LocalConsole console;
  ConfigFile config;
  dropfile::PcboardImages pcboard;  // PCBoard records, read to written back

  int lastStatusSecond = -1;   // the second of day the status was last drawn
  int entrySecurityLevel = 0;  // the caller's level on entering the door
  // Bytes of the caller's read past the key ReadCallerKey took (an ESC
  // that turned out to be the Escape key and what came after it).
  std::string callerKeysAhead;
  // A local key taken by CallerKeyWaiting's look, for the next read.
  int localKeyAhead = 0;
};

// The door that is running.
Door& Current();
inline DoorState& State() { return Current().state; }
inline dropfile::CallerRecord& Caller() { return Current().caller; }
inline platform::Clock& TheClock() { return Current().system.clock(); }
// The local date and time now.
inline platform::CivilTime LocalNow() { return TheClock().Local(); }

// The name the door greets the caller by: the drop file's first name, or
// when it gave none the full name up to its first blank (a name of one word,
// an alias, is its own first name: "Hello, Bob!", never "Hello, !"). The
// caller's record keeps the name lines as the BBS wrote them.
std::string CallerFirstName();

// A line for the sysop alone: shown on the local console at once, never sent
// to the caller.
void SayOnConsole(std::string_view text);

// Tells the sysop `text`: a line of its own on the local console, and the
// same line in the BBS's log (standard error, kept off the caller's line
// when the caller is on the BBS's channel).
void TellSysop(std::string_view text);

// True when the caller is on the BBS's channel (the door's standard input
// and output, or a socket the BBS handed it) rather than on a serial port
// or at the local keyboard. "/FD", "/SOCKET:n" and a DOOR32.SYS (named by
// the configuration before it is read, or read) each put him there, whatever
// the drop file says of his port or speed; the LOCAL switch, or a local drop
// file without "/FD", is a local call. Where the door reports a failure, it
// keeps the report off the caller's line by this rule.
bool OnChannel();

// True for a test run at the local keyboard (the LOCAL switch): a local call
// with no drop file read, so no BBS to hand anything back to.
bool LocalTestRun();

// Installs a fresh door for the lifetime of this object.
class ScopedDoor {
 public:
  explicit ScopedDoor(platform::System& system);
  ~ScopedDoor();
  ScopedDoor(const ScopedDoor&) = delete;
  ScopedDoor& operator=(const ScopedDoor&) = delete;
  // The door it installed.
  Door& door() { return door_; }

 private:
  Door door_;
  Door* previous_;
};

// Runs a door program with `commandLine` (the arguments as DOS gave them, one
// line) on `system`, and returns its exit code. Failures that nothing else
// handled end in the error trap.
int RunDoor(platform::System& system, const std::string& commandLine,
            const std::function<void()>& program);

// True when `word` (upper case) is one of the blank-separated words of the
// command line, in any letter case. The switches "LOCAL" and "/FD" are words
// of their own: /usr/local/bbs/door.cfg is a path, not a test run.
bool CommandLineHas(std::string_view word);

// The one way out of the process.
[[noreturn]] void EndProcess(int exitCode);

}  // namespace door

// The calls a door is made of, for a door that includes this header alone.
#include "door/activity_log.h"
#include "door/caller_key.h"
#include "door/door_settings.h"
#include "door/edit_field.h"
#include "door/hotkey_menu.h"
#include "door/light_bar.h"
#include "door/page_sysop.h"
#include "door/pager.h"
#include "door/screen_size.h"
#include "door/text_editor.h"
