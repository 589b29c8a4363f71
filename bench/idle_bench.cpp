// What a door costs while it waits, how fast it echoes, and how fast it
// notices a hang-up: the programs are run the way a BBS runs a native door,
// on a pseudo-terminal in channel mode and on a TCP connection on 127.0.0.1
// named in DOOR32.SYS (telnet on), and for the hang-up also on a socket
// pair, two pipes and a pseudo-terminal as the COM device.
//
//   idle-bench BIN_DIR EXAMPLE_BBS_DIR [idle-seconds] [keys] [hang-up runs]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_door.h"
#include "tests/line_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

using bench::Child;
using bench::Finish;
using bench::Spawn;

// Reads until `needle` has been seen in what arrived since the call began.
bool ReadUntil(int fd, const std::string& needle, int timeoutMs = 10000) {
  std::string seen;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (seen.find(needle) == std::string::npos) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void Type(int fd, const std::string& bytes) {
  if (write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
}

// Answers the door's cursor-position request as an ANSI terminal with its
// cursor at the top left, then the UTF-8 question that follows, whose
// character of two bytes moves a CP437 terminal two columns and a UTF-8
// terminal one.
void AnswerUtf8Question(int fd, bool utf8) {
  Type(fd, "\x1b[1;1R");
  if (!ReadUntil(fd, "\xC3\xA9\x1b[6n")) std::fprintf(stderr, "no UTF-8 question\n");
  Type(fd, utf8 ? "\x1b[1;2R" : "\x1b[1;3R");
}

// The whole terminal check, from the door's first request on.
void AnswerTerminalCheck(int fd, bool utf8) {
  if (!ReadUntil(fd, "\x1b[6n")) std::fprintf(stderr, "no terminal check\n");
  AnswerUtf8Question(fd, utf8);
}

// A scratch copy of the example BBS with the call made remote.
std::string PrepareBbs(const std::string& example) {
  std::string dir = bench::CopyBbsForRemoteCall(example, "/tmp/door-bench");
  // The same BBS handing the door a telnet socket.
  std::ofstream(dir + "/DOOR32.CFG", std::ios::binary)
      << "door32.sys\nExample BBS\nPat\nSysop\n";
  std::ofstream(dir + "/door32.sys", std::ios::binary) << line_harness::TcpDoor32Sys();
  return dir;
}

// A door on a TCP connection (telnet on), at `prompt`, the caller having
// answered the offers and the terminal check as a telnet client does.
std::unique_ptr<line_harness::LineDoor> StartOnTcp(const std::string& door,
                                                   const std::string& dir,
                                                   const std::string& prompt) {
  auto line = std::make_unique<line_harness::LineDoor>(
      line_harness::LineKind::kTcp, std::vector<std::string>{door, "DOOR32.CFG", "/FD"},
      dir);
  if (!line->WaitFor("\x1b[6n", 10000)) std::fprintf(stderr, "no terminal check on tcp\n");
  line->Type("\xff\xfd\x01\xff\xfd\x03\x1b[1;1R");
  if (!line->WaitFor(prompt, 10000)) std::fprintf(stderr, "no prompt on tcp\n");
  return line;
}

Child StartAtPrompt(const std::string& door, const std::string& dir, const std::string& prompt) {
  Child child = Spawn({door, "DOOR.CFG", "/FD"}, dir);
  if (!ReadUntil(child.master, "\x1b[6n")) std::fprintf(stderr, "no terminal check\n");
  AnswerUtf8Question(child.master, false);
  if (!ReadUntil(child.master, prompt)) std::fprintf(stderr, "no prompt\n");
  return child;
}

struct Usage {
  double cpuSeconds = 0;
  long switches = 0;
};

// CPU time from the scheduler's own account (nanoseconds), and the context
// switches of the process.
Usage UsageOf(pid_t pid) {
  Usage usage;
  usage.cpuSeconds = bench::CpuSecondsOf(pid);
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      usage.switches += std::atol(line.substr(line.find(':') + 1).c_str());
  }
  return usage;
}

void PrintIdle(const char* where, int seconds, const Usage& before, const Usage& after) {
  double cpu = after.cpuSeconds - before.cpuSeconds;
  std::printf("idle at the prompt for %d s (%s): CPU %.6f s (%.5f %% of a core), "
              "%ld context switches (%.3f a second)\n",
              seconds, where, cpu, cpu / seconds * 100, after.switches - before.switches,
              static_cast<double>(after.switches - before.switches) / seconds);
}

// Says what the next figure measures, and that it takes a while.
void Waiting(const char* what, int seconds) {
  std::printf("%s: the door's CPU time and context switches while it waits at its prompt, "
              "from the kernel's account; %d s, please wait ...\n",
              what, seconds);
  std::fflush(stdout);
}

void IdleCost(const std::string& bin, const std::string& dir, int seconds) {
  Waiting("idle cost on a pseudo-terminal", seconds);
  Child door = StartAtPrompt(bin + "/sample-door", dir, "Press a key (G = goodbye): ");
  Usage before = UsageOf(door.pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  Usage after = UsageOf(door.pid);
  Finish(door);
  PrintIdle("pty", seconds, before, after);
}

void IdleCostTcp(const std::string& bin, const std::string& dir, int seconds) {
  Waiting("idle cost on a telnet connection", seconds);
  auto door = StartOnTcp(bin + "/sample-door", dir, "Press a key (G = goodbye): ");
  Usage before = UsageOf(door->pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  Usage after = UsageOf(door->pid());
  PrintIdle("tcp-telnet", seconds, before, after);
}

struct Stats {
  double median, p99, max;
};

Stats StatsOf(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) { return samples[static_cast<std::size_t>(q * (samples.size() - 1))]; };
  return {at(0.5), at(0.99), samples.back()};
}

// Key to echo: each key is typed and timed until its echo has arrived. A
// UTF-8 caller types e acute, which comes back as the same two bytes.
std::vector<double> EchoTimes(int master, int keys, const std::string& after,
                              bool utf8 = false) {
  std::vector<double> times;
  for (int i = 0; i < keys; ++i) {
    std::string key = utf8 ? "\xC3\xA9" : std::string(1, static_cast<char>('a' + i % 26));
    auto start = Clock::now();
    Type(master, key);
    if (!ReadUntil(master, key + after, 2000)) break;
    times.push_back(MicrosSince(start));
  }
  return times;
}

// One key typed and timed until its echo (ending in `after`) is back.
double OneEcho(int fd, char key, const std::string& after) {
  auto start = Clock::now();
  Type(fd, std::string(1, key));
  if (!ReadUntil(fd, std::string(1, key) + after, 2000)) return -1;
  return MicrosSince(start);
}

// The door and the floor (the bare raw echo loop, bench/bare_echo.cpp) on
// pseudo-terminals side by side, a key to each in turn, so both meet the
// same load of the machine.
void EchoBesideFloor(const std::string& bin, const std::string& dir, int keys,
                     std::vector<double>& door, std::vector<double>& bare) {
  Child echo = StartAtPrompt(bin + "/echo-door", dir, "> ");
  Child floor = Spawn({bin + "/bare-echo"}, "/");
  if (!ReadUntil(floor.master, "> ")) std::fprintf(stderr, "the bare loop shows no prompt\n");
  for (int i = 0; i < keys; ++i) {
    char key = static_cast<char>('a' + i % 26);
    double d = OneEcho(echo.master, key, "\x1b[0m");
    double b = OneEcho(floor.master, key, "");
    if (d < 0 || b < 0) break;
    door.push_back(d);
    bare.push_back(b);
  }
  Finish(echo);
  Finish(floor);
}

// A plain echo loop on a TCP connection on the loopback address.
std::vector<double> BareTcpTimes(int keys) {
  auto [door, caller] = line_harness::LoopbackConnection();
  if (door < 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    char ch;
    while (read(door, &ch, 1) == 1)
      if (write(door, &ch, 1) != 1) break;
    _exit(0);
  }
  close(door);
  std::vector<double> times = EchoTimes(caller, keys, "");
  close(caller);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return times;
}

void PrintEcho(const char* where, const char* bareWhere, int keys,
               const std::vector<double>& echo, const std::vector<double>& bare) {
  if (echo.size() < static_cast<std::size_t>(keys) || bare.empty()) {
    std::printf("echo (%s): only %zu of %d keys came back\n", where, echo.size(), keys);
    return;
  }
  Stats d = StatsOf(echo), b = StatsOf(bare);
  std::printf("key to echo over %d keys (%s): door median %.1f us, p99 %.1f us, max %.1f us\n",
              keys, where, d.median, d.p99, d.max);
  std::printf("bare %s round trip: median %.1f us, p99 %.1f us, max %.1f us\n", bareWhere,
              b.median, b.p99, b.max);
  std::printf("door / bare (%s): median %.2f, p99 %.2f\n", where, d.median / b.median,
              d.p99 / b.p99);
}

void EchoLatency(const std::string& bin, const std::string& dir, int keys) {
  std::printf("key to echo: from a key typed to its echo back at the caller's end, the "
              "door's echo field beside the floor, a key to each in turn\n");
  std::vector<double> echo, bare;
  EchoBesideFloor(bin, dir, keys, echo, bare);
  PrintEcho("pty", "pseudo-terminal (bare echo loop)", keys, echo, bare);
  auto tcp = StartOnTcp(bin + "/echo-door", dir, "> ");
  std::vector<double> tcpEcho = EchoTimes(tcp->callerOutput(), keys, "\x1b[0m");
  tcp.reset();
  PrintEcho("tcp-telnet", "loopback TCP", keys, tcpEcho, BareTcpTimes(keys));
}

// The caller's hang-up at the prompt to the end of the process (the drop
// file handed back), on each kind of line: the BBS's SIGHUP, and the line
// simply closing (a pseudo-terminal's master or the socket closed, the pipe
// to the door closed while its output is still read).
void HangUpTimes(const std::string& bin, const std::string& dir, int runs) {
  using line_harness::LineDoor;
  using line_harness::LineKind;
  std::printf("hang-up at the prompt to end of process (the drop file handed back), by "
              "the BBS's SIGHUP or the line closing, %d runs each:\n", runs);
  for (LineKind kind : {LineKind::kPty, LineKind::kSocketPair, LineKind::kPipe,
                        LineKind::kDevicePty, LineKind::kTcp}) {
    std::printf("  %-11s", line_harness::NameOf(kind));
    for (bool signal : {true, false}) {
      std::vector<double> times;
      int failed = 0;
      for (int i = 0; i < runs; ++i) {
        std::vector<std::string> argv{bin + "/sample-door",
                                      kind == LineKind::kTcp ? "DOOR32.CFG" : "DOOR.CFG"};
        if (kind != LineKind::kDevicePty) argv.push_back("/FD");
        LineDoor door(kind, argv, dir);
        if (!door.WaitFor("\x1b[6n", 10000)) {
          ++failed;
          continue;
        }
        door.Type("\x1b[1;1R");
        if (!door.WaitFor("\xC3\xA9\x1b[6n", 10000)) {
          ++failed;
          continue;
        }
        door.Type("\x1b[1;3R");  // the UTF-8 question, answered as CP437
        if (!door.WaitFor("Press a key (G = goodbye): ", 10000)) {
          ++failed;
          continue;
        }
        auto start = Clock::now();
        if (signal) {
          door.Signal(SIGHUP);
        } else {
          door.CloseLine();
        }
        // Not reading meanwhile: a read that finds the line closed would
        // sleep a millisecond, and the farewell fits the line's buffer.
        if (door.WaitExit(60000, false) != 0) ++failed;
        times.push_back(
            std::chrono::duration<double, std::milli>(door.ended() - start).count());
      }
      if (times.empty()) {
        std::printf("  %s: no run came to its prompt", signal ? "SIGHUP" : "closed");
        continue;
      }
      Stats t = StatsOf(times);
      std::printf("  %s: median %6.2f ms, max %7.2f ms", signal ? "SIGHUP" : "closed",
                  t.median, t.max);
      if (failed > 0) std::printf(" (%d runs failed)", failed);
    }
    std::printf("\n");
  }
  // The floor on the same lines: the bare echo loop, which SIGHUP kills and
  // a closed line ends at its next read.
  std::printf("  floor (bare echo loop, %d runs each):\n", runs);
  for (LineKind kind : {LineKind::kPty, LineKind::kSocketPair, LineKind::kPipe}) {
    std::printf("  %-11s", line_harness::NameOf(kind));
    for (bool signal : {true, false}) {
      std::vector<double> times;
      for (int i = 0; i < runs; ++i) {
        LineDoor floor(kind, {bin + "/bare-echo"}, dir);
        if (!floor.WaitFor("> ", 10000)) continue;
        auto start = Clock::now();
        if (signal) {
          floor.Signal(SIGHUP);
        } else {
          floor.CloseLine();
        }
        floor.WaitExit(60000, false);
        times.push_back(
            std::chrono::duration<double, std::milli>(floor.ended() - start).count());
      }
      if (times.empty()) continue;
      Stats t = StatsOf(times);
      std::printf("  %s: median %6.2f ms, max %7.2f ms", signal ? "SIGHUP" : "closed",
                  t.median, t.max);
    }
    std::printf("\n");
  }
}

// A caller on a UTF-8 terminal: what the door costs while it waits, and
// how fast it echoes a letter of two bytes, which it decodes and encodes.
void Utf8Caller(const std::string& bin, const std::string& dir, int seconds, int keys) {
  Waiting("idle cost with a UTF-8 caller", seconds);
  Child door = Spawn({bin + "/sample-door", "DOOR.CFG", "/FD"}, dir);
  AnswerTerminalCheck(door.master, true);
  if (!ReadUntil(door.master, "Press a key (G = goodbye): ")) std::fprintf(stderr, "no prompt\n");
  Usage before = UsageOf(door.pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  Usage after = UsageOf(door.pid);
  Finish(door);
  double cpu = after.cpuSeconds - before.cpuSeconds;
  std::printf("idle at the prompt for %d s, UTF-8 caller: CPU %.6f s (%.5f %% of a core), "
              "%ld context switches (%.3f a second)\n",
              seconds, cpu, cpu / seconds * 100, after.switches - before.switches,
              static_cast<double>(after.switches - before.switches) / seconds);
  Child echo = Spawn({bin + "/echo-door", "DOOR.CFG", "/FD"}, dir);
  AnswerTerminalCheck(echo.master, true);
  if (!ReadUntil(echo.master, "> ")) std::fprintf(stderr, "no prompt\n");
  std::vector<double> times = EchoTimes(echo.master, keys, "\x1b[0m", true);
  Finish(echo);
  if (times.size() < static_cast<std::size_t>(keys)) {
    std::printf("echo, UTF-8 caller: only %zu of %d keys came back\n", times.size(), keys);
    return;
  }
  Stats t = StatsOf(times);
  std::printf("key to echo over %d keys, UTF-8 caller typing e acute: median %.1f us, "
              "p99 %.1f us, max %.1f us\n",
              keys, t.median, t.p99, t.max);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: idle-bench BIN_DIR EXAMPLE_BBS_DIR [idle-seconds] [keys] [runs]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string bin = fs::absolute(argv[1]).string();
  int seconds = argc > 3 ? std::atoi(argv[3]) : 30;
  int keys = argc > 4 ? std::atoi(argv[4]) : 2000;
  int runs = argc > 5 ? std::atoi(argv[5]) : 20;
  std::string dir = PrepareBbs(argv[2]);
  IdleCost(bin, dir, seconds);
  IdleCostTcp(bin, dir, seconds);
  EchoLatency(bin, dir, keys);
  HangUpTimes(bin, dir, runs);
  Utf8Caller(bin, dir, seconds, keys);
  fs::remove_all(dir);
  return 0;
}
