// The framework's lines of a door configuration file.
#include "door/config_lines.h"

#include <string_view>

#include "dropfile/getsys.h"
#include "dropfile/number.h"
#include "platform/files.h"

namespace door {
namespace {

// One cursor walks the lines, so whatever the framework leaves goes to the application unchanged.
// Line one is kept in two spellings that take the same variable values, and the expanded path
// decides whether a port and a node line are read as well. A missing required line throws, while a
// missing optional one counts as 1.
constexpr const char* kLineOneVariables[] = {"PCBDRIVE", "PCBDIR",   "PCBNODE",
                                             "WCNODEID", "SBBSNODE", "BBSDEV_DRP"};

// Replaces the "%NAME%" at `at` of `line` by `value`.
void Substitute(std::string& line, std::size_t at, std::string_view name,
                const std::string& value) {
  // The 2 covers the percent signs: %PCBDIR% is 9 characters for a name of 7.
  line.replace(at, name.size() + 2, value);
}

}  // namespace

ConfigurationLines SplitConfiguration(const std::vector<std::string>& lines,
                                      const Environment& environment,
                                      const std::string& name) {
  ConfigurationLines split;
  std::size_t next = 0;
  auto line = [&]() -> const std::string& {
    if (next >= lines.size())
      throw platform::FileError{platform::kInputPastEnd, "door configuration file " + name +
                                                             ": line " +
                                                             std::to_string(next + 1) +
                                                             " is missing"};
    return lines[next++];
  };
  FrameworkLines& f = split.framework;
  // SBBSNODE is Synchronet's node directory (with its trailing slash); it
  // sets no PCBNODE for native doors. BBSDEV_DRP names a BBSDEV.DRP.
  f.dropFileSpelling = dropfile::Trim(line());
  f.dropFilePath = dropfile::Upper(f.dropFileSpelling);
  for (const char* variable : kLineOneVariables) {
    const std::string mark = "%" + std::string(variable) + "%";
    // The offset found in the upper-cased path serves the spelling too, which holds only while
    // both have equal lengths and get the same values.
    const std::size_t at = f.dropFilePath.find(mark);
    if (at == std::string::npos) continue;
    const std::string value = environment(variable);
    Substitute(f.dropFilePath, at, variable, value);
    Substitute(f.dropFileSpelling, at, variable, value);
  }
  f.bbsName = dropfile::Trim(line());
  f.sysopFirstName = dropfile::Trim(line());
  f.sysopLastName = dropfile::Trim(line());
  if (dropfile::KindForPath(f.dropFilePath) == dropfile::DropFileKind::GtUserBbs) {
    auto optionalNumber = [&] {
      // Checking the end first keeps line() from throwing: with only "2" left, the port is 2, the
      // node 1, and five lines are taken.
      const int value = next >= lines.size() ? 0 : dropfile::Number16(line());
      return value < 1 ? 1 : value;
    };
    f.comPort = optionalNumber();
    f.node = optionalNumber();
  }
  split.frameworkLineCount = next;
  // line() throws before it passes the end, so next is at most the size here.
  split.application.assign(lines.begin() + static_cast<long>(next), lines.end());
  return split;
}

}  // namespace door
