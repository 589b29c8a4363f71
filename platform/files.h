// Files as the door names them: DOS paths ("\" separators, drive letters)
// found without regard to letter case, text with CR LF or bare LF, whole-file
// rewrites that never leave half a file, and appends that never interleave
// and never leave half a record.
// Failures are thrown as FileError carrying the door's own error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Error numbers the door reports for failures of the system.
enum ErrorCode : int {
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A file operation that failed, thrown: the door's error number and the path.
struct FileError {
  int code;  // one of ErrorCode, or another of the door's error numbers
  std::string path;
};

// The native path for a DOS path: "\" becomes "/", a drive prefix "C:" maps
// to $DOOR_DRIVE_C (or is dropped), and every existing component is matched
// without regard to case. Components that do not exist keep their spelling.
std::string NativePath(std::string_view dosPath);

// The entry of the native directory `directory` ("": the current one) named
// `name` in any letter case: `name` itself when it is there, else the
// smallest such spelling, so the choice never depends on the directory's
// order; empty when there is none. NativePath (and so FileExists and every
// file call) and the process runner find a name by this one rule.
std::string FindInDirectory(const std::string& directory, const std::string& name);

// True when the path names an existing regular file.
bool FileExists(std::string_view dosPath);

// True when the path names a symbolic link (whatever it points to, or
// nothing).
bool IsSymbolicLink(std::string_view dosPath);

// True when something of any kind (a file, a directory, a link) has the
// path's name.
bool AnythingNamed(std::string_view dosPath);

// True when a native path names a regular file exactly as it is spelled:
// how the shell finds a program in a directory of PATH.
bool FileExistsAsSpelled(const std::string& nativePath);

// The length in bytes of a regular file; nothing when there is none there
// (missing, or a directory or another kind of file in its place). A file the
// system cannot look at (a directory on its path that may not be searched)
// is the FileError met.
std::optional<std::int64_t> FileLength(std::string_view dosPath);

// Puts what was written to the file on the disk (fsync), so that it
// survives a power cut; throws the FileError met.
void SyncFile(std::string_view dosPath);

// The whole content of a file.
std::string ReadFile(std::string_view dosPath);

// Whether a regular file holds exactly `content`; false when it differs, is
// missing or cannot be read.
bool FileHolds(std::string_view dosPath, std::string_view content);

// What a whole-file rewrite must survive. Either way a reader, or the next
// run after the writer was killed (kill -9 included), finds the old file or
// the new one whole: the new content is written in full to a temporary file
// before the rename puts it in place, and a rename is atomic.
enum class Durability {
  // Also a power cut or a crash of the machine: the temporary file is
  // flushed to disk before the rename and the directory after it. For what
  // the BBS must not lose: a purchase's records, a drop file that carries
  // what the caller was granted.
  kPowerLoss,
  // Only the process's end, however abrupt: nothing is flushed, so a power
  // cut within the kernel's write-back delay may bring the old file back.
  // For a file whose loss costs nothing: a drop file handed back unchanged
  // but for the time used, a marker file.
  kProcessEnd,
};

// How the calls that write a file (AppendFile, ReplaceFile, CreateFile,
// RemoveFile) make and keep it.
struct FileOptions {
  // For a file that holds secrets: a file made is readable and writable by
  // its owner only (0600) whatever the umask, and an existing one that
  // others may read or write is made so before it is written. No symbolic
  // link is followed at the name, and nothing but a regular file is written
  // into: what is planted there is error 75 and left as it is.
  bool ownerOnly = false;
  // For what must survive a power cut: the file is flushed to the disk
  // (fsync) before the call returns, and so is its directory when a name
  // in it was made, replaced or removed. Without it the write survives the
  // process's end, however abrupt, but a crash of the machine within the
  // kernel's write-back delay may take it back.
  bool durable = false;
};

// Replaces a file's content at once: a new file in the same directory,
// renamed over the old one, flushed to disk when `options.durable`. Shared,
// a symbolic link is followed (the file it names is replaced, in that file's
// directory) and the new file keeps the owner, group and permissions of the
// one it replaces; owner-only, the file takes the place of a link at the
// name and is the owner's alone. The first replace of a file in a process
// removes what a replace killed half way left.
void ReplaceFile(std::string_view dosPath, std::string_view content,
                 FileOptions options = {.durable = true});

// ReplaceFile with its flushes as `durability` says.
inline void ReplaceFile(std::string_view dosPath, std::string_view content,
                        Durability durability) {
  ReplaceFile(dosPath, content, {.durable = durability == Durability::kPowerLoss});
}

// Creates a new file with this content, made whole or not at all; FileError
// 58 when the name is taken already (nothing is overwritten, no link
// followed). The directory is flushed too when `options.durable`.
void CreateFile(std::string_view dosPath, std::string_view content, FileOptions options = {});

// Makes an existing regular file readable and writable by its owner only
// (the mode changed on the file opened, never through a link); anything but
// a regular file is error 75 and left alone.
void MakeOwnerOnly(std::string_view dosPath);

// Removes what a replace of this file left behind when its process died in
// the middle (a temporary file whose writer is gone). The first ReplaceFile
// of the file in a process does it too; a door calls it on the drop file as
// it starts.
void RemoveLeftoverTemporaries(std::string_view dosPath);

// Appends one record, creating the file when needed. Other writers that
// append the same way never interleave with it (an advisory lock on the
// file), and a record the disk cuts short is cut off again: the record is in
// the file whole or not at all, and a new file appears with its first record
// whole. True when an owner-only append found the file open to others and
// narrowed it first.
bool AppendFile(std::string_view dosPath, std::string_view record, FileOptions options = {});

// Where a record goes in a file of `length` bytes.
using RecordPlace = std::int64_t (*)(std::int64_t length);

// Writes `records` one after the other, each at `place(length)` for the
// file's length at that moment, all under one advisory lock on the file, so
// that writers sharing the file (other nodes) lose none of each other's
// records. Creates the file when needed. A record the disk cuts short is cut
// off again, and the error is thrown.
void WriteRecordsAtEnd(std::string_view dosPath,
                       const std::vector<std::string>& records,
                       RecordPlace place);

// Removes a file when it exists; with `options.durable` its directory is
// flushed, so the removal survives a crash once this returns.
void RemoveFile(std::string_view dosPath, FileOptions options = {});

// The error number for an errno value met on `dosPath` (a missing directory
// gives 76, a missing file 53, and so on).
int ErrorCodeFor(int errnoValue, std::string_view dosPath);

// A file read from its start a piece at a time, open from the reader's
// making to its end: for a file that need not be held whole (a screen file
// of any size costs a piece's memory).
class FileReader {
 public:
  explicit FileReader(std::string_view dosPath);  // FileError when it cannot
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Up to `length` more bytes: fewer at the end of the file, none after it.
  std::string Read(std::size_t length);
  // Back to the first byte.
  void Rewind();

