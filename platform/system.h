// Everything the door takes from the machine, in one place: the clock, the
// line backends, the console, the process runner and the environment. The
// program entry installs the real one; tests install a scripted one.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/line.h"
#include "platform/node_lock.h"
#include "platform/process_runner.h"

namespace platform {

// Who the local console is, as the call turns out.
enum class ConsoleRole {
  kBeforeDropFile,  // start-up: never the caller's line
  kLocalCall,       // the sysop at the BBS's own screen
  kRemoteCall,      // a caller on the line
};

// The machine the door runs on: the real one, or the fakes of a test.
class System {
 public:
  virtual ~System() = default;

  // The clock, and the runner of other programs.
  virtual Clock& clock() = 0;
  virtual ProcessRunner& runner() = 0;

  // The lock the door's nodes take in turn for the packet directory.
  virtual NodeLock& nodeLock() = 0;

  // The backend of the caller's line: the BBS's channel on standard input
  // and output, or the tty device of a modem. Not opened yet.
  virtual Line& line(bool channel) = 0;

  // The local console for `role`. In channel mode standard input and output
  // are the caller's line, so the console is the terminal named by
  // DOOR_CONSOLE, or none; a local call shows on standard output, but its
  // keys (and the sysop's shell) are still only those of DOOR_CONSOLE.
  virtual Console& console(ConsoleRole role, bool channel) = 0;

  // An environment variable; empty when unset.
  virtual std::string GetEnv(std::string_view name) = 0;

  // Writes a failure's one-line report to the BBS's log (standard error).
  // In channel mode only where that cannot lead to the caller: a file, or a
  // terminal that is not the caller's line (a pipe may be copied to him).
  virtual void ReportFailure(std::string_view /*line*/, bool /*channel*/) {}

  // The DOS major version the platform reports.
  virtual int DosMajorVersion() { return 5; }
};

}  // namespace platform
