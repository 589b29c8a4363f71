// Fuzz target for the DOOR32.SYS reader: any bytes as the file. A file is
// either refused with a reason or read; what was read, written out again as
// eleven lines, must read back to the same record. Built by fuzz/ with
// -DDOOR_FUZZ=ON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/door32.h"
#include "dropfile/number.h"
#include "platform/text_lines.h"

namespace {

using dropfile::Door32Info;
using dropfile::NumberText;

void Require(bool holds) {
  if (!holds) std::abort();
}

std::vector<std::string> Lines(const Door32Info& info) {
  return {NumberText(static_cast<int>(info.commType)),
          NumberText(info.handle),
          NumberText(info.baudRate),
          info.bbsName,
          NumberText(info.userRecord),
          info.realName,
          info.alias,
          NumberText(info.securityLevel),
          NumberText(info.minutesLeft),
          NumberText(info.emulation),
          NumberText(info.node)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = platform::SplitLines(file);
  const dropfile::Door32Read read = dropfile::ReadDoor32Sys(lines);
  if (!read.ok) {
    Require(!read.error.empty());
    return 0;
  }
  Require(lines.size() >= 11);
  const int type = static_cast<int>(read.info.commType);
  Require(type >= 0 && type <= 2);
  const std::vector<std::string> once = Lines(read.info);
  const dropfile::Door32Read again = dropfile::ReadDoor32Sys(
      platform::SplitLines(platform::JoinLines(once, "\n")));
  Require(again.ok);
  Require(Lines(again.info) == once);
  return 0;
}
