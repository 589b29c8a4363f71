// mercador-sales's program entry: the real streams, then the back office.
#include <iostream>

#include "platform/private_files.h"
#include "sales/sales.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return sales::RunSales(args, std::cout, std::cerr, platform::IsTerminal(1));
}
