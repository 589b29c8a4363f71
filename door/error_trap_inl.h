// The template half of the error trap.
#pragma once

#include "dropfile/getsys.h"
#include "platform/files.h"

namespace door {

// Runs `step`; a file or drop-file failure it throws ends in the error trap
// (FatalError) with `location`, the failure's code and its path or text.
template <typename Step>
void Trapped(int location, Step&& step) {
  try {
    step();
  } catch (const platform::FileError& e) {
    FatalError(location, e.code, e.path);
  } catch (const dropfile::FormatError& e) {
    FatalError(location, e.code, e.what);
  }
}

}  // namespace door
