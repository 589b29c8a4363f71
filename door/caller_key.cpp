// The key reader goes round as InputField's loop does: the limits, the
// status refresh and the carrier on every pass, and a sleep in the clock's
// wait until a key or the next duty. The caller's sequences are decoded by
// the platform's key table; an ESC waits a moment for the rest.
#include "door/caller_key.h"

#include <cctype>
#include <string>

#include "door/door.h"
#include "door/door_core.h"
#include "door/input.h"
#include "door/sysop_keys.h"
#include "door/timing.h"

namespace door {
namespace {

// The rest of a key's sequence comes right behind its ESC; an ESC alone
// this long is the Escape key.
constexpr platform::Millis kEscapeWaitMs = 150;

// The next byte from the caller: what was read ahead first, then the line.
// 0 when none has come.
int NextLineByte(Door& d) {
  if (!d.callerKeysAhead.empty()) {
    int byte = static_cast<unsigned char>(d.callerKeysAhead.front());
    d.callerKeysAhead.erase(0, 1);
    return byte;
  }
  if (d.state.localMode) return 0;
  if (d.port.ComNoCarrier()) CarrierLost();
  return d.port.ComReadChar();
}

// The key that begins with the caller's byte `first`; 0 for a sequence that
// is no key (it is swallowed). Bytes read past the key are kept for the next.
int KeyFromLine(Door& d, int first) {
  if (first == 127) return kKeyBackspace;  // what most terminals send for it
  if (first != kKeyEscape) return first;
  platform::Clock& clock = TheClock();
  const platform::Millis deadline = clock.Now() + kEscapeWaitMs;
  std::string bytes(1, '\x1b');
  for (;;) {
    platform::KeyDecode key = platform::DecodeKey(bytes);
    if (key.status == platform::KeyDecode::Status::kComplete) {
      d.callerKeysAhead.insert(0, bytes.substr(key.consumed));
      return key.code;
    }
    if (int byte = NextLineByte(d); byte != 0) {
      bytes += static_cast<char>(byte);
      continue;
    }
    platform::Millis now = clock.Now();
    if (now >= deadline || clock.StopRequested()) {
      d.callerKeysAhead.insert(0, bytes.substr(1));
      return kKeyEscape;
    }
    d.port.ComFlush();
    Pause(deadline - now);
  }
}

// The keys of a local call's keyboard that are the caller's editing keys
// rather than the sysop's.
bool IsEditingKey(int code) {
  switch (code) {
    case kKeyUp: case kKeyDown: case kKeyLeft: case kKeyRight:
    case kKeyHome: case kKeyEnd: case kKeyPageUp: case kKeyPageDown:
    case kKeyInsert: case kKeyDelete:
      return true;
    default:
      return false;
  }
}

int NextLocalKey(Door& d) {
  if (d.localKeyAhead != 0) {
    int key = d.localKeyAhead;
    d.localKeyAhead = 0;
    return key;
  }
  return d.console.ReadKey();
}

// Whether the loop must go round again before it may sleep.
bool LineHasMore(Door& d) {
  if (!d.callerKeysAhead.empty()) return true;
  if (d.state.localMode) return false;
  if (d.port.ComNoCarrier()) CarrierLost();
  return d.port.ComBuffered() > 0;
}

int WaitForKey(int timeoutSeconds, bool localKeysRaw) {
  Door& d = Current();
  DoorState& s = d.state;
  platform::Clock& clock = TheClock();
  s.answerTimedOut = false;
  const platform::Millis start = clock.Now();
  for (;;) {
    TimeWatch();
    RefreshStatusOnTheHalfMinute();
    if (clock.StopRequested()) CarrierLost();
    if (int byte = NextLineByte(d); byte != 0) {
      NoteActivity();
      if (int code = KeyFromLine(d, byte); code != 0) return code;
      continue;
    }
    if (int key = NextLocalKey(d); key != 0) {
      NoteActivity();
      s.lastKeyCode = key;
      if (localKeysRaw) return key | kLocalKey;
      if ((key & 0xFF) != 0) return key;
      if (s.localMode && IsEditingKey(key)) return key;
      HandleSysopKey(key);
      continue;
    }
    if (timeoutSeconds > 0 && clock.Now() - start > timeoutSeconds * 1000LL) {
      s.answerTimedOut = true;
      return 0;
    }
    if (!LineHasMore(d)) {
      d.port.ComFlush();
      clock.Wait(MillisUntilDue(start, timeoutSeconds));
    }
  }
}

}  // namespace

int ReadCallerKey(int timeoutSeconds) { return WaitForKey(timeoutSeconds, false); }

int ReadAnyKey(int timeoutSeconds) { return WaitForKey(timeoutSeconds, true); }

bool CallerKeyWaiting() {
  Door& d = Current();
  if (!d.callerKeysAhead.empty() || d.localKeyAhead != 0) return true;
  if (!d.state.localMode) {
    if (d.port.ComNoCarrier()) CarrierLost();
    if (d.port.ComCharsWaiting() > 0) return true;
  }
  d.localKeyAhead = d.console.ReadKey();
  return d.localKeyAhead != 0;
}

char KeyLetter(int code) {
  if (code <= 0 || code > 255) return 0;
  return static_cast<char>(std::toupper(code));
}

}  // namespace door
