// Files that hold secrets and are shared between processes: a lock that
// writers and the sysop's tools take around a change, and the few
// file-system steps (a write in place, rename, mode) that moving records out
// of a shared file needs. Appends, rewrites and creations of such files are
// the calls of platform/files.h with FileOptions{.ownerOnly, .durable}. None follows a symbolic link at the name it creates,
// narrows or writes, nor writes into anything but a regular file: what is
// planted there is error 75 and left as it is. Failures are thrown as
// FileError (platform/files.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"

namespace platform {

// An exclusive advisory lock on a lock file (created owner-only when
// missing), held for the life of the object. Taken by the open file, so two
// holders in one process exclude each other too, and let go by the kernel
// when the holder dies, however it dies.
class FileLock {
 public:
  explicit FileLock(std::string_view dosPath);  // waits for the lock
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// Writes `bytes` at `offset` and cuts the file right after them, creating it
// owner-only (an existing file is made so); flushed to disk before it returns. Writing the same bytes at
// the same offset again leaves the same file: a copy that was interrupted
// is finished by doing it again.
void WriteAtAndCut(std::string_view dosPath, std::int64_t offset,
                   std::string_view bytes);

// Renames a file over another and flushes the directory, so the move
// survives a crash once this returns.
void RenameDurably(std::string_view fromDosPath, std::string_view toDosPath);

// The permission bits of a file (0644 and the like), or nothing when it does
// not exist.
std::optional<unsigned> FileMode(std::string_view dosPath);

// True when the path names a regular file itself (not a link to one).
bool IsPlainFile(std::string_view dosPath);

// True when a file name is that of a temporary of the door's own writers
// (".RECEIPT.TXT.door-1234-a1B2c3"): the half of a write, never a file of
// anyone's to keep or send.
bool IsTemporaryName(std::string_view name);

// Why others than this user (and root) could put a file into the directory
// or another directory in its place: it may be written by its group or by
// all (sticky or not), it belongs to another user, or a directory above it
// may be written by others without the sticky bit. Empty when nobody can,
// and for a directory that does not exist.
std::string OthersMayWrite(std::string_view dosDirectory);

// True when the descriptor is a terminal (the sysop's screen, not a pipe).
bool IsTerminal(int fd);

// The local time now.
CivilTime LocalTimeNow();

}  // namespace platform
