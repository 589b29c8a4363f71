// What a node costs and how the door meets the moments a BBS cares about,
// each beside the floor (bench/bare_echo.cpp: a bare raw echo loop;
// bench/bare_show.cpp: a bare loop writing a file to a raw terminal),
// measured side by side in one run, and beside the other door kit's figures
// as the README quotes them (that kit is not built here): the memory of a
// door waiting at its prompt, the start-up to its first question, many
// lines closed at once, a whole purchase on a pseudo-terminal, and a large
// screen file sent to the caller. Each line ends with the ratio the README
// aims at.
//
//   node-bench BIN_DIR EXAMPLE_BBS_DIR MERCADOR_EXAMPLE_DIR [nodes] [runs]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_door.h"

namespace {

// The other door kit's figures, measured beside this door on one machine
// and quoted in the README ("What a node costs"); only ratios carry over to
// another run.
constexpr double kPeerPssKb = 126;       // a node's PSS, 100 nodes at their prompts
constexpr double kPeerHeapKb = 16;       // of it, the heap
// 500 lines closed at once, the drop files already handed back: the other
// kit's time, and this door's in the same run.
constexpr double kPeerClosedMs = 19.5;
constexpr double kDoorClosedThenMs = 19.9;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using bench::Child;
using bench::Spawn;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Reads from `fd` until `needle` has arrived (kept in `seen`), or the time
// is up; false then, or when the line closes first.
bool ReadUntil(int fd, const std::string& needle, std::string& seen, int timeoutMs = 10000) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t from = seen.size() > needle.size() ? seen.size() - needle.size() : 0;
  while (seen.find(needle, from) == std::string::npos) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) return false;
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadUntil(int fd, const std::string& needle, int timeoutMs = 10000) {
  std::string seen;
  return ReadUntil(fd, needle, seen, timeoutMs);
}

void Type(int fd, const std::string& bytes) {
  if (write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
}

// A door started on a pseudo-terminal in channel mode, its terminal check
// answered as a CP437 ANSI terminal's; what it sent so far in `seen`.
Child DoorChecked(const std::vector<std::string>& argv, const std::string& dir,
                  std::string& seen) {
  Child child = Spawn(argv, dir);
  if (!ReadUntil(child.master, "\x1b[6n", seen)) std::fprintf(stderr, "no terminal check\n");
  Type(child.master, "\x1b[1;1R");
  if (!ReadUntil(child.master, "\xC3\xA9\x1b[6n", seen)) std::fprintf(stderr, "no UTF-8 question\n");
  Type(child.master, "\x1b[1;3R");
  return child;
}

void AwaitPrompt(const Child& child, const std::string& prompt, std::string& seen) {
  if (!ReadUntil(child.master, prompt, seen)) std::fprintf(stderr, "no prompt \"%s\"\n", prompt.c_str());
}

// The same, brought to its prompt.
Child DoorAtPrompt(const std::vector<std::string>& argv, const std::string& dir,
                   const std::string& prompt) {
  std::string seen;
  Child child = DoorChecked(argv, dir, seen);
  AwaitPrompt(child, prompt, seen);
  return child;
}

Child BareAtPrompt(const std::string& bin) {
  Child child = Spawn({bin + "/bare-echo"}, "/");
  if (!ReadUntil(child.master, "> ")) std::fprintf(stderr, "the bare loop shows no prompt\n");
  return child;
}

// A copy of the example shop with its BBS files laid out and the caller on
// the line at 38400 (the example is a local call); empty when that fails.
std::string ShopCopy(const std::string& example) {
  std::string name = "/tmp/door-shop-XXXXXX";
  std::string dir = mkdtemp(name.data());
  fs::copy(example, dir, fs::copy_options::recursive);
  std::string make = dir + "/make_bbs.sh >/dev/null";
  if (std::system(make.c_str()) != 0) return {};
  std::ifstream in(dir + "/SFDOORS.DAT", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() > 4) lines[4] = "38400";
  std::ofstream out(dir + "/SFDOORS.DAT", std::ios::binary);
  for (const std::string& line : lines) out << line << "\n";
  return dir;
}

// A field of /proc/PID/smaps_rollup or /proc/PID/status, in kB.
long KbOf(pid_t pid, const char* file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// The resident size of the process's heap, in kB.
long HeapKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  bool heap = false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.find("[heap]") != std::string::npos) {
      heap = true;
    } else if (heap && line.rfind("Rss:", 0) == 0) {
      return std::atol(line.c_str() + 4);
    }
  }
  return 0;
}

