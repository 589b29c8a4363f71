// PCBoard's binary records, read from their byte images and written back
// into them. A text field the door writes is cut or padded with blanks to
// its width; when its value is still the one read, the field's bytes stay
// as they were (so a name padded with NULs, say, is not re-padded).
#include "dropfile/pcboard.h"

#include <algorithm>

#include "dropfile/getsys.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"

namespace dropfile {
namespace {

struct Field {
  std::size_t offset;
  std::size_t width;
  bool trimmed = false;
};

// PCBOARD.SYS.
constexpr Field kDisplayFlag{0, 2};
constexpr Field kPrinterFlag{2, 2};
constexpr Field kPageBellFlag{4, 2};
constexpr Field kAlarmFlag{6, 2};
constexpr Field kSysopFlag{8, 1, true};
constexpr Field kErrorCorrectedFlag{9, 2};
constexpr std::size_t kGraphics = 11;
constexpr Field kPortSpeed{13, 5, true};
constexpr Field kConnectSpeed{18, 5, true};
constexpr std::size_t kRecordNumber = 23;
constexpr Field kFirstName{25, 15, true};
constexpr std::size_t kLogonMinute = 52;
constexpr std::size_t kTimeOn = 54;
constexpr Field kLogonTime{56, 5};
constexpr Field kField80{80, 4};
constexpr Field kFullName{84, 25, true};
constexpr std::size_t kMinutesLeft = 109;
constexpr std::size_t kNode = 111;
constexpr Field kPortDigit{125, 1};
constexpr std::size_t kHangUpFlagBytes = 9;

// The PCBoard user file.
constexpr Field kUserCity{25, 24, true};
constexpr Field kUserDataPhone{61, 13, true};
constexpr Field kUserHomePhone{74, 13, true};
constexpr Field kUserLastCall{87, 6, true};
constexpr Field kUserExpert{98, 1};
constexpr Field kUserProtocol{99, 1};
constexpr Field kUserLastScan{101, 6};
constexpr std::size_t kUserSecurity = 107;
constexpr std::size_t kUserTimesOn = 108;
constexpr std::size_t kUserPageLength = 110;
constexpr std::size_t kUserUploads = 111;
constexpr std::size_t kUserDownloads = 113;
constexpr Field kUserComment{123, 30};
constexpr Field kUserExpiration{185, 6};

// USERS.SYS.
constexpr std::size_t kUsersUpdated = 39;
constexpr Field kUsersFullName{40, 26, true};
constexpr Field kUsersCity{66, 25, true};
constexpr Field kUsersDataPhone{104, 14, true};
constexpr Field kUsersHomePhone{118, 14, true};
constexpr std::size_t kUsersLastCallDay = 132;
constexpr Field kUsersLastCallTime{134, 6};
constexpr std::size_t kUsersExpert = 140;
constexpr Field kUsersProtocol{141, 1};
constexpr std::size_t kUsersSecurity = 145;
constexpr std::size_t kUsersTimesOn = 147;
constexpr std::size_t kUsersPageLength = 149;
constexpr std::size_t kUsersUploads = 150;
constexpr std::size_t kUsersDownloads = 152;
constexpr Field kUsersComment{158, 31, true};
constexpr std::size_t kUsersElapsed = 220;
constexpr std::size_t kUsersExpirationDay = 222;
constexpr std::size_t kUsersAliasFlag = 258;
constexpr Field kUsersAlias{259, 26, true};

// A text field with NULs read as blanks, trimmed where the field is.
std::string FieldText(std::string_view image, Field field) {
  std::string text = Mid(image, field.offset, field.width);
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return field.trimmed ? Trim(text) : text;
}

// A field the image does not reach (a record the BBS wrote short) is written
// as far as the image goes: the file keeps the length the BBS gave it.
void PutText(std::string& image, Field field, std::string_view value) {
  if (field.offset >= image.size()) return;
  const std::size_t width = std::min(field.width, image.size() - field.offset);
  std::string text(value.substr(0, width));
  text.resize(width, ' ');
  image.replace(field.offset, width, text);
}

void PutIfChanged(std::string& image, Field field, std::string_view value) {
  if (FieldText(image, field) != value) PutText(image, field, value);
}

// A number the image does not hold whole reads as 0.
std::int16_t Int16At(std::string_view image, std::size_t offset) {
  if (offset + 2 > image.size()) return 0;
  const auto low = static_cast<unsigned char>(image[offset]);
  const auto high = static_cast<unsigned char>(image[offset + 1]);
  return static_cast<std::int16_t>(low | (high << 8));
}

int ByteAt(std::string_view image, std::size_t offset) {
  if (offset >= image.size()) return 0;
  return static_cast<unsigned char>(image[offset]);
}

// The low 16 bits, little-endian: the width of the field is the BBS's.
void PutInt16(std::string& image, std::size_t offset, std::int64_t value) {
  if (offset + 2 > image.size()) return;
  const auto bits = static_cast<std::uint16_t>(value);
  image[offset] = static_cast<char>(bits & 0xFF);
  image[offset + 1] = static_cast<char>(bits >> 8);
}

void PutByte(std::string& image, std::size_t offset, std::int64_t value) {
  if (offset >= image.size()) return;
  image[offset] = static_cast<char>(static_cast<std::uint8_t>(value));
}

// A level or a page length that does not fit one byte is held at the end of
// the range: cut to its low bits, -1 would read as 255, a sysop's level.
void PutClampedByte(std::string& image, std::size_t offset,
                    std::int64_t value) {
  PutByte(image, offset, std::clamp<std::int64_t>(value, 0, 255));
}

std::string FlagText(bool on) { return on ? "-1" : " 0"; }

// The user file's "YYMMDD" as the door shows it, "MM-DD-YY", and back.
std::string DateFromYymmdd(const std::string& yymmdd) {
  return Mid(yymmdd, 2, 2) + "-" + Right(yymmdd, 2) + "-" + Mid(yymmdd, 0, 2);
}

std::string YymmddFromDate(const std::string& date) {
  return Right(date, 2) + Mid(date, 0, 2) + Mid(date, 3, 2);
}

// An image of at least `length` bytes, even for records never read.
std::string Sized(std::string image, std::size_t length) {
  if (image.size() < length) image.resize(length, ' ');
  return image;
}

void ReadPcbSysFlags(std::string_view r, dropfile::DropFileState& door,
                     CallerRecord& caller) {
  door.localScreen = FieldText(r, kDisplayFlag) == "-1";             // 0
  door.printerToggle = FieldText(r, kPrinterFlag) == "-1";           // 2
  door.pageBell = FieldText(r, kPageBellFlag) == "-1";               // 4
  door.callerAlarm = FieldText(r, kAlarmFlag) == "-1";               // 6
  caller.sysopNextFlag = FieldText(r, kSysopFlag);                   // 8
  door.errorCorrecting = FieldText(r, kErrorCorrectedFlag) == "-1";  // 9
  door.colourAllowed = r[kGraphics] == 'Y';                          // 11
}

void ReadPcbSysCall(std::string_view r, dropfile::DropFileState& door,
                    CallerRecord& caller) {
  door.lockedBaudText = FieldText(r, kPortSpeed);       // 13
  door.baudText = Upper(FieldText(r, kConnectSpeed));   // 18
  caller.userRecordNumber = Int16At(r, kRecordNumber);  // 23
  caller.userFirstName = FieldText(r, kFirstName);      // 25
  door.logonMinute = Int16At(r, kLogonMinute);          // 52
  caller.logonTime = FieldText(r, kLogonTime);          // 56
  if (door.dropFileKind == DropFileKind::PcboardSys) {
    caller.userFullName = FieldText(r, kFullName);  // 84
  }
  door.timeLimit = Int16At(r, kMinutesLeft);          // 109
  door.node = ByteAt(r, kNode);                       // 111
  door.comPort = Number16(FieldText(r, kPortDigit));  // 125
}

void ReadUserFileFields(std::string_view r, CallerRecord& caller) {
  caller.city = FieldText(r, kUserCity);            // 25
  caller.dataPhone = FieldText(r, kUserDataPhone);  // 61
  caller.homePhone = FieldText(r, kUserHomePhone);  // 74
  caller.expertMode = FieldText(r, kUserExpert);    // 98
  caller.protocol = FieldText(r, kUserProtocol);    // 99
  caller.securityLevel = ByteAt(r, kUserSecurity);  // 107
  caller.timesOn = Int16At(r, kUserTimesOn);        // 108
  caller.pageLength = static_cast<std::int16_t>(ByteAt(r, kUserPageLength));
  caller.uploads = Int16At(r, kUserUploads);      // 111
  caller.downloads = Int16At(r, kUserDownloads);  // 113
  caller.comment = FieldText(r, kUserComment);    // 123
}

// Version 1500 added the alias; a flag of "0" says the caller has none, and
// a record that ends before the flag has none either.
std::string UsersSysAlias(std::string_view r, std::int16_t version) {
  if (version < kUsersSysLongVersion || r.size() <= kUsersAliasFlag ||
      r[kUsersAliasFlag] == '0')
    return "";
  return FieldText(r, kUsersAlias);
}

void ReadUsersSysFields(std::string_view r, CallerRecord& caller) {
  caller.userFullName = FieldText(r, kUsersFullName);            // 40
  caller.city = FieldText(r, kUsersCity);                        // 66
  caller.dataPhone = FieldText(r, kUsersDataPhone);              // 104
  caller.homePhone = FieldText(r, kUsersHomePhone);              // 118
  caller.expertMode = ByteAt(r, kUsersExpert) == 1 ? "Y" : "N";  // 140
  caller.protocol = FieldText(r, kUsersProtocol);                // 141
  caller.securityLevel = Int16At(r, kUsersSecurity);             // 145
  caller.timesOn = Int16At(r, kUsersTimesOn);                    // 147
  caller.pageLength = static_cast<std::int16_t>(ByteAt(r, kUsersPageLength));
  caller.uploads = Int16At(r, kUsersUploads);      // 150
  caller.downloads = Int16At(r, kUsersDownloads);  // 152
  caller.comment = FieldText(r, kUsersComment);    // 158
}

// The flags as the door leaves them, in both forms of PCBOARD.SYS.
void PutPcbSysFlags(std::string& r, const dropfile::DropFileState& door,
                    const CallerRecord& caller) {
  PutText(r, kDisplayFlag, FlagText(door.localScreen));     // 0
  PutText(r, kPrinterFlag, FlagText(door.printerToggle));   // 2
  PutText(r, kPageBellFlag, FlagText(door.pageBell));       // 4
  PutText(r, kAlarmFlag, FlagText(door.callerAlarm));       // 6
  PutIfChanged(r, kSysopFlag, Trim(caller.sysopNextFlag));  // 8
}

std::int64_t NewElapsedMinutes(const PcboardImages& images,
                               const dropfile::DropFileState& door) {
  std::int64_t minutes = std::int64_t{door.sysopTimeAdjust} +
                         images.elapsedMinutes + door.purchaseTimeAdjust;
  if (door.hangUpOnExit) minutes += door.timeOnMinutes;
  return minutes;
}

}  // namespace

// The last 9 characters are "USERS.SYS" (or whatever ended the path).
std::string PcboardSysBeside(const std::string& usersSysPath) {
  return Mid(usersSysPath, 0,
             usersSysPath.size() - Right(usersSysPath, 9).size()) +
         "PCBOARD.SYS";
}

std::string PcboardDatPath(const dropfile::DropFileState& door,
                           const std::string& pcbdatEnv) {
  if (!pcbdatEnv.empty()) return pcbdatEnv;
  const std::string path = door.dropFileKind == DropFileKind::UsersSys
                               ? PcboardSysBeside(door.dropFilePath)
                               : Trim(door.dropFilePath);
  return Mid(path, 0, path.size() - Right(path, 3).size()) + "DAT";
}

void ReadPcboardSysRecord(std::string_view bytes, dropfile::DropFileState& door,
                          CallerRecord& caller, PcboardImages& images) {
  if (bytes.size() < kPcbSysLength)
    throw FormatError{62, "Input Past End: PCBOARD.SYS holds " +
                              std::to_string(bytes.size()) + " bytes"};
  images.pcbSysRecord = std::string(bytes.substr(0, kPcbSysLength));
  images.pcbSysTail = std::string(bytes.substr(kPcbSysLength));
  ReadPcbSysFlags(images.pcbSysRecord, door, caller);
  ReadPcbSysCall(images.pcbSysRecord, door, caller);
}

void ReadPcboardDat(const std::vector<std::string>& lines, CallerRecord& caller,
                    PcboardImages& images) {
  if (lines.size() < static_cast<std::size_t>(kPcboardDatLines))
    throw FormatError{62, "Input Past End: PCBOARD.DAT has " +
                              std::to_string(lines.size()) + " lines"};
  images.usersFilePath = Trim(lines[28]);  // 29 the user file
  images.callerLogBase = Trim(lines[29]);  // 30 the caller log
  // 78: -1 marks every caller for the sysop unless PCBoard set a flag.
  if (NumberValue(lines[77]) == -1 && Trim(caller.sysopNextFlag).empty()) {
    caller.sysopNextFlag = "X";
  }
}

void ReadPcbUserRecord(std::string_view record, DropFileKind kind,
                       CallerRecord& caller, PcboardImages& images) {
  if (record.size() < kPcbUserLength)
    throw FormatError{62, "Input Past End: user record of " +
                              std::to_string(record.size()) + " bytes"};
  images.pcbUserRecord = std::string(record.substr(0, kPcbUserLength));
  const std::string_view r = images.pcbUserRecord;
  if (kind == DropFileKind::PcboardSys) ReadUserFileFields(r, caller);
  caller.lastCallDate = DateFromYymmdd(FieldText(r, kUserLastCall));  // 87
  caller.lastScanDate = FieldText(r, kUserLastScan);                  // 101
  caller.expirationDate = FieldText(r, kUserExpiration);              // 185
}

std::size_t UsersSysLength(std::int16_t version) {
  return version >= kUsersSysLongVersion ? kUsersSysLongLength
                                         : kUsersSysLength;
}

// A record shorter than its version says (Synchronet writes version 1530
// with the 218 bytes of the older record) is read as far as it goes; the
// fields it lacks are empty and it goes back with the same length.
void ReadUsersSysRecord(std::string_view bytes, CallerRecord& caller,
                        PcboardImages& images) {
  if (bytes.size() < kUsersSysHeaderLength)
    throw FormatError{62, "Input Past End: USERS.SYS holds " +
                              std::to_string(bytes.size()) + " bytes"};
  const std::int16_t version = Int16At(bytes, 0);
  const std::size_t length = std::min(UsersSysLength(version), bytes.size());
  images.usersSysVersion = version;
  images.usersSysRecord = std::string(bytes.substr(0, length));
  images.usersSysTail = std::string(bytes.substr(length));
  const std::string_view r = images.usersSysRecord;
  ReadUsersSysFields(r, caller);
  images.elapsedMinutes = Int16At(r, kUsersElapsed);  // 220
  // Without a user file (Synchronet writes none) the caller's expiry is the
  // day number USERS.SYS carries, so a purchase moves it on from there.
  if (images.withoutPcboardDat && r.size() >= kUsersExpirationDay + 2) {
    caller.expirationDate = YymmddOfPcbDayNumber(
        static_cast<std::uint16_t>(Int16At(r, kUsersExpirationDay)));
  }
  if (version >= kUsersSysLongVersion) caller.alias = UsersSysAlias(r, version);
}

std::string WritePcbUserRecord(const PcboardImages& images,
                               const CallerRecord& caller) {
  std::string r = Sized(images.pcbUserRecord, kPcbUserLength);
  PutIfChanged(r, kUserCity, caller.city);
  PutIfChanged(r, kUserDataPhone, caller.dataPhone);
  PutIfChanged(r, kUserHomePhone, caller.homePhone);
  if (caller.lastCallDate != DateFromYymmdd(FieldText(r, kUserLastCall))) {
    PutText(r, kUserLastCall, YymmddFromDate(caller.lastCallDate));
  }
  PutIfChanged(r, kUserExpert, caller.expertMode);
  PutIfChanged(r, kUserProtocol, caller.protocol);
  PutIfChanged(r, kUserLastScan, caller.lastScanDate);
  PutClampedByte(r, kUserSecurity, caller.securityLevel);
  PutInt16(r, kUserTimesOn, caller.timesOn);
  PutClampedByte(r, kUserPageLength, caller.pageLength);
  PutInt16(r, kUserUploads, caller.uploads);
  PutInt16(r, kUserDownloads, caller.downloads);
  PutIfChanged(r, kUserComment, caller.comment);
  PutIfChanged(r, kUserExpiration, caller.expirationDate);
  return r;
}

std::string WritePcboardSys(const PcboardImages& images,
                            const dropfile::DropFileState& door,
                            const CallerRecord& caller) {
  std::string r = Sized(images.pcbSysRecord, kPcbSysLength);
  PutPcbSysFlags(r, door, caller);
  r[kGraphics] = r[kGraphics] == 'Y' ? 'Y' : 'N';  // 11
  PutInt16(r, kTimeOn, door.timeOnMinutes);        // 54
  if (door.dropFileKind != DropFileKind::UsersSys) {
    PutText(r, kField80, Trim(Mid(r, kField80.offset, kField80.width)));  // 80
  }
  PutInt16(r, kMinutesLeft, door.minutesLeft);  // 109
  return r + images.pcbSysTail;
}

// After a hang-up PCBoard wants only the flags; the rest of the record is
// blank. It is a new record, so even an unset sysop flag is a blank.
std::string WritePcboardSysHangUp(const PcboardImages& images,
                                  const dropfile::DropFileState& door,
                                  const CallerRecord& caller) {
  std::string r = Sized(images.pcbSysRecord, kPcbSysLength);
  PutPcbSysFlags(r, door, caller);
  PutText(r, kSysopFlag, Trim(caller.sysopNextFlag));
  r.replace(kHangUpFlagBytes, kPcbSysLength - kHangUpFlagBytes,
            kPcbSysLength - kHangUpFlagBytes, ' ');
  return r + images.pcbSysTail;
}

std::string WriteUsersSys(const PcboardImages& images,
                          const dropfile::DropFileState& door,
                          const CallerRecord& caller,
                          const platform::CivilTime& now) {
  const std::int16_t version = images.usersSysVersion;
  std::string r = images.usersSysRecord.empty()
                      ? Sized("", UsersSysLength(version))
                      : images.usersSysRecord;
  PutByte(r, kUsersUpdated, 1);  // 39
  if (door.hangUpOnExit) {
    PutInt16(r, kUsersLastCallDay, PcbDayNumber(now.year, now.month, now.day));
  }
  PutText(r, kUsersLastCallTime, ClockText(now) + " ");         // 134
  PutIfChanged(r, kUsersProtocol, caller.protocol);             // 141
  PutInt16(r, kUsersSecurity, caller.securityLevel);            // 145
  PutClampedByte(r, kUsersPageLength, caller.pageLength);       // 149
  PutInt16(r, kUsersUploads, caller.uploads);                   // 150
  PutInt16(r, kUsersDownloads, caller.downloads);               // 152
  PutInt16(r, kUsersElapsed, NewElapsedMinutes(images, door));  // 220
  // 222: without a user file the door knows no expiration date of its own,
  // and the BBS's stays unless a purchase moved it (an item without days
  // leaves the one the BBS gave, not the day the door counted from).
  if (!images.withoutPcboardDat || door.expiryGranted != 0) {
    PutInt16(r, kUsersExpirationDay, PcbDayNumberOf(caller.expirationDate, now.year));
  }
  if (version >= kUsersSysLongVersion &&
      caller.alias != UsersSysAlias(r, version)) {
    PutText(r, kUsersAlias, caller.alias);  // 259
  }
  return r + images.usersSysTail;
}

}  // namespace dropfile
