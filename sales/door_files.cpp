// Reading the door's files for the sales view.
#include "sales/door_files.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "door/config_lines.h"
#include "dropfile/getsys.h"
#include "dropfile/number.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "platform/text_lines.h"
#include "purchase/charge_file.h"
#include "purchase/home_files.h"
#include "purchase/list_input.h"
#include "purchase/record_files.h"
#include "purchase/settings.h"
#include "sales/take.h"

namespace sales {
namespace {

using purchase::FileIn;
using purchase::HomeFilesIn;

// Gathers the door's files into the values the ledger is built from, and reads and writes the key
// files. LoadLedgerInput takes each path from HomeFilesIn, reads through ReadIfThere so that an
// absent file counts as empty text, and passes the text to a parser or to one of the small readers
// here. ReadDoorSettings has to run before it when packets are to be known, since the catalogue's
// path is one of the settings. Settings out of shape and refused key files end in SalesError,
// while a catalogue that cannot be read just yields fewer items.
std::string ReadIfThere(const std::string& dosPath) {
  return platform::FileExists(dosPath) ? platform::ReadFile(dosPath) : std::string();
}

// The journals and the undelivered packets are found as the door finds
// its files: names without regard to case (NativePath), listings by the
// platform's one listing.
std::vector<SideNote> Journals(const std::string& homeDir) {
  std::vector<SideNote> notes;
  const std::string dir = HomeFilesIn(homeDir).journalDir;
  for (const std::string& name : platform::FilesEndingIn(dir, ".JNL"))
    notes.push_back({"JOURNAL/" + name, platform::ParseKeyValueText(ReadIfThere(FileIn(dir, name)))});
  return notes;
}

std::vector<SideNote> Undelivered(const std::string& homeDir) {
  std::vector<SideNote> notes;
  const std::string dir = HomeFilesIn(homeDir).undelivered;
  for (const platform::DirectoryEntry& entry : platform::ListDirectory(dir)) {
    const std::string folder = FileIn(dir, entry.name);
    // The listed kind alone does not rule an entry out: one of another kind is still taken when
    // DirectoryExists finds a folder at its path.
    if (entry.kind != platform::EntryKind::kDirectory && !platform::DirectoryExists(folder))
      continue;
    // A folder without PURCHASE.TXT still gives a note, with no values, so the kept packet shows
    // up in the ledger.
    notes.push_back({"UNDELIVERED/" + entry.name,
                     platform::ParseKeyValueText(ReadIfThere(FileIn(folder, "PURCHASE.TXT")))});
  }
  return notes;
}

void ReadLocalMarks(const std::string& homeDir, LedgerInput& in) {
  for (const std::string& line :
       platform::SplitLines(ReadIfThere(HomeFilesIn(homeDir).localMarks))) {
    // Splits at the first blank only, as an invoice has a blank of its own: "AB12 46381 14:05:09"
    // gives the digest AB12 and the invoice "46381 14:05:09". Without a blank the whole line is
    // the digest.
    const std::size_t blank = line.find(' ');
    in.localDigests.insert(line.substr(0, blank));
    if (blank != std::string::npos) {
      const std::string invoice = dropfile::Trim(line.substr(blank + 1));
      if (!invoice.empty()) in.localInvoices.insert(invoice);
    }
  }
}

std::string LastTake(const std::string& homeDir) {
  std::string last;
  for (const std::string& line : platform::SplitLines(ReadIfThere(HomeFilesIn(homeDir).InHome(kTakenLogFile)))) {
    const std::size_t at = line.find("when=");
    const std::size_t end = line.find(" records=");
    // The stamp starts after the five characters of "when=" and runs to " records=", here 24 - 5 =
    // 19 characters. Year-first stamps of one width compare as text in time order, so the lines
    // may stand in any order.
    if (at == 0 && end != std::string::npos) last = std::max(last, line.substr(5, end - 5));
  }
  return last;
}

}  // namespace

std::string ProcessVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

purchase::ApplicationSettings ReadDoorSettings(const std::string& configPath,
                                               const door::Environment& environment) {
  const door::ConfigurationLines split = door::SplitConfiguration(
      platform::SplitLines(platform::ReadFile(configPath)), environment, configPath);
  // Only the parsing is inside the try: a FileError from reading or splitting the file reaches the
  // caller as it is.
  try {
    purchase::ListReader in(platform::JoinLines(split.application, "\n"));
    return purchase::ParseSettings(in);
  } catch (const dropfile::FormatError& e) {
    throw SalesError(configPath + ": the settings after line " +
                     std::to_string(split.frameworkLineCount) + " are out of shape (error " +
                     std::to_string(e.code) + ")");
  }
}

std::map<std::string, bool> ItemPackets(const std::string& itemDataFile) {
  std::map<std::string, bool> packets;
  try {
    purchase::ListReader in(platform::ReadFile(itemDataFile));
    while (!in.AtEnd()) {
      const std::string name = in.Text();  // 1
      in.Text();                            // 2 price
      for (int i = 3; i <= 8; ++i) in.Text();
      // Stored only once the ninth value is read, so an item cut short is left out while those
      // before it stay. A name that comes twice keeps its last answer.
      packets[name] = in.Text() != "NO";    // 9: exactly "NO" is no packet
    }
  } catch (const dropfile::FormatError&) {
  } catch (const platform::FileError&) {
  }
  return packets;
}

LedgerInput LoadLedgerInput(const std::string& homeDir,
                            const std::optional<purchase::ApplicationSettings>& settings,
                            const std::optional<purchase::KeyPair>& key) {
  LedgerInput in;
  const purchase::HomeFiles files = HomeFilesIn(homeDir);
  in.charges = ParseChargeFile(ReadIfThere(files.chargeFile), key);
  in.log = ParseOnlineLog(ReadIfThere(files.onlineLog));
  ReadLocalMarks(homeDir, in);
  in.journals = Journals(homeDir);
  in.undelivered = Undelivered(homeDir);
  in.lastTake = LastTake(homeDir);
  // Without settings the map stays empty, and the ledger then leaves the packet blank instead of
  // saying there is none.
  if (settings) in.itemHasPacket = ItemPackets(settings->itemDataFile);
  return in;
}

purchase::KeyPair LoadSecretKey(const std::string& path) {
  const std::optional<unsigned> mode = platform::FileMode(path);
  if (!mode) throw SalesError(path + ": no such key file");
  // The mask covers the group and other permission bits: 0600 leaves 0 and passes, 0640 leaves 040
  // and is refused before the contents are read.
  if ((*mode & 077) != 0) {
    char octal[16];
    std::snprintf(octal, sizeof octal, "%04o", *mode);
    throw SalesError(path + " can be read by others (mode " + octal +
                     "): it is refused. Make it owner-only (chmod 600), and keep it off the "
                     "BBS machine");
  }
  const auto keys = purchase::ParseSecretKey(platform::ReadFile(path));
  if (!keys) throw SalesError(path + " is not a secret key file of mercador-sales keygen");
  return *keys;
}

void WriteKeyPair(const std::string& homeDir, const std::string& secretPath) {
  const std::string publicPath = HomeFilesIn(homeDir).publicKey;
  if (platform::FileExists(publicPath))
    throw SalesError(publicPath + " exists already: records are sealed to it. Remove it "
                     "first if you mean to start over with a new key");
  if (platform::FileLength(secretPath)) throw SalesError(secretPath + " exists already");
  const purchase::KeyPair keys = purchase::NewKeyPair();
  // Secret before public: a stop between the two leaves a secret key nothing was sealed to. The
  // other order could leave a public key in use whose secret half is lost.
  platform::CreateFile(secretPath, purchase::SecretKeyText(keys), {.ownerOnly = true, .durable = true});
  platform::CreateFile(publicPath, purchase::PublicKeyText(keys), {.ownerOnly = true, .durable = true});
}

}  // namespace sales
