// The caller as the BBS described him in its drop file, and which format that
// file was. Filled once at start-up, handed back to the BBS at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace dropfile {

// The format in use. The numbers are fixed: other parts store and compare
// them (1 and 2 are the PCBoard kinds; 5 is never used). DOOR32.SYS and the
// files of today's hosts came later and have numbers after the others.
enum class DropFileKind : int {
  None = 0,
  PcboardSys = 1,
  UsersSys = 2,
  DoorSys = 3,
  CallInfoBbs = 4,
  DorInfoDef = 6,
  SfDoorsDat = 7,
  UserInfoDat = 8,
  GtUserBbs = 9,
  TriBbsSys = 10,
  Door32Sys = 11,
  ChainTxt = 12,     // WWIV's, also written by Synchronet and Envy
  ExitInfoBbs = 13,  // QuickBBS 2.90 and RemoteAccess 2 binary record
  BbsDevDrp = 14,    // 19 UTF-8 lines, named by BBSDEV_DRP
};

// A line the door does not interpret but must write back: the trimmed text,
// or a number kept in its field's width.
using KeptLine = std::variant<std::string, std::int16_t, std::int32_t>;

struct CallerRecord {
  std::string userFullName;
  std::string userFirstName;
  std::string userLastName;
  std::string alias;
  std::string city;
  std::string homePhone;
  std::string dataPhone;
  std::string comment;
  std::int32_t securityLevel = 0;
  std::int16_t timesOn = 0;
  std::int16_t userRecordNumber = 0;
  std::string expirationDate;
  std::string lastCallDate;  // MM-DD-YY
  std::string logonTime;     // hh:mm
  std::string lastScanDate;
  std::string expertMode;
  std::string protocol;
  std::int16_t pageLength = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::string sysopNextFlag;  // PCBoard only: "", " ", "N" or "X"
  std::string bbsDirectory;

  // Pass-through lines of the active text format, by 1-based line number.
  // Lines a file has beyond its format's count are kept too, as text.
  std::map<int, KeptLine> keptLines;

  // The number of the drop file's last line that holds anything, so the file
  // never goes back without one of its lines.
  std::size_t lastFilledLine = 0;

  // How the BBS ended the file's lines; the file goes back the same way.
  std::string lineEnd = "\r\n";
};

}  // namespace dropfile
