// Sealed charge records on libsodium: crypto_box_seal for the records, its
// base64 for the text lines, and a BLAKE2b digest for the marks.
#include "purchase/seal.h"

#include <sodium.h>

#include "platform/files.h"

namespace purchase {
namespace {

void InitOnce() {
  // Safe to call again; it fails only when the system gives no randomness.
  static const bool ready = sodium_init() >= 0;
  // The result of the first sodium_init is kept in the static, so after a failure every later call
  // throws as well.
  if (!ready) throw platform::FileError{platform::kDeviceIoError, "/dev/urandom"};
}

std::string Base64(std::string_view bytes) {
  // The macro counts the terminating zero that sodium_bin2base64 writes: 32 bytes need 44
  // characters and so a buffer of 45, cut back to 44 below.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(),
                    reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // its terminating zero
  return text;
}

std::optional<std::string> FromBase64(std::string_view text) {
  // Base64 decodes to fewer bytes than it has characters, so a buffer of the text's size is always
  // enough; the resize below cuts it to the real length.
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  // No characters are set to be ignored and no end pointer is passed, so a stray blank or line end
  // makes the whole text fail. Callers therefore trim first.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                        text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// "LABEL value..." split at blanks, the label checked.
std::optional<std::string_view> AfterLabel(std::string_view text, std::string_view label) {
  text = Trimmed(text);
  // The size test must come before the index, which would otherwise read past a text that is only
  // the label. The blank is required so that a longer word beginning with the label is not taken
  // for it.
  if (text.substr(0, label.size()) != label || text.size() <= label.size() ||
      text[label.size()] != ' ')
    return std::nullopt;
  // The result is a view into the caller's text and must not outlive it.
  return Trimmed(text.substr(label.size() + 1));
}

}  // namespace

KeyPair NewKeyPair() {
  InitOnce();
  KeyPair keys{std::string(crypto_box_PUBLICKEYBYTES, '\0'),
               std::string(crypto_box_SECRETKEYBYTES, '\0')};
  crypto_box_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
                     reinterpret_cast<unsigned char*>(keys.secretKey.data()));
  return keys;
}

std::string PublicKeyText(const KeyPair& keys) {
  return std::string(kPublicKeyLabel) + " " + Base64(keys.publicKey) + "\n";
}

std::string SecretKeyText(const KeyPair& keys) {
  // The public half is stored too because opening a sealed box needs both keys. ParseSecretKey
  // expects them in this order.
  return std::string(kSecretKeyLabel) + " " + Base64(keys.publicKey) + " " +
         Base64(keys.secretKey) + "\n";
}

std::optional<std::string> ParsePublicKey(std::string_view text) {
  InitOnce();
  const auto value = AfterLabel(text, kPublicKeyLabel);
  if (!value) return std::nullopt;
  auto key = FromBase64(*value);
  // Valid base64 of the wrong length is refused here, since libsodium reads a fixed 32 bytes and
  // cannot check the size itself.
  if (!key || key->size() != crypto_box_PUBLICKEYBYTES) return std::nullopt;
  return key;
}

std::optional<KeyPair> ParseSecretKey(std::string_view text) {
  InitOnce();
  const auto value = AfterLabel(text, kSecretKeyLabel);
  if (!value) return std::nullopt;
  // Base64 contains no blanks, so the first one must be the gap between the two keys; extra blanks
  // after it are trimmed.
  const std::size_t blank = value->find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  auto publicKey = FromBase64(value->substr(0, blank));
  auto secretKey = FromBase64(Trimmed(value->substr(blank + 1)));
  if (!publicKey || !secretKey || publicKey->size() != crypto_box_PUBLICKEYBYTES ||
      secretKey->size() != crypto_box_SECRETKEYBYTES)
    return std::nullopt;
  // The two halves must belong together, or every record would fail to open.
  std::string derived(crypto_box_PUBLICKEYBYTES, '\0');
  // Recomputes the public key from the secret one, the same way crypto_box_keypair derives it, for
  // the comparison below.
  crypto_scalarmult_base(reinterpret_cast<unsigned char*>(derived.data()),
                         reinterpret_cast<const unsigned char*>(secretKey->data()));
  if (derived != *publicKey) return std::nullopt;
  return KeyPair{*publicKey, *secretKey};
}

std::string SealRecord(std::string_view record, std::string_view publicKey) {
  InitOnce();
  if (publicKey.size() != crypto_box_PUBLICKEYBYTES)
    throw platform::FileError{platform::kBadFileName, "public key"};
  // Sealing adds 48 bytes: a 100-byte record makes a 148-byte box, 200 base64 characters, and a
  // line of 207 with the marker. Each call uses a fresh one-time key, so the same record sealed
  // twice gives two different lines.
  std::string box(record.size() + crypto_box_SEALBYTES, '\0');
  crypto_box_seal(reinterpret_cast<unsigned char*>(box.data()),
                  reinterpret_cast<const unsigned char*>(record.data()), record.size(),
                  reinterpret_cast<const unsigned char*>(publicKey.data()));
  return std::string(kSealedMarker) + Base64(box);
}

bool IsSealedLine(std::string_view line) {
  // substr stops at the end of the line, so a short or empty line simply compares unequal.
  return line.substr(0, kSealedMarker.size()) == kSealedMarker;
}

std::optional<std::string> OpenRecord(std::string_view sealedLine, const KeyPair& keys) {
  InitOnce();
  if (!IsSealedLine(sealedLine)) return std::nullopt;
  auto box = FromBase64(Trimmed(sealedLine.substr(kSealedMarker.size())));
  // Without the size test the subtraction below would wrap round to a huge length. A box of
  // exactly 48 bytes is allowed and opens to an empty record.
  if (!box || box->size() < crypto_box_SEALBYTES) return std::nullopt;
  std::string record(box->size() - crypto_box_SEALBYTES, '\0');
  // The box is authenticated, so a wrong key or a single changed byte fails the whole call and no
  // partial record is returned.
  if (crypto_box_seal_open(reinterpret_cast<unsigned char*>(record.data()),
                           reinterpret_cast<const unsigned char*>(box->data()), box->size(),
                           reinterpret_cast<const unsigned char*>(keys.publicKey.data()),
                           reinterpret_cast<const unsigned char*>(keys.secretKey.data())) != 0)
    return std::nullopt;
  return record;
}

// The digest covers the line as stored, so for a sealed record it is taken over the sealed text
// and needs no key. The line end must be left off in the same way each time, or the marks will not
// match.
std::string RecordDigest(std::string_view line) {
  InitOnce();
  unsigned char digest[16];
  // No key is given, so the same line yields the same 16 bytes, 32 hex digits, in every run.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(line.data()),
                     line.size(), nullptr, 0);
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace purchase
