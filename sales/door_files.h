// The door's files as the sales view finds them: the configuration's
// settings read as the door reads them (so the catalogue the door sells
// from is found), then SYSOP.CHG, ONLINE.LOG, the LOCAL marks, the journals
// of unfinished purchases, the packets kept undelivered and the takes.
#pragma once

#include <optional>
#include <string>

#include "door/config_lines.h"
#include "purchase/purchase.h"
#include "purchase/seal.h"
#include "sales/ledger.h"

namespace sales {

// A variable of this process's environment ("" when it is not set): the
// sysop's own, where the door has the BBS's.
std::string ProcessVariable(const std::string& name);

// The 13 settings (and the retailer lines) after the framework's own lines
// of a door configuration file, split off as the door splits them (line 1's
// variables from `environment`, so a GTUSER.BBS named through one takes its
// two lines more). Thrown: platform::FileError, or SalesError naming the
// file when a value is out of shape.
purchase::ApplicationSettings ReadDoorSettings(const std::string& configPath,
                                               const door::Environment& environment =
                                                   ProcessVariable);

// Which items have a packet, from the catalogue data file; what cannot be
// read is left out.
std::map<std::string, bool> ItemPackets(const std::string& itemDataFile);

// Everything the ledger needs from the home's files; files that are not
// there are empty.
LedgerInput LoadLedgerInput(const std::string& homeDir,
                            const std::optional<purchase::ApplicationSettings>& settings,
                            const std::optional<purchase::KeyPair>& key);

// The secret key file, refused when others may read it.
purchase::KeyPair LoadSecretKey(const std::string& path);

// Writes a new key pair: the secret file (owner-only) first, then the
// public key file in the home. Refuses to overwrite either.
void WriteKeyPair(const std::string& homeDir, const std::string& secretPath);

}  // namespace sales
