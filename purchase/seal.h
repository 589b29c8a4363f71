// Charge records sealed at rest: libsodium's sealed boxes (anonymous
// public-key encryption). The door holds only the public key, so it can seal
// a record but never open one again; the sysop's secret key, kept off the
// BBS machine, opens them. A sealed record stays one text line, so appends
// stay whole and the lines can be counted and moved without the key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace purchase {

// A sealed SYSOP.CHG line: this marker, then the sealed box in base64.
inline constexpr std::string_view kSealedMarker = "SEALED ";

// The key files' first words, so a file of the other kind is refused.
inline constexpr std::string_view kPublicKeyLabel = "MERCADOR-SEAL-PUBLIC";
inline constexpr std::string_view kSecretKeyLabel = "MERCADOR-SEAL-SECRET";

struct KeyPair {
  std::string publicKey;  // raw bytes
  std::string secretKey;  // raw bytes
};

// A fresh key pair.
KeyPair NewKeyPair();

// The key files' texts: one line each, the label and base64.
std::string PublicKeyText(const KeyPair& keys);
std::string SecretKeyText(const KeyPair& keys);

// The keys in such texts, or nothing when the text is not of that kind.
std::optional<std::string> ParsePublicKey(std::string_view text);
std::optional<KeyPair> ParseSecretKey(std::string_view text);

// One record (its line end left off) sealed to the public key: the marker
// and base64, without a line end.
std::string SealRecord(std::string_view record, std::string_view publicKey);

// The record a sealed line holds, or nothing when the key is not the one it
// was sealed to (or the line is no sealed record).
std::optional<std::string> OpenRecord(std::string_view sealedLine,
                                      const KeyPair& keys);

bool IsSealedLine(std::string_view line);

// A short fingerprint of a stored line (hex), to mark a record without
// keeping any of its content.
std::string RecordDigest(std::string_view line);

}  // namespace purchase
