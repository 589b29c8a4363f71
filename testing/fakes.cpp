// The fakes of the machine.
#include "testing/fakes.h"

#include <algorithm>
#include <stdexcept>

#include "platform/files.h"
#include "platform/linux/process_runner.h"

namespace testing_fakes {
namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d) {
  // The year is counted from March, so a leap day falls at its end and no month length depends on
  // it. 1970-01-01 becomes year 1969, day 306: 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil; it fills in the date only, and Local sets the clock fields.
platform::CivilTime CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. The last term keeps an era's final day in year
  // 399: for doe 146096 it gives 145999 / 365 = 399, where 146000 would give 400.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  platform::CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  return t;
}

constexpr Millis kRunaway = 72LL * 3600 * 1000;  // no scripted call lasts this long

}  // namespace

FakeClock::FakeClock(platform::CivilTime start) : start_(start) {}

platform::CivilTime FakeClock::Local() {
  Millis wall = Elapsed();
  // A change of the wall clock shifts only what Local reports; now_, which waits and due times
  // use, is untouched.
  for (const auto& [when, delta] : wallChanges_)
    if (now_ >= when) wall += delta;
  Millis ms = wall + start_.millisecond +
              1000LL * (start_.hour * 3600 + start_.minute * 60 + start_.second);
  // Floor division: a wall clock set back may reach the day before.
  Millis dayOffset = ms / 86'400'000 - (ms % 86'400'000 < 0 ? 1 : 0);
  long days = DaysFromCivil(start_.year, start_.month, start_.day) +
              static_cast<long>(dayOffset);
  // Leaves ms within one day: -1 has day offset -1 and becomes 86,399,999, which is 23:59:59.999
  // of the day before.
  ms -= dayOffset * 86'400'000;
  platform::CivilTime t = CivilFromDays(days);
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

// Jumps to the next event or to the end of the wait. A door that keeps
// waiting while its input is already due is given time anyway, so a fault in
// the door shows as a failed test, not a hang.
void FakeClock::Wait(Millis timeout) {
  ++waits;
  if (Elapsed() > kRunaway) throw std::runtime_error("scripted call ran away");
  Millis target = now_ + std::max<Millis>(timeout, 0);
  Millis next = nextEvent ? nextEvent() : kNever;
  next = std::min(next, stopAt);
  if (next <= now_) {
    // The first 99 such waits in a row return with the time unchanged, so the door can read what
    // is due; the 100th runs its full timeout.
    if (++idleWaits_ < 100) return;
    next = target;  // due input the door is not reading (its port is closed)
  }
  idleWaits_ = 0;
  now_ = std::max(now_, std::min(target, next));
  // A wait of zero still costs one millisecond, or a loop that only polls would never reach the
  // next event or the runaway limit.
  if (now_ == target && timeout <= 0) ++now_;
}

FakeLine::FakeLine(FakeClock& clock)
    : clock_(clock) {
  // The terminal's answer to a cursor request comes back as typed input 40 ms later. The callback
  // holds `this`, so the line must stay where it was built.
  callerTerminal.device().onReply = [this](const std::string& reply) {
    if (answersCursorRequest) Type(clock_.Elapsed() + 40, reply);
  };
}

int FakeLine::Open(const platform::LineOptions& options) {
  if (vanishesOnDrop && !Carrier())
    throw platform::FileError{platform::kPathNotFound, "/dev/ttyS0"};
  // SetDtr later reads these options to tell a channel from a modem.
  lastOptions = options;
  open_ = true;
  events.push_back("open");
  return options.channel ? openStatus : 0;
}

void FakeLine::Close() {
  open_ = false;
  events.push_back("close");
}

// Joins entries that are due until the buffer is full; the rest of a split entry stays in front.
// With room for 4, "abc" and "def" give "abcd" and leave "ef".
std::size_t FakeLine::Read(std::span<std::uint8_t> buffer) {
  std::size_t n = 0;
  while (n < buffer.size() && !incoming_.empty() &&
         incoming_.front().first <= clock_.Now()) {
    std::string& bytes = incoming_.front().second;
    std::size_t take = std::min(bytes.size(), buffer.size() - n);
    std::copy_n(bytes.begin(), take, buffer.begin() + static_cast<long>(n));
    bytes.erase(0, take);
    n += take;
    if (bytes.empty()) incoming_.pop_front();
  }
  // The end is seen only by a read that gets nothing, so bytes already due are delivered before
  // the carrier goes.
  if (n == 0 && clock_.Now() >= closesAt) endOfFile_ = true;
  return n;
}

void FakeLine::DiscardInput() {
  while (!incoming_.empty() && incoming_.front().first <= clock_.Now())
    incoming_.pop_front();
}

bool FakeLine::Write(std::string_view bytes) {
  if (!Carrier()) return false;
  sent.append(bytes);
  ++writes;
  callerTerminal.Write(bytes);
  return true;
}

bool FakeLine::Carrier() {
  return !hungUp_ && !endOfFile_ && clock_.Now() < dropAt &&
         !clock_.StopRequested();
}

void FakeLine::SetDtr(bool raised) {
  events.push_back(raised ? "dtr 1" : "dtr 0");
  // A channel ends when DTR drops; a modem still takes its commands.
  if (!raised && lastOptions.channel) hungUp_ = true;
}

bool FakeLine::EndCall() {
  events.push_back("end call");
  if (callEnds) hungUp_ = true;
  return callEnds;
}

void FakeLine::Type(Millis at, std::string bytes) {
  auto entry = std::make_pair(clock_.At(at), std::move(bytes));
  // upper_bound puts an entry behind those of the same time, so input typed for one moment keeps
  // its order. Read and NextEvent look only at the front and need the queue sorted.
  auto it = std::upper_bound(
      incoming_.begin(), incoming_.end(), entry,
      [](const auto& a, const auto& b) { return a.first < b.first; });
  incoming_.insert(it, std::move(entry));
}

Millis FakeLine::NextEvent() const {
  Millis next = incoming_.empty() ? kNever : incoming_.front().first;
  // A drop that has passed is no longer an event, else each later wait would count as idle.
  // closesAt stays due until a read has noticed it.
  if (dropAt > clock_.Now()) next = std::min(next, dropAt);
  if (!endOfFile_) next = std::min(next, closesAt);
  return next;
}

void FakeConsole::Press(Millis at, int key) {
  auto entry = std::make_pair(clock_.At(at), key);
  auto it = std::upper_bound(
      keys_.begin(), keys_.end(), entry,
      [](const auto& a, const auto& b) { return a.first < b.first; });
  keys_.insert(it, entry);
}

// Returns 0 when no key is due yet, and takes one key a call.
int FakeConsole::ReadKey() {
  if (keys_.empty() || keys_.front().first > clock_.Now()) return 0;
  int key = keys_.front().second;
  keys_.pop_front();
  return key;
}

Millis FakeConsole::NextEvent() const {
  return keys_.empty() ? kNever : keys_.front().first;
}

bool FakeNodeLock::Take(const std::string& path) {
  events.push_back("take " + path);
  // A second take neither restarts the wait nor notes another; it only asks again.
  if (held_ || waiting_) return Held();
  waiting_ = true;
  if (!Held()) events.push_back("wait");
  return held_;
}

bool FakeNodeLock::Held() {
  // The lock changes hands only when asked: Held turns a wait into possession once freeAt is
  // reached, and notes it once.
  if (waiting_ && clock_.Now() >= freeAt) {
    waiting_ = false;
    held_ = true;
    events.push_back("held");
  }
  return held_;
}

void FakeNodeLock::Release() {
  if (held_ || waiting_) events.push_back("release");
  held_ = false;
  waiting_ = false;
}

bool FakeRunner::Finds(const platform::Command& command) {
  // The search works on a copy that carries the scripted PATH, empty when the script sets none.
  platform::Command withPath = command;
  if (env != nullptr) {
    auto path = env->find("PATH");
    withPath.environment.emplace_back("PATH", path == env->end() ? "" : path->second);
  }
  return platform::posix::FindsProgram(withPath);
}

ScriptedSystem::ScriptedSystem() : line_(clock_), console_(clock_), lock_(clock_) {
  runner_.env = &env;
  // Waits jump to the earliest event of line, console and lock, so one clock drives all three.
  clock_.nextEvent = [this] {
    return std::min({line_.NextEvent(), console_.NextEvent(), lock_.NextEvent()});
  };
}

platform::Line& ScriptedSystem::line(bool channel) {
  lineChannels.push_back(channel);
  return line_;
}

platform::Console& ScriptedSystem::console(platform::ConsoleRole role, bool) {
  consoleRoles.push_back(role);
  return console_;
}

std::string ScriptedSystem::GetEnv(std::string_view name) {
  auto it = env.find(name);
  // An unset variable reads the same as an empty one.
  return it == env.end() ? std::string() : it->second;
}

}  // namespace testing_fakes
