// Runs a door program the way a BBS runs a native door: its standard input
// and output on a pseudo-terminal, the test playing the caller at the other
// end. Real time, real processes: kept to a few tests.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pty_harness {

class PtyDoor {
 public:
  // Starts `argv` in `dir` with `env` added to the environment; standard
  // error goes to the file `stderrPath` when one is given. A `pendingSignal`
  // is sent before the program runs at all: blocked and raised before the
  // exec, it is still pending when the program begins. With `onlyEnv` the
  // program gets `env` and nothing else, as a BBS whose door entry
  // replaces the whole environment starts it.
  PtyDoor(const std::vector<std::string>& argv, const std::string& dir,
          const std::map<std::string, std::string>& env = {},
          const std::string& stderrPath = "", int pendingSignal = 0,
          bool onlyEnv = false, int rows = 25) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      if (!stderrPath.empty()) {
        int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || dup2(err, 2) < 0) _exit(125);
        close(err);
      }
      if (onlyEnv) clearenv();
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      if (pendingSignal != 0) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, pendingSignal);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        raise(pendingSignal);
      }
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }

  ~PtyDoor() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0; }

  // The caller's end of the line, for a program that talks to the door
  // itself (a file-transfer receiver).
  int master() const { return master_; }

  // Reads until `needle` has appeared in the output from byte `from` on
  // (true) or `ms` passed.
  bool WaitFor(const std::string& needle, int ms = 5000, std::size_t from = 0) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (output_.find(needle, from) == std::string::npos) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - Clock::now()).count());
      if (left <= 0 || !ReadSome(left)) return output_.find(needle, from) != std::string::npos;
    }
    return true;
  }

  void Type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) return;
  }

  void Signal(int sig) { kill(pid_, sig); }

  // The caller's end of the line closed, as a modem or a telnet client
  // dropping the call: the door's terminal is hung up.
  void CloseLine() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // Waits for the end of the process; its exit code, or -1 on a time-out
  // or a death by signal. Keeps reading so the door never blocks on output.
  // Once the process has ended, says the same again at once.
  int WaitExit(int ms = 15000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!exited_ && Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        while (ReadSome(50)) {
        }
        break;
      }
      ReadSome(20);
    }
    return exited_ ? exitCode_ : -1;
  }

  // Whether WaitExit has seen the process end.
  bool exited() const { return exited_; }

  const std::string& output() const { return output_; }

  // Called with the door's output as it is read, for a terminal model on
  // the caller's side that answers the door as it goes.
  std::function<void(std::string_view)> onOutput;

  // Output that someone else read from master() (a receiver's relay) and
  // hands back.
  void Seen(const std::string& bytes) { output_ += bytes; }

 private:
  using Clock = std::chrono::steady_clock;

  bool ReadSome(int ms) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    if (onOutput) onOutput(std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string output_;
};

// A second terminal for the sysop (DOOR_CONSOLE): the test reads what the
// door shows there and types the sysop's keys.
class SysopTerminal {
 public:
  SysopTerminal() {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, &size) == 0) path_ = name;
  }
  ~SysopTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  const std::string& path() const { return path_; }

  bool WaitFor(const std::string& needle, int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (output_.find(needle) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void Type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) return;
  }
  const std::string& output() const { return output_; }

 private:
  int master_ = -1;
  int slave_ = -1;  // held open so the terminal stays while the door opens it
  std::string path_;
  std::string output_;
};

// A scratch directory for one run, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "door-run-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path_ = mkdtemp(name.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(path_ + "/" + name);
  }

 private:
  std::string path_;
};

// Answers the door's terminal check as a CP437 ANSI terminal with its cursor
// on row 12: the cursor-position request, then the UTF-8 question, whose
// character of two bytes (written at column 1) moved the cursor two columns.
template <typename Door>
bool AnswerAsCp437Terminal(Door& door) {
  if (!door.WaitFor("\x1b[6n")) return false;
  door.Type("\x1b[12;1R");
  if (!door.WaitFor("\xC3\xA9\x1b[6n")) return false;
  door.Type("\x1b[12;3R");
  return true;
}

// The lines of a text, split at LF with a CR before it dropped.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The example BBS's DOOR.SYS as a remote call on COM1, with bare LF as Linux
// BBS programs write it.
inline std::string RemoteDoorSys() {
  std::ifstream in(SOURCE_DIR "/examples/bbs/DOOR.SYS", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines = Lines(text.str());
  lines[0] = "COM1:";
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace pty_harness
