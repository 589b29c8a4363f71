// The error locations: the number FatalError writes into PCULLIS.ERR as
// "in Line" n, saying where a failure was met. One scheme for the whole door,
// so that a sysop reading the log can tell the step from the number alone:
//
//   0         a step without a number of its own (the program entry's last
//             catch, a stray configuration-line read)
//   1-9       the framework's start and exit (drop-file write-back, error
//             log, configuration file, game files); 5 is the purchase
//             application's CUSTOM.LST, kept from before this scheme
//   10-75     the drop-file readers and the port; the multiples of ten
//             (10-70) are the readers' existence checks, before which the
//             door turns local so the report reaches the console
//   120       SFDOORS.DAT
//   200-299   the application's own steps (the purchase application's are
//             in purchase/error_locations.h)
//
// The numbers a sysop or a BBS may already have seen in an error log are
// kept; a new step takes a free number in its range.
#pragma once

namespace door {

inline constexpr int kUnplacedLocation = 0;

// Start and exit.
inline constexpr int kWriteLocation = 4;       // the drop file handed back
inline constexpr int kErrorLogLocation = 6;    // the exit's line in PCULLIS.ERR
inline constexpr int kConfigLocation = 7;      // the door configuration file
inline constexpr int kGameFilesLocation = 8;   // an "RT " door's game files

// The port and the drop-file readers.
inline constexpr int kPortLocation = 10;
inline constexpr int kCallInfoLocation = 20;
inline constexpr int kDoorSysLocation = 30;
inline constexpr int kDoor32SysLocation = 32;
inline constexpr int kChainTxtLocation = 34;
inline constexpr int kExitInfoLocation = 36;
inline constexpr int kBbsDevLocation = 38;
inline constexpr int kDorInfoLocation = 40;
inline constexpr int kGtUserLocation = 45;
inline constexpr int kPcboardSysLocation = 50;
inline constexpr int kPcboardDatLocation = 51;
inline constexpr int kUserFileLocation = 52;        // the PCBoard user file, read
inline constexpr int kUsersSysLocation = 55;
inline constexpr int kUserFileWriteLocation = 56;   // the PCBoard user file, written
inline constexpr int kCallerLogLocation = 58;
inline constexpr int kTriBbsLocation = 73;
inline constexpr int kUserInfoLocation = 75;
inline constexpr int kSfDoorsLocation = 120;

}  // namespace door
