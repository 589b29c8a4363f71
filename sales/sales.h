// mercador-sales, the sysop's back office: the command line read and the
// view, a take, or a key pair made. The program's main only wires the
// real streams to this.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sales {

// The exit codes: 0 done, 1 refused or failed (said on `err`), 2 a command
// line that could not be read.
int RunSales(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool terminal);

}  // namespace sales
