// Taking the charge records out of SYSOP.CHG, for the sysop to process: all
// of them into a file of his, or the LOCAL test runs' records thrown away.
// Both hold the lock the door's appends take, so a door on another node
// waits for the moment it takes and then starts a fresh SYSOP.CHG. A take
// writes down what it is about to do before it does it, so one killed at
// any moment is finished by the next: no record lost, none taken twice,
// none half moved.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "purchase/charge_file.h"
#include "purchase/seal.h"

namespace sales {

// A refusal the sysop can act on; nothing was changed.
struct SalesError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The files beside SYSOP.CHG that a take uses.
inline constexpr const char* kInTransitFile =
    purchase::kChargesInTransitFile.data();  // the records being moved
inline constexpr const char* kTakeIntentFile = "SYSOP.TKI";  // where they go
inline constexpr const char* kTakenLogFile = "SYSOP.TKN";    // one line a take

struct TakeOptions {
  std::string homeDir;
  std::string file;                       // where the records go
  bool plain = false;                     // open sealed records on the way
  std::optional<purchase::KeyPair> key;   // needed for `plain`
  // For tests: the take stops dead after this many of its steps, as a take
  // killed there would (0 runs it to the end).
  int stopAfterStep = 0;
};

struct TakeResult {
  int records = 0;        // moved now
  int localRecords = 0;   // of them, from LOCAL test runs
  int sealedRecords = 0;  // of them, still sealed in the file
  std::string finished;   // what an interrupted take left, now finished
};

// Thrown by a take stopped on purpose (TakeOptions::stopAfterStep).
struct TakeStopped {};

// Moves every record of SYSOP.CHG into the file (created owner-only,
// appended to when it exists) and leaves SYSOP.CHG empty.
TakeResult TakeCharges(const TakeOptions& options);

// Removes the records marked as written by LOCAL test runs; the number
// removed.
int RemoveLocalRecords(const std::string& homeDir);

// The lines of a text, each with its line end.
std::vector<std::string> RecordLines(std::string_view text);

}  // namespace sales
