// What the whole-purchase tests share: a script of the caller's answers on a
// running clock, the one place that knows which keys pay for an item, and a
// BBS in a scratch directory to run the door in.
// When the payment forms change, PaymentKeys is the function to change.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_lines.h"
#include "purchase/flow.h"
#include "purchase/onp_test_support.h"
#include "testing/scripted_call.h"

namespace purchase_test {

using testing_fakes::Millis;

// The caller's answers, each typed `gap` milliseconds after the one before.
class KeyScript {
 public:
  explicit KeyScript(Millis start = 3000) : at_(start) {}

  KeyScript& Then(std::string bytes, Millis gap = 400) {
    at_ += gap;
    keys_.emplace_back(at_, std::move(bytes));
    return *this;
  }
  // Nothing typed for `ms`: a prompt that waits that long times out.
  KeyScript& Wait(Millis ms) {
    at_ += ms;
    return *this;
  }
  Millis now() const { return at_; }

  void PlayOn(testing_fakes::ScriptedCall& call) const {
    for (const auto& [at, bytes] : keys_) call.CallerTypes(at, bytes);
  }
  // The same answers from the sysop's keyboard (a local call).
  void PressOn(testing_fakes::ScriptedCall& call) const {
    for (const auto& [at, bytes] : keys_)
      for (std::size_t i = 0; i < bytes.size(); ++i)
        call.SysopPresses(at + static_cast<Millis>(i), static_cast<unsigned char>(bytes[i]));
  }

 private:
  Millis at_;
  std::vector<std::pair<Millis, std::string>> keys_;
};

// The values a test purchase is paid with, as the records must show them.
struct TestPayment {
  std::string accountType = "P";  // checks: "P" personal, "B" business
  std::string companyName;        // business checks
  std::string firstName = "JOHN";
  std::string lastName = "PUBLIC";
  std::string jointFirstName;     // personal checks: empty for no second person
  std::string jointLastName;
  std::string street = "12 MAIN ST, APT 4";
  std::string city = "SPRINGFIELD";
  std::string state = "IL";
  std::string country;            // empty: Enter, which stores "USA"
  std::string zip = "62701";
  std::string phone = "(217) 555-0100";
  std::string cardNumber = "4111111111111111";
  std::string cardExpiry = "0728";
  std::string checkNumber = "1042";
  std::string routingNumber = "011000015";
  std::string accountNumber = "000123456789";
  std::string ssn = "123-45-6789";  // used when driverLicense is empty
  std::string driverLicense;
};

inline std::string DigitsOnly(const std::string& text) {
  std::string digits;
  for (char ch : text)
    if (ch >= '0' && ch <= '9') digits += ch;
  return digits;
}

// One value of the forms: typed, Enter, and "y" at its confirmation.
inline void Value(KeyScript& keys, const std::string& value) {
  keys.Then(value + "\r").Then("y");
}

// The names, address and telephone questions of both forms.
inline void CustomerKeys(KeyScript& keys, char method, const TestPayment& pay) {
  if (method == 'C' && pay.accountType == "B") Value(keys, pay.companyName);
  Value(keys, pay.firstName);
  Value(keys, pay.lastName);
  if (method == 'C' && pay.accountType != "B") {
    if (pay.jointFirstName.empty()) {
      keys.Then("\r");
    } else {
      Value(keys, pay.jointFirstName);
      Value(keys, pay.jointLastName);
    }
  }
  Value(keys, pay.street);
  Value(keys, pay.city);
  // The state ends by itself at its second letter.
  keys.Then(pay.state.size() >= 2 ? pay.state : pay.state + "\r").Then("y");
  Value(keys, pay.country);
  Value(keys, pay.zip);
  keys.Then(DigitsOnly(pay.phone)).Then("y");
}

// The identification every review of a check asks first.
inline void IdentificationKeys(KeyScript& keys, const TestPayment& pay) {
  if (pay.driverLicense.empty()) {
    keys.Then("s").Then(DigitsOnly(pay.ssn)).Then("y");
  } else {
    keys.Then("d");
    Value(keys, pay.driverLicense);
  }
}

// The keys from the payment-method question to the review question:
// method 'P' pays by card, 'C' by check. Every value is confirmed at once.
inline void FormKeys(KeyScript& keys, char method, const TestPayment& pay = {}) {
  keys.Then(std::string(1, method)).Then(" ");  // the method, then its notice
  if (method == 'C') keys.Then("y").Then(pay.accountType);  // a check at hand
  CustomerKeys(keys, method, pay);
  if (method == 'P') {
    Value(keys, pay.cardNumber);
    Value(keys, pay.cardExpiry);
  } else {
    Value(keys, pay.checkNumber);
    Value(keys, pay.routingNumber);
    Value(keys, pay.accountNumber);
    IdentificationKeys(keys, pay);
  }
}

// The same, with the review answered "Y".
inline void PaymentKeys(KeyScript& keys, char method, const TestPayment& pay = {}) {
  FormKeys(keys, method, pay);
  keys.Then("Y");
}

inline std::string Lines(const std::vector<std::string>& lines) {
  return platform::JoinLines(lines);
}

// The SFDOORS.DAT of JOHN Q PUBLIC, user record `recordNumber`, at `level`.
inline std::string SfDoorsDat(int recordNumber = 2, int level = 10) {
  return Lines({std::to_string(recordNumber), "JOHN Q PUBLIC", "SECRET", "JOHN", "38400", "1",
                "60", "1234", "BBS\\", "TRUE", std::to_string(level), "12", "345", "7", "50400",
                "3600", "FALSE", "FALSE", "FALSE", "TRUE", "TRUE", "FALSE", "0", "1", "0", "1",
                "2", "3", "4", "5", "217-555-0101", "SPRINGFIELD, IL", "FALSE"});
}

// The door's settings: the lines of DOOR.CFG after the drop file and the sysop.
inline std::string Settings(const std::string& notAllow = "NO", int notAllowLevel = 10,
                            const std::string& packetDir = "PACKET") {
  return Lines({"1", "BBS-0042", "0", "BBS", packetDir, "INTRO.TXT", "CLOSING.TXT",
                "ITEMS.DAT", "ITEMS.TXT", notAllow, std::to_string(notAllowLevel),
                "BLOCKED.TXT", "BLOCKED.NOT", "12 Harbour Road", "Portland, OR  97201",
                "Voice (503) 555-0100  Data (503) 555-0101"});
}

// A DOOR.CFG naming `dropFile`, the BBS "Test BBS" and its sysop Sam Sysop.
inline std::string DoorCfg(const std::string& dropFile = "SFDOORS.DAT",
                           const std::string& settings = Settings()) {
  return Lines({dropFile, "Test BBS", "Sam", "Sysop"}) + settings;
}

// A whole call of the door on a BBS in a scratch directory: SFDOORS.DAT with
// its DOOR.SYS and SFUSERS.DAT in BBS\, and the sysop's catalogue and texts.
class ScratchBbs : public ::testing::Test {
 protected:
  void SetUp() override {
    call.WriteFile("DOOR.CFG", DoorCfg());
    call.WriteFile("SFDOORS.DAT", SfDoorsDat());
    SetExpiry("01-10-27");
    std::string users;
    for (char fill : {'A', 'B', 'C', 'D'}) users += std::string(315, fill);
    call.WriteFile("BBS/SFUSERS.DAT", users);
    call.WriteFile("ITEMS.DAT",
                   "\"Gold Membership\",2500,30,50,365,10,30,NO,NO\r\n"
                   "\"Registration, Pro\",1995,0,0,0,0,0,YES,\"sh makepacket.sh\"\r\n"
                   "Elite,5000,60,100,30,50,30,NO,NO\r\n");
    call.WriteFile("ITEMS.TXT", "  1. Gold Membership    $25.00\r\n\r\n  2. Registration\r\n");
    call.WriteFile("INTRO.TXT", "Welcome to the store\r\n");
    call.WriteFile("CLOSING.TXT", "Come back soon\r\n");
    call.WriteFile("BLOCKED.TXT", "SOMEONE ELSE\r\n");
    call.WriteFile("BLOCKED.NOT", "You may not buy here\r\n");
    call.WriteFile("NOTALLOW", "Members only, sorry\r\n");
    std::filesystem::create_directory(call.dir() / "PACKET");
  }

