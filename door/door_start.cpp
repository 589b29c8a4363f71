// Start-up: the command line, the configuration file with its environment
// substitutions, the drop file, the status line and the caller's line.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "door/config_lines.h"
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


// The command line: the configuration file, then switches, each a word of
// its own in any letter case. One more switch is one more row of kSwitches.
struct Switch {
  std::string_view usage;                 // how the usage names it
  std::string_view meaning;               // and what it says of it
  bool (*is)(std::string_view upperWord);
};

bool IsInterruptSwitch(std::string_view w) {
  // "/5", "*7", "/%IRQ%", and a "%IRQ%" the BBS left unexpanded.
  if (w == "%IRQ%") return true;
  if (w.size() < 2 || (w[0] != '/' && w[0] != '*')) return false;
  const std::string_view n = w.substr(1);
  if (n == "%IRQ%") return true;
  return n.size() <= 2 && n.find_first_not_of("0123456789") == std::string_view::npos;
}

// "/SOCKET:n": the caller is on socket descriptor n, inherited from the BBS
// (WWIV hands its socket so, as %H), speaking telnet as on a DOOR32.SYS
// socket. The descriptor a word names, or -1 when it names none.
int SocketOfWord(std::string_view w) {
  constexpr std::string_view kPrefix = "/SOCKET:";
  if (!w.starts_with(kPrefix)) return -1;
  const std::string_view n = w.substr(kPrefix.size());
  if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string_view::npos)
    return -1;
  return std::stoi(std::string(n));
}

constexpr Switch kSwitches[] = {
    {"/FD", "channel mode: the caller is on standard input and output (a\n"
            "            telnet or ssh node); without it the door opens the modem line",
     [](std::string_view w) { return w == "/FD"; }},
    {"/n | *n", "the port's interrupt line, n or %IRQ% (DOS set-ups; no effect here)",
     IsInterruptSwitch},
    {"LOCAL", "a test run on the local console, without a BBS or drop file",
     [](std::string_view w) { return w == "LOCAL"; }},
    {"/SOCKET:n", "the caller is on socket descriptor n, inherited from the BBS,\n"
                  "            speaking telnet (WWIV's %H)",
     [](std::string_view w) { return SocketOfWord(w) >= 0; }},
};

// A command line the door cannot run with, as a shell's tools say it.
constexpr int kUsageExitCode = 2;

bool IsHelpWord(std::string_view w) { return w == "--HELP" || w == "-H" || w == "/?"; }

std::vector<std::string> WordsOf(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.emplace_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The program's name as its title says it: "SAMPLE DOOR" is sample-door.
std::string ProgramName() {
  std::string name = Trim(State().programTitle);
  for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.empty() ? "door" : name;
}

std::string UsageText() {
  std::string usage = "usage: " + ProgramName() + " CONFIGURATION-FILE";
  for (const Switch& sw : kSwitches) usage += " [" + std::string(sw.usage) + "]";
  usage += "\n  CONFIGURATION-FILE  the door's configuration file; its line 1 names the\n"
           "                      BBS's drop file\n";
  for (const Switch& sw : kSwitches) {
    std::string name(sw.usage);
    name.resize(std::max<std::size_t>(name.size() + 1, 10), ' ');
    usage += "  " + name + std::string(sw.meaning) + "\n";
  }
  usage += "  --help, -h, /?  this text\n"
           "The README (README.md, \"Setting the door up on a BBS\") says more.";
  return usage;
}

// Help, no argument at all, or a word that is no switch: the usage, and the
// process ends before anything of the door has started (no error banner,
// no PCULLIS.ERR). Help goes to standard output; a wrong command line to
// standard error, as a failure's report does.
void CheckCommandLine(const std::string& given) {
  const std::vector<std::string> words = WordsOf(given);
  for (const std::string& word : words) {
    if (!IsHelpWord(Upper(word))) continue;
    if (OnChannel()) {
      // Standard output is the caller's line there.
      Current().system.ReportFailure(UsageText(), true);
    } else {
      const std::string text = UsageText() + "\n";
      [[maybe_unused]] ssize_t n = write(1, text.data(), text.size());
    }
    EndProcess(0);
  }
  if (words.empty()) {
    Current().system.ReportFailure(UsageText(), false);
    EndProcess(kUsageExitCode);
  }
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string upper = Upper(words[i]);
    bool known = false;
    for (const Switch& sw : kSwitches) known = known || sw.is(upper);
    if (known) continue;
    Current().system.ReportFailure(
        ProgramName() + ": unknown switch \"" + words[i] + "\"\n" + UsageText(),
        OnChannel());
    EndProcess(kUsageExitCode);
  }
}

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

// Opens the configuration file and reads the framework's lines into `s`: the
// drop file, the BBS name, the sysop's two names, and for GTUSER.BBS the port
// and node. The application's lines follow.
void ReadFrameworkLines(ConfigFile& config, DoorState& s) {
  const std::vector<std::string> lines = platform::SplitLines(platform::ReadFile(s.configPath));
  config.Open(lines);
  const ConfigurationLines split = SplitConfiguration(
      lines, [](const std::string& name) { return Current().system.GetEnv(name); },
      s.configPath);
  for (std::size_t i = 0; i < split.frameworkLineCount; ++i) config.ReadLine();
  const FrameworkLines& f = split.framework;
  s.dropFilePath = f.dropFilePath;
  NoteSpelling(f.dropFileSpelling);
  s.bbsName = f.bbsName;
  s.sysopFirstName = f.sysopFirstName;
  s.sysopLastName = f.sysopLastName;
  if (f.comPort) s.comPort = *f.comPort;
  if (f.node) s.node = *f.node;
}

void ReadConfiguration() {
  Door& d = Current();
  DoorState& s = d.state;
  Trapped(kConfigLocation, [&] { ReadFrameworkLines(d.config, s); });
  s.sysopName = s.sysopFirstName + " " + s.sysopLastName;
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

// The socket the command line names with "/SOCKET:n"; -1 when it names none.
int InheritedSocket(const std::string& line) {
  for (const std::string& word : WordsOf(line))
    if (const int socket = SocketOfWord(word); socket >= 0) return socket;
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

bool OnChannel() {
  const DoorState& s = State();
  return s.useFossil || CommandLineHas("/FD") || InheritedSocket(s.commandLine) >= 0 ||
         s.dropFileKind == dropfile::DropFileKind::Door32Sys;
}

bool LocalTestRun() {
  const DoorState& s = State();
  return s.localMode && s.dropFileKind == dropfile::DropFileKind::None;
}

void DoorStart() {
  Door& d = Current();
  DoorState& s = d.state;
  const std::string given = s.commandLine;
  s.commandLine = Upper(s.commandLine);
  CheckCommandLine(given);
  ForgetSpellings();
  NoteSpelling(Trim(given.substr(0, given.find(' '))));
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
    if (!platform::FileExists(s.configPath))
      d.system.ReportFailure(ProgramName() + ": no configuration file " +
                                 PathAsNamed(s.configPath) + " (" + ProgramName() +
                                 " --help tells how it is started)",
                             OnChannel());
    ReadConfiguration();
    ReadDropFile();
  }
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

void CloseConfigFile() { Current().config.Close(); }

std::string CommandLineOf(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

std::string CallerFirstName() {
  const dropfile::CallerRecord& caller = Caller();
  if (!Trim(caller.userFirstName).empty()) return caller.userFirstName;
  const std::string name = Trim(caller.userFullName);
  return name.substr(0, name.find(' '));
}

}  // namespace door
