// The floor for a large screen file: a bare program that puts its terminal
// into raw mode, shows a prompt, and at the first key sends the file that
// SHOW_FILE names 64 KB at a time, then prompts again. The C library only,
// and linked so that nothing else is loaded.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool WriteAll(const char* bytes, ssize_t size) {
  while (size > 0) {
    ssize_t n = write(1, bytes, static_cast<size_t>(size));
    if (n <= 0) return false;
    bytes += n;
    size -= n;
  }
  return true;
}

}  // namespace

int main() {
  termios settings{};
  if (tcgetattr(0, &settings) == 0) {
    cfmakeraw(&settings);
    tcsetattr(0, TCSANOW, &settings);
  }
  const char* name = getenv("SHOW_FILE");
  if (!WriteAll("> ", 2)) return 1;
  char key;
  if (read(0, &key, 1) != 1) return 0;
  int file = name != nullptr ? open(name, O_RDONLY) : -1;
  static char buffer[64 * 1024];
  for (ssize_t n; file >= 0 && (n = read(file, buffer, sizeof buffer)) > 0;) {
    if (!WriteAll(buffer, n)) return 0;
  }
  if (!WriteAll("shown> ", 7)) return 1;
  while (read(0, &key, 1) == 1) {
  }
  return 0;
}