 private:
  int fd_ = -1;
  std::string path_;
};

// Up to `length` bytes of a record file from byte `offset`: fewer at the end
// of the file, none beyond it.
std::string ReadRecord(std::string_view dosPath, std::int64_t offset,
                       std::size_t length);

// Writes one record in place at byte `offset`, leaving every other byte of
// the file as it is; creates the file when it does not exist yet.
void WriteRecord(std::string_view dosPath, std::int64_t offset,
                 std::string_view bytes);

// Throws the FileError that writing the file would meet, without writing:
// a file that is there must open for writing (a directory in its place is
// error 75); a missing one needs a directory that takes new files.
void CheckWritable(std::string_view dosPath);

// Throws the FileError that making a file in the directory would meet: a
// missing directory is error 76.
void CheckWritableDirectory(std::string_view dosPath);

// Throws the FileError that reading the file would meet.
void CheckReadable(std::string_view dosPath);

// The bytes an ordinary writer may still put on the file system that holds
// `dosPath` (a file, or a directory); -1 when the system does not say.
std::int64_t FreeBytes(std::string_view dosPath);

// True when the path names an existing directory.
bool DirectoryExists(std::string_view dosPath);

// The names of the files of a directory whose names end in `suffix` (in any
// case), sorted; none when the directory is missing.
std::vector<std::string> FilesEndingIn(std::string_view dosDirectory,
                                       std::string_view suffix);

// Removes the temporary files of whole-file rewrites in a directory whose
// writers are gone, whatever file they were to replace (RemoveLeftover-
// Temporaries knows only the temporaries of one file).
void RemoveLeftoverTemporariesIn(std::string_view dosDirectory);

// A small file that says what a process still has to do. It is created
// whole or not at all (a temporary file, flushed and renamed into place),
// for its owner's eyes only, and flushed to the disk before Create returns;
// afterwards it is only added to. While this object holds it, no other holder
// can take it, in this process or any other; a process that dies lets it go
// with it.
class JournalFile {
 public:
  JournalFile() = default;
  JournalFile(JournalFile&& other) noexcept;
  JournalFile& operator=(JournalFile&& other) noexcept;
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;
  ~JournalFile();

  // Creates the journal at `dosPath` with `content`, held.
  static JournalFile Create(std::string_view dosPath, std::string_view content);

  // Takes a journal that nobody holds (its writer has ended, or died); none
  // when another holder has it, or when it is gone.
  static std::optional<JournalFile> Take(std::string_view dosPath);

  // Whether this object holds the journal, and the journal's native path.
  bool held() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // The whole content as it stands.
  std::string Read() const;
  // Adds one line (its line end included): in the file when Add returns,
  // so a kill loses none, though not flushed to the disk.
  void Add(std::string_view line);
  // Removes the journal and lets it go: the work it spoke of is done.
  void Remove();
  // Lets it go and keeps it, for the next holder to finish.
  void Release();

 private:
  JournalFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// What a test's stand-in for a failing disk is asked about: a check
// (CheckWritable, CheckReadable), a write of any kind (append, replace,
// record, journal), the free space, or the flush to the disk of a file
// already written (or of its directory, once it is linked in).
enum class FileAction { kCheck, kWrite, kFreeSpace, kSync };

// Asked before the action with its native path: an errno value makes the
// action fail as if the system had failed it (no free space at all for
// kFreeSpace), 0 lets it go on. The program installs none; a test does, and
// removes it again with an empty function.
using FileFault = std::function<int(FileAction, const std::string& nativePath)>;
void SetFileFault(FileFault fault);

}  // namespace platform
