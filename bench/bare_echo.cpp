// The floor the benchmarks hold the doors against: a bare program that puts
// its terminal into raw mode, shows a prompt and echoes every byte it reads,
// and nothing else. It uses the C library only, and is linked so that
// nothing else is loaded.
#include <termios.h>
#include <unistd.h>

int main() {
  termios settings{};
  if (tcgetattr(0, &settings) == 0) {
    cfmakeraw(&settings);
    tcsetattr(0, TCSANOW, &settings);
  }
  if (write(1, "> ", 2) != 2) return 1;
  char buffer[512];
  for (;;) {
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0 || write(1, buffer, static_cast<size_t>(n)) != n) return 0;
  }
}
