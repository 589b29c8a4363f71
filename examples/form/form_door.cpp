// An input form door: fields with masks and pictures (a name in capitals, a
// date, a telephone number, a postal code of digits), moved between with
// the cursor keys on an ANSI terminal, then a message written in the text
// editor. Each form sent is appended to FORMS.TXT in the door's directory.
#include <string>
#include <vector>

#include <door/door.h>
#include <door/door_core.h>
#include <door/prompts.h>
#include <door/platform/files.h>
#include <door/platform/linux/posix_system.h>

namespace {

struct FormLine {
  const char* label;
  door::Field field;
};

// The fields, each at its row; a plain terminal gets them one after the
// other on lines of their own.
std::vector<FormLine> FormLines() {
  return {
      {"Your name", {.width = 30, .upperCase = true}},
      {"Birth date", {.picture = "##/##/####"}},
      {"Telephone", {.picture = "(###) ###-####"}},
      {"Postal code", {.width = 5, .digitsOnly = true}},
  };
}

constexpr int kFirstRow = 4;
constexpr int kFieldCol = 16;

// Fills the fields; on ANSI Up and Down move between them and Enter on the
// last ends the form. Returns false when the caller pressed Escape.
bool FillForm(std::vector<FormLine>& lines, std::vector<std::string>& values) {
  const bool ansi = door::State().ansiTerminal;
  values.assign(lines.size(), std::string());
  for (std::size_t i = 0; ansi && i < lines.size(); ++i) {
    door::Field shown = lines[i].field;
    shown.row = kFirstRow + static_cast<int>(i) * 2;
    shown.col = kFieldCol;
    door::PrintText(std::string(lines[i].label) + ":", {.fg = 11, .row = shown.row, .col = 2});
    door::PrintText(door::FieldTextOf(shown, ""),
                    {.fg = shown.fg, .bg = shown.bg, .row = shown.row, .col = shown.col});
  }
  std::size_t at = 0;
  while (at < lines.size()) {
    door::Field field = lines[at].field;
    field.initial = values[at];
    field.timeout = 120;
    if (ansi) {
      field.row = kFirstRow + static_cast<int>(at) * 2;
      field.col = kFieldCol;
      field.moveKeysEnd = true;
    } else {
      door::PrintText(std::string(lines[at].label) + ": ", {.fg = 11});
    }
    int ended = door::EditField(field);
    if (ended == 0 || ended == door::kKeyEscape) return false;
    values[at] = door::State().answer;
    if (ended == door::kKeyUp) {
      if (at > 0) --at;
    } else {
      ++at;
    }
  }
  return true;
}

void RunFormDoor() {
  door::DoorState& s = door::State();
  s.programTitle = "FORM DOOR";
  s.programVersion = " 1.0";
  s.idleLimitSeconds = 240;
  door::DoorStart();
  door::CloseConfigFile();
  door::DetectTerminal();
  door::ClearScreen(0);
  door::PrintText("A FORM TO FILL IN (Escape leaves it)",
                  {.fg = 14, .row = 1, .newline = true, .centre = true});
  std::vector<FormLine> lines = FormLines();
  std::vector<std::string> values;
  if (!FillForm(lines, values)) door::DoorExit("Y");

  door::ClearScreen(0);
  door::PrintText("A message for the sysop (Ctrl-Z saves, Escape aborts):",
                  {.fg = 14, .row = 1, .newline = true});
  std::vector<std::string> message;
  bool saved = door::EditText({.top = 3, .rows = 15, .width = 70, .maxLines = 20,
                               .timeout = 120},
                              message);
  std::string record = "FORM FROM " + door::Caller().userFullName + "\r\n";
  for (std::size_t i = 0; i < lines.size(); ++i)
    record += std::string(lines[i].label) + ": " + values[i] + "\r\n";
  if (saved)
    for (const std::string& line : message) record += "  " + line + "\r\n";
  platform::AppendFile("FORMS.TXT", record);
  door::NewLines(1);
  door::PrintText("Thank you, your form is sent.",
                  {.fg = 10, .row = s.ansiTerminal ? 20 : 0, .newline = true});
  door::PressEnter();
  door::DoorExit("Y");
}

}  // namespace

int main(int argc, char** argv) {
  platform::posix::PosixSystem system;
  return door::RunDoor(system, door::CommandLineOf(argc, argv), RunFormDoor);
}
