// Files as the door names them: DOS paths ("\" separators, drive letters)
// found without regard to letter case, text with CR LF or bare LF, whole-file
// rewrites that never leave half a file, and appends that never interleave.
// Failures are thrown as FileError carrying the door's own error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Error numbers the door reports for failures of the system.
enum ErrorCode : int {
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

struct FileError {
  int code;  // one of ErrorCode, or another of the door's error numbers
  std::string path;
};

// The native path for a DOS path: "\" becomes "/", a drive prefix "C:" maps
// to $DOOR_DRIVE_C (or is dropped), and every existing component is matched
// without regard to case. Components that do not exist keep their spelling.
std::string NativePath(std::string_view dosPath);

// True when the path names an existing regular file.
bool FileExists(std::string_view dosPath);

// The whole content of a file.
std::string ReadFile(std::string_view dosPath);

// Replaces a file's content at once: a new file in the same directory,
// flushed to disk, renamed over the old one.
void ReplaceFile(std::string_view dosPath, std::string_view content);

// Appends one record with a single write, creating the file when needed.
void AppendFile(std::string_view dosPath, std::string_view record);

// AppendFile for records that hold secrets: a file it creates is readable
// and writable by its owner only (0600), whatever the umask.
void AppendPrivateFile(std::string_view dosPath, std::string_view record);

// Removes a file when it exists.
void RemoveFile(std::string_view dosPath);

// Removes every file of a directory, as DEL dir\*.* did: subdirectories
// stay, an empty directory is nothing to do, a missing one is error 76.
void RemoveAllFiles(std::string_view dosDirectory);

// The error number for an errno value met on `dosPath` (a missing directory
// gives 76, a missing file 53, and so on).
int ErrorCodeFor(int errnoValue, std::string_view dosPath);

// Up to `length` bytes of a record file from byte `offset`: fewer at the end
// of the file, none beyond it.
std::string ReadRecord(std::string_view dosPath, std::int64_t offset,
                       std::size_t length);

// Writes one record in place at byte `offset`, leaving every other byte of
// the file as it is; creates the file when it does not exist yet.
void WriteRecord(std::string_view dosPath, std::int64_t offset,
                 std::string_view bytes);

}  // namespace platform
