// mercador run for real, as a BBS runs it: channel mode on a pseudo-terminal,
// the example BBS in a scratch directory, a caller who buys the item with a
// registration packet, asks for a receipt, picks Zmodem and receives both
// files with rz at his end. Then every file the purchase wrote is checked.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "tests/pty_harness.h"

namespace {

namespace fs = std::filesystem;
using pty_harness::Lines;
using pty_harness::PtyDoor;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/mercador";

// A date as the door writes it, for the local date `days` after `when`.
struct Date {
  int year, month, day;
};

Date LocalDate(std::time_t when, int days = 0) {
  std::tm local{};
  localtime_r(&when, &local);
  using namespace std::chrono;
  year_month_day ymd{sys_days{year{local.tm_year + 1900} / (local.tm_mon + 1) /
                              local.tm_mday} + std::chrono::days{days}};
  return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

// Days from 30 December 1899.
int DaySerial(Date d) {
  using namespace std::chrono;
  sys_days day{year{d.year} / d.month / d.day};
  return (day - sys_days{1899y / 12 / 30}).count();
}

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string ShortDate(Date d) { return Two(d.month) + "-" + Two(d.day) + "-" + Two(d.year % 100); }
std::string LongDate(Date d) { return Two(d.month) + "-" + Two(d.day) + "-" + std::to_string(d.year); }

// The new expiry of a 30-day item bought with an expired subscription: 30
// days from today, counted from tomorrow from noon on.
Date ExpiryAfter(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return LocalDate(when, 30 + (local.tm_hour >= 12 ? 1 : 0));
}

// The DOS date stamp bytes: time word 0, then the date word, little-endian.
std::string DosStamp(Date d) {
  unsigned date = unsigned(d.year - 1980) * 512 + unsigned(d.month) * 32 + unsigned(d.day);
  return std::string{'\0', '\0', char(date & 0xFF), char(date >> 8)};
}

// Control bytes shown as \xNN, for a failure message.
std::string Printable(const std::string& bytes) {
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

class MercadorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(SOURCE_DIR "/examples/mercador", dir.path(), fs::copy_options::recursive);
    ASSERT_EQ(std::system((dir.path() + "/make_bbs.sh").c_str()), 0);
    originalUsers = dir.Read("BBS/SFUSERS.DAT");
    originalDoorSys = dir.Read("BBS/DOOR.SYS");
    // The caller on the line at 38400 instead of the sysop at the keyboard.
    std::vector<std::string> lines = Lines(dir.Read("SFDOORS.DAT"));
    lines[4] = "38400";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    dir.Write("SFDOORS.DAT", text);
    fs::create_directory(dir.path() + "/received");
  }

  // Waits for `prompt` in what the door sent since the last answer, then
  // types `keys`.
  void Answer(PtyDoor& door, const std::string& prompt, const std::string& keys) {
    ASSERT_TRUE(door.WaitFor(prompt, 10000, mark))
        << "no \"" << prompt << "\" in " << Printable(door.output().substr(mark));
    mark = door.output().size();
    door.Type(keys);
  }

  // The payment, through whatever prompts the payment step has: a card
  // purchase by Alice, then "all correct".
  void Pay(PtyDoor& door) {
    Answer(door, "for credit card: ", "p");
    Answer(door, "Press Enter to Continue", "\r");
    Value(door, "Please enter your first name as it appears on the account: ", "Alice\r");
    Value(door, "Please enter your last name as it appears on the account: ", "Caller\r");
    Value(door, "Please enter your street address: ", "1 Elm Street\r");
    Value(door, "Please enter your city: ", "Portland\r");
    Value(door, "Please enter your state abbreviation: ", "OR");
    Value(door, "Please enter your country abbreviation (For USA press ENTER): ", "\r");
    Value(door, "Please enter your zip code: ", "97201\r");
    Value(door, "Please enter your daytime phone number: ", "5035550142");
    Value(door, "Please enter your credit card number: ", "4111111111111111\r");
    Value(door, "Please enter the expiration date of your Credit Card: ", "1228\r");
    Answer(door, "Is ALL the above information correct? [Y/N/A] ", "");
    boughtAt = std::time(nullptr);
    door.Type("y");
  }

  // One value of the forms, and "y" when the door asks whether it is right.
  void Value(PtyDoor& door, const std::string& prompt, const std::string& keys) {
    Answer(door, prompt, keys);
    Answer(door, "correct [Y/n]", "y");
  }

  // rz at the caller's end of the line, behind a relay, as in a terminal
  // program with a receiver of its own: once the door's screen is back (its
  // clear-screen sequence, which the sender never sends), rz gets nothing
  // more of it but the sender's closing "OO", and nothing of rz reaches the
  // door any more. (rz throws away an "OO" that comes hard on its own last
  // header and then reads, and answers, whatever the door shows next.)
  int Receive(PtyDoor& door) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir((dir.path() + "/received").c_str()) != 0) _exit(126);
      dup2(pair[1], 0);
      dup2(pair[1], 1);
      int log = open("../rz.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (log >= 0) dup2(log, 2);
      execlp("rz", "rz", "-b", "-y", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pair[1]);
    int status = Relay(door, pid, pair[0]);
    close(pair[0]);
    return status;
  }

