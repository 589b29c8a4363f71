// A door's charge appends as fast as they come, for the tests of the take:
// appends records "TAG-0", "TAG-1", ... to SYSOP.CHG in HOME the way the
// door does, until the file STOP exists, then writes the count to COUNT.
#include <unistd.h>

#include <fstream>
#include <string>

#include "purchase/charge_file.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string home = argv[1], tag = argv[2], stop = argv[3], count = argv[4];
  int n = 0;
  while (access(stop.c_str(), F_OK) != 0) {
    std::string record = "\"M1\",\"P\",\"100\",\"" + tag + "-" + std::to_string(n) + "\"";
    for (int field = 5; field <= 25; ++field) record += ",\"\"";
    purchase::AppendChargeRecord(home, record + "\r\n", "", false);
    ++n;
  }
  std::ofstream(count) << n << "\n";
  return 0;
}
