// The README's recipes for running mercador on a BBS, each run the way it is
// written: the entry read out of README.md, the door started as that BBS
// starts a native door (its directory, its environment, its drop file, a
// pseudo-terminal for the caller), and a purchase made through it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/synchronet_reader.h"
#include "tests/line_harness.h"
#include "tests/mercador_call.h"
#include "tests/pty_harness.h"
#include "tests/purchase_dates.h"

namespace {

namespace fs = std::filesystem;
using pty_harness::Lines;
using pty_harness::PtyDoor;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/mercador";

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> ReadmeLines() {
  std::ifstream in(SOURCE_DIR "/README.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(Trimmed(line));
  return lines;
}

// The lines of the first code block at or after `from` that opens with
// "```" + `kind` (blocks of other kinds passed over whole), up to its
// closing fence; `from` moves past it.
std::vector<std::string> CodeBlock(const std::vector<std::string>& readme, std::size_t& from,
                                   const std::string& kind) {
  std::vector<std::string> block;
  for (; from < readme.size(); ++from) {
    if (readme[from].rfind("```", 0) != 0) continue;
    const bool wanted = readme[from] == "```" + kind;
    for (++from; from < readme.size() && readme[from] != "```"; ++from)
      if (wanted) block.push_back(readme[from]);
    if (wanted) break;
  }
  ++from;
  return block;
}

// Where a heading of the recipes section starts.
std::size_t HeadingAt(const std::vector<std::string>& readme, const std::string& heading) {
  std::size_t at = 0;
  while (at < readme.size() && readme[at] != heading) ++at;
  return at;
}

// The value after "key:" or "key=" in a block, as written.
std::string Value(const std::vector<std::string>& block, const std::string& key) {
  for (const std::string& line : block)
    if (line.rfind(key, 0) == 0) return Trimmed(line.substr(key.size()));
  return "";
}

// The strings in double quotes in `text`, in order.
std::vector<std::string> Quoted(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t at = text.find('"'); at != std::string::npos;) {
    const std::size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    words.push_back(text.substr(at + 1, end - at - 1));
    at = text.find('"', end + 1);
  }
  return words;
}

std::string Joined(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The words of a command line.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

using purchase_dates::Two;

// The expiry, MM-DD-YY, that an item of `days` moved `before` (MM-DD-YY)
// to, as of the moment the door recorded the purchase in `onlineLog`.
std::string ExpiryAfter(const std::string& before, const std::string& onlineLog, int days) {
  const std::optional<purchase_dates::Moment> bought =
      purchase_dates::FirstInvoiceMoment(onlineLog);
  EXPECT_TRUE(bought) << onlineLog;
  if (!bought) return "";
  return purchase_dates::ShortDate(
      purchase_dates::ExpiryAfter(purchase_dates::DateOfShortText(before), days, *bought));
}

// The time of day as a BBS writing 12-hour time without am or pm writes it.
std::string TwelveHourNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return Two(hour) + ":" + Two(local.tm_min);
}

// The example BBS's DOOR.SYS as a BBS writes it for a remote caller: the
// line `end` of the BBS, COM1 (the caller is on the BBS's channel, /FD),
// Alice at level 20 with her expired subscription, and `changes` on top.
std::string CallerDoorSys(const char* end, std::map<int, std::string> changes = {}) {
  std::ifstream in(SOURCE_DIR "/examples/mercador/BBS/DOOR.SYS", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines = Lines(text.str());
  changes.emplace(1, "COM1:");
  changes.emplace(15, "20");
  for (const auto& [number, value] : changes) lines[number - 1] = value;
  return Joined(lines, end);
}

// The example store copied to `home`, with its BBS files laid out and the
// configuration's line 1 replaced by `dropFile`; written as `config`.
void StoreAt(const fs::path& home, const std::string& config, const std::string& dropFile) {
  fs::create_directories(home);
  fs::copy(SOURCE_DIR "/examples/mercador", home, fs::copy_options::recursive);
  ASSERT_EQ(std::system((home / "make_bbs.sh").string().c_str()), 0);
  std::ifstream in(home / "MERCADOR.CFG");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines[0] = dropFile;
  std::ofstream(home / config, std::ios::binary) << Joined(lines, "\r\n");
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Line(const std::string& text, int number) {
  const std::vector<std::string> lines = Lines(text);
  return number <= int(lines.size()) ? lines[number - 1] : "<missing>";
}

// Synchronet's entry from the README, run as Synchronet runs it: the
// command in the start-up directory (relative to ctrl/), SBBSNODE naming the
// node directory where DOOR.SYS is, with bare LF. Alice buys the Gold
// Membership; the drop file goes back to the node directory with her new
// level and expiry.
TEST(BbsRecipes, SynchronetsEntryRunsAPurchase) {
  const std::vector<std::string> readme = ReadmeLines();
  std::size_t at = HeadingAt(readme, "### Synchronet");
  ASSERT_LT(at, readme.size());
  const std::vector<std::string> entry = CodeBlock(readme, at, "ini");
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(entry[0], "[prog:MAIN:MERCADOR]");
  EXPECT_EQ(Value(entry, "type="), "3") << "DOOR.SYS";
  // Native, binary I/O, "modify user data", standard I/O and multi-user;
  // nothing else (0x0400 would be the QuickBBS style editor).
  EXPECT_EQ(Value(entry, "settings="), "0x480d");
  EXPECT_EQ(std::stoul(Value(entry, "settings="), nullptr, 16),
            0x4000ul + 0x0800ul + 0x0008ul + 0x0004ul + 0x0001ul);
  std::vector<std::string> args = Words(Value(entry, "cmd="));
  ASSERT_EQ(args.size(), 3u) << "cmd=program MERCADOR.CFG /FD";
  const std::vector<std::string> config = CodeBlock(readme, at, "");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0], "%SBBSNODE%door.sys");

  // The socket variant: the same program and switch in the same start-up
  // directory, DOOR32.SYS, and the settings without standard I/O.
  const std::vector<std::string> socketEntry = CodeBlock(readme, at, "ini");
  ASSERT_FALSE(socketEntry.empty());
  EXPECT_EQ(Value(socketEntry, "type="), "12") << "DOOR32.SYS";
  EXPECT_EQ(std::stoul(Value(socketEntry, "settings="), nullptr, 16),
            0x4000ul + 0x0800ul + 0x0008ul + 0x0001ul);
  EXPECT_EQ(Value(socketEntry, "startup_dir="), Value(entry, "startup_dir="));
  const std::vector<std::string> socketArgs = Words(Value(socketEntry, "cmd="));
  ASSERT_EQ(socketArgs.size(), 3u);
  EXPECT_EQ(socketArgs[0], args[0]);
  EXPECT_EQ(socketArgs[2], args[2]);

  ScratchDir sbbs;
  const fs::path ctrl = fs::path(sbbs.path()) / "ctrl";
  fs::create_directories(ctrl);
  const fs::path home = fs::weakly_canonical(ctrl / Value(entry, "startup_dir="));
  StoreAt(home, args[1], config[0]);
  fs::create_directories(fs::path(sbbs.path()) / "node1");
  sbbs.Write("node1/door.sys", CallerDoorSys("\n"));
  args[0] = kDoor;
  PtyDoor door(args, home.string(), {{"SBBSNODE", sbbs.path() + "/node1/"}, {"SBBSNNUM", "1"}});
  ASSERT_TRUE(door.started());
  mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
  caller.BuyItem(1);
  EXPECT_EQ(door.WaitExit(20000), 0);

  const std::string handedBack = sbbs.Read("node1/door.sys");
  EXPECT_EQ(Lines(handedBack).size(), 52u);
  EXPECT_EQ(handedBack.find('\r'), std::string::npos) << "bare LF kept";
  EXPECT_EQ(Line(handedBack, 15), "50") << "the Gold Membership's level";
  EXPECT_EQ(Line(handedBack, 25),
            ExpiryAfter(Line(CallerDoorSys("\n"), 25), FileText(home / "ONLINE.LOG"), 365));
  EXPECT_NE(FileText(home / "SYSOP.CHG").find("\"Gold Membership\""), std::string::npos);
  EXPECT_FALSE(fs::exists(home / "PCULLIS.ERR"));
}

// Synchronet's socket entry from the README, run as Synchronet runs it: the
// command in the start-up directory with a configuration naming
// %SBBSNODE%door32.sys, and the DOOR32.SYS it writes for a socket door
// (comm type 2, its pass-through's descriptor, its own name on line 4) on a
// loopback connection that carries no telnet. Alice buys the Gold
// Membership: the grants reach Synchronet in MODUSER.DAT, read as its
// reader reads it, and not one telnet byte reaches her.
TEST(BbsRecipes, SynchronetsSocketEntryRunsAPurchase) {
  const std::vector<std::string> readme = ReadmeLines();
  std::size_t at = HeadingAt(readme, "### Synchronet");
  ASSERT_LT(at, readme.size());
  CodeBlock(readme, at, "ini");  // the standard-I/O entry
  const std::vector<std::string> entry = CodeBlock(readme, at, "ini");
  ASSERT_EQ(Value(entry, "type="), "12");
  std::vector<std::string> args = Words(Value(entry, "cmd="));
  ASSERT_EQ(args.size(), 3u);
  const std::string line1 = "%SBBSNODE%door32.sys";
  bool named = false;
  for (const std::string& line : readme)
    named = named || line.find("`" + line1 + "`") != std::string::npos;
  EXPECT_TRUE(named) << "the README names the socket configuration's line 1";

  ScratchDir sbbs;
  const fs::path ctrl = fs::path(sbbs.path()) / "ctrl";
  fs::create_directories(ctrl);
  const fs::path home = fs::weakly_canonical(ctrl / Value(entry, "startup_dir="));
  StoreAt(home, args[1], line1);
  fs::create_directories(fs::path(sbbs.path()) / "node1");
  const std::string door32 = "2\n" + std::to_string(line_harness::kTcpHandle) +
                             "\n38400\nSynchronet BBS for Linux  Version 3.22a\n3\nALICE "
                             "CALLER\nalice\n20\n60\n1\n1\n";
  sbbs.Write("node1/door32.sys", door32);
  args[0] = kDoor;
  line_harness::LineDoor door(line_harness::LineKind::kTcp, args, home.string(),
                              {{"SBBSNODE", sbbs.path() + "/node1/"},
                               {"SBBSNNUM", "1"},
                               {"DOOR_TELNET", ""}});
  ASSERT_TRUE(door.started());
  mercador_call::Caller<line_harness::LineDoor> caller(door, door.callerOutput(), false);
  caller.BuyItem(1);
  EXPECT_EQ(door.WaitExit(20000), 0);

  EXPECT_EQ(door.output().find('\xff'), std::string::npos) << "no telnet on the pass-through";
  EXPECT_EQ(sbbs.Read("node1/door32.sys"), door32) << "not handed back";
  const std::optional<purchase_dates::Moment> bought =
      purchase_dates::FirstInvoiceMoment(FileText(home / "ONLINE.LOG"));
  ASSERT_TRUE(bought);
  const purchase_dates::Date expiry =
      purchase_dates::ExpiryAfter({1980, 1, 1}, 365, *bought);  // DOOR32.SYS gives none
  std::tm midnight{};
  midnight.tm_year = expiry.year - 1900;
  midnight.tm_mon = expiry.month - 1;
  midnight.tm_mday = expiry.day;
  midnight.tm_isdst = -1;
  const synchronet_reader::ModUser taken =
      synchronet_reader::ReadModUserDat(sbbs.Read("node1/MODUSER.DAT"));
  EXPECT_EQ(taken.level, 50);
  EXPECT_EQ(taken.expiry, static_cast<unsigned long long>(std::mktime(&midnight)));
  EXPECT_EQ(taken.minutes, 30);
  EXPECT_NE(FileText(home / "SYSOP.CHG").find("\"Gold Membership\""), std::string::npos);
  EXPECT_FALSE(fs::exists(home / "PCULLIS.ERR"));
}

// ENiGMA½'s door entry from the README, run as ENiGMA runs it: `cmd` with
// `args` ({node} substituted) in `cwd`, the environment `env` and nothing
// else (but ENiGMA's TERM), a pseudo-terminal of 80 x 24, and the DOOR.SYS
// it writes: CR LF, the logon time in 12-hour form, and on line 1 `port`:
// COM1: before its drop-file change of September 2026, COM0: (the door's
// comm fields as it has them: standard I/O) from then on. Either way /FD
// makes it a call on the line. Alice buys the key, and its packet reaches
// her by Zmodem through ONP.BAT, which finds its sender on the entry's PATH.
void RunEnigmasEntry(const std::string& port) {
  const std::vector<std::string> readme = ReadmeLines();
  std::size_t at = HeadingAt(readme, "### ENiGMA½");
  ASSERT_LT(at, readme.size());
  const std::vector<std::string> entry = CodeBlock(readme, at, "hjson");
  EXPECT_EQ(Value(entry, "module:"), "abracadabra");
  EXPECT_EQ(Value(entry, "dropFileType:"), "DOOR");
  EXPECT_EQ(Value(entry, "io:"), "stdio");
  std::vector<std::string> args = Quoted(Value(entry, "args:"));
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1], "/FD");
  const std::size_t node = args[0].find("{node}");
  ASSERT_NE(node, std::string::npos) << "one configuration per node";
  args[0].replace(node, 6, "1");
  const std::vector<std::string> env = Quoted(Value(entry, "env:"));
  ASSERT_EQ(env.size(), 1u);
  ASSERT_EQ(Value(entry, "env:").rfind("{ PATH:", 0), 0u);
  // The doors menu's command leads to this entry.
  ASSERT_FALSE(entry.empty());
  const std::string name = entry[0].substr(0, entry[0].find(':'));
  const std::vector<std::string> command = CodeBlock(readme, at, "hjson");
  EXPECT_EQ(Value(command, "action:"), "@menu:" + name);
  EXPECT_EQ(Value(command, "value:").rfind("{ command: ", 0), 0u);

  ScratchDir enigma;
  const fs::path home = fs::path(enigma.path()) / "doors/mercador";
  const std::string dropFile = enigma.path() + "/drop/node1/DOOR.SYS";
  StoreAt(home, args[0], dropFile);
  fs::create_directories(fs::path(dropFile).parent_path());
  const std::string logon = TwelveHourNow();
  enigma.Write("drop/node1/DOOR.SYS", CallerDoorSys("\r\n", {{1, port}, {44, logon}}));
  fs::create_directory(home / "received");

  std::vector<std::string> argv{kDoor};
  argv.insert(argv.end(), args.begin(), args.end());
  PtyDoor door(argv, home.string(), {{"PATH", env[0]}, {"TERM", "xterm"}}, "", 0, true, 24);
  ASSERT_TRUE(door.started());
  mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
  // The terminal check answered as ENiGMA's translation answers it: CP437.
  caller.UpToTheDownload(4, "Nite Owl", false);
  EXPECT_EQ(caller.Receive((home / "received").string(), (home / "rz.log").string()), 0);
  caller.Finish();
  EXPECT_EQ(door.WaitExit(20000), 0);

  std::ifstream key(home / "received/REGISTER.KEY");
  std::string first;
  std::getline(key, first);
  EXPECT_EQ(Trimmed(first), "MERCADOR EXAMPLE REGISTRATION KEY") << "the packet arrived";
  const std::string handedBack = enigma.Read("drop/node1/DOOR.SYS");
  EXPECT_EQ(Line(handedBack, 15), "25") << "written back as anywhere, though ENiGMA reads none";
  EXPECT_EQ(Line(handedBack, 44), logon) << "the BBS's logon time as it came";
  EXPECT_EQ(Line(handedBack, 1), port);
  EXPECT_EQ(door.output().find("\x1b[?1049h"), std::string::npos)
      << "the sysop's console (its alternate screen) never reached the caller";
  EXPECT_FALSE(fs::exists(home / "PCULLIS.ERR"));
}

