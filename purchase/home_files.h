// The door's own files, and the BBS's files a purchase writes, as native
// paths worked out once at start: the record step, the journal, the
// delivery and mercador-sales all name a file from this one table instead
// of joining and resolving a DOS directory at every file call.
#pragma once

#include <string>
#include <string_view>

namespace purchase {

// The door's log of purchases, in its home.
inline constexpr std::string_view kOnlineLogFile = "ONLINE.LOG";

struct HomeFiles {
  std::string home;              // the door's directory ("" when unknown)
  std::string chargeFile;        // SYSOP.CHG
  std::string chargeLock;        // SYSOP.LCK
  std::string publicKey;         // SYSOP.PUB
  std::string localMarks;        // SYSOP.LOC
  std::string chargesInTransit;  // SYSOP.TAK
  std::string takenDigests;      // SYSOP.TKD
  std::string onlineLog;         // ONLINE.LOG
  std::string journalDir;        // JOURNAL
  std::string packetLock;        // PACKET.LCK
  std::string undelivered;       // UNDELIVERED
  std::string customList;        // CUSTOM.LST, for the packet command
  // From the settings and the drop file (empty until DoorFilesOf):
  std::string packetDir;         // setting 5
  std::string receipt;           // RECEIPT.TXT in the packet directory
  std::string bbsDoorSys;        // DOOR.SYS in the BBS directory
  std::string bbsDoorTmp;        // the DOOR.TMP beside it
  std::string userFile;          // SFUSERS.DAT in the user-file directory

  // A name in the door's directory.
  std::string InHome(std::string_view name) const;
};

// `name` in the native directory `dir` ("" is the current one). Only the
// directory was resolved: the platform's file calls still find the name in
// any letter case, so a file made (or made in another case) after the table
// is found, and one that is not there yet is made as `name` spells it.
std::string FileIn(std::string_view dir, std::string_view name);

// The table for a home given as a DOS or native path (resolved here, once).
HomeFiles HomeFilesIn(std::string_view homeDir);

// The whole table for the door's own run: the home (its real path, as the
// door takes it at start, or "" for the current directory) and its files,
// and the directories of the settings and of the drop file, each resolved
// once. With `bbsFiles` (a BBS that offers SFDOORS.DAT, whose DOOR.SYS and
// SFUSERS.DAT a purchase reads and writes) those two are looked up now as
// well, in the spelling the BBS gave them, so that no later call has to
// search for them again; one that is not there keeps the door's spelling.
HomeFiles DoorFilesOf(std::string_view realHome, std::string_view packetDir,
                      std::string_view userFileDir, std::string_view bbsDirectory,
                      bool bbsFiles = false);

}  // namespace purchase