  int Relay(PtyDoor& door, pid_t pid, int receiver) {
    static const std::string kDoorScreen = "\x1b[1;37;40m\x1b[2J";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string fromDoor;
    bool over = false;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      if (over) send(receiver, "OO", 2, MSG_NOSIGNAL);
      pollfd fds[2] = {{receiver, POLLIN, 0}, {door.master(), POLLIN, 0}};
      if (poll(fds, over ? 1 : 2, 100) <= 0) continue;
      char buffer[4096];
      if (fds[0].revents & POLLIN) {
        ssize_t n = read(receiver, buffer, sizeof buffer);
        if (n > 0 && !over) Send(door.master(), std::string(buffer, std::size_t(n)));
      }
      if (!over && (fds[1].revents & POLLIN)) {
        ssize_t n = read(door.master(), buffer, sizeof buffer);
        if (n <= 0) continue;
        std::size_t from = fromDoor.size();
        fromDoor.append(buffer, std::size_t(n));
        std::size_t screen = fromDoor.find(kDoorScreen, from > kDoorScreen.size() ? from - kDoorScreen.size() : 0);
        std::size_t upTo = screen == std::string::npos ? fromDoor.size() : std::max(screen, from);
        if (upTo > from) Send(receiver, fromDoor.substr(from, upTo - from));
        if (screen != std::string::npos) {
          over = true;
          door.Seen(fromDoor.substr(screen));
        }
      }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static void Send(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == ENOTSOCK) n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += std::size_t(n);
    }
  }

  std::string Line(const std::string& file, int number) const {
    std::vector<std::string> lines = Lines(dir.Read(file));
    return number <= int(lines.size()) ? lines[number - 1] : "<missing>";
  }

  ScratchDir dir;
  std::string originalUsers;
  std::string originalDoorSys;
  std::size_t mark = 0;
  std::time_t boughtAt = 0;
};