struct Memory {
  double rss = 0;
  double pss = 0;
  double own = 0;  // anonymous: what no other process shares, one more node's cost
  double heap = 0;
};

// RSS and PSS of `count` copies side by side, each its median. All are
// started (`start`) before any is awaited at its prompt (`ready`), so that
// a door's pauses on the way pass for all at once.
template <typename Start, typename Ready>
Memory MemoryOf(int count, Start&& start, Ready&& ready) {
  std::vector<Child> children;
  std::vector<std::string> seen(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) children.push_back(start(seen[static_cast<std::size_t>(i)]));
  for (int i = 0; i < count; ++i)
    ready(children[static_cast<std::size_t>(i)], seen[static_cast<std::size_t>(i)]);
  std::vector<double> rss, pss, own, heap;
  for (Child& child : children) {
    rss.push_back(static_cast<double>(KbOf(child.pid, "smaps_rollup", "Rss")));
    pss.push_back(static_cast<double>(KbOf(child.pid, "smaps_rollup", "Pss")));
    own.push_back(static_cast<double>(KbOf(child.pid, "smaps_rollup", "Anonymous")));
    heap.push_back(static_cast<double>(HeapKb(child.pid)));
  }
  for (Child& child : children) bench::Finish(child);
  return {Median(rss), Median(pss), Median(own), Median(heap)};
}

void NodeMemory(const std::string& bin, const std::string& bbs, const std::string& example) {
  constexpr int kCopies = 100;
  std::printf("memory per node: RSS / PSS / anonymous / heap in kB of a program waiting for "
              "the caller, median of %d copies running side by side (PSS shares each page "
              "among its users; anonymous memory is each node's own)\n",
              kCopies);
  Memory sample = MemoryOf(
      kCopies,
      [&](std::string& seen) { return DoorChecked({bin + "/sample-door", "DOOR.CFG", "/FD"}, bbs, seen); },
      [](const Child& child, std::string& seen) {
        AwaitPrompt(child, "Press a key (G = goodbye): ", seen);
      });
  // Each shop node its own drop file, as on a BBS: one node's lock never
  // keeps another waiting.
  std::vector<std::string> shops;
  for (int i = 0; i < kCopies; ++i) shops.push_back(ShopCopy(example));
  std::size_t next = 0;
  Memory shopping = MemoryOf(
      kCopies,
      [&](std::string& seen) {
        return DoorChecked({bin + "/mercador", "MERCADOR.CFG", "/FD"}, shops[next++], seen);
      },
      [](const Child& child, std::string& seen) {
        AwaitPrompt(child, "Press Any Key to Continue", seen);
      });
  for (const std::string& dir : shops) fs::remove_all(dir);
  Memory bare = MemoryOf(
      kCopies, [&](std::string&) { return BareAtPrompt(bin); }, [](const Child&, std::string&) {});
  std::printf("  sample-door %.0f / %.0f / %.0f / %.0f   mercador %.0f / %.0f / %.0f / %.0f   "
              "floor (bare echo loop) %.0f / %.0f / %.0f / %.0f   mercador / floor RSS %.2f, "
              "PSS %.2f\n",
              sample.rss, sample.pss, sample.own, sample.heap, shopping.rss, shopping.pss,
              shopping.own, shopping.heap, bare.rss, bare.pss, bare.own, bare.heap,
              shopping.rss / bare.rss, shopping.pss / bare.pss);
  std::printf("  beside the other kit as quoted (PSS %.0f kB, heap %.0f kB): sample-door PSS "
              "%.2f, mercador PSS %.2f, heap %.2f (aim: 1 or less)\n",
              kPeerPssKb, kPeerHeapKb, sample.pss / kPeerPssKb, shopping.pss / kPeerPssKb,
              shopping.heap / kPeerHeapKb);
}

