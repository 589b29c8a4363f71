// Writers for CALLINFO.BBS, DORINFOx.DEF, SFDOORS.DAT and TRIBBS.SYS: the
// caller's record and the door's fields in, the file's lines out. The values
// the door owns (time left and used, a level a purchase raised, the flags)
// come from the records; every other line goes back as the reader kept it,
// the lines a BBS wrote beyond the format's count included.
#include "dropfile/getsys.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"
#include "dropfile/putsys.h"

namespace dropfile {
namespace {

constexpr int kCallInfoLines = 36;
constexpr int kDorInfoLines = 13;
constexpr int kSfDoorsLines = 33;

void AppendKept(const CallerRecord& caller, int first, int last,
                std::vector<std::string>& out) {
  for (int n = first; n <= last; ++n) out.push_back(KeptText(caller, n));
}

// The connect speed back as the code the reader translated; a speed without
// a code is the code the reader did not know, and goes back as it came.
std::string SpeedCodeFor(const std::string& baudText) {
  for (const SpeedCode& code : kCallInfoSpeedCodes) {
    if (baudText == code.speed) return std::string(code.code);
  }
  return baudText;
}

// "0" is how these formats say the call is local.
std::string ZeroIfLocal(const std::string& speed) {
  return speed == "LOCAL" ? "0" : speed;
}

// A kept number (or the number in a kept text); 0 for a line never kept.
std::int64_t KeptNumber(const CallerRecord& caller, int key) {
  return NumberValue(KeptText(caller, key));
}

// Line 16 in seconds: the kept minutes less those a purchase took away (or
// plus those it granted), and the odd seconds the file had.
std::string SfDoorsLine16(const dropfile::DropFileState& door,
                          const CallerRecord& caller) {
  const std::int64_t minutes = KeptNumber(caller, 16) - door.purchaseTimeAdjust;
  return NumberText(minutes * 60 +
                    KeptNumber(caller, kSfDoorsLine16SecondsKey));
}

// An optional last line is written when it holds something, or when lines
// beyond the format's count need it to keep their places.
void AppendOptionalLast(const CallerRecord& caller, int line,
                        std::vector<std::string>& out) {
  if (!KeptText(caller, line).empty() || HasLinesBeyond(caller, line)) {
    out.push_back(KeptText(caller, line));
  }
  AppendLinesBeyond(caller, line, out);
}

void AppendCallInfoLines1To18(const dropfile::DropFileState& door,
                              const CallerRecord& caller,
                              std::vector<std::string>& out) {
  out.push_back(caller.userFullName);                  // 1
  out.push_back(SpeedCodeFor(door.baudText));          // 2
  out.push_back(caller.city);                          // 3
  out.push_back(NumberText(caller.securityLevel));     // 4
  out.push_back(NumberText(door.minutesLeft));         // 5 minutes left now
  AppendKept(caller, 6, 7, out);                       // 6, 7
  out.push_back(NumberText(caller.userRecordNumber));  // 8
  out.push_back(NumberText(door.timeOnMinutes));       // 9 minutes used
  AppendKept(caller, 10, 16, out);                     // 10-16
  out.push_back(caller.homePhone);                     // 17
  out.push_back(KeptText(caller, 18));                 // 18
}

void AppendCallInfoLines19To36(const dropfile::DropFileState& door,
                               const CallerRecord& caller,
                               std::vector<std::string>& out) {
  out.push_back(caller.expertMode);              // 19
  out.push_back(caller.protocol);                // 20
  out.push_back(caller.lastScanDate);            // 21
  out.push_back(NumberText(caller.timesOn));     // 22
  out.push_back(NumberText(caller.pageLength));  // 23
  out.push_back(KeptText(caller, 24));           // 24
  out.push_back(NumberText(caller.uploads));     // 25
  out.push_back(NumberText(caller.downloads));   // 26
  AppendKept(caller, 27, 30, out);               // 27-30
  out.push_back(door.lockedBaudText);            // 31
  AppendKept(caller, 32, 34, out);               // 32-34
  out.push_back(NumberText(door.node));          // 35
  out.push_back(KeptText(caller, 36));           // 36
}

void AppendSfDoorsLines1To16(const dropfile::DropFileState& door,
                             const CallerRecord& caller,
                             std::vector<std::string>& out) {
  out.push_back(NumberText(caller.userRecordNumber));  // 1
  out.push_back(caller.userFullName);                  // 2
  out.push_back(KeptText(caller, 3));                  // 3
  out.push_back(caller.userFirstName);                 // 4
  out.push_back(ZeroIfLocal(door.baudText));           // 5
  out.push_back(NumberText(door.comPort));             // 6
  out.push_back(NumberText(door.minutesLeft));         // 7 minutes left now
  out.push_back(KeptText(caller, 8));                  // 8
  out.push_back(caller.bbsDirectory);                  // 9
  out.push_back(KeptText(caller, 10));                 // 10
  out.push_back(NumberText(caller.securityLevel));  // 11 raised by a purchase
  out.push_back(NumberText(caller.uploads));        // 12
  out.push_back(NumberText(caller.downloads));      // 13
  AppendKept(caller, 14, 15, out);                  // 14, 15
  out.push_back(SfDoorsLine16(door, caller));       // 16 seconds
}

void AppendSfDoorsLines17To32(const dropfile::DropFileState& door,
                              const CallerRecord& caller,
                              std::vector<std::string>& out) {
  AppendKept(caller, 17, 20, out);                 // 17-20
  out.push_back(TrueFalse(door.errorCorrecting));  // 21
  AppendKept(caller, 22, 23, out);                 // 22, 23
  out.push_back(NumberText(door.node));            // 24
  AppendKept(caller, 25, 30, out);                 // 25-30
  out.push_back(caller.homePhone);                 // 31
  out.push_back(caller.city);                      // 32
}

}  // namespace

std::vector<std::string> WriteCallInfoBbs(const dropfile::DropFileState& door,
                                          const CallerRecord& caller) {
  std::vector<std::string> out;
  AppendCallInfoLines1To18(door, caller, out);
  AppendCallInfoLines19To36(door, caller, out);
  AppendLinesBeyond(caller, kCallInfoLines, out);
  return out;
}

std::vector<std::string> WriteDorInfoDef(const dropfile::DropFileState& door,
                                         const CallerRecord& caller) {
  std::vector<std::string> out;
  AppendKept(caller, 1, 3, out);                                 // 1-3
  out.push_back(door.localMode ? "COM0" : KeptText(caller, 4));  // 4 port
  AppendKept(caller, 5, 6, out);                                 // 5, 6
  out.push_back(caller.userFirstName);                           // 7
  out.push_back(caller.userLastName);                            // 8
  out.push_back(caller.city);                                    // 9
  out.push_back(KeptText(caller, 10));                           // 10
  out.push_back(SpacedNumber(caller.securityLevel));             // 11
  out.push_back(SpacedNumber(door.minutesLeft));                 // 12
  AppendOptionalLast(caller, kDorInfoLines, out);                // 13
  return out;
}

std::vector<std::string> WriteSfDoorsDat(const dropfile::DropFileState& door,
                                         const CallerRecord& caller) {
  std::vector<std::string> out;
  AppendSfDoorsLines1To16(door, caller, out);
  AppendSfDoorsLines17To32(door, caller, out);
  AppendOptionalLast(caller, kSfDoorsLines, out);  // 33
  return out;
}

std::vector<std::string> WriteTriBbsSys(const dropfile::DropFileState& door,
                                        const CallerRecord& caller) {
  constexpr int kTriBbsLines = 18;
  std::vector<std::string> out;
  out.push_back(NumberText(caller.userRecordNumber));  // 1
  out.push_back(caller.userFullName);                  // 2
  out.push_back(KeptText(caller, 3));                  // 3
  out.push_back(NumberText(caller.securityLevel));     // 4
  out.push_back(caller.expertMode);                    // 5
  out.push_back(YesNo(door.ansiTerminal));             // 6
  out.push_back(NumberText(door.minutesLeft));         // 7 minutes left now
  out.push_back(caller.homePhone);                     // 8
  out.push_back(caller.city);                          // 9
  out.push_back(KeptText(caller, 10));                 // 10
  out.push_back(NumberText(door.node));                // 11
  out.push_back(NumberText(door.comPort));             // 12
  out.push_back(ZeroIfLocal(door.baudText));           // 13
  out.push_back(ZeroIfLocal(door.lockedBaudText));     // 14
  out.push_back(KeptText(caller, 15));                 // 15
  out.push_back(YesNo(door.errorCorrecting));          // 16
  out.push_back(KeptText(caller, 17));                 // 17
  out.push_back(door.sysopName);                       // 18
  AppendLinesBeyond(caller, kTriBbsLines, out);
  return out;
}

}  // namespace dropfile
