// What one whole purchase costs the machine: the door runs from its start
// to the record step on the fakes, with the caller's keys scripted, so the
// pauses after messages and the caller's typing take no real time; what is
// left is the door's own work (screens, files, records).
//
//   purchase-bench [calls]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/text_lines.h"
#include "purchase/flow.h"
#include "purchase/purchase_test_support.h"

namespace {

using purchase_test::KeyScript;

std::string Lines(const std::vector<std::string>& lines) { return platform::JoinLines(lines); }

void WriteBbs(testing_fakes::ScriptedCall& call) {
  call.WriteFile("DOOR.CFG",
                 Lines({"SFDOORS.DAT", "Bench BBS", "Sam", "Sysop", "1", "BBS-0042", "0", "BBS",
                        "PACKET", "INTRO.TXT", "CLOSING.TXT", "ITEMS.DAT", "ITEMS.TXT", "NO",
                        "10", "BLOCKED.TXT", "BLOCKED.NOT"}));
  call.WriteFile("SFDOORS.DAT",
                 Lines({"2", "JOHN Q PUBLIC", "SECRET", "JOHN", "38400", "1", "60", "1234",
                        "BBS\\", "TRUE", "10", "12", "345", "7", "50400", "3600", "FALSE",
                        "FALSE", "FALSE", "TRUE", "TRUE", "FALSE", "0", "1", "0", "1", "2", "3",
                        "4", "5", "217-555-0101", "SPRINGFIELD, IL", "FALSE"}));
  call.WriteFile("BBS/DOOR.SYS", testing_fakes::DoorSysText({{25, "01-10-27"}}));
  call.WriteFile("BBS/SFUSERS.DAT", std::string(4 * 315, 'U'));
  call.WriteFile("ITEMS.DAT", "\"Gold Membership\",2500,30,50,365,10,30,NO,NO\r\n");
  std::string list;
  for (int i = 0; i < 18; ++i) list += "  Line " + std::to_string(i) + " of the catalogue\r\n";
  call.WriteFile("ITEMS.TXT", list);
  call.WriteFile("INTRO.TXT", list);
  call.WriteFile("CLOSING.TXT", "Come back soon\r\n");
  call.WriteFile("BLOCKED.TXT", "SOMEONE ELSE\r\nANOTHER ONE\r\n");
  call.WriteFile("BLOCKED.NOT", "No\r\n");
  std::filesystem::create_directory(call.dir() / "PACKET");
}

struct Cost {
  double cpuMs = 0;
  double wallMs = 0;
  int waits = 0;  // how often the door slept: a spin would show here
};

Cost OnePurchase() {
  testing_fakes::ScriptedCall call;
  WriteBbs(call);
  KeyScript keys;
  keys.Then("x").Then("1\r").Then("y");
  purchase_test::PaymentKeys(keys, 'P');
  // The line drops just after the review's "Y": the call ends at the first
  // wait after the record step.
  call.CarrierDropsAt(keys.now() + 100);
  keys.PlayOn(call);
  const std::clock_t cpu = std::clock();
  const auto wall = std::chrono::steady_clock::now();
  call.Run("DOOR.CFG /FD", purchase::RunMercador);
  Cost cost{1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall)
                .count(),
            call.system.fakeClock().waits};
  if (!call.Exists("SYSOP.CHG")) {
    std::fprintf(stderr, "purchase-bench: the purchase was not recorded\n");
    std::exit(1);
  }
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 200;
  Cost total;
  for (int i = 0; i < calls; ++i) {
    Cost cost = OnePurchase();
    total.cpuMs += cost.cpuMs;
    total.wallMs += cost.wallMs;
    total.waits += cost.waits;
  }
  std::printf("whole purchase, start to record step (%d calls, pauses excluded): "
              "cpu %.3f ms, wall %.3f ms, %d sleeps per purchase\n",
              calls, total.cpuMs / calls, total.wallMs / calls, total.waits / calls);
  return 0;
}
