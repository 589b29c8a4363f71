// The template half of the error trap.
#pragma once

#include "dropfile/getsys.h"
#include "platform/files.h"

namespace door {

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
