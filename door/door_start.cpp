// Start-up: the command line, the configuration file with its environment
// substitutions, the drop file, the status line and the caller's line.
#include <algorithm>
#include <string>

#include "door/door_core.h"
#include "door/drop_file_io.h"
#include "door/error_locations.h"
#include "dropfile/getsys.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"

namespace door {
namespace {

using dropfile::NumberValue;
using dropfile::Trim;
using dropfile::TrimUpper;
using dropfile::Upper;


bool Has(const std::string& text, std::string_view what) {
  return text.find(what) != std::string::npos;
}

void RefuseOldDos() {
  LocalConsole& console = Current().console;
  console.Bell();
  console.ClearRows(1, kCallerRows, platform::MakeAttr(7, 0));
  console.MoveCursor(1, 1);
  console.Write("\r\nThis program requires the use of DOS 3.x and above!!\r\n");
  console.Bell();
  Delay(3);
  DoorExit("N");
}

// The interrupt line: %IRQ% from the environment, or the two characters after
// the first "/" (the first "*" when there is no "/").
int ReadIrq(const std::string& line) {
  if (!Has(line, "/") && !Has(line, "*")) return 0;
  if (Has(line, "%IRQ%"))
    return static_cast<int>(NumberValue(Current().system.GetEnv("IRQ")));
  std::size_t at = line.find('/');
  if (at == std::string::npos) at = line.find('*');
  return static_cast<int>(NumberValue(line.substr(at + 1, 2)));
}

void NoConfigurationFile() {
  LocalConsole& console = Current().console;
  ShowErrorPanel();
  console.PutText(20, 20, "No Configuration file has been specified!",
                  platform::MakeAttr(15, 0));
  Delay(3);
  EndProcess(kFatalExitCode);
}

void StartLocal() {
  Door& d = Current();
  DoorState& s = d.state;
  d.caller.userFullName = "SysOp";
  d.caller.userFirstName = "SysOp";
  d.caller.timesOn = 1;
  std::string now = CurrentTimeText();
  std::string date = CurrentDateText();
  d.caller.logonTime = now.substr(0, 5);
  d.caller.lastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  s.timeLimit = 999;
  s.bbsName = "Local";
  s.comPort = 1;
  s.node = 1;
  s.localMode = true;
  s.localScreen = true;
  s.logonMinute = dropfile::MinuteOfDay(d.caller.logonTime);
  s.baudText = "LOCAL";
  s.lockedBaudText = "LOCAL";
  s.ansiTerminal = true;
  s.colourAllowed = true;
}

// Replaces the first occurrence of %NAME% by the variable's value.
void Substitute(std::string& line, const std::string& name) {
  std::string mark = "%" + name + "%";
  std::size_t at = line.find(mark);
  if (at != std::string::npos)
    line.replace(at, mark.size(), Current().system.GetEnv(name));
}

// GTUSER.BBS names neither port nor node, so the sysop may give them on
// lines 5 and 6; a missing line or a value below 1 means 1.
int OptionalConfigNumber(ConfigFile& config) {
  const int value = config.AtEnd() ? 0 : dropfile::Number16(config.ReadLine());
  return value < 1 ? 1 : value;
}

// Opens the configuration file and reads the framework's lines into `s`: the
// drop file, the BBS name, the sysop's two names, and for GTUSER.BBS the port
// and node. The application's lines follow.
void ReadFrameworkLines(ConfigFile& config, DoorState& s) {
  config.Open(platform::SplitLines(platform::ReadFile(s.configPath)));
  std::string line = TrimUpper(config.ReadLine());
  // SBBSNODE is Synchronet's node directory (with its trailing slash); it
  // sets no PCBNODE for native doors. BBSDEV_DRP names a BBSDEV.DRP.
  for (const char* name :
       {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID", "SBBSNODE", "BBSDEV_DRP"})
    Substitute(line, name);
  s.dropFilePath = line;
  s.bbsName = Trim(config.ReadLine());
  s.sysopFirstName = Trim(config.ReadLine());
  s.sysopLastName = Trim(config.ReadLine());
  if (dropfile::KindForPath(s.dropFilePath) == dropfile::DropFileKind::GtUserBbs) {
    s.comPort = OptionalConfigNumber(config);
    s.node = OptionalConfigNumber(config);
  }
}

void ReadConfiguration() {
  Door& d = Current();
  DoorState& s = d.state;
  Trapped(kConfigLocation, [&] { ReadFrameworkLines(d.config, s); });
  s.sysopName = s.sysopFirstName + " " + s.sysopLastName;
}

// A name of one word (an alias, as most callers go by today) is its own
// first name: "Hello, Bob!", never "Hello, !".
void CompleteFirstName(dropfile::CallerRecord& caller) {
  if (!caller.userFirstName.empty()) return;
  const std::string name = Trim(caller.userFullName);
  caller.userFirstName = name.substr(0, name.find(' '));
}

void FossilNotReady() {
  ClearScreen(0);
  PrintText("Fossil driver not initialized!",
            {.fg = 12, .blink = true, .row = 10, .newline = true, .centre = true});
  Delay(5);
  DoorExit("Y");
}

// Whether the configuration file names a DOOR32.SYS, looked at before
// anything is shown: that file puts the caller on the BBS's channel (or
// names a socket), so until it has been read the console must not be
// standard output, even without "/FD". A file that cannot be read says no
// here; reading it for real reports why.
bool ConfigNamesDoor32(const std::string& configPath) {
  if (configPath.empty()) return false;
  try {
    const std::vector<std::string> lines =
        platform::SplitLines(platform::ReadFile(configPath));
    return !lines.empty() && dropfile::KindForPath(TrimUpper(lines[0])) ==
                                 dropfile::DropFileKind::Door32Sys;
  } catch (const platform::FileError&) {
    return false;
  }
}

// "/SOCKET:n": the caller is on socket descriptor n, inherited from the BBS
// (WWIV hands its socket so, as %H), speaking telnet as on a DOOR32.SYS
// socket. -1 when the command line names none; a word that holds no
// descriptor names none either.
int InheritedSocket(const std::string& line) {
  constexpr std::string_view kSwitch = "/SOCKET:";
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string_view word = std::string_view(line).substr(at, end - at);
    if (word.starts_with(kSwitch) && word.size() > kSwitch.size() &&
        word.substr(kSwitch.size()).find_first_not_of("0123456789") ==
            std::string_view::npos && word.size() - kSwitch.size() <= 9)
      return std::stoi(std::string(word.substr(kSwitch.size())));
    at = end + 1;
  }
  return -1;
}

}  // namespace

void OpenPort() {
  Door& d = Current();
  DoorState& s = d.state;
  int status = s.irq;
  platform::Line& line = d.system.line(s.useFossil);
  if (s.useFossil) {
    line.UseHandle(s.lineHandle);
    line.UsePassThrough(s.linePassThrough);
  }
  d.port.Attach(&line);
  Trapped(kPortLocation,
          [&] { d.port.ComOpen(s.comPort, status, 0, 3, s.useFossil); });
  if (s.useFossil && status != platform::kChannelReady) FossilNotReady();
  d.port.SetCarrierLostHandler([] { CarrierLost(); });
  d.port.ArmCarrierLost(true);
  // DOOR_UTF8 holds from the first byte sent, for a door that never asks.
  if (int forced = ForcedUtf8(); forced >= 0) SetCallerUtf8(forced == 1);
}

void DoorStart() {
  Door& d = Current();
  DoorState& s = d.state;
  s.commandLine = Upper(s.commandLine);
  const std::string& line = s.commandLine;
  const int socket = InheritedSocket(line);
  bool channel = CommandLineHas("/FD") || socket >= 0;
  const bool door32 =
      !CommandLineHas("LOCAL") &&
      ConfigNamesDoor32(Trim(line.substr(0, line.find(' '))));
  d.console.SetBackend(&d.system.console(
      platform::ConsoleRole::kBeforeDropFile, channel || door32));
  if (d.system.DosMajorVersion() < 3) RefuseOldDos();
  s.sysopTimeAdjust = 0;
  NoteDoorStart();
  s.lastActivity = SecondsOfDay();
  s.lastActivityMs = TheClock().Now();
  s.row = s.col = 1;
  s.irq = ReadIrq(line);
  // A DOOR32.SYS names its line once read; until then the caller is taken
  // to be on the channel, so that a failure's report keeps off it too.
  s.useFossil = channel || door32;
  s.configPath = Trim(line.substr(0, line.find(' ')));
  if (CommandLineHas("LOCAL")) {
    StartLocal();
  } else {
    if (s.configPath.empty()) NoConfigurationFile();
    ReadConfiguration();
    readDropFile();
  }
  CompleteFirstName(d.caller);
  if (socket >= 0) {
    s.useFossil = true;
    s.lineHandle = socket;
    s.linePassThrough = false;
  }
  // With "/FD" (or a socket) the caller is on the line the BBS gave the
  // door, whatever the drop file says of its port or speed: Envy and a
  // current ENiGMA½ write "COM0:" and "LOCAL" for every caller they run on
  // standard input and output. A local call is the LOCAL switch, or a local
  // drop file read without "/FD".
  s.localMode = !channel && s.baudText == "LOCAL";
  d.entrySecurityLevel = d.caller.securityLevel;
  // DOOR32.SYS names the line itself, channel or serial port.
  channel = s.useFossil;
  d.console.SetBackend(&d.system.console(
      s.localMode ? platform::ConsoleRole::kLocalCall
                  : platform::ConsoleRole::kRemoteCall,
      channel));
  UpdateStatus();
  s.row = std::clamp(d.console.screen().cursorRow, 1, kCallerRows);
  s.col = d.console.screen().cursorCol;
  if (!s.localMode) OpenPort();
}

std::vector<std::string> ReadApplicationLines() {
  Door& d = Current();
  if (!d.config.isOpen()) {
    // A local test run read no configuration at start: the framework's
    // lines are passed over here, by the same rule, and kept nowhere.
    DoorState passedOver;
    passedOver.configPath = d.state.configPath;
    ReadFrameworkLines(d.config, passedOver);
  }
  std::vector<std::string> lines;
  while (!d.config.AtEnd()) lines.push_back(d.config.ReadLine());
  return lines;
}

std::string ReadConfigLine() {
  std::string line;
  Trapped(kUnplacedLocation, [&] { line = Current().config.ReadLine(); });
  return line;
}

void CloseConfigFile() { Current().config.Close(); }

std::string CommandLineOf(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace door
