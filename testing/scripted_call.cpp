// Scratch directories and the standard fixtures of a scripted call.
#include "testing/scripted_call.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "door/door_core.h"

namespace testing_fakes {

// Gives a scripted call a scratch directory of its own and makes it the current one, so relative
// paths used by the door land there. A test writes its files into it, with DoorSysText and
// ConfigText for the usual contents, then passes Run a program such as the one DoorEndingIn
// builds, and looks at the files left behind. The current directory belongs to the whole process,
// so calls that overlap must be destroyed in reverse order. The destructor restores the old
// directory and deletes the scratch one with all it holds.
ScriptedCall::ScriptedCall() : previous_(std::filesystem::current_path()) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "door-call-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
  dir_ = name.data();
  std::filesystem::current_path(dir_);
}

ScriptedCall::~ScriptedCall() {
  // Leaves the directory before removing it; an error in the removal is ignored, since a
  // destructor must not throw.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void ScriptedCall::WriteFile(const std::string& name, const std::string& content) {
  std::filesystem::path path = dir_ / name;
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps line ends as given, and the temporary stream is closed by the end of this
  // statement, so the door finds the file complete.
  std::ofstream(path, std::ios::binary) << content;
}

// A missing file reads as empty; Exists tells the two apart.
std::string ScriptedCall::ReadFile(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ScriptedCall::Exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

int ScriptedCall::Run(const std::string& commandLine,
                      const std::function<void()>& program) {
  return door::RunDoor(system, commandLine, program);
}

// Returns with the door started and the screen cleared, for a program that goes on by itself;
// DoorEndingIn neither detects the terminal nor clears, and finishes with DoorExit.
void StartDoor(const std::string& title) {
  door::DoorState& s = door::State();
  s.programTitle = title;
  s.programVersion = " 1.0";
  s.idleLimitSeconds = 240;
  door::DoorStart();
  door::CloseConfigFile();
  door::DetectTerminal();  // before the clear, which needs its answer
  door::ClearScreen(0);
}

std::function<void()> DoorEndingIn(std::string mode,
                                   std::function<void()> look,
                                   std::string title) {
  // Captures by value, as the function runs after these parameters are gone.
  return [=] {
    door::DoorState& s = door::State();
    s.programTitle = title;
    s.programVersion = " 1.0";
    s.idleLimitSeconds = 240;
    door::DoorStart();
    door::CloseConfigFile();
    if (look) look();
    door::DoorExit(mode);
  };
}

std::string DoorSysText(const std::map<int, std::string>& changes,
                        const std::string& lineEnd) {
  std::map<int, std::string> lines = {
      {1, "COM1:"},        {2, "38400"},        {3, "8"},
      {4, "2"},            {5, "38400"},        {6, "Y"},
      {7, "N"},            {8, "N"},            {9, "N"},
      {10, "JOHN Q PUBLIC"}, {11, "SPRINGFIELD, IL"}, {12, "217-555-0100"},
      {13, "217-555-0199"}, {14, "SECRET"},      {15, "30"},
      {16, "12"},          {17, "12/21/26"},    {18, "3600"},
      {19, "45"},          {20, "GR"},          {21, "24"},
      {22, "N"},           {23, "1,2,3"},       {24, "1"},
      {25, "12/31/99"},    {26, "7"},           {27, "Z"},
      {28, "3"},           {29, "11"},          {30, "100"},
      {31, "2048"},        {32, "01/01/26"},    {33, "C:\\BBS\\"},
      {34, "C:\\BBS\\"},   {35, "Sysop"},       {36, "JQ"},
      {37, "00:05"},       {38, "Y"},           {39, "Y"},
      {40, "Y"},           {41, "7"},           {42, "1"},
      {43, "12/20/26"},    {44, "13:50"},       {45, "23:59"},
      {46, "0"},           {47, "0"},           {48, "0"},
      {49, "0"},           {50, "Likes doors"}, {51, "0"},
      {52, "0"}};
  // Replaces a line by its number, counted from 1: {15, "5"} changes the "30". An empty text
  // leaves a blank line, so the lines after it keep their places.
  for (const auto& [number, text] : changes) lines[number] = text;
  std::string out;
  // The map is ordered by number, which puts the lines out in file order.
  for (const auto& [number, text] : lines) {
    (void)number;
    out += text + lineEnd;
  }
  return out;
}

std::string ConfigText(const std::string& dropFile, const std::string& bbsName) {
  return dropFile + "\r\n" + bbsName + "\r\nSam\r\nSysop\r\n";
}

}  // namespace testing_fakes
