// The caller's side of a real mercador purchase, on whatever line the door
// is on: answering the door's prompts, the card payment by Alice, and the
// Zmodem download received with rz. `Door` is a harness with WaitFor(needle,
// ms, from), output(), Type(bytes) and Seen(bytes); `line` is the caller's
// end that the door's output arrives on and keys go to. On telnet the
// caller's end speaks the protocol as a client not in binary mode does: a
// 255 it sends is doubled and a CR is sent as CR NUL; of what the door
// sends, IAC IAC is 255 and commands are dropped.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace mercador_call {

// Where the example BBS's SFUSERS.DAT keeps Alice's expiry stamp: bytes
// 152-155 of her record, the third of 315 bytes.
inline constexpr std::size_t kAliceExpiry = 2 * 315 + 152;

// What a packet item's buyer is asked after the payment, in order, and
// what he types at each (no keys: the download starts there), asking for
// the receipt and picking Zmodem.
struct Step {
  const char* prompt;
  const char* keys;
};
inline std::vector<Step> PacketSteps(const char* bbsNameKeys) {
  return {{"Enter your BBS name then press Enter: ", bbsNameKeys},
          {"Would you like a Receipt [y/N]", "y"},
          {"Please select A, B, or C. ", "c"},
          {"BEGIN YOUR DOWNLOAD NOW!", nullptr},
          {"Do you wish to make an additional purchase? [y/n] ", "n"},
          {"Press Any Key to Continue", "x"},
          {"Press Any Key to Continue", "x"}};
}

// How many times `needle` occurs in `text`.
inline std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

// Control bytes shown as \xNN, for a failure message.
inline std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

inline void SendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += std::size_t(n);
  }
}

// What a telnet client sends for `bytes`: 255 doubled, CR as CR NUL.
inline std::string TelnetOut(const std::string& bytes) {
  std::string out;
  for (char ch : bytes) {
    out.push_back(ch);
    if (ch == '\xff') out.push_back(ch);
    if (ch == '\r') out.push_back('\0');
  }
  return out;
}

// The door's data in a telnet stream, fed in chunks cut anywhere.
class TelnetIn {
 public:
  std::string Feed(const std::string& chunk) {
    std::string data;
    for (char c : chunk) {
      unsigned char ch = static_cast<unsigned char>(c);
      switch (state_) {
        case 0:
          if (ch == 255) state_ = 1; else data.push_back(c);
          break;
        case 1:  // after IAC
          if (ch == 255) { data.push_back(c); state_ = 0; }
          else if (ch >= 251) state_ = 2;
          else if (ch == 250) state_ = 3;
          else state_ = 0;
          break;
        case 2: state_ = 0; break;  // the option of a negotiation
        case 3: if (ch == 255) state_ = 4; break;  // sub-negotiation
        case 4: state_ = ch == 240 ? 0 : 3; break;
      }
    }
    return data;
  }

 private:
  int state_ = 0;
};

// A card expiry ("MMYY") that the door takes as in the future whenever the
// test runs: December, three years on.
inline std::string CardExpiry() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[8];
  std::snprintf(text, sizeof text, "12%02d", (local.tm_year + 1900 + 3) % 100);
  return text;
}

template <class Door>
class Caller {
 public:
  Caller(Door& door, int line, bool telnet) : door_(door), line_(line), telnet_(telnet) {}

  // Waits for `prompt` in what the door sent since the last answer, then
  // types `keys`.
  void Answer(const std::string& prompt, const std::string& keys) {
    ASSERT_TRUE(door_.WaitFor(prompt, 10000, mark))
        << "no \"" << prompt << "\" in " << Printable(door_.output().substr(mark));
    mark = door_.output().size();
    Type(keys);
  }

  void Type(const std::string& keys) { door_.Type(telnet_ ? TelnetOut(keys) : keys); }

  // One value of the forms, and "y" when the door asks whether it is right.
  void Value(const std::string& prompt, const std::string& keys) {
    Answer(prompt, keys);
    Answer("correct [Y/n]", "y");
  }

