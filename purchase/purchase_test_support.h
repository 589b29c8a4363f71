// What the whole-purchase tests share: a script of the caller's answers on a
// running clock, and the one place that knows which keys pay for an item.
// When the payment forms change, PaymentKeys is the function to change.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

}  // namespace purchase_test
