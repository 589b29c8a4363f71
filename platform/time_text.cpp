#include "platform/time_text.h"

#include <cstdio>

namespace platform {

// Each field is kept to its width, whatever the clock gave.
std::string ClockText(const CivilTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour % 100, time.minute % 100,
                time.second % 100);
  return text;
}

std::string IsoDateText(const CivilTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year % 10000, time.month % 100,
                time.day % 100);
  return text;
}

std::string IsoDateAndClockText(const CivilTime& time) {
  return IsoDateText(time) + " " + ClockText(time);
}

}  // namespace platform