void StartUp(const std::string& bin, const std::string& bbs, const std::string& shop, int runs) {
  std::printf("start-up: from the fork of the BBS to the first question on the caller's "
              "screen (a door's terminal check, the floor's prompt), median of %d runs\n",
              runs);
  std::vector<double> sample, shopping, bare;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    Child door = Spawn({bin + "/sample-door", "DOOR.CFG", "/FD"}, bbs);
    if (ReadUntil(door.master, "\x1b[6n")) sample.push_back(MsSince(start));
    bench::Finish(door);
    start = Clock::now();
    Child shop_door = Spawn({bin + "/mercador", "MERCADOR.CFG", "/FD"}, shop);
    if (ReadUntil(shop_door.master, "\x1b[6n")) shopping.push_back(MsSince(start));
    bench::Finish(shop_door);
    start = Clock::now();
    Child floor = Spawn({bin + "/bare-echo"}, "/");
    if (ReadUntil(floor.master, "> ")) bare.push_back(MsSince(start));
    bench::Finish(floor);
  }
  std::printf("  sample-door %.2f ms   mercador %.2f ms   floor %.2f ms   sample-door / floor "
              "%.2f, mercador / floor %.2f (aim: 1.1)\n",
              Median(sample), Median(shopping), Median(bare), Median(sample) / Median(bare),
              Median(shopping) / Median(bare));
}

// `nodes` programs on their own pseudo-terminals, each at its prompt; then
// every line closes at once, as when a BBS's modem rack or its network goes
// down. The time runs from the first close to the end of the last process.
template <typename Start>
double AllClosed(int nodes, Start&& start, int& failed) {
  std::vector<Child> children;
  for (int i = 0; i < nodes; ++i) children.push_back(start(i));
  auto begin = Clock::now();
  for (Child& child : children) close(child.master);
  failed = 0;
  for (Child& child : children) {
    int status = 0;
    waitpid(child.pid, &status, 0);
    // The floor dies of the hang-up's SIGHUP; a door ends by itself.
    if (!WIFEXITED(status) && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP)) ++failed;
  }
  return MsSince(begin);
}

void MassHangUp(const std::string& bin, const std::string& example, int nodes) {
  std::printf("%d lines closed at once: from the first pseudo-terminal closed to the end "
              "of the last of %d programs that waited at their prompts, each door handing "
              "its own drop file back; median of 3 rounds\n",
              nodes, nodes);
  std::vector<std::string> dirs;
  for (int i = 0; i < nodes; ++i) dirs.push_back(bench::CopyBbsForRemoteCall(example, "/tmp/door-node"));
  int doorFailed = 0, bareFailed = 0;
  std::vector<double> doors, bares;
  for (int round = 0; round < 3; ++round) {
    int failed = 0;
    doors.push_back(AllClosed(nodes, [&](int i) {
      return DoorAtPrompt({bin + "/sample-door", "DOOR.CFG", "/FD"}, dirs[i],
                          "Press a key (G = goodbye): ");
    }, failed));
    doorFailed += failed;
    bares.push_back(AllClosed(nodes, [&](int) { return BareAtPrompt(bin); }, failed));
    bareFailed += failed;
  }
  const double door = Median(doors), bare = Median(bares);
  int torn = 0;
  for (const std::string& dir : dirs) {
    std::ifstream in(dir + "/DOOR.SYS", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().rfind("COM1:", 0) != 0 || text.str().size() < 100) ++torn;
    fs::remove_all(dir);
  }
  std::printf("  sample-door %.1f ms   floor %.1f ms   door / floor %.2f (the other kit as "
              "quoted: %.1f ms where the door took %.1f; aim: the door at or below it)",
              door, bare, door / bare, kPeerClosedMs, kDoorClosedThenMs);
  if (doorFailed + bareFailed + torn > 0)
    std::printf("   (%d doors and %d loops ended abnormally, %d drop files not whole)", doorFailed,
                bareFailed, torn);
  std::printf("\n");
}

// The example shop on a pseudo-terminal: the caller buys the 60 minutes of
// the time bank by card, wants no receipt and no other item, and leaves.
// The door's CPU time from its start to its end (the kernel's account of
// the process), and its writes to the line.
struct Purchase {
  double cpuMs = -1;
  double wallMs = 0;
  long writes = -1;
};

