// The take: under the door's lock, the intent is written, SYSOP.CHG is
// renamed out of the way (a door waiting for the lock then starts a new
// one), its records are written into the sysop's file and flushed, and only
// then are the file in transit and the intent removed. What a take killed
// in between left is found by the next one and finished: the records in
// transit are written again at the same place of the file, which gives the
// same file whether the first write got that far or not.
#include "sales/take.h"

#include <set>

#include "dropfile/number.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "purchase/charge_file.h"
#include "purchase/seal.h"
#include "purchase/home_files.h"
#include "purchase/settings.h"
#include "platform/key_value.h"
#include "platform/text_lines.h"
#include "platform/time_text.h"

namespace sales {
namespace {

using platform::KeyValueLines;
std::string In(const std::string& home, std::string_view name) {
  return purchase::HomeFilesIn(home).InHome(name);
}

std::string LineWithoutEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return std::string(line);
}

// The records as they go into the file: as stored, or opened with the key.
std::string Transformed(const std::string& text, bool plain,
                        const std::optional<purchase::KeyPair>& key) {
  if (!plain) return text;
  std::string out;
  int number = 0;
  for (const std::string& line : RecordLines(text)) {
    ++number;
    if (!purchase::IsSealedLine(line)) {
      out += line;
      continue;
    }
    if (!key) throw SalesError("SYSOP.CHG holds sealed records: --plain needs --key SECRET");
    const auto record = purchase::OpenRecord(LineWithoutEnd(line), *key);
    if (!record)
      throw SalesError("record " + std::to_string(number) +
                       " of SYSOP.CHG was not sealed to this key; nothing was taken");
    out += *record + "\r\n";
  }
  return out;
}

std::set<std::string> LocalMarks(const std::string& home) {
  std::set<std::string> marks;
  const std::string file = In(home, purchase::kLocalMarksFile);
  if (!platform::FileExists(file)) return marks;
  for (const std::string& line : RecordLines(platform::ReadFile(file))) {
    const std::string mark = LineWithoutEnd(line).substr(0, line.find(' '));
    if (!mark.empty()) marks.insert(mark);
  }
  return marks;
}

std::string NowText() {
  return platform::IsoDateAndClockText(platform::LocalTimeNow());
}

std::string TakenLine(const KeyValueLines& intent, int records) {
  return "when=" + intent.Get("when") + " records=" + std::to_string(records) +
         " file=" + intent.Get("file") + "\r\n";
}

void NoteTaken(const std::string& home, const KeyValueLines& intent, int records) {
  const std::string log = In(home, kTakenLogFile);
  const std::string line = TakenLine(intent, records);
  if (platform::FileExists(log)) {
    const std::string text = platform::ReadFile(log);
    if (text.size() >= line.size() && text.compare(text.size() - line.size(), line.size(), line) == 0)
      return;  // a take killed after this note: written once only
  }
  platform::AppendFile(log, line, {.ownerOnly = true, .durable = true});
}

// The digests of the records moved out, so that the door's next start never
// appends one again that a dead call's journal still names (a set: a take
// finished twice notes some twice, which is harmless).
void NoteTakenDigests(const std::string& home, const std::string& text) {
  std::string digests;
  for (const std::string& line : RecordLines(text))
    digests += purchase::RecordDigest(LineWithoutEnd(line)) + "\r\n";
  if (!digests.empty()) platform::AppendFile(In(home, purchase::kTakenDigestsFile), digests, {.ownerOnly = true, .durable = true});
}

// Steps 3 to 6 of a take, the same for a take and for its finishing.
void MoveInTransit(const std::string& home, const KeyValueLines& intent, const std::string& text,
                   const std::string& out, int records, int stopAfterStep) {
  auto step = [&](int done) {
    if (stopAfterStep == done) throw TakeStopped{};
  };
  platform::WriteAtAndCut(intent.Get("file"), std::stoll(intent.Get("from")), out);
  step(3);
  NoteTaken(home, intent, records);
  NoteTakenDigests(home, text);
  step(4);
  platform::RemoveFile(In(home, kInTransitFile), {.durable = true});
  step(5);
  platform::RemoveFile(In(home, kTakeIntentFile), {.durable = true});
  step(6);
}

// What an interrupted take left: finished when its records were in
// transit, forgotten when it had not moved them yet.
std::string FinishInterrupted(const std::string& home, const std::optional<purchase::KeyPair>& key) {
  const std::string intentFile = In(home, kTakeIntentFile);
  const std::string transit = In(home, kInTransitFile);
  // What a rewrite killed half way left: a copy of records, never the file.
  platform::RemoveFile(In(home, purchase::kChargeFile) + ".new", {.durable = true});
  platform::RemoveFile(intentFile + ".new", {.durable = true});
  if (!platform::FileExists(intentFile)) {
    if (platform::FileExists(transit))
      throw SalesError(transit + " holds records of an interrupted take, but no note of where "
                       "they were going: append them to your file by hand, then remove it");
    return {};
  }
  const KeyValueLines intent = platform::ParseKeyValueText(platform::ReadFile(intentFile));
  if (!platform::FileExists(transit)) {
    platform::RemoveFile(intentFile, {.durable = true});
    return {};
  }
  const std::string text = platform::ReadFile(transit);
  const bool plain = intent.Get("plain") == "1";
  if (plain && !key)
    throw SalesError("a take into " + intent.Get("file") +
                     " was interrupted; finish it with the same --key and --plain");
  const std::string out = Transformed(text, plain, key);
  const int records = static_cast<int>(RecordLines(text).size());
  MoveInTransit(home, intent, text, out, records, 0);
  return std::to_string(records) + " records of an interrupted take into " + intent.Get("file");
}

// Where a file is or would be: its real path when it is there, else its
// directory's real path with its name in upper case (the door finds its
// files in any case, so a file made as "sysop.tki" would be its SYSOP.TKI);
// empty when the directory is missing too.
std::string WhereFileIs(const std::string& file) {
  const std::string native = platform::NativePath(file);
  if (std::string real = platform::RealPath(native); !real.empty()) return real;
  const std::size_t slash = native.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : native.substr(0, slash + 1);
  const std::string real = platform::RealPath(dir);
  if (real.empty()) return real;
  return (real == "/" ? "" : real) + "/" + dropfile::Upper(native.substr(slash + 1));
}

// The sysop's file must be none of the door's own.
void CheckDestination(const std::string& home, const std::string& file) {
  const std::string target = WhereFileIs(file);
  if (target.empty()) return;
  for (std::string_view name : {purchase::kChargeFile, purchase::kChargeLockFile,
                                purchase::kLocalMarksFile, purchase::kPublicKeyFile,
                                purchase::kTakenDigestsFile, std::string_view(kInTransitFile),
                                std::string_view(kTakeIntentFile),
                                std::string_view(kTakenLogFile)}) {
    if (WhereFileIs(In(home, name)) == target)
      throw SalesError(file + " is one of the door's own files");
  }
}

// The sysop's file as the intent names it: whole, so that a take finished
// from another directory finds the same file.
std::string AbsolutePath(const std::string& file) {
  const std::string native = platform::NativePath(file);
  if (!native.empty() && native[0] == '/') return native;
  return platform::RealPath(".") + "/" + native;
}

}  // namespace