  // Line 25 of the BBS's DOOR.SYS: the caller's subscription expiry.
  void SetExpiry(const std::string& line25) {
    call.WriteFile("BBS/DOOR.SYS", testing_fakes::DoorSysText({{25, line25}}));
  }

  int Run(const KeyScript& keys, const std::string& commandLine = "DOOR.CFG /FD") {
    keys.PlayOn(call);
    return call.Run(commandLine, purchase::RunMercador);
  }

  // Line `number` of `file`, counted from 1; "<none>" past its end.
  std::string Line(const std::string& file, int number) {
    auto lines = platform::SplitLines(call.ReadFile(file));
    return number <= static_cast<int>(lines.size()) ? lines[number - 1] : "<none>";
  }
  // The lines of SYSOP.CHG: one a recorded payment.
  std::vector<std::string> Charges() { return platform::SplitLines(call.ReadFile("SYSOP.CHG")); }
  // How many times the door sent `text` to the caller.
  std::size_t Count(const std::string& text) {
    return static_cast<std::size_t>(purchase_test::Count(call.sent(), text));
  }

  // The intro's key, item `item` chosen and confirmed.
  static KeyScript Choose(const std::string& item, KeyScript keys = KeyScript()) {
    keys.Then("x").Then(item + "\r").Then("y");
    return keys;
  }
  // After a recorded purchase: no receipt, no other purchase, the two
  // closing screens.
  static void Leave(KeyScript& keys) { keys.Then("n").Then("n").Then("x").Then("x"); }

  // Rows 1-23 of the console show what the caller's screen shows.
  void ExpectScreensAgree() {
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(call.consoleScreen().At(row, col), call.callerScreen().At(row, col))
            << "row " << row << " col " << col;
  }

  testing_fakes::ScriptedCall call;
};

}  // namespace purchase_test