Purchase OnePurchase(const std::string& bin, const std::string& dir) {
  Purchase result;
  auto start = Clock::now();
  Child door = Spawn({bin + "/mercador", "MERCADOR.CFG", "/FD"}, dir);
  std::string seen;
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"\x1b[6n", "\x1b[12;1R"},
      {"\xC3\xA9\x1b[6n", "\x1b[12;3R"},
      {"Press Any Key to Continue", "x"},
      {"ENTER: ", "3\r"},
      {"Is this correct [Y/n]? ", "y"},
      {"for credit card: ", "p"},
      {"Press Enter to Continue", "\r"},
      {"as it appears on the account: ", "Alice\r"}, {"correct [Y/n]", "y"},
      {"as it appears on the account: ", "Caller\r"}, {"correct [Y/n]", "y"},
      {"your street address: ", "1 Elm Street\r"}, {"correct [Y/n]", "y"},
      {"your city: ", "Portland\r"}, {"correct [Y/n]", "y"},
      {"your state abbreviation: ", "OR"}, {"correct [Y/n]", "y"},
      {"(For USA press ENTER): ", "\r"}, {"correct [Y/n]", "y"},
      {"your zip code: ", "97201\r"}, {"correct [Y/n]", "y"},
      {"daytime phone number: ", "5035550142"}, {"correct [Y/n]", "y"},
      {"credit card number: ", "4111111111111111\r"}, {"correct [Y/n]", "y"},
      {"of your Credit Card: ", "1228\r"}, {"correct [Y/n]", "y"},
      {"Is ALL the above information correct? [Y/N/A] ", "y"},
      {"Would you like a Receipt [y/N]", "n"},
      {"additional purchase? [y/n] ", "n"},
      {"Press Any Key to Continue", "x"},
  };
  for (const auto& [prompt, keys] : steps) {
    std::size_t mark = seen.size();
    if (!ReadUntil(door.master, prompt, seen)) {
      std::fprintf(stderr, "purchase: no \"%s\" after: %s\n", prompt.c_str(),
                   seen.substr(mark > 200 ? mark - 200 : 0).c_str());
      bench::Finish(door);
      return result;
    }
    seen.erase(0, seen.size() > 64 ? seen.size() - 64 : 0);
    Type(door.master, keys);
  }
  // The closing file's last key: the door's writes so far, then its end.
  std::size_t mark = seen.size();
  if (ReadUntil(door.master, "Press Any Key to Continue", seen) && seen.size() > mark) {
    result.writes = KbOf(door.pid, "io", "syscw");
    Type(door.master, "x");
  }
  while (ReadUntil(door.master, "\x01\x02never", seen, 5000)) {
  }
  rusage usage{};
  int status = 0;
  wait4(door.pid, &status, 0, &usage);
  result.wallMs = MsSince(start);
  close(door.master);
  result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return result;
}

