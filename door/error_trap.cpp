// The error trap and its log.
#include "door/error_trap.h"

#include <array>
#include <utility>
#include <vector>

#include "door/door.h"
#include "door/timing.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/font8x8.h"

namespace door {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 31> kErrorTexts = {{
    {1, "NEXT without FOR"},       {2, "Syntax Error"},
    {3, "RETURN without GOSUB"},   {4, "Out of DATA"},
    {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},          {9, "Subscript out of range"},
    {10, "Duplicate Definition"},  {11, "Division by Zero"},
    {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},        {26, "FOR without NEXT"},
    {29, "WHILE without WEND"},    {30, "WEND without WHILE"},
    {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},        {54, "Bad File Mode"},
    {55, "File already OPEN"},     {57, "Device I/O Error"},
    {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},        {63, "Bad record number"},
    {64, "Bad file name"},         {68, "Device unavailable"},
    {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
}};

constexpr std::uint8_t kErrorBanner = 207;  // blinking bright white on red

// A detail as one line of printable text: a name read from a file may hold
// anything, and the log keeps one line per failure.
std::string OneLine(std::string_view detail) {
  std::string text(detail);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return text;
}

// The sysop's spellings of the paths the door upper-cases; one door runs
// at a time, and a handful are noted.
std::vector<std::string>& Spellings() {
  static std::vector<std::string> spellings;
  return spellings;
}

bool IsReaderCheck(int location) {
  return location >= 10 && location <= 70 && location % 10 == 0;
}

}  // namespace

void ForgetSpellings() { Spellings().clear(); }

void NoteSpelling(std::string_view spelling) {
  if (spelling.empty()) return;
  const std::string upper = dropfile::Upper(spelling);
  std::vector<std::string>& all = Spellings();
  for (std::string& known : all)
    if (dropfile::Upper(known) == upper) {
      known = std::string(spelling);
      return;
    }
  all.emplace_back(spelling);
}

std::string PathAsNamed(std::string_view path) {
  if (path.empty()) return {};
  const std::string upper = dropfile::Upper(path);
  for (const std::string& known : Spellings())
    if (known != path && dropfile::Upper(known) == upper) return known;
  const std::string native = platform::NativePath(path);
  // Only a path whose directory is here is one: a sentence is left alone.
  const std::size_t slash = native.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : native.substr(0, slash + 1);
  return platform::DirectoryExists(dir) ? native : std::string(path);
}

std::string_view ErrorText(int code) {
  for (const auto& [number, text] : kErrorTexts)
    if (number == code) return text;
  return "Undefined error";
}

std::string FatalLogLine(int location, int code, const std::string& date,
                         const std::string& time) {
  return "Portcullis: ERROR # " + dropfile::PrintNumber(code) + " in Line" +
         dropfile::PrintNumber(location) + " ON " + date + " AT " + time;
}

void LogFault(int location, const platform::FileError& e) {
  const std::string line = FatalLogLine(location, e.code, CurrentDateText(), CurrentTimeText()) +
                           " " + PathAsNamed(e.path);
  try {
    platform::AppendFile("PCULLIS.ERR", line + "\r\n");
  } catch (const platform::FileError&) {
    // The console and the BBS's log have it.
  }
}

std::string FaultText(const platform::FileError& e) {
  return PathAsNamed(e.path) + ": " + std::string(ErrorText(e.code));
}

void BigBanner(std::string_view text, char fillChar, int row, int col,
               int attribute) {
  LocalConsole& console = Current().console;
  LocalConsole::Hold hold(console);
  const char fill = fillChar == '\0' ? static_cast<char>(219) : fillChar;
  const auto attr = static_cast<std::uint8_t>(attribute);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = platform::Glyph8x8(static_cast<unsigned char>(text[i]));
    for (int y = 0; y < 8; ++y)
      for (int bit = 0; bit < 8; ++bit)
        if (glyph[y] & (0x80 >> bit))
          console.PutText(row + y, col + 8 * static_cast<int>(i) + bit,
                          std::string_view(&fill, 1), attr);
  }
}

void ShowErrorPanel() {
  LocalConsole& console = Current().console;
  LocalConsole::Hold hold(console);
  console.ClearRows(1, platform::kScreenRows, platform::MakeAttr(7, 0));
  console.MoveCursor(1, 1);
  console.Bell();
  BigBanner("ERROR!", '#', 8, 20, kErrorBanner);
}

void FatalError(int location, int code) { FatalError(location, code, ""); }

// Anything that fails in here is not trapped again: the process ends.
void FatalError(int location, int code, std::string_view named) {
  Door& d = Current();
  // A file the detail names is named as the sysop spelled it, or as it is
  // on this machine.
  const std::string detailText = PathAsNamed(named);
  const std::string_view detail = detailText;
  d.port.ArmCarrierLost(false);  // the drop file is not handed back from here
  try {
    if (IsReaderCheck(location)) {
      d.state.localMode = true;
      d.state.localScreen = true;
    }
    std::string_view text = ErrorText(code);
    ShowErrorPanel();
    d.console.PutText(20, 20, text, platform::MakeAttr(12, 0, true));
    d.console.PutText(20, 20 + static_cast<int>(text.size()),
                      "  Aborting.......", platform::MakeAttr(15, 0));
    if (!detail.empty())
      d.console.PutText(22, 1, detail.substr(0, platform::kScreenCols),
                        platform::MakeAttr(15, 0));
    Delay(2, true);
    std::string line =
        FatalLogLine(location, code, CurrentDateText(), CurrentTimeText());
    std::string report = line + " (" + std::string(text) + ")";
    if (!detail.empty()) report += ": " + OneLine(detail);
    // The log names what was at fault after the line readers know, on the
    // same line: "... AT 14:00:02 (File not found): C:\BBS\DOOR.SYS".
    if (!detail.empty()) line = report;
    d.system.ReportFailure(report, OnChannel());
    platform::AppendFile("PCULLIS.ERR", line + "\r\n");
  } catch (const DoorEnded&) {
    throw;
  } catch (...) {
  }
  d.config.Close();
  EndProcess(kFatalExitCode);
}

}  // namespace door