  // The payment, through whatever prompts the payment step has: a card
  // purchase by Alice, then "all correct".
  void Pay() {
    Answer("for credit card: ", "p");
    Answer("Press Enter to Continue", "\r");
    Value("Please enter your first name as it appears on the account: ", "Alice\r");
    Value("Please enter your last name as it appears on the account: ", "Caller\r");
    Value("Please enter your street address: ", "1 Elm Street\r");
    Value("Please enter your city: ", "Portland\r");
    Value("Please enter your state abbreviation: ", "OR");
    Value("Please enter your country abbreviation (For USA press ENTER): ", "\r");
    Value("Please enter your zip code: ", "97201\r");
    Value("Please enter your daytime phone number: ", "5035550142");
    Value("Please enter your credit card number: ", "4111111111111111\r");
    Value("Please enter the expiration date of your Credit Card: ", CardExpiry() + "\r");
    Answer("Is ALL the above information correct? [Y/N/A] ", "");
    boughtAt = std::time(nullptr);
    Type("y");
  }

  // From the start of the call to item `item` chosen: the terminal check
  // answered as a CP437 terminal, the introduction, the catalogue.
  void Choose(int item) {
    Answer("\x1b[6n", "\x1b[12;1R");
    Answer("\xC3\xA9\x1b[6n", "\x1b[12;3R");
    Answer("Press Any Key to Continue", "x");
    Answer("ENTER: ", std::to_string(item) + "\r");
    Answer("You selected Item " + std::to_string(item) + " for purchase.  Is this correct [Y/n]? ",
           "y");
  }

  // After the records (and the download): no additional purchase, the
  // completion notice and the closing file.
  void Finish() {
    Answer("Do you wish to make an additional purchase? [y/n] ", "n");
    Answer("Press Any Key to Continue", "x");  // the completion notice
    Answer("Press Any Key to Continue", "x");  // the closing file
  }

  // A whole call that buys item `item` (one without a packet) by card and
  // declines the receipt.
  void BuyItem(int item) {
    Choose(item);
    Pay();
    Answer("Would you like a Receipt [y/N]", "n");
    Finish();
  }

  // A packet item chosen and paid, the BBS name typed, the receipt asked
  // for or not, and Zmodem picked: up to the door's start of the download.
  void UpToTheDownload(int item, const std::string& bbsName, bool receipt) {
    Choose(item);
    Pay();
    Answer("Enter your BBS name then press Enter: ", bbsName + "\r");
    Answer("Would you like a Receipt [y/N]", receipt ? "y" : "n");
    Answer("Please select A, B, or C. ", "c");
    Answer("BEGIN YOUR DOWNLOAD NOW!", "");
  }

  // rz in `directory` at the caller's end of the line, behind a relay, as
  // a terminal program with a receiver of its own runs it: every byte goes
  // both ways, as it comes, until rz ends; what the door sends after that
  // is the caller's screen again. rz's messages go to `log`. What the door
  // sent rz is kept in `toReceiver`, and how long rz ran in `receiverRan`.
  int Receive(const std::string& directory, const std::string& log) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return -1;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      dup2(pair[1], 0);
      dup2(pair[1], 1);
      int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (logFd >= 0) dup2(logFd, 2);
      execlp("rz", "rz", "-b", "-y", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pair[1]);
    int status = Relay(pid, pair[0]);
    close(pair[0]);
    receiverRan = std::chrono::steady_clock::now() - started;
    return status;
  }

  std::size_t mark = 0;
  std::time_t boughtAt = 0;
  std::string toReceiver;
  std::chrono::steady_clock::duration receiverRan{};

 private:
  int Relay(pid_t pid, int receiver) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    TelnetIn telnetIn;
    toReceiver.clear();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      pollfd fds[2] = {{receiver, POLLIN, 0}, {line_, POLLIN, 0}};
      if (poll(fds, 2, 20) <= 0) continue;
      char buffer[4096];
      if (fds[0].revents & POLLIN) {
        ssize_t n = read(receiver, buffer, sizeof buffer);
        std::string bytes(buffer, std::size_t(std::max<ssize_t>(n, 0)));
        if (n > 0) SendAll(line_, telnet_ ? TelnetOut(bytes) : bytes);
      }
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = read(line_, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
          // The door's end is gone (killed, or the line closed): so is the
          // transfer.
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          return -1;
        }
        if (n < 0) continue;
        const std::string bytes = telnet_ ? telnetIn.Feed(std::string(buffer, std::size_t(n)))
                                          : std::string(buffer, std::size_t(n));
        // A receiver that has just ended takes none of it: it is the
        // caller's screen.
        if (waitpid(pid, &status, WNOHANG) != 0) {
          door_.Seen(bytes);
          break;
        }
        toReceiver += bytes;
        SendAll(receiver, bytes);
      }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  Door& door_;
  int line_;
  bool telnet_;
};

}  // namespace mercador_call