TEST_F(MercadorRun, BuysThePacketItemAndReceivesPacketAndReceiptByZmodem) {
  PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, dir.path());
  ASSERT_TRUE(door.started());
  Answer(door, "\x1b[6n", "\x1b[12;1R");
  Answer(door, "\xC3\xA9\x1b[6n", "\x1b[12;3R");  // a CP437 terminal
  Answer(door, "Press Any Key to Continue", "x");
  Answer(door, "ENTER: ", "4\r");
  Answer(door, "You selected Item 4 for purchase.  Is this correct [Y/n]? ", "y");
  Pay(door);
  Answer(door, "Enter your BBS name then press Enter: ", " Nite Owl\r");
  Answer(door, "Would you like a Receipt [y/N]", "y");
  Answer(door, "Please select A, B, or C. ", "c");
  ASSERT_TRUE(door.WaitFor("BEGIN YOUR DOWNLOAD NOW!", 10000, mark));
  mark = door.output().size();
  EXPECT_EQ(Receive(door), 0) << dir.Read("rz.log");
  if (std::getenv("RZDEBUG")) std::fprintf(stderr, "RZ[%s]\nONP[%s]\n", Printable(dir.Read("rz.log")).c_str(), Printable(dir.Read("ONP.LOG")).c_str());
  Answer(door, "Do you wish to make an additional purchase? [y/n] ", "n");
  Answer(door, "Press Any Key to Continue", "x");  // the completion notice
  Answer(door, "Press Any Key to Continue", "x");  // the closing file
  EXPECT_EQ(door.WaitExit(20000), 0);

  const Date today = LocalDate(boughtAt);
  const Date expiry = ExpiryAfter(boughtAt);

  // What the caller received, and the packet directory emptied.
  EXPECT_EQ(Lines(dir.Read("received/REGISTER.KEY")).size(), 4u);
  EXPECT_EQ(Line("received/REGISTER.KEY", 1), "MERCADOR EXAMPLE REGISTRATION KEY");
  EXPECT_EQ(Line("received/REGISTER.KEY", 2), "Registered to: ALICE CALLER");
  EXPECT_EQ(Line("received/REGISTER.KEY", 3), "For the BBS:  NITE OWL");
  std::string receipt = dir.Read("received/RECEIPT.TXT");
  EXPECT_NE(receipt.find("Registered Door Key"), std::string::npos) << receipt;
  EXPECT_NE(receipt.find("$19.95"), std::string::npos) << receipt;
  EXPECT_EQ(receipt.find("4111111111111111"), std::string::npos) << receipt;
  EXPECT_NE(receipt.find("1111"), std::string::npos) << receipt;
  EXPECT_TRUE(fs::is_empty(dir.path() + "/PACKET"));
  EXPECT_EQ(dir.Read("CUSTOM.LST"), "ALICE CALLER\r\n NITE OWL\r\n");

  // The charge record, for the sysop's eyes only.
  EXPECT_EQ(dir.Read("SYSOP.CHG"),
            "\"EXAMPLE-BBS-0001\",\"P\",\"1995\",\"4111111111111111\",\"(503) 555-0142\","
            "\"1228\",\"ALICE CALLER\",\"1 ELM STREET\",\"PORTLAND\",\"OR\",\"97201\","
            "\"USA\",\"" + LongDate(today) + "\",\"\",\"ALICE\",\"CALLER\",\"\",\"\",\"\","
            "\"\",\"\",\"\",\"\",\"\",\"Registered Door Key\"\r\n");
  struct stat info {};
  ASSERT_EQ(stat((dir.path() + "/SYSOP.CHG").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The log entry.
  std::vector<std::string> log = Lines(dir.Read("ONLINE.LOG"));
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "User ALICE CALLER has done the following:");
  EXPECT_EQ(log[1].rfind("Invoice Number:  " + std::to_string(DaySerial(today)) + " ", 0), 0u)
      << log[1];
  EXPECT_EQ(log[2], "Registered Door Key on " + ShortDate(today) + " Cost: $1995");
  EXPECT_EQ(log[3], "Using a credit card which expires on: 1228");
  EXPECT_EQ(log[4], "");

  // The BBS's DOOR.SYS: line 25 moved on, every other line and end as it was.
  std::vector<std::string> before = Lines(originalDoorSys);
  std::vector<std::string> after = Lines(dir.Read("BBS/DOOR.SYS"));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i], i == 24 ? ShortDate(expiry) : before[i]) << "DOOR.SYS line " << i + 1;
  }
  EXPECT_EQ(dir.Read("BBS/DOOR.SYS").size(), originalDoorSys.size());
  EXPECT_FALSE(dir.Exists("BBS/DOOR.TMP"));

  // The caller's SFUSERS.DAT record (the third): its expiry stamp only.
  std::string users = dir.Read("BBS/SFUSERS.DAT");
  std::string expected = originalUsers;
  expected.replace(2 * 315 + 152, 4, DosStamp(expiry));
  EXPECT_EQ(users, expected);

  // SFDOORS.DAT back to the BBS: level 25, ten more minutes.
  EXPECT_EQ(Lines(dir.Read("SFDOORS.DAT")).size(), 33u);
  EXPECT_EQ(Line("SFDOORS.DAT", 2), "ALICE CALLER");
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "25");
  EXPECT_EQ(Line("SFDOORS.DAT", 16), "4200");

  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
}

}  // namespace
