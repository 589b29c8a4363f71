// The input loop. It sleeps in the clock's wait until a key, a time-out or the
// next thing it must do (the half-minute status refresh, the idle limit, a
// port-reset window), so a door waiting at a prompt costs nothing.
#include "door/input.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "door/display.h"
#include "door/door.h"
#include "door/door_core.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/timing.h"
#include "dropfile/number.h"

namespace door {
namespace {

constexpr std::size_t kMaxWrappedPieces = 20;

struct Entry {
  const Input& in;
  platform::Millis startMs;
  int startCol;
  std::vector<std::string> pieces;  // wrapped lines, each ending in its blank
  int piecesLength = 0;
  // Where the blanks of the current line are, kept as it grows and shrinks:
  // a paste of a long run without blanks must not search it again per key.
  std::vector<std::size_t> blanks;

  void FindBlanks() {
    blanks.clear();
    const std::string& line = State().answer;
    for (std::size_t i = 0; i < line.size(); ++i)
      if (line[i] == ' ') blanks.push_back(i);
  }

  int Length() const {
    return static_cast<int>(State().answer.size()) + piecesLength;
  }
};

// Moves the last word to a new line once the entry reaches column 80.
void WrapWord(Entry& e) {
  DoorState& s = State();
  if (s.col < 80 || e.pieces.size() >= kMaxWrappedPieces) return;
  if (e.blanks.empty()) return;
  std::size_t blank = e.blanks.back();
  std::string part = s.answer.substr(blank + 1);
  e.pieces.push_back(s.answer.substr(0, blank + 1));
  e.piecesLength += static_cast<int>(e.pieces.back().size());
  s.col -= static_cast<int>(part.size());
  Print echo{.fg = e.in.echoFg, .bg = e.in.echoBg};
  Print erase = echo;
  erase.newline = true;
  PrintText(std::string(part.size(), ' '), erase);
  PrintText(part, echo);
  s.answer = part;
  e.blanks.clear();
}

// Returns true when the entry is complete (auto-enter at the limit).
bool Accept(Entry& e, char ch) {
  DoorState& s = State();
  NoteActivity();
  s.suppressMarkup = true;
  if (e.in.maxLen > 0 && e.Length() == e.in.maxLen && !e.in.autoEnter) {
    PrintText("", {.beep = true});
    return false;
  }
  if (e.in.echo) PrintText(std::string(1, ch), {.fg = e.in.echoFg, .bg = e.in.echoBg});
  s.suppressMarkup = false;
  s.answer += ch;
  if (ch == ' ') e.blanks.push_back(s.answer.size() - 1);
  WrapWord(e);
  return e.in.maxLen > 0 && e.Length() >= e.in.maxLen && e.in.autoEnter;
}

void Backspace(Entry& e) {
  DoorState& s = State();
  if (!s.answer.empty()) {
    EraseBeforeCursor();
    s.answer.pop_back();
    if (!e.blanks.empty() && e.blanks.back() == s.answer.size())
      e.blanks.pop_back();
  }
  if (s.answer.empty() && !e.pieces.empty()) {
    s.answer = e.pieces.back();
    e.pieces.pop_back();
    e.piecesLength -= static_cast<int>(s.answer.size());
    e.FindBlanks();
    s.row = std::max(1, s.row - 1);
    s.col = static_cast<int>(s.answer.size()) +
            (e.pieces.empty() ? e.startCol : 1);
    PrintText("", {.row = s.row, .col = s.col});
  }
}

// Backspace, and DEL, which most terminals send for it: a DEL in an answer
// is never wanted. Every other character from 32 on is typed, the CP437
// letters, signs and box drawing of 128-255 too: a caller on a CP437
// terminal sends their bytes, one on a UTF-8 terminal the characters, which
// the line turns into those bytes. A name with an accent is a name.
bool IsErase(int ch) { return ch == 8 || ch == 127; }

void Finish(Entry& e) {
  DoorState& s = State();
  if (s.skipNextNewline) {
    s.skipNextNewline = false;
  } else {
    NewLines(1);
  }
  std::string whole;
  for (const std::string& piece : e.pieces) whole += piece;
  s.answer = whole + s.answer;
}

// The caller's keys from `first` on, as far as they have already arrived (a
// paste does), taken one by one; their echo goes out together at the next
// wait. The loop's other duties wait at most kBurstKeys keys. True when the
// entry is complete.
constexpr int kBurstKeys = 512;

bool TakeArrivedKeys(Entry& e, int first) {
  Door& d = Current();
  LocalConsole::Hold console(d.console);
  bool done = false;
  int ch = first;
  for (int n = 1; ch != 0; ++n) {
    if (IsErase(ch)) {
      Backspace(e);
    } else if (ch == 13) {
      done = true;
    } else if (ch >= 32) {
      done = Accept(e, static_cast<char>(ch));
    }
    if (done) {
      Finish(e);
      break;
    }
    if (n == kBurstKeys) break;
    ch = d.port.ComReadChar();
  }
  return done;
}

// A modem line is closed and opened again at two idle moments; the reset
// takes two seconds, so a window sees about three of them.
bool PortResetDue(const DoorState& s, platform::Millis idle) {
  bool inWindow = (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
  return inWindow && !(s.localMode && s.baudText == "LOCAL");
}

// How long the loop may sleep before something is due.
platform::Millis NextWake(const Entry& e) {
  return MillisUntilDue(e.startMs, e.in.timeout);
}

}  // namespace

void RefreshStatusOnTheHalfMinute() {
  Door& d = Current();
  int second = SecondsOfDay();
  if (second % 30 == 0 && second != d.lastStatusSecond) {
    d.lastStatusSecond = second;
    UpdateStatus();
  }
}

std::int64_t MillisUntilDue(std::int64_t startMs, int timeoutSeconds) {
  DoorState& s = State();
  platform::Clock& clock = TheClock();
  platform::Millis now = clock.Now();
  platform::CivilTime t = clock.Local();
  platform::Millis wake =
      30000 - ((t.SecondsOfDay() % 30) * 1000 + t.millisecond);
  auto consider = [&](platform::Millis at) {
    if (at > now) wake = std::min(wake, at - now);
  };
  // Inside a port-reset window the next reset is due at once.
  if (PortResetDue(s, (now - s.lastActivityMs) / 1000)) return 1;
  int limit = s.idleLimitSeconds < 60 ? 300 : s.idleLimitSeconds;
  consider(s.lastActivityMs + (limit + 1) * 1000LL);
  consider(s.lastActivityMs + 50000);
  consider(s.lastActivityMs + 110000);
  if (timeoutSeconds != 0)
    consider(startMs + std::abs(timeoutSeconds) * 1000LL + 1);
  return std::max<platform::Millis>(wake, 1);
}

namespace {

bool TimedOut(const Entry& e) {
  return e.in.timeout != 0 &&
         TheClock().Now() - e.startMs > std::abs(e.in.timeout) * 1000LL;
}

// Whether the loop must go round again before it may sleep: bytes are
// still buffered (a NUL read as "nothing" may have others behind it), or the
// read just found the caller gone, which ends the door here and now.
bool LineHasMore() {
  Door& d = Current();
  if (!d.callerKeysAhead.empty()) return true;
  if (d.state.localMode) return false;
  if (d.port.ComNoCarrier()) CarrierLost();
  return d.port.ComBuffered() > 0;
}

void ResetPort() {
  Door& d = Current();
  DoorState& s = d.state;
  if (d.port.ComNoCarrier()) CarrierLost();  // nothing left to reopen
  d.port.ArmCarrierLost(false);
  d.port.ComClose();
  Delay(2);
  OpenPort();
  if (d.port.ComNoCarrier()) CarrierLost();
  d.port.ArmCarrierLost(true);
  s.localMode = false;
}

}  // namespace

void EraseBeforeCursor() {
  Door& d = Current();
  DoorState& s = d.state;
  if (--s.col < 1) {
    s.col = 80;
    s.row = std::max(1, s.row - 1);
  }
  if (s.localScreen) {
    LocalConsole::Hold hold(d.console);
    d.console.MoveCursor(s.row, s.col);
    d.console.Write(" ");
    d.console.MoveCursor(s.row, s.col);
  }
  if (!s.localMode) SendToCaller("\b \b");
}

void NoteActivity() {
  DoorState& s = State();
  s.lastActivity = SecondsOfDay();
  s.lastActivityMs = TheClock().Now();
}

std::string InputField(const Input& in) {
  Door& d = Current();
  DoorState& s = d.state;
  platform::Clock& clock = TheClock();
  s.answer.clear();
  s.answerTimedOut = false;
  // No activity is noted here: a prompt asked again (the catalogue, the
  // additional-purchase question after a time-out) does not make an idle
  // caller active. The idle limit counts from his last key.
  Entry e{in, clock.Now(), 0, {}, 0, {}};
  PrintText(in.prompt, {.fg = in.promptFg, .bg = in.promptBg,
                        .row = in.promptRow, .col = in.promptCol,
                        .markup = true});
  e.startCol = s.col;
  for (;;) {
    TimeWatch();
    RefreshStatusOnTheHalfMinute();
    if (clock.StopRequested()) CarrierLost();
    int received = 0;
    if (!d.callerKeysAhead.empty()) {  // read ahead by the key reader
      received = static_cast<unsigned char>(d.callerKeysAhead.front());
      d.callerKeysAhead.erase(0, 1);
    } else if (!s.localMode) {
      if (d.port.ComNoCarrier()) CarrierLost();
      received = d.port.ComReadChar();
    }
    int key = d.console.ReadKey();
    int local = key & 0xFF;  // 0 for an extended key
    if (received != 0 || key != 0) NoteActivity();  // Enter and backspace too
    if (key == 0 && received != 0) {
      if (TakeArrivedKeys(e, received)) return s.answer;
    } else if (IsErase(received) || (key != 0 && IsErase(local))) {
      Backspace(e);
    } else if (received == 13 || (key != 0 && local == 13)) {
      Finish(e);
      return s.answer;
    } else if (local >= 32 || received >= 32) {
      if (Accept(e, static_cast<char>(local >= 32 ? local : received))) {
        Finish(e);
        return s.answer;
      }
    }
    if (key != 0) {
      NoteActivity();
      s.lastKeyCode = key;
      HandleSysopKey(key);
      if (s.inChat && key == 27) {
        s.answer = "\x1b";
        return s.answer;
      }
    }
    if (TimedOut(e)) {
      s.answer = "-1";
      s.answerTimedOut = true;
      return s.answer;
    }
    if (received == 0 && key == 0 && !LineHasMore()) {
      WaitForAnything(NextWake(e));
    }
  }
}

void TimeWatch() {
  Door& d = Current();
  DoorState& s = d.state;
  platform::Millis now = TheClock().Now();
  if (s.lastActivityMs <= 0) {
    s.lastActivity = SecondsOfDay();
    s.lastActivityMs = now;
  }
  platform::Millis idle = (now - s.lastActivityMs) / 1000;
  if (s.idleLimitSeconds < 60) s.idleLimitSeconds = 300;
  if (idle > s.idleLimitSeconds) {
    NewLines(2);
    PrintText("Keyboard timeout after" +
                  dropfile::SpacedNumber(s.idleLimitSeconds / 60) + "." +
                  std::to_string(s.idleLimitSeconds % 60 * 100 / 60) +
                  " minutes . . .",
              {.fg = 12, .beep = true, .newline = true, .centre = true});
    Delay(3);
    DoorExit("Y");
  }
  if (s.minutesLeft < 2) {
    NewLines(1);
    PrintText("Sorry, but your time has expired!",
              {.fg = 12, .beep = true, .newline = true, .centre = true});
    DoorExit("Y");
  }
  if (d.console.screen().cursorRow != s.row ||
      d.console.screen().cursorCol != s.col)
    d.console.MoveCursor(s.row, s.col);
  if (PortResetDue(s, idle)) ResetPort();
}

void FlushInput(int which) {
  Door& d = Current();
  if (which != 2) d.port.ComPurgeInput();
  if (which != 1)
    while (d.console.ReadKey() != 0) {
    }
}

}  // namespace door
