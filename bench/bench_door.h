// What the benchmarks share: a door started on a pseudo-terminal the way a
// BBS runs a native door, and a scratch copy of the example BBS with the
// call made remote.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

struct Child {
  pid_t pid = -1;
  int master = -1;
};

// Starts `argv` in `dir` on a new pseudo-terminal.
inline Child Spawn(const std::vector<std::string>& argv, const std::string& dir) {
  Child child;
  winsize size{25, 80, 0, 0};
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // No later child may inherit this line: a copy of its master held
  // elsewhere would keep the line from closing when the bench closes it.
  if (child.master >= 0) fcntl(child.master, F_SETFD, FD_CLOEXEC);
  return child;
}

// Kills the door and closes its terminal.
inline void Finish(Child& child) {
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  close(child.master);
}

// A copy of the example BBS in a fresh directory named after `prefix`
// ("/tmp/door-bench"), its DOOR.SYS naming COM1: a call on the line.
inline std::string CopyBbsForRemoteCall(const std::string& example, const std::string& prefix) {
  std::string name = prefix + "-XXXXXX";
  std::string dir = mkdtemp(name.data());
  std::filesystem::copy(example, dir, std::filesystem::copy_options::recursive);
  std::ifstream in(dir + "/DOOR.SYS", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string sys = text.str();
  sys.replace(0, sys.find('\r'), "COM1:");
  std::ofstream(dir + "/DOOR.SYS", std::ios::binary) << sys;
  return dir;
}

// The CPU time of process `pid`, from the scheduler's own account.
inline double CpuSecondsOf(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  sched >> ns;
  return ns / 1e9;
}

}  // namespace bench
