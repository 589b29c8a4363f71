// The door configuration file split in two: the framework's lines (the drop
// file, the BBS name, the sysop's two names and, after a GTUSER.BBS, its port
// and node) and the application's lines that follow. The door reads its
// configuration so at start, and the sales view reads the door's the same
// way, so both find the application's settings on the same lines.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace door {

// An environment variable's value ("" when it is not set).
using Environment = std::function<std::string(const std::string& name)>;

// What the framework's lines say.
struct FrameworkLines {
  // Line 1 trimmed and upper-cased, then %PCBDRIVE%, %PCBDIR%, %PCBNODE%,
  // %WCNODEID%, %SBBSNODE% and %BBSDEV_DRP% (the first of each) replaced by
  // the variable's value as it stands.
  std::string dropFilePath;
  // Line 1 as the sysop spelled it (trimmed), with the same values put in:
  // for the messages that name the file.
  std::string dropFileSpelling;
  std::string bbsName, sysopFirstName, sysopLastName;  // lines 2 to 4, trimmed
  // GTUSER.BBS names neither port nor node, so lines 5 and 6 give them; a
  // missing line or a value below 1 means 1. None for other drop files.
  std::optional<int> comPort, node;
};

// A configuration file's lines, split.
struct ConfigurationLines {
  FrameworkLines framework;
  std::size_t frameworkLineCount = 0;    // how many lines the framework took
  std::vector<std::string> application;  // the lines after those
};

// Splits the lines of a configuration file. Fewer than the framework's four
// lines throw platform::FileError (error 62) naming `name` and the line
// missing.
ConfigurationLines SplitConfiguration(const std::vector<std::string>& lines,
                                      const Environment& environment,
                                      const std::string& name);

}  // namespace door
