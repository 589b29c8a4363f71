// The table of the door's files: each directory resolved once, the names
// joined to it.
#include "purchase/home_files.h"

#include "dropfile/number.h"
#include "platform/files.h"
#include "purchase/charge_file.h"
#include "purchase/delivery.h"
#include "purchase/journal.h"

namespace purchase {
namespace {

// A directory as a native path; no directory is the current one, never
// the root.
std::string NativeDirectory(std::string_view dir) {
  if (dropfile::Trim(dir).empty()) return {};
  std::string path = platform::NativePath(dir);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string FileIn(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path(dir);
  if (path.back() != '/') path += '/';
  return path + std::string(name);
}

std::string HomeFiles::InHome(std::string_view name) const { return FileIn(home, name); }

namespace {

// The home's own files, for a home that is a native path already.
HomeFiles HomeFilesOfNative(std::string home) {
  HomeFiles f;
  f.home = std::move(home);
  f.chargeFile = f.InHome(kChargeFile);
  f.chargeLock = f.InHome(kChargeLockFile);
  f.publicKey = f.InHome(kPublicKeyFile);
  f.localMarks = f.InHome(kLocalMarksFile);
  f.chargesInTransit = f.InHome(kChargesInTransitFile);
  f.takenDigests = f.InHome(kTakenDigestsFile);
  f.onlineLog = f.InHome(kOnlineLogFile);
  f.journalDir = f.InHome(kJournalDir);
  f.packetLock = f.InHome(kPacketLockFile);
  f.undelivered = f.InHome(kUndeliveredDir);
  f.customList = f.InHome("CUSTOM.LST");
  return f;
}

}  // namespace

HomeFiles HomeFilesIn(std::string_view homeDir) {
  return HomeFilesOfNative(NativeDirectory(homeDir));
}

HomeFiles DoorFilesOf(std::string_view realHome, std::string_view packetDir,
                      std::string_view userFileDir, std::string_view bbsDirectory,
                      bool bbsFiles) {
  HomeFiles f = HomeFilesOfNative(std::string(realHome));
  f.packetDir = NativeDirectory(packetDir);
  f.receipt = FileIn(f.packetDir, "RECEIPT.TXT");
  const std::string bbs = NativeDirectory(bbsDirectory);
  f.bbsDoorSys = FileIn(bbs, "DOOR.SYS");
  f.bbsDoorTmp = FileIn(bbs, "DOOR.TMP");
  f.userFile = FileIn(NativeDirectory(userFileDir), "SFUSERS.DAT");
  if (bbsFiles) {
    // One that is not there keeps the name it would have.
    f.bbsDoorSys = platform::NativePath(f.bbsDoorSys);
    f.userFile = platform::NativePath(f.userFile);
  }
  return f;
}

}  // namespace purchase