TEST(BbsRecipes, EnigmasEntryRunsAPurchaseAndTheDownload) {
  for (const char* port : {"COM1:", "COM0:"}) {
    SCOPED_TRACE(port);
    RunEnigmasEntry(port);
  }
}

// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Envy's recipe from the README, run as Envy runs a door: the script given
// in its doors.toml, with the node number as its one argument, on a
// pseudo-terminal of 80 x 24, and the drop files Envy wrote on a real run
// (dropfile/testdata/hosts/captured/envy/: user 1, level 30, CR LF; in
// door.sys no expiry and the logon time 00:00) in <temp path>/<node>/, line
// 1 naming `dropName` of them. The README's paths are moved into a scratch
// directory. Alice buys the Gold Membership: with door.sys the level and
// the expiry counted from the purchase go back in it; door32.sys and
// chain.txt stay as Envy wrote them; and GRANT.BAT puts the level into
// Envy's user database, where sqlite3 is there to run it.
void RunEnvysRecipe(const std::string& dropName) {
  const std::vector<std::string> readme = ReadmeLines();
  std::size_t at = HeadingAt(readme, "### Envy");
  ASSERT_LT(at, readme.size());
  const std::vector<std::string> config = CodeBlock(readme, at, "");
  ASSERT_EQ(config.size(), 1u);
  const std::vector<std::string> script = CodeBlock(readme, at, "sh");
  const std::vector<std::string> entry = CodeBlock(readme, at, "toml");
  const std::vector<std::string> grant = CodeBlock(readme, at, "sh");
  ASSERT_FALSE(script.empty());
  ASSERT_FALSE(grant.empty());
  EXPECT_EQ(entry.at(0), "[[door]]");

  // Where the README puts the door and Envy: the script's directory, and
  // the run directory that line 1 names before its tmp/.
  const std::string cd = Value(script, "cd ");
  const std::string doorDir = cd.substr(0, cd.find(' '));
  const std::string envyRun = config[0].substr(0, config[0].find("/tmp/%PCBNODE%/"));
  ASSERT_FALSE(doorDir.empty());
  ASSERT_LT(envyRun.size(), config[0].size()) << "line 1 is <run>/tmp/%PCBNODE%/door.sys";
  std::string scriptPath = Value(entry, "script = ");
  ASSERT_GE(scriptPath.size(), 2u);
  scriptPath = scriptPath.substr(1, scriptPath.size() - 2);
  EXPECT_EQ(fs::path(scriptPath).parent_path(), fs::path(doorDir)) << "the script is the door's";

  ScratchDir scratch;
  const auto moved = [&](const std::string& text) {
    return Replaced(Replaced(text, doorDir, scratch.path() + "/door"), envyRun,
                    scratch.path() + "/envy");
  };
  const fs::path home = scratch.path() + "/door";
  StoreAt(home, "MERCADOR.CFG", Replaced(moved(config[0]), "/door.sys", "/" + dropName));
  fs::create_symlink(kDoor, home / "mercador");
  std::ofstream(home / "mercador.sh") << moved(Joined(script, "\n"));
  std::ofstream(home / "GRANT.BAT") << moved(Joined(grant, "\n"));
  fs::permissions(home / "GRANT.BAT", fs::perms::owner_all);
  fs::create_directories(scratch.path() + "/envy/tmp/1");
  fs::create_directories(scratch.path() + "/envy/data");
  // Envy writes all four for every door.
  const std::string captured = SOURCE_DIR "/dropfile/testdata/hosts/captured/envy/";
  for (const char* name : {"door.sys", "door32.sys", "chain.txt", "dorinfo1.def"})
    scratch.Write(std::string("envy/tmp/1/") + name, FileText(captured + name));
  const std::string envyWrote = scratch.Read("envy/tmp/1/" + dropName);
  ASSERT_FALSE(envyWrote.empty());
  const bool haveSqlite = std::system("command -v sqlite3 >/dev/null 2>&1") == 0;
  const std::string db = scratch.path() + "/envy/data/users.sqlite3";
  if (haveSqlite) {
    // Envy's table of user attributes, with Alice's level as Envy keeps it.
    ASSERT_EQ(std::system(("sqlite3 '" + db +
                           "' \"CREATE TABLE details(uid INTEGER, attrib TEXT COLLATE NOCASE, "
                           "value TEXT COLLATE NOCASE); INSERT INTO details VALUES (1, "
                           "'seclevel', '30'), (2, 'seclevel', '30');\"")
                              .c_str()),
              0);
  }

  PtyDoor door({"/bin/sh", (home / "mercador.sh").string(), "1"}, scratch.path() + "/envy", {},
               scratch.path() + "/envy-stderr", 0, false, 24);
  ASSERT_TRUE(door.started());
  mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
  caller.BuyItem(1);
  EXPECT_EQ(door.WaitExit(20000), 0);

  const std::string handedBack = scratch.Read("envy/tmp/1/" + dropName);
  if (dropName == "door.sys") {
    ASSERT_EQ(Line(envyWrote, 15), "30");
    ASSERT_EQ(Line(envyWrote, 25), "") << "Envy writes no expiry";
    EXPECT_EQ(Lines(handedBack).size(), 52u);
    EXPECT_EQ(mercador_call::Count(handedBack, "\r\n"), 52u) << "CR LF kept";
    EXPECT_EQ(Line(handedBack, 15), "50") << "the Gold Membership's level";
    EXPECT_EQ(Line(handedBack, 25), ExpiryAfter("01-01-80", FileText(home / "ONLINE.LOG"), 365))
        << "no expiry before: counted from the purchase";
    EXPECT_EQ(Line(handedBack, 44), "00:00") << "Envy's logon time goes back as it came";
  } else {
    EXPECT_EQ(handedBack, envyWrote) << "read only";
  }
  EXPECT_NE(FileText(home / "SYSOP.CHG").find("\"Gold Membership\""), std::string::npos);
  EXPECT_FALSE(fs::exists(home / "PCULLIS.ERR"));
  if (haveSqlite) {
    const std::string levels = scratch.path() + "/levels";
    ASSERT_EQ(std::system(("sqlite3 '" + db +
                           "' \"SELECT uid, value FROM details WHERE attrib = 'seclevel' ORDER "
                           "BY uid;\" > '" + levels + "'")
                              .c_str()),
              0);
    EXPECT_EQ(FileText(levels), "1|50\n2|30\n") << "Alice's level, and only hers";
    EXPECT_EQ(FileText(home / "ONLINE.LOG").find("GRANT.BAT"), std::string::npos);
  } else {
    std::cerr << "sqlite3 is not installed: GRANT.BAT's grant into Envy's users not run\n";
  }
}

