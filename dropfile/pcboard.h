// PCBoard hands the caller over in fixed-length binary records: PCBOARD.SYS,
// the caller's record of the PCBoard user file and, for USERS.SYS doors,
// USERS.SYS. The door reads its fields from byte images of those records,
// holds the images until it ends, and writes back only the fields it owns,
// so every other byte returns to the BBS as it was. Also here: the lines of
// PCBOARD.DAT the door needs, PCBoard's day numbers and its caller log.
// Integers are little-endian; a NUL in a text field reads as a space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/drop_file_state.h"
#include "dropfile/caller_record.h"
#include "platform/clock.h"

namespace dropfile {

// The lengths of PCBoard's records and lines, and the USERS.SYS version from
// which its records are the longer form.
inline constexpr std::size_t kPcbSysLength = 128;
inline constexpr std::size_t kPcbUserLength = 400;
inline constexpr std::size_t kUsersSysLength = 258;
inline constexpr std::size_t kUsersSysLongLength = 285;  // version 1500 on
inline constexpr int kUsersSysLongVersion = 1500;
inline constexpr std::size_t kUsersSysHeaderLength = 40;
inline constexpr std::size_t kCallerLogLineLength = 64;
inline constexpr int kPcboardDatLines = 78;

// The records as read, from start-up to the end of the door.
struct PcboardImages {
  std::string pcbSysPath;      // kind 2: the PCBOARD.SYS beside USERS.SYS
  std::string pcbSysRecord;    // 128 bytes
  std::string pcbSysTail;      // whatever the BBS wrote after the record
  std::string pcbUserRecord;   // the caller's 400-byte user-file record
  std::string usersSysRecord;  // 258 or 285 bytes, or as many as the BBS wrote
  std::string usersSysTail;    // the records a BBS adds after the user's
  std::int16_t usersSysVersion = 0;
  std::string usersFilePath;        // PCBOARD.DAT line 29
  std::string callerLogBase;        // PCBOARD.DAT line 30
  std::int16_t elapsedMinutes = 0;  // minutes used today before the door
  // The BBS wrote no PCBOARD.DAT (Synchronet writes none): there is no user
  // file to read or update and no caller log to write.
  bool withoutPcboardDat = false;
};

// The PCBOARD.SYS beside a USERS.SYS, and the PCBOARD.DAT the door reads:
// `pcbdatEnv` (the PCBDAT variable) when it is set, else beside the drop file.
std::string PcboardSysBeside(const std::string& usersSysPath);
std::string PcboardDatPath(const dropfile::DropFileState& door,
                           const std::string& pcbdatEnv);

// PCBOARD.SYS: `bytes` is the whole file. Fills the flags, speeds, record
// number, names (the full name for kind 1 only: door.dropFileKind says which)
// and time fields, and keeps the record and its tail. A file shorter than
// one record is FormatError 62. An empty connect speed (door.baudText) means
// the BBS has no caller for the door.
void ReadPcboardSysRecord(std::string_view bytes, dropfile::DropFileState& door,
                          CallerRecord& caller, PcboardImages& images);

// PCBOARD.DAT: the user-file and caller-log paths (lines 29 and 30), and
// line 78, which may ask for the sysop flag "X". Fewer than 78 lines is
// FormatError 62.
void ReadPcboardDat(const std::vector<std::string>& lines, CallerRecord& caller,
                    PcboardImages& images);

// The caller's 400-byte user-file record: every field for kind 1, only the
// three dates for kind 2 (USERS.SYS has the rest). A shorter `record` is
// FormatError 62.
void ReadPcbUserRecord(std::string_view record, DropFileKind kind,
                       CallerRecord& caller, PcboardImages& images);

// The length of the USERS.SYS record a file of this version holds.
std::size_t UsersSysLength(std::int16_t version);

// USERS.SYS: `bytes` is the whole file. A record shorter than its version's
// is read as far as it goes (the fields it lacks are empty); a file shorter
// than the 40-byte header is FormatError 62.
void ReadUsersSysRecord(std::string_view bytes, CallerRecord& caller,
                        PcboardImages& images);

// The user-file record with the caller's values put back.
std::string WritePcbUserRecord(const PcboardImages& images,
                               const CallerRecord& caller);

// PCBOARD.SYS after a normal end: the record with the door's flags and
// times, followed by the tail as read.
std::string WritePcboardSys(const PcboardImages& images,
                            const dropfile::DropFileState& door,
                            const CallerRecord& caller);

// PCBOARD.SYS after a hang-up: the four flags, the sysop flag and blanks,
// followed by the tail as read.
std::string WritePcboardSysHangUp(const PcboardImages& images,
                                  const dropfile::DropFileState& door,
                                  const CallerRecord& caller);

// USERS.SYS with the caller's values, the minutes used and the dates, then
// the tail as read.
std::string WriteUsersSys(const PcboardImages& images,
                          const dropfile::DropFileState& door,
                          const CallerRecord& caller,
                          const platform::CivilTime& now);

// PCBoard's day number: no leap days, the low 16 bits of the result.
std::uint16_t PcbDayNumber(int year, int month, int day);

// The day number of a "YYMMDD" date, its year in the century window around
// `currentYear` ("000000" and an empty date give 0).
std::uint16_t PcbDayNumberOf(const std::string& yymmdd, int currentYear);

// The "YYMMDD" date of a day number, the first calendar date in the century
// window that has it; "000000" for day 0 or a number no date there has.
std::string YymmddOfPcbDayNumber(std::uint16_t dayNumber);

// The four caller-log lines of a call that ends with a hang-up.
std::vector<std::string> CallerLogLines(const dropfile::DropFileState& door,
                                        const CallerRecord& caller,
                                        const platform::CivilTime& now);

// One caller-log record: the text cut or padded to 62, then CR LF.
std::string CallerLogRecord(std::string_view text);

// The node's caller log: the base name followed by the node number.
std::string CallerLogPath(const std::string& base, int node);

// Where the next record goes in a log of `length` bytes: after the last
// whole record, so a partial last line is overwritten.
std::int64_t CallerLogOffset(std::int64_t length);

}  // namespace dropfile
