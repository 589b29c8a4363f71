// Directories as the door needs them around a delivery: what a directory
// holds, where a path really leads, and files made private or moved away.
// DOS paths as in platform/files.h; failures are thrown as FileError.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The names of the files (not directories) in a directory, sorted; none
// for a directory that does not exist.
std::vector<std::string> ListFiles(std::string_view dosDirectory);

// The names of the directories in a directory (links to directories
// included; "." and ".." not), sorted; none for a directory that does not
// exist.
std::vector<std::string> ListDirectories(std::string_view dosDirectory);

// The absolute path with every link and "." or ".." resolved; empty when the
// path does not lead to anything.
std::string RealPath(std::string_view dosPath);

// Makes a file readable and writable by its owner only.
void MakePrivate(std::string_view dosPath);

// Makes a directory for its owner only (0700), and the directories above
// it that are missing (those as the umask says). An existing one is made
// private too.
void MakePrivateDirectory(std::string_view dosPath);

// Moves a file, keeping its permissions: renamed where it can be, otherwise
// (another file system) copied, flushed and then removed. An existing
// target is replaced.
void MoveFile(std::string_view fromDosPath, std::string_view toDosPath);

}  // namespace platform
