// What the Linux file operations share: path pieces, the error for an errno
// value, and a write that goes on after a short one.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform::files_internal {

std::string Join(const std::string& dir, const std::string& name);
// The directory part of a native path ("." for a bare name).
std::string DirectoryOf(const std::string& path);
FileError ErrorFor(int errnoValue, const std::string& path);
// False, with errno set, on the first failure.
bool WriteAll(int fd, std::string_view bytes);
// The name pattern (for mkstemp) of a temporary file that will become
// `path`: ".<name>.door-<pid>-XXXXXX", as whole-file rewrites name theirs,
// so what a killed writer left is known by its name and its writer's death.
std::string TempPattern(const std::string& path);
// What the installed FileFault says of `action` on `path`: 0 when none is
// installed.
int Fault(FileAction action, const std::string& path);

}  // namespace platform::files_internal
