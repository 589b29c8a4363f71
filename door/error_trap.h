// The trap for failures that nothing handled: the error panel on the local
// console, one line in the error log PCULLIS.ERR, and the end of the process.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace door {

// The text shown for an error number ("File not found" for 53).
std::string_view ErrorText(int code);

// The exit code of a door that ended in the trap: neither 0 (a good end) nor
// 1 or 62 (a goodbye with hang-up), so a BBS can tell a failed door.
inline constexpr int kFatalExitCode = 3;

// Reports the failure and ends the process with kFatalExitCode; the drop file
// is not rewritten. Of the locations (door/error_locations.h), 10-70 in tens
// are the drop-file readers' checks: the door turns local first so the
// report reaches the console.
[[noreturn]] void FatalError(int location, int code);

// The same, with a line that says what was wrong (the file or the setting
// at fault): shown under the error text, and added to the report and to
// the log's line after its time, as " (" + error text + "): " + detail. A
// file the detail is, is named as PathAsNamed names it.
[[noreturn]] void FatalError(int location, int code, std::string_view detail);

// The error log line: "Portcullis: ERROR # " code " in Line" location " ON "
// date " AT " time, numbers in their print form.
std::string FatalLogLine(int location, int code, const std::string& date,
                         const std::string& time);

// Draws `text` in large 8 x 8 letters of `fillChar` (0: a full block) in
// `attribute`, straight into the local console's cells.
void BigBanner(std::string_view text, char fillChar, int row, int col,
               int attribute);

// The large "ERROR!" panel: a cleared console, a bell and the banner.
void ShowErrorPanel();

// A file named as on this machine, for the console and the error log: a
// path the sysop configured (the command line's configuration file, the
// drop file of its line 1), which the door reads upper-cased, in the sysop's
// own spelling; any other path with "\" as "/" and each existing directory
// and file in its letter case on the disk. A text that names nothing here
// (no such directory) is returned as it is.
std::string PathAsNamed(std::string_view path);

// Notes a file failure the door goes on after in the error log: the log's
// line for `location` and the error's number, then the file as PathAsNamed
// names it. A log that cannot be written is passed over: the sysop is told
// of the failure on the console and in the BBS's log as well.
void LogFault(int location, const platform::FileError& e);

// "<the file as PathAsNamed names it>: <error text>", for the sysop.
std::string FaultText(const platform::FileError& e);

// Notes the sysop's spelling of a path the door upper-cases; a start-up
// forgets those of an earlier door first.
void NoteSpelling(std::string_view spelling);
void ForgetSpellings();

// Runs `step`, sending a file or format failure to the trap with `location`.
template <typename Step>
void Trapped(int location, Step&& step);

}  // namespace door

#include "door/error_trap_inl.h"
