// The sysop's local console: a real terminal brought in line with the 80 x 25
// video screen model, and a keyboard that yields the PC's key codes. A door
// without a local terminal uses a headless console that shows nothing.
#pragma once

namespace platform {

class VideoScreen;

// The local console's backend: a real terminal, a headless one, or a fake.
class Console {
 public:
  virtual ~Console() = default;

  // Brings the real display in line with `screen` (cells and cursor).
  virtual void Show(const VideoScreen& screen) = 0;

  // The next key from the local keyboard, without waiting; 0 when none.
  // An ordinary key is its character; an extended key is its scan code
  // times 256 (a 0 followed by the scan code, first byte low).
  virtual int ReadKey() = 0;

  // Sounds the local bell.
  virtual void Bell() = 0;

  // Hands the terminal back in its normal mode (for the sysop's shell), and
  // takes it again afterwards, redrawing everything on the next Show.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // Whether a terminal stands behind the console, so that what Show draws
  // is seen by somebody; false for a headless one, whoever made it.
  virtual bool Shows() const { return true; }
};

// A console with no terminal behind it.
class HeadlessConsole final : public Console {
 public:
  void Show(const VideoScreen&) override {}
  int ReadKey() override { return 0; }
  void Bell() override {}
  void Suspend() override {}
  void Resume() override {}
  bool Shows() const override { return false; }
};

}  // namespace platform