TEST(BbsRecipes, EnvysScriptRunsAPurchaseAndGrantBatGivesTheLevel) {
  for (const char* dropName : {"door.sys", "door32.sys", "chain.txt"}) {
    SCOPED_TRACE(dropName);
    RunEnvysRecipe(dropName);
  }
}

// The command of "any other BBS", with a DOOR32.SYS of a BBS that puts the
// caller on standard input and output (comm type 2, no socket): Alice buys
// the time bank; the file is read only, nothing goes back in it. (A socket
// handed over in DOOR32.SYS is run by tests/mercador_run_test.cpp.)
TEST(BbsRecipes, AnyOtherBbsRunsTheCommandWithDoor32Sys) {
  const std::vector<std::string> readme = ReadmeLines();
  std::size_t at = HeadingAt(readme, "### Any other BBS");
  ASSERT_LT(at, readme.size());
  const std::vector<std::string> command = CodeBlock(readme, at, "");
  ASSERT_EQ(command.size(), 1u);
  std::vector<std::string> args = Words(command[0]);
  ASSERT_EQ(args.size(), 3u) << "mercador MERCADOR.CFG /FD";

  ScratchDir bbs;
  const fs::path home = fs::path(bbs.path()) / "door";
  StoreAt(home, args[1], "door32.sys");
  const std::string door32 =
      "2\n-1\n38400\nAnother BBS 1.0\n3\nALICE CALLER\nalice\n20\n60\n1\n1\n";
  std::ofstream(home / "door32.sys", std::ios::binary) << door32;
  args[0] = kDoor;
  PtyDoor door(args, home.string());
  ASSERT_TRUE(door.started());
  mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
  caller.BuyItem(3);
  EXPECT_EQ(door.WaitExit(20000), 0);
  EXPECT_NE(FileText(home / "SYSOP.CHG").find("\"Time Bank, 60 Minutes\""), std::string::npos);
  EXPECT_EQ(FileText(home / "door32.sys"), door32) << "nothing goes back";
  EXPECT_FALSE(fs::exists(home / "PCULLIS.ERR"));
}

}  // namespace
