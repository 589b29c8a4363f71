// The door's texts of a wall-clock moment, each form written in one place.
#pragma once

#include <string>

#include "platform/clock.h"

namespace platform {

// "hh:mm:ss" on the 24-hour clock.
std::string ClockText(const CivilTime& time);

// "YYYY-MM-DD".
std::string IsoDateText(const CivilTime& time);

// "YYYY-MM-DD hh:mm:ss".
std::string IsoDateAndClockText(const CivilTime& time);

}  // namespace platform