// The floor's CPU time for a start, a prompt and an end on a pseudo-terminal.
double BareCpuMs(const std::string& bin) {
  Child floor = BareAtPrompt(bin);
  close(floor.master);
  rusage usage{};
  int status = 0;
  wait4(floor.pid, &status, 0, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The first purchase of a new shop makes its files (the charge file, the
// log, the journal's directory, the locks); a later one finds them there,
// as every purchase on a board that has sold before does.
void WholePurchase(const std::string& bin, const std::string& shop, int runs) {
  std::printf("a whole purchase on a pseudo-terminal (the example shop's time bank, paid by "
              "card): the door's CPU time from start to end and its writes, median of %d; "
              "the first purchase of a new shop, then a second one in it; the floor starts, "
              "prompts and ends\n",
              runs);
  std::vector<double> first, later, wall, bare, writes;
  for (int i = 0; i < runs; ++i) {
    const std::string dir = ShopCopy(shop);
    if (dir.empty()) continue;
    const Purchase one = OnePurchase(bin, dir);
    const Purchase two = one.cpuMs < 0 ? Purchase{} : OnePurchase(bin, dir);
    fs::remove_all(dir);
    if (two.cpuMs < 0) continue;
    first.push_back(one.cpuMs);
    later.push_back(two.cpuMs);
    wall.push_back(one.wallMs);
    writes.push_back(static_cast<double>(one.writes));
    bare.push_back(BareCpuMs(bin));
  }
  if (first.empty()) {
    std::printf("  the purchase did not go through\n");
    return;
  }
  std::printf("  mercador CPU %.2f ms first, %.2f ms later (%.0f writes to the line, %.0f ms "
              "wall with the caller's typing)   floor CPU %.2f ms   door / floor %.1f first, "
              "%.1f later (aim: 3 / 2.5)\n",
              Median(first), Median(later), Median(writes), Median(wall), Median(bare),
              Median(first) / Median(bare), Median(later) / Median(bare));
}

// An ANSI screen file of `bytes`: rows of 79 coloured blocks and a cursor
// move, as drawing programs save them.
std::string AnsiFile(std::size_t bytes) {
  std::string text = "\x1b[2J\x1b[A";
  for (int row = 0; text.size() < bytes; ++row) {
    text += "\x1b[1;3" + std::to_string(row % 8) + ";4" + std::to_string((row / 8) % 8) + "m";
    for (int col = 0; col < 79; ++col) text += static_cast<char>(0xB0 + (row + col) % 4);
    text += "\x1b[0m\r\n";
  }
  return text;
}

void FileDisplay(const std::string& bin, const std::string& bbs, int runs) {
  const std::size_t size = 2 * 1024 * 1024;
  const std::string file = bbs + "/LARGE.ANS";
  std::ofstream(file, std::ios::binary) << AnsiFile(size);
  const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
  std::printf("a %.1f MB ANSI screen file to the caller on a pseudo-terminal: from the door's "
              "last question to its next prompt, read by the caller as fast as it comes, and "
              "the peak RSS; beside the floor (a bare loop writing the file to a raw "
              "pseudo-terminal, bench/bare_show.cpp) and cat; median of %d\n",
              mb, runs);
  std::vector<double> door, floor, cat, doorPeak, floorPeak, catPeak;
  for (int i = 0; i < runs; ++i) {
    setenv("SHOW_FILE", file.c_str(), 1);
    Child show = Spawn({bin + "/show-door", "DOOR.CFG", "/FD"}, bbs);
    unsetenv("SHOW_FILE");
    std::string seen;
    bool ok = ReadUntil(show.master, "\x1b[6n", seen);
    Type(show.master, "\x1b[1;1R");
    ok = ok && ReadUntil(show.master, "\xC3\xA9\x1b[6n", seen);
    auto start = Clock::now();
    Type(show.master, "\x1b[1;3R");
    seen.clear();
    ok = ok && ReadUntil(show.master, "shown> ", seen, 60000);
    if (ok) {
      door.push_back(MsSince(start));
      doorPeak.push_back(static_cast<double>(KbOf(show.pid, "status", "VmHWM")));
    }
    bench::Finish(show);
    setenv("SHOW_FILE", file.c_str(), 1);
    Child loop = Spawn({bin + "/bare-show"}, bbs);
    unsetenv("SHOW_FILE");
    seen.clear();
    if (ReadUntil(loop.master, "> ", seen)) {
      start = Clock::now();
      Type(loop.master, "x");
      seen.clear();
      if (ReadUntil(loop.master, "shown> ", seen, 60000)) {
        floor.push_back(MsSince(start));
        floorPeak.push_back(static_cast<double>(KbOf(loop.pid, "status", "VmHWM")));
      }
    }
    bench::Finish(loop);
    start = Clock::now();
    Child reader = Spawn({"/bin/cat", file}, bbs);
    while (ReadUntil(reader.master, "\x01\x02never", seen, 2000)) {
    }
    rusage usage{};
    int status = 0;
    wait4(reader.pid, &status, 0, &usage);
    cat.push_back(MsSince(start));
    catPeak.push_back(static_cast<double>(usage.ru_maxrss));
    close(reader.master);
  }
  fs::remove(file);
  if (door.empty()) {
    std::printf("  the door did not show the file\n");
    return;
  }
  std::printf("  door %.1f MB/s (peak RSS %.0f kB)   floor %.1f MB/s (peak RSS %.0f kB)   cat "
              "%.1f MB/s (peak RSS %.0f kB)   door / floor %.2f (aim: 0.95 or better, memory "
              "flat)\n",
              mb / (Median(door) / 1e3), Median(doorPeak), mb / (Median(floor) / 1e3),
              Median(floorPeak), mb / (Median(cat) / 1e3), Median(catPeak),
              Median(floor) / Median(door));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: node-bench BIN_DIR EXAMPLE_BBS_DIR MERCADOR_EXAMPLE_DIR [nodes] [runs]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string bin = fs::absolute(argv[1]).string();
  int nodes = argc > 4 ? std::atoi(argv[4]) : 500;
  int runs = argc > 5 ? std::atoi(argv[5]) : 20;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  setrlimit(RLIMIT_NOFILE, &files);
  std::string bbs = bench::CopyBbsForRemoteCall(argv[2], "/tmp/door-bench");
  std::string shop = ShopCopy(argv[3]);
  if (shop.empty()) return 1;
  NodeMemory(bin, bbs, argv[3]);
  StartUp(bin, bbs, shop, runs);
  // Before the 500 scratch BBSes come and go: a file system fresh from
  // thousands of deletions makes every file the door creates slower.
  WholePurchase(bin, argv[3], std::max(3, runs / 4));
  MassHangUp(bin, argv[2], nodes);
  FileDisplay(bin, bbs, std::max(3, runs / 4));
  fs::remove_all(bbs);
  fs::remove_all(shop);
  return 0;
}
