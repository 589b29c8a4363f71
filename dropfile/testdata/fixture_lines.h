// The drop-file samples beside this header, as the lines the readers take:
// split at LF, a CR before it dropped. Shared by the reader and writer tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dropfile::testdata {

inline std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream file(std::string(SOURCE_DIR) + "/dropfile/testdata/" + name,
                     std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace dropfile::testdata
