// Running another program the way the DOS command interpreter did: a command
// line through /bin/sh, or the sysop's interactive shell, waiting for it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/line.h"

namespace platform {

// A program to run, and how.
struct Command {
  std::string line;          // run as `/bin/sh -c line`; empty: the shell
  std::string directory;     // working directory; empty: the current one
  bool interactive = false;  // the sysop's $SHELL on the console terminal
  // Variables added to the program's environment (name, value).
  std::vector<std::pair<std::string, std::string>> environment = {};
  // The caller's line as the program's standard input and output: the
  // descriptors as they are, or with a codec a relay the door keeps up
  // until the program ends. A hang-up of the caller meanwhile is passed on
  // to the program as SIGHUP. -1: the door's own.
  // Standard error stays the door's where that cannot reach the caller: in
  // device mode, and in channel mode when it is a regular file or a
  // terminal other than the door's standard input and output. Anything
  // else in channel mode (the caller's own line, a pipe, a socket) could
  // reach him, so it goes to the sysop's DOOR_CONSOLE terminal instead, or
  // to /dev/null when there is none.
  ProgramLine callerLine = {};
  // On no line of the caller's at all (a program that only records
  // something): standard input /dev/null, standard output and error the
  // sysop's terminal (the console's), or nowhere when there is none. It runs
  // in a process group of its own, which a hang-up of the caller's terminal
  // does not reach: when the door is told to stop meanwhile, the program
  // has `stopGraceMs` more to finish, then its group is terminated (SIGTERM,
  // SIGKILL a second later), so that nothing of it runs on after the door.
  bool offLine = false;
  int stopGraceMs = 0;
  // Files the program makes are readable by their owner only (umask 077):
  // a packet made out to the caller holds his personal data.
  bool privateFiles = false;
};

// Runs programs as the command interpreter did: the real one or a test's fake.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Runs the command and waits for it. Returns its exit status, or -1 when it
  // could not be started or did not end normally. A command line runs in a
  // process group of its own, which a hang-up reaches whole (a transfer
  // program is the shell's child), and the runner returns only once the
  // group has ended. Of the door's descriptors the program gets only its
  // standard input, output and error.
  // A command line that names a DOS program ("GRANT.BAT", "ONP.BAT A")
  // runs it from the command's directory, found there in any letter case by
  // the file layer's rule (platform::FindInDirectory, as FileExists finds
  // it), else from the search path, where the shell finds it by its exact
  // name. One found in neither is not started: Run says "not found" where
  // the program's standard error would have gone and returns kNotFound, as
  // the shell did.
  virtual int Run(const Command& command) = 0;

  // Whether Run would find the program the command line names; a line that
  // names no DOS program (a shell command, the shell itself) is always
  // found, and left to the shell.
  virtual bool Finds(const Command& command) = 0;
};

// The shell's exit status for a command it did not find.
inline constexpr int kNotFound = 127;

}  // namespace platform
