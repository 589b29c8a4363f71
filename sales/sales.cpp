// The command line of mercador-sales and what each command does.
#include "sales/sales.h"

#include <optional>

#include "dropfile/getsys.h"
#include "dropfile/number.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "purchase/home_files.h"
#include "purchase/settings.h"
#include "sales/door_files.h"
#include "sales/report.h"
#include "sales/take.h"

namespace sales {
namespace {

// Turns the arguments into one of three actions and an exit code. RunSales has Parse fill a
// CommandLine, answers a call for help, checks the door's directory and hands over to Take, KeyGen
// or View. View gathers settings, key and ledger and prints them as a report or as CSV, while Take
// and KeyGen leave the file work to helpers and say what was done. Failures travel as exceptions
// up to RunSales, which words them for the error stream.
constexpr std::string_view kUsage =
    "Usage:\n"
    "  mercador-sales [--dir DIR] [--config FILE] [--key SECRET]\n"
    "                 [--since DATE] [--until DATE] [--csv]\n"
    "      the purchases, their totals, and what does not add up\n"
    "  mercador-sales take FILE [--key SECRET --plain] [--dir DIR]\n"
    "      moves every charge record out of SYSOP.CHG into FILE\n"
    "  mercador-sales take --local [--dir DIR]\n"
    "      removes the charge records of LOCAL test runs\n"
    "  mercador-sales keygen SECRET [--dir DIR]\n"
    "      makes a key pair: SYSOP.PUB in the door's directory, and SECRET\n"
    "DIR is the door's directory (the current one by default); DATE is\n"
    "YYYY-MM-DD or MM-DD-YYYY.\n";

// Has no base class, so the std::exception handler would not catch it. RunSales gives it a handler
// of its own, which adds the usage text and returns 2 instead of 1.
struct UsageError {
  std::string message;
};

// An empty command means the view. Once Parse has returned, since and until are either empty or in
// YYYY-MM-DD form.
struct CommandLine {
  std::string command;  // "", "take" or "keygen"
  std::string operand;  // take's FILE, keygen's SECRET
  std::string dir = ".";
  std::string config;
  std::string key;
  std::string since, until;
  bool csv = false, plain = false, local = false, help = false;
};

// The command word is recognised as the first argument and nowhere else: in "--dir X take" no
// command is set, so "take" is refused as unexpected.
CommandLine Parse(const std::vector<std::string>& args) {
  CommandLine c;
  std::size_t i = 0;
  if (!args.empty() && (args[0] == "take" || args[0] == "keygen")) c.command = args[i++];
  // Steps i onto the value, so that the loop's own increment then passes over it. Options are
  // compared before this is called, and the value itself is not examined.
  auto value = [&](const std::string& option) {
    if (i + 1 >= args.size()) throw UsageError{option + " needs a value"};
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dir") c.dir = value(a);
    else if (a == "--config") c.config = value(a);
    else if (a == "--key") c.key = value(a);
    else if (a == "--since") c.since = value(a);
    else if (a == "--until") c.until = value(a);
    else if (a == "--csv") c.csv = true;
    else if (a == "--plain") c.plain = true;
    else if (a == "--local") c.local = true;
    else if (a == "--help" || a == "-h") c.help = true;
    else if (!a.empty() && a[0] == '-') throw UsageError{"unknown option " + a};
    else if (c.operand.empty() && !c.command.empty()) c.operand = a;
    else throw UsageError{"unexpected " + a};
  }
  // Rewrites both dates in place to the form ViewOptions asks for: 12-01-2026 becomes 2026-12-01.
  for (std::string* date : {&c.since, &c.until}) {
    if (date->empty()) continue;
    const std::string iso = DateArgument(*date);
    if (iso.empty()) throw UsageError{"not a date: " + *date};
    *date = iso;
  }
  // The two sides are equal when both FILE and --local are given (true, true) or neither is
  // (false, false); both cases are refused, which leaves exactly one of them.
  if (c.command == "take" && c.local == !c.operand.empty())
    throw UsageError{"take needs a FILE, or --local"};
  if (c.command == "keygen" && c.operand.empty()) throw UsageError{"keygen needs a SECRET file"};
  if (c.plain && c.command != "take") throw UsageError{"--plain belongs to take"};
  return c;
}

// No --key is not an error here: the view then goes on without a key, and Take insists on one just
// for --plain.
std::optional<purchase::KeyPair> KeyOf(const CommandLine& c) {
  if (c.key.empty()) return std::nullopt;
  return LoadSecretKey(c.key);
}

// The door directory's MERCADOR.CFG, or its only *.CFG; empty when there
// is neither.
std::string DefaultConfig(const std::string& dir) {
  // MERCADOR.CFG wins over other names. Failing that, a single *.CFG is used, but with two or more
  // there is no telling which is meant, so the result is empty.
  const std::string named = purchase::HomeFilesIn(dir).InHome("MERCADOR.CFG");
  if (platform::FileExists(named)) return named;
  const std::vector<std::string> found = platform::FilesEndingIn(dir, ".CFG");
  return found.size() == 1 ? purchase::HomeFilesIn(dir).InHome(found[0]) : std::string();
}

// The configuration the view reads: the one named, or the door
// directory's own.
std::optional<purchase::ApplicationSettings> SettingsOf(const CommandLine& c,
                                                        std::string& note) {
  // A path given with --config is used as typed, not joined to the door's directory. Finding none
  // is no failure: the note goes under the heading and the view is made without settings.
  std::string path = c.config.empty() ? DefaultConfig(c.dir) : c.config;
  if (path.empty()) {
    note = "(no MERCADOR.CFG here: give --config to find the catalogue)";
    return std::nullopt;
  }
  purchase::ApplicationSettings settings = ReadDoorSettings(path);
  // The door runs in its directory: its relative paths start there.
  const std::string& item = settings.itemDataFile;
  // Absolute means a leading slash or backslash, or a colon in second place as in "C:\ITEMS.DAT".
  // Other paths are joined to the door's directory, because this program may be started from
  // elsewhere.
  const bool absolute = !item.empty() && (item[0] == '\\' || item[0] == '/' ||
                                          (item.size() > 1 && item[1] == ':'));
  if (!absolute) settings.itemDataFile = purchase::HomeFilesIn(c.dir).InHome(item);
  return settings;
}

int View(const CommandLine& c, std::ostream& out, bool terminal) {
  std::string note;
  const auto settings = SettingsOf(c, note);
  const Ledger ledger = BuildLedger(LoadLedgerInput(c.dir, settings, KeyOf(c)));
  // The bars are for a report on a terminal; CSV goes without them even there.
  ViewOptions options{c.since, c.until, terminal && !c.csv, {}};
  options.title = "MERCADOR sales in " + platform::RealPath(c.dir);
  if (settings) options.title += ", merchant " + settings->merchantId;
  if (!note.empty()) options.title += "\n" + note;
  out << (c.csv ? SalesCsv(ledger, options) : SalesReport(ledger, options));
  return 0;
}

int Take(const CommandLine& c, std::ostream& out) {
  // Needs no key and no FILE, so it returns before either is looked at.
  if (c.local) {
    const int removed = RemoveLocalRecords(c.dir);
    out << removed << " records of LOCAL test runs removed from SYSOP.CHG\n";
    return 0;
  }
  const auto key = KeyOf(c);
  // Checked before TakeCharges is called, so a missing key stops the command before that call can
  // move a record.
  if (c.plain && !key) throw SalesError("--plain needs --key SECRET");
  const TakeResult r =
      TakeCharges({.homeDir = c.dir, .file = c.operand, .plain = c.plain, .key = key});
  if (!r.finished.empty()) out << "Finished first: " << VisibleText(r.finished) << "\n";
  out << r.records << " charge records moved into " << VisibleText(c.operand) << "\n";
  // This count and the LOCAL one below are parts of r.records, not additions to it.
  if (r.sealedRecords > 0)
    out << r.sealedRecords << " of them are sealed: take --key SECRET --plain writes them "
        << "open for the processing program\n";
  if (r.localRecords > 0)
    out << "Note: " << r.localRecords << " of them are from LOCAL test runs (take --local "
        << "removes those first)\n";
  return 0;
}

// WriteKeyPair reports failure by throwing, so the two paths are announced after it has succeeded
// and not otherwise.
int KeyGen(const CommandLine& c, std::ostream& out) {
  WriteKeyPair(c.dir, c.operand);
  out << "Public key written to "
      << VisibleText(platform::NativePath(purchase::HomeFilesIn(c.dir).publicKey))
      << ": from now on the door seals every charge record to it.\n"
      << "Secret key written to " << VisibleText(c.operand)
      << ": keep it off the BBS machine; without it no sealed record can be opened.\n";
  return 0;
}

// The path is put in as it came; the caller passes the whole text through VisibleText. A code
// without a case of its own is shown as its number.
std::string FileErrorText(const platform::FileError& e) {
  switch (e.code) {
    case platform::kFileNotFound: return "file not found: " + e.path;
    case platform::kPathNotFound: return "path not found: " + e.path;
    case platform::kPermissionDenied: return "permission denied: " + e.path;
    case platform::kDiskFull: return "disk full writing " + e.path;
    case platform::kBadFileName: return "not a usable file: " + e.path;
    case platform::kFileAlreadyExists: return "exists already: " + e.path;
    default: return "error " + std::to_string(e.code) + " on " + e.path;
  }
}

}  // namespace

int RunSales(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool terminal) {
  // Handlers are tried in order, so std::exception has to stay last: placed higher it would catch
  // types derived from it before the handlers that word them better.
  try {
    const CommandLine c = Parse(args);
    // Answered before the directory is checked, so help can be had from anywhere.
    if (c.help) {
      out << kUsage;
      return 0;
    }
    if (!platform::DirectoryExists(c.dir))
      throw SalesError(c.dir + " is not a directory: give the door's with --dir");
    if (c.command == "take") return Take(c, out);
    if (c.command == "keygen") return KeyGen(c, out);
    return View(c, out, terminal);
  } catch (const UsageError& e) {
    err << "mercador-sales: " << VisibleText(e.message) << "\n" << kUsage;
    return 2;
  } catch (const SalesError& e) {
    err << "mercador-sales: " << VisibleText(e.what()) << "\n";
  } catch (const platform::FileError& e) {
    err << "mercador-sales: " << VisibleText(FileErrorText(e)) << "\n";
  } catch (const dropfile::FormatError& e) {
    err << "mercador-sales: a file is out of shape (error " << e.code << ")\n";
  } catch (const std::exception& e) {
    err << "mercador-sales: " << VisibleText(e.what()) << "\n";
  }
  // Reached from the handlers that do not return: all failures but a usage error share this exit
  // code.
  return 1;
}

}  // namespace sales
