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
  std::string firstName = "JOHN";
  std::string lastName = "PUBLIC";
  std::string street = "12 MAIN ST, APT 4";
  std::string city = "SPRINGFIELD";
  std::string state = "IL";
  std::string zip = "62701";
  std::string phone = "(217) 555-0100";
  std::string cardNumber = "4111111111111111";
  std::string cardExpiry = "0728";
  std::string checkNumber = "1042";
  std::string routingNumber = "011000015";
  std::string accountNumber = "000123456789";
  std::string ssn = "123-45-6789";
};

// The keys from the payment-method question to a review answered "Y":
// method 'P' pays by card, 'C' by check.
inline void PaymentKeys(KeyScript& keys, char method, const TestPayment& pay = {}) {
  keys.Then(std::string(1, method));
  for (const std::string* value : {&pay.firstName, &pay.lastName, &pay.street, &pay.city,
                                   &pay.state, &pay.zip, &pay.phone})
    keys.Then(*value + "\r");
  if (method == 'P') {
    keys.Then(pay.cardNumber + "\r").Then(pay.cardExpiry + "\r");
  } else {
    keys.Then(pay.checkNumber + "\r").Then(pay.routingNumber + "\r");
    keys.Then(pay.accountNumber + "\r").Then(pay.ssn + "\r");
  }
  keys.Then("Y");
}

}  // namespace purchase_test
