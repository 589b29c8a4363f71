// The door's files as the sales view finds them: the configuration's
// settings read as the door reads them (so the catalogue the door sells
// from is found), then SYSOP.CHG, ONLINE.LOG, the LOCAL marks, the journals
// of unfinished purchases, the packets kept undelivered and the takes.
#pragma once

#include <optional>
#include <string>

#include "purchase/purchase.h"
#include "purchase/seal.h"
#include "sales/ledger.h"

namespace sales {

// The 13 settings (and the retailer lines) after the framework's own lines
// of a door configuration file. Thrown: platform::FileError, or SalesError
// naming the file when a value is out of shape.
purchase::ApplicationSettings ReadDoorSettings(const std::string& configPath);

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
