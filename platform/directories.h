// Directories as the door needs them around a delivery: what a directory
// holds, where a path really leads, and files made private or moved away.
// DOS paths as in platform/files.h; failures are thrown as FileError.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

// What a directory entry is itself (a link is not followed to say).
enum class EntryKind { kFile, kDirectory, kLink, kOther };

// One entry of a directory listing.
struct DirectoryEntry {
  std::string name;
  EntryKind kind;
};

// The entries of a directory (not "." and ".."), sorted by name; none for a
// directory that does not exist or cannot be read. The one listing of
// directories the door makes.
std::vector<DirectoryEntry> ListDirectory(std::string_view dosDirectory);

// The names of the files (not directories) in a directory, sorted; none
// for a directory that does not exist.
std::vector<std::string> ListFiles(std::string_view dosDirectory);

// The absolute path with every link and "." or ".." resolved; empty when the
// path does not lead to anything.
std::string RealPath(std::string_view dosPath);

// Makes a directory for its owner only (0700), and the directories above
// it that are missing (those as the umask says). An existing one is made
// private too.
void MakePrivateDirectory(std::string_view dosPath);

// Moves a file, keeping its permissions: renamed where it can be, otherwise
// (another file system) copied, flushed and then removed. An existing
// target is replaced.
void MoveFile(std::string_view fromDosPath, std::string_view toDosPath);

}  // namespace platform
