// The running door and the program entry around it.
#include "door/door.h"

#include <new>
#include <stdexcept>

#include "door/error_trap.h"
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
  if (!open_) throw platform::FileError{platform::kBadFileNumber, "config"};
  if (AtEnd()) throw platform::FileError{platform::kInputPastEnd, "config"};
  return lines_[next_++];
}

Door::Door(platform::System& sys) : system(sys) {}

Door& Current() { return *current; }

ScopedDoor::ScopedDoor(platform::System& system)
    : door_(system), previous_(current) {
  current = &door_;
}

ScopedDoor::~ScopedDoor() { current = previous_; }

void EndProcess(int exitCode) { throw DoorEnded{exitCode}; }

int RunDoor(platform::System& system, const std::string& commandLine,
            const std::function<void()>& program) {
  ScopedDoor scope(system);
  scope.door().state.commandLine = commandLine;
  try {
    try {
      program();
    } catch (const platform::FileError& e) {
      FatalError(0, e.code);
    } catch (const dropfile::FormatError& e) {
      FatalError(0, e.code);
    } catch (const std::bad_alloc&) {
      FatalError(0, 7);
    } catch (const std::out_of_range&) {
      FatalError(0, 9);
    }
  } catch (const DoorEnded& end) {
    return end.exitCode;
  }
  return 0;
}

}  // namespace door