std::vector<std::string> RecordLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

TakeResult TakeCharges(const TakeOptions& options) {
  const std::string& home = options.homeDir;
  CheckDestination(home, options.file);
  platform::FileLock lock(In(home, purchase::kChargeLockFile));
  TakeResult result;
  result.finished = FinishInterrupted(home, options.key);
  const std::string charges = In(home, purchase::kChargeFile);
  if (platform::FileLength(charges).value_or(0) == 0) return result;
  const std::string text = platform::ReadFile(charges);
  const std::string out = Transformed(text, options.plain, options.key);
  const std::vector<std::string> lines = RecordLines(text);
  const std::set<std::string> marks = LocalMarks(home);
  for (const std::string& line : lines) {
    const std::string stored = LineWithoutEnd(line);
    if (marks.count(purchase::RecordDigest(stored))) ++result.localRecords;
    if (purchase::IsSealedLine(stored) && !options.plain) ++result.sealedRecords;
  }
  result.records = static_cast<int>(lines.size());

  const std::string absolute = AbsolutePath(options.file);
  KeyValueLines intent;
  intent.pairs = {{"file", absolute},
                  {"from", std::to_string(platform::FileLength(absolute).value_or(0))},
                  {"plain", options.plain ? "1" : "0"},
                  {"when", NowText()}};
  platform::ReplaceFile(In(home, kTakeIntentFile), platform::KeyValueText(intent.pairs), {.ownerOnly = true, .durable = true});
  if (options.stopAfterStep == 1) throw TakeStopped{};
  platform::RenameDurably(charges, In(home, kInTransitFile));
  if (options.stopAfterStep == 2) throw TakeStopped{};
  MoveInTransit(home, intent, text, out, result.records, options.stopAfterStep);
  return result;
}

int RemoveLocalRecords(const std::string& homeDir) {
  platform::FileLock lock(In(homeDir, purchase::kChargeLockFile));
  FinishInterrupted(homeDir, std::nullopt);
  const std::string charges = In(homeDir, purchase::kChargeFile);
  if (!platform::FileExists(charges)) return 0;
  const std::set<std::string> marks = LocalMarks(homeDir);
  std::string kept;
  int removed = 0;
  for (const std::string& line : RecordLines(platform::ReadFile(charges))) {
    if (marks.count(purchase::RecordDigest(LineWithoutEnd(line))))
      ++removed;
    else
      kept += line;
  }
  if (removed == 0) return 0;
  std::string gone;
  for (const std::string& line : RecordLines(platform::ReadFile(charges)))
    if (marks.count(purchase::RecordDigest(LineWithoutEnd(line)))) gone += line;
  NoteTakenDigests(homeDir, gone);
  // One rename: SYSOP.CHG is the old file or the new one, never half of it.
  // The marks stay: they tell the view which log entries were tests.
  platform::ReplaceFile(charges, kept, {.ownerOnly = true, .durable = true});
  return removed;
}

}  // namespace sales
