// The running door and the program entry around it.
#include "door/door.h"

#include <new>
#include <stdexcept>

#include "door/error_trap.h"
#include "dropfile/number.h"
#include "platform/files.h"

namespace door {
namespace {

Door* current = nullptr;

}  // namespace

void ConfigFile::Open(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  next_ = 0;
  open_ = true;
}

void ConfigFile::Close() {
  lines_.clear();
  next_ = 0;
  open_ = false;
}

std::string ConfigFile::ReadLine() {
  const std::string name = "door configuration file " + current->state.configPath;
  if (!open_) throw platform::FileError{platform::kBadFileNumber, name + " is not open"};
  if (AtEnd())
    throw platform::FileError{platform::kInputPastEnd,
                              name + ": line " + std::to_string(next_ + 1) + " is missing"};
  return lines_[next_++];
}

Door::Door(platform::System& sys) : system(sys) {}

Door& Current() { return *current; }

void SayOnConsole(std::string_view text) {
  current->console.Write(std::string(text) + "\r\n");
  current->console.Refresh();
}

void TellSysop(std::string_view text) {
  SayOnConsole(text);
  current->system.ReportFailure(text, OnChannel());
}

ScopedDoor::ScopedDoor(platform::System& system)
    : door_(system), previous_(current) {
  current = &door_;
}

ScopedDoor::~ScopedDoor() { current = previous_; }

bool CommandLineHas(std::string_view word) {
  const std::string& line = Current().state.commandLine;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    if (dropfile::Upper(std::string_view(line).substr(at, end - at)) == word)
      return true;
    at = end + 1;
  }
  return false;
}

// What is still gathered for the caller goes out first, without raising
// the carrier-loss event: the door is ending already.
void EndProcess(int exitCode) {
  if (current != nullptr) {
    current->port.ArmCarrierLost(false);
    current->port.ComFlush();
  }
  throw DoorEnded{exitCode};
}

int RunDoor(platform::System& system, const std::string& commandLine,
            const std::function<void()>& program) {
  ScopedDoor scope(system);
  scope.door().state.commandLine = commandLine;
  try {
    try {
      program();
    } catch (const platform::FileError& e) {
      FatalError(0, e.code, e.path);
    } catch (const dropfile::FormatError& e) {
      FatalError(0, e.code, e.what);
    } catch (const std::bad_alloc&) {
      FatalError(0, 7);
    } catch (const std::out_of_range&) {
      FatalError(0, 9);
    } catch (const std::overflow_error&) {
      FatalError(0, 6);
    } catch (const DoorEnded&) {
      throw;
    } catch (...) {
      // Whatever else escapes is a fault of ours; it still ends in the trap,
      // so the process leaves through its one way out with its report.
      FatalError(0, 5);
    }
  } catch (const DoorEnded& end) {
    return end.exitCode;
  }
  return 0;
}

}  // namespace door
