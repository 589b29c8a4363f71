// The real system. Which terminal is the console depends on whether
// standard input and output are the caller's line: in channel mode they
// are, so the console is then DOOR_CONSOLE or none; a local call in channel
// mode shows on standard output but reads its keys only from DOOR_CONSOLE.
#include "platform/linux/posix_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/signals.h"

namespace platform::posix {
namespace {

bool StdioIsTerminal() { return isatty(0) == 1 && isatty(1) == 1; }

// True when the two descriptors are one terminal, socket or file.
bool SameFile(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether standard error is where a report reaches the BBS's log and never
// the caller. In channel mode only a file, or a terminal that is not the
// caller's line, is sure to be: a pipe may lead to the caller (Synchronet
// copies a native door's standard error to him unless told to drop it), and
// so may a socket or the door's own pseudo-terminal.
bool StderrIsOffTheLine(bool channel) {
  if (!channel) return true;
  struct stat info {};
  if (fstat(2, &info) != 0) return false;
  if (S_ISREG(info.st_mode)) return true;
  return isatty(2) == 1 && !SameFile(2, 0) && !SameFile(2, 1);
}

}  // namespace

PosixSystem::PosixSystem() {
  InstallSignalHandling();
  runner_.SetConsole(-1, -1);  // no shell until there is a console for it
}

// The consoles go first, so that a failure report held back for the
// sysop's terminal is written once its alternate screen has been left.
PosixSystem::~PosixSystem() {
  MakeActive(nullptr);
  localChannel_.reset();
  stdoutDisplay_.reset();
  namedConsole_.reset();
  stdioConsole_.reset();
  if (!heldReports_.empty())
    [[maybe_unused]] ssize_t n = write(2, heldReports_.data(), heldReports_.size());
}

Line& PosixSystem::line(bool channel) {
  if (channel) {
    if (!channelLine_) channelLine_ = std::make_unique<ChannelLine>(&clock_);
    return *channelLine_;
  }
  if (!deviceLine_) deviceLine_ = std::make_unique<DeviceLine>(&clock_);
  return *deviceLine_;
}

PosixSystem::Choice PosixSystem::Choose(ConsoleRole role, bool channel) const {
  bool named = !GetEnvValue("DOOR_CONSOLE").empty();
  if (!channel) {
    if (StdioIsTerminal()) return Choice::kStdio;
    return named ? Choice::kNamed : Choice::kHeadless;
  }
  if (role == ConsoleRole::kLocalCall) {
    if (isatty(1) == 1) return Choice::kStdoutNamedKeys;
    return named ? Choice::kNamed : Choice::kHeadless;
  }
  return named ? Choice::kNamed : Choice::kHeadless;
}

Console& PosixSystem::console(ConsoleRole role, bool channel) {
  Console& chosen = Take(Choose(role, channel));
  DirectProgramErrors(channel);
  return chosen;
}

// What a program writes to standard error (the command interpreter's "not
// found" above all) stays off the caller's screen: where the door's own
// could lead to him, it goes to the sysop's terminal, or nowhere when there
// is none.
void PosixSystem::DirectProgramErrors(bool channel) {
  if (StderrIsOffTheLine(channel)) {
    runner_.SetErrorOutput(-1);
    return;
  }
  if (namedConsole_) {
    runner_.SetErrorOutput(namedConsole_->outputFd());
    return;
  }
  runner_.SetErrorOutput(PosixProcessRunner::kNowhere);
}

// The console for `choice`, made the first time; a DOOR_CONSOLE that cannot
// be opened is reported once to the log and leaves the door headless.
TerminalConsole* PosixSystem::Terminal(Choice choice) {
  if (choice == Choice::kStdio) {
    if (!stdioConsole_) stdioConsole_ = std::make_unique<TerminalConsole>(0, 1);
    return stdioConsole_.get();
  }
  if (choice == Choice::kNamed && !namedTried_) {
    namedTried_ = true;
    std::string path = GetEnvValue("DOOR_CONSOLE");
    namedConsole_ = TerminalConsole::OpenTerminal(path);
    if (!namedConsole_) std::perror(("door: console " + path).c_str());
  }
  return choice == Choice::kNamed ? namedConsole_.get() : nullptr;
}

Console& PosixSystem::Take(Choice choice) {
  if (choice == Choice::kStdoutNamedKeys) {
    if (!stdoutDisplay_) stdoutDisplay_ = std::make_unique<TerminalConsole>(-1, 1);
    TerminalConsole* keys =
        GetEnvValue("DOOR_CONSOLE").empty() ? nullptr : Terminal(Choice::kNamed);
    if (!localChannel_)
      localChannel_ = std::make_unique<LocalChannelConsole>(*stdoutDisplay_, keys);
    MakeActive(keys);
    return *localChannel_;
  }
  TerminalConsole* terminal = Terminal(choice);
  MakeActive(terminal);
  if (terminal == nullptr) return headless_;
  return *terminal;
}

// Only the keyboard in use wakes the clock (keys waiting unread on another
// would end every wait at once), and only its terminal gets the sysop's
// shell.
void PosixSystem::MakeActive(TerminalConsole* keys) {
  for (TerminalConsole* each :
       {stdioConsole_.get(), namedConsole_.get(), stdoutDisplay_.get()}) {
    if (each != nullptr && each != keys) each->WatchWith(nullptr);
  }
  if (keys == nullptr) {
    runner_.SetConsole(-1, -1);
    return;
  }
  keys->WatchWith(&clock_);
  runner_.SetConsole(keys->inputFd(), keys->outputFd());
}

// The shell runs on the sysop's own terminal, the one the keys come from.
void PosixSystem::LocalChannelConsole::Suspend() {
  if (keys_ != nullptr) keys_->Suspend();
}

void PosixSystem::LocalChannelConsole::Resume() {
  if (keys_ != nullptr) keys_->Resume();
  display_.Resume();
}

std::string PosixSystem::GetEnv(std::string_view name) {
  return GetEnvValue(name);
}

// On a BBS that hands a native door one pseudo-terminal, or a pipe it
// copies to the caller, standard error is the caller's screen, and the
// caller must see nothing of a failure: PCULLIS.ERR and the console have
// it. On a terminal (the sysop's, where the console may be showing on the alternate
// screen) the report waits until the door has put its consoles away, or it
// would vanish with the alternate screen; every failure reported here ends
// the door.
void PosixSystem::ReportFailure(std::string_view line, bool channel) {
  if (!StderrIsOffTheLine(channel)) return;
  std::string text(line);
  text += '\n';
  if (isatty(2) == 1) {
    heldReports_ += text;
    return;
  }
  [[maybe_unused]] ssize_t n = write(2, text.data(), text.size());
}

std::string GetEnvValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace platform::posix
