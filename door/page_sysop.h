// The caller asks for the sysop: the local console shows the page on its
// bottom rows and sounds it (while the page bell is on) once a second; the
// sysop answers with F10, into the framework's chat, or declines with
// Escape; unanswered, the page ends after a while.
#pragma once

#include <string>
#include <string_view>

namespace door {

// How long a page sounds unanswered, in seconds.
inline constexpr int kPageSeconds = 30;

// The text the console shows for a page by `callerName`, 80 columns.
std::string PageBanner(std::string_view callerName, std::string_view reason);

// Pages the sysop for `seconds` at most, the caller seeing a dot a second.
// Returns true when the sysop answered and chatted (the chat is over and
// the caller's screen back when it returns); false when he declined, the
// caller pressed Escape, or nobody answered ("The sysop is not available
// right now." is then shown).
bool PageSysop(std::string_view reason = {}, int seconds = kPageSeconds);

}  // namespace door
