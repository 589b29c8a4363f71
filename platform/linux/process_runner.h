// Running another program as the DOS command interpreter did: `/bin/sh -c`
// with the door's standard descriptors or the caller's socket as its
// standard input and output, so a transfer program talks straight to the
// caller (through a relay the runner keeps while it waits, when the line
// speaks telnet), or the sysop's $SHELL on the console terminal.
#pragma once

#include "platform/process_runner.h"

namespace platform::posix {

// Whether the program a command line names is found, by the rule Run
// follows; the search path is the command's own PATH, else the door's.
bool FindsProgram(const Command& command);

// Runs commands through /bin/sh, or the sysop's shell, and waits for them.
class PosixProcessRunner final : public platform::ProcessRunner {
 public:
  int Run(const Command& command) override;
  bool Finds(const Command& command) override;

  // The terminal an interactive shell runs on (the console's descriptors);
  // -1 when there is none, and then no shell is started.
  void SetConsole(int in, int out);

  // Where a command's standard error goes: `fd` (the sysop's terminal, or
  // /dev/null) when the door's own standard error is the caller's line and
  // must not carry a program's messages; -1: the door's own; kNowhere:
  // /dev/null, opened only in the program's process.
  static constexpr int kNowhere = -2;
  void SetErrorOutput(int fd) { errorOut_ = fd; }

 private:
  void NotFound(const Command& command, const std::string& word);

  int consoleIn_ = 0;
  int consoleOut_ = 1;
  int errorOut_ = -1;
};

}  // namespace platform::posix
