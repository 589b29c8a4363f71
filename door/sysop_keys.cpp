// The sysop key table.
#include "door/sysop_keys.h"

#include "door/door_core.h"
#include "platform/keys.h"

namespace door {

void HandleSysopKey(int code) {
  DoorState& s = State();
  switch (code) {
    case platform::ExtendedKey(platform::kScanUp):
      s.sysopTimeAdjust -= 5;
      UpdateStatus();
      break;
    case platform::ExtendedKey(platform::kScanDown):
      s.sysopTimeAdjust += 5;
      UpdateStatus();
      break;
    case platform::ExtendedKey(platform::kScanRight):
      ++Caller().securityLevel;
      UpdateStatus();
      break;
    case platform::ExtendedKey(platform::kScanLeft):
      --Caller().securityLevel;
      UpdateStatus();
      break;
    case platform::ExtendedKey(platform::kScanF1 + 7):  // F8
      DoorExit("Y");
    default:
      break;
  }
}

}  // namespace door
