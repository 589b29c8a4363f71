// A plain stand-in for the payment forms until the forms on their pictures
// are in: a few prompts that fill the PaymentRecord, no checking of the
// values, and the review answers the purchase cycle expects.
#include "door/clreol.h"
#include "door/door_core.h"
#include "dropfile/number.h"
#include "purchase/flow.h"
#include "purchase/onp.h"

namespace purchase {
namespace {

// Clears row 20 and prompts there, so each question replaces the one before. The reply comes back
// through door::State().answer, trimmed and upper-cased, which is why callers compare with
// capitals only: " yes " returns "YES". A maxLen of 1 also turns on autoEnter.
std::string Ask(const std::string& prompt, int maxLen = 0) {
  door::ClrEol(20, 1, 0);
  door::InputField({.maxLen = maxLen, .timeout = 60, .echoFg = 14, .echoBg = 0,
                    .autoEnter = maxLen == 1, .prompt = prompt, .promptFg = 15,
                    .promptBg = 0, .promptRow = 20, .promptCol = 1});
  return dropfile::Upper(dropfile::Trim(door::State().answer));
}

void AskCustomer(PaymentRecord& p) {
  p.firstName = Ask("First name: ");
  p.lastName = Ask("Last name: ");
  p.street = Ask("Street: ");
  p.city = Ask("City: ");
  p.state = Ask("State: ");
  p.zip = Ask("Zip: ");
  p.country = "USA";
  p.phone = Ask("Phone: ");
}

// Farewell has to come before DoorExit, because control does not come back from here to the prompt
// loops.
[[noreturn]] void Quit(const PurchaseRun& run) {
  door::ClearScreen(0);
  Farewell(run);
  door::DoorExit("Y");
}

}  // namespace

void ChoosePaymentMethod(PurchaseRun& run) {
  ShowHeading();
  for (;;) {
    const std::string method = Ask("Pay by C (check) or P (credit card), Q to quit: ", 1);
    if (method == "Q") Quit(run);
    // Any other reply, an empty one included, asks again, so paymentMethod is only ever set here
    // to "C" or "P".
    if (method == "C" || method == "P") {
      run.payment.paymentMethod = method;
      return;
    }
  }
}

void CardForm(PurchaseRun& run) {
  PaymentRecord& p = run.payment;
  AskCustomer(p);
  p.cardNumber = Ask("Card number: ");
  p.cardExpiry = Ask("Card expiry (MMYY): ");
}

void CheckForm(PurchaseRun& run) {
  PaymentRecord& p = run.payment;
  // Set without asking; this "P" means a personal account, not the "P" for credit card in
  // paymentMethod.
  p.accountType = "P";
  AskCustomer(p);
  p.checkNumber = Ask("Check number: ");
  p.routingNumber = Ask("Routing number: ");
  p.accountNumber = Ask("Account number: ");
  p.ssn = Ask("Social security number: ");
}

void ReviewPayment(PurchaseRun& run) {
  ShowHeading();
  for (;;) {
    const std::string answer = Ask("Is ALL the above information correct? [Y/N/A] ", 1);
    if (answer == "Y" || answer == "N") {
      run.payment.reviewAnswer = answer;
      return;
    }
    // The second question is asked only after "A"; any reply but YES returns to the review
    // question with reviewAnswer untouched.
    if (answer == "A" && Ask("Do you really wish to ABORT? (Type YES to ABORT) ", 3) == "YES")
      Quit(run);
  }
}

void CorrectionMenu(PurchaseRun& run) {
  for (;;) {
    ShowHeading();
    const std::string answer = Ask("Please select A, B, C, or D: ", 1);
    // Leaves reviewAnswer as it stood, whereas "D" sets it to "R".
    if (answer == "-1" || answer == "E") return;
    if (answer == "D") {
      run.payment.reviewAnswer = "R";
      return;
    }
    // All three letters rerun the whole customer form, overwriting name, address and phone but
    // keeping card and check fields, then the menu shows again.
    if (answer == "A" || answer == "B" || answer == "C") AskCustomer(run.payment);
  }
}

}  // namespace purchase
