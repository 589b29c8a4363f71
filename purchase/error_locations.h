// The purchase application's error locations, 200-299 in the door's one
// scheme (door/error_locations.h): tens for the steps, units for the parts
// of a step. One number is older than the scheme and kept (5).
#pragma once

namespace purchase {

inline constexpr int kSettingsLocation = 210;     // the application's settings
inline constexpr int kExpiryLocation = 220;       // the caller's expiry, read
inline constexpr int kTextFileLocation = 230;     // a sysop text file
inline constexpr int kCatalogueLocation = 240;    // the catalogue data file
inline constexpr int kRecordsLocation = 250;      // the transaction records
inline constexpr int kReceiptLocation = 260;      // RECEIPT.TXT
// CUSTOM.LST kept the number it was first logged with; it meets no other.
inline constexpr int kCustomListLocation = 5;
inline constexpr int kRemoveLocation = 270;       // the packet directory emptied
inline constexpr int kPacketDirLocation = 280;    // the packet directory checked
inline constexpr int kLockLocation = 290;         // the packet directory's node lock
inline constexpr int kKeepLocation = 291;         // an undelivered packet kept
inline constexpr int kGrantLogLocation = 295;     // the grant command's log line

}  // namespace purchase
