// What the Linux file operations share: path pieces, the error for an errno
// value, a write that goes on after a short one, the lock, the directory
// flush, the listing and the one naming of temporary files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directories.h"
#include "platform/files.h"
#include "platform/linux/unique_fd.h"

namespace platform::files_internal {

std::string Join(const std::string& dir, const std::string& name);
// The directory part of a native path ("." for a bare name).
std::string DirectoryOf(const std::string& path);
FileError ErrorFor(int errnoValue, const std::string& path);
// False, with errno set, on the first failure.
bool WriteAll(int fd, std::string_view bytes);
// What the installed FileFault says of `action` on `path`: 0 when none is
// installed.
int Fault(FileAction action, const std::string& path);

// An advisory write lock on the whole file, held by the open file (not the
// process), so two holders in one process exclude each other too; a kernel
// without such locks gives the process's lock. Waits in the kernel when
// `wait`; otherwise fails at once (EAGAIN or EACCES) while another holds it.
// 0, or -1 with errno set.
int LockWhole(int fd, bool wait = true);

// Flushes a directory to disk, so the names made, renamed or removed in it
// survive a crash. A file system that cannot flush a directory (EINVAL)
// keeps its names its own way and is no failure; any other failure, of the
// open or of the flush, is thrown.
void SyncDirectory(const std::string& dir, const std::string& forPath = {});

// The entries of a native directory (not "." and ".."), sorted by name;
// none when it cannot be opened.
std::vector<DirectoryEntry> Entries(const std::string& dir);

// The name pattern (for mkstemp) of a temporary file that will become
// `path`: ".<name>.door-<pid>-XXXXXX", as every whole-file write names its
// own, so what a killed writer left is known by its name and its writer's
// death.
std::string TempPattern(const std::string& path);
// Whether this process has not yet cleaned up after `target`: true once a
// process for each file.
bool FirstCleanUp(const std::string& target);
// Removes the temporaries of `target` whose writers are gone; with
// `ownerOnly` (for a rewrite) also "<target>.new", the name owner-only
// rewrites gave theirs before they were named as all others are (their
// writers held a lock the caller of a rewrite now holds).
void RemoveLeftovers(const std::string& target, bool ownerOnly);

// Puts the written temporary `temp` in place as `path` unless `path`
// exists: true when it did, false when another writer made `path` first
// (the temporary is gone either way). A failure sets `error`.
bool PutInPlace(const std::string& temp, const std::string& path, int& error);

// Makes an open file readable and writable by its owner only; true when it
// had to be narrowed. Anything but a regular file (a FIFO or a device
// planted under the name) is error 75 and left alone.
bool NarrowToOwner(int fd, const std::string& path);

}  // namespace platform::files_internal
