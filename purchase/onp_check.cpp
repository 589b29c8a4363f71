// The check form: its opening questions, the picture of a check, the bank
// details and the identification step.
#include "purchase/onp_check.h"

#include "door/boxit.h"
#include "door/door_core.h"
#include "purchase/onp_picture.h"
#include "purchase/screens.h"
#include "purchase/onp_fields.h"
#include "purchase/onp_layout.h"

namespace purchase {
namespace {

// Row 9 from column 7 of the picture holds it.
constexpr int kDriverLicenseLength = 20;

// Row 6 of the check from column 40 (where a long number's line starts) to
// the frame's inside edge at 74.
constexpr int kCheckNumberFrom = 40;
constexpr int kCheckNumberArea = 74 - kCheckNumberFrom + 1;

std::string AskOpening(std::string_view prompt, int row) {
  return TrimUpper(door::InputField(
      {.maxLen = 1, .timeout = 30, .echoFg = 14, .echoBg = 0, .autoEnter = true,
       .prompt = std::string(prompt), .promptFg = 15, .promptBg = 0, .promptRow = row,
       .promptCol = 1, .echo = true}));
}

void ShowCentred(std::string_view text, int row, bool markup) {
  door::PrintText(text, {.fg = 15, .row = row, .newline = true, .centre = true,
                         .markup = markup});
}

// The two opening questions; true once the account type is "P" or "B".
bool AskOpeningQuestions(const PurchaseRun& run, PaymentRecord& p) {
  ShowHeading();
  ShowCentred("}To} {QUIT{ }please enter an} ^N^ }at the first question.}", 20, true);
  const std::string hasCheck = AskOpening("Do you have a check on you [Y/n]? ", 8);
  if (hasCheck == "N") {
    door::PrintText("YOU NEED TO HAVE A CHECK WITH YOU TO USE THIS PROGRAM!",
                    {.fg = 4, .beep = true, .row = 15, .centre = true});
    door::Delay(4);
    LeaveDoor(run);
  }
  if (!hasCheck.empty() && hasCheck != "Y") {  // Enter alone is "Y"
    door::PrintText("^You must enter either a^ `Y` ^or a^ `N`^!^",
                    {.fg = 15, .beep = true, .row = 15, .centre = true, .caseMode = 1,
                     .markup = true});
    door::Delay(4);
    return false;
  }
  ShowCentred("After you answer this question you will not be able to abort", 17, false);
  ShowCentred("until the final screen.", 0, false);
  ShowCentred("If you wish to ^ABORT^ now please, press the ENTER Key", 20, true);
  ShowCentred("and answer the next question ^N^.", 0, true);
  p.accountType = AskOpening("Is this a Personal or Business checking account [P/B]? ", 10);
  if (p.accountType.empty()) {
    ShowFormError("You must answer this question!", 2, 15);
    door::Delay(4);
    return false;
  }
  if (p.accountType != "P" && p.accountType != "B") {
    door::PrintText("^You must enter either a^ `P` ^or a^ `B`^!^",
                    {.fg = 4, .beep = true, .row = 15, .newline = true, .centre = true,
                     .caseMode = 1, .markup = true});
    door::Delay(4);
    return false;
  }
  return true;
}

// One start of the routing question; true when a number was accepted.
bool AskRoutingNumber(PaymentRecord& p) {
  ShowExample("123456789");
  door::PrintText("Please enter your 9 digit routing number. Normally it is the first 9",
                  {.fg = 15, .row = 19, .col = 1, .newline = true});
  std::string prompt = "digits surrounded with a ";
  prompt += static_cast<char>(179);
  prompt += "| on either side: ";
  std::string value = AskFormValue(prompt, 9, false);
  // Nine characters once the blanks around them are gone (the field takes
  // no more): eight digits and a blank are no routing number, however their
  // checksum falls.
  if (value.size() != 9 || !RoutingNumberValid(value)) {
    ShowFormError("INVALID ROUTING NUMBER FORMAT!");
    ClearPromptArea();
    return false;
  }
  p.routingNumber = value;
  if (ConfirmOrClear(value) != Reply::Yes) return false;
  PutOnPicture(p.routingNumber, 16, 9);
  ClearPromptArea();
  return true;
}

// True when a driver licence number was confirmed; false sends the caller
// back to the D/S screen.
bool AskDriverLicense(PaymentRecord& p) {
  for (;;) {
    p.ssn.clear();
    door::PrintText("Please enter your Drivers License Number, beginning with your 2 letter",
                    {.fg = 15, .row = 18, .newline = true});
    const std::string typed = door::InputField(
        {.maxLen = kDriverLicenseLength, .timeout = 30, .echoFg = 14, .echoBg = 0,
         .prompt = "state abbreviation: ", .promptFg = 15, .promptBg = 0, .promptRow = 19,
         .echo = true});
    p.driverLicense = EndTimedOutLine() ? std::string() : TrimUpper(typed);
    if (p.driverLicense.empty()) {
      door::PrintText("YOU MUST ENTER A DL NUMBER!", {.fg = 4, .row = 22, .centre = true});
      door::Delay(2);
      return false;
    }
    auto letter = [](char ch) { return ch >= 'A' && ch <= 'Z'; };
    if (p.driverLicense.size() < 2 || !letter(p.driverLicense[0]) ||
        !letter(p.driverLicense[1])) {
      ShowFormError("YOU MUST ENTER A VALID DL NUMBER!", 2, 22);
      return false;
    }
    Reply reply = Confirm(p.driverLicense);
    if (reply == Reply::Yes) return true;
    if (reply == Reply::Other) ShowFormError("Invalid response!", 4, 22);
    ClearPromptArea();
  }
}

void AskSocialSecurityNumber(PaymentRecord& p) {
  p.ssn = EnterDigitGroups(
      [&p] {
        p.driverLicense.clear();
        door::PrintText("Please enter your Social Security Number: ",
                        {.fg = 15, .row = 19, .col = 1});
      },
      {{.prompt = "", .length = 3}, {.prompt = "-", .col = 46, .length = 2},
       {.prompt = "-", .col = 49, .length = 4}},
      "INVALID SSN FORMAT!");
}

void ShowIdentificationScreen() {
  ShowHeading();
  door::PrintText("--==** DRIVER LICENSE / SSN INFORMATION **==--",
                  {.fg = 14, .row = 5, .newline = true, .centre = true});
  struct Line {
    int row, col;
    std::string_view text;
  };
  constexpr Line kLines[] = {
      {7, 1, "By supplying us with either your Drivers License Number or your Social Security"},
      {0, 1, "Number you are securing this transaction and agreeing that:"},
      {10, 5, "1. This is your account."},
      {0, 5, "2. You are initiating this transaction."},
      {0, 5, "3. You are requesting your bank honor this transaction as you"},
      {0, 8, "have entered it."},
      {0, 5, "4. You are at least 18 years of age."},
  };
  for (const Line& line : kLines)
    door::PrintText(line.text, {.fg = 15, .row = line.row, .col = line.col, .newline = true});
}

}  // namespace

void DrawCheckImage() {
  DrawPictureFrame();
  const std::string transit = {static_cast<char>(221), static_cast<char>(124)};
  const std::string onUs = {static_cast<char>(199), static_cast<char>(254)};
  PutOnPicture(transit, 16, 6);
  PutOnPicture(transit, 16, 19);
  PutOnPicture(onUs, 16, 40);
  DrawServiceLine();
}

void CheckForm(PurchaseRun& run) {
  PaymentRecord& p = run.payment;
  while (!AskOpeningQuestions(run, p)) {
  }
  DrawCheckImage();
  DrawAmountBox(p.amount, p.itemName);
  if (p.accountType == "B") {
    AskBusinessNames(p);
  } else {
    AskPersonalNames(p);
  }
  AskAddress(p);
  AskPhone(p);
  AskBankDetails(run);
}

// The routing counter lives for one call: every start of the routing
// question counts, even after the sequence went back to the check number.
void AskBankDetails(PurchaseRun& run) {
  PaymentRecord& p = run.payment;
  int routingStarts = 0;
  for (;;) {
    p.checkNumber = EnterField(Field::CheckNumber);
    // A number given before (the sequence restarts here) goes first: at
    // another column it would stay beside the new one.
    PutOnPicture(std::string(kCheckNumberArea, ' '), 6, kCheckNumberFrom);
    PictureText checkLine = CheckNumberText(p);
    PutOnPicture(checkLine.text, checkLine.row, checkLine.col);
    ClearPromptArea();
    do {
      if (++routingStarts >= 3) LeaveDoor(run, false);
    } while (!AskRoutingNumber(p));
    for (;;) {
      Pass pass = EnterOnce(Field::AccountNumber, p.accountNumber);
      if (pass == Pass::Accepted) {
        ShowOnPicture(p.accountNumber, Field::AccountNumber);
        return;
      }
      if (pass == Pass::WrongReply) break;
    }
  }
}

// The first digit is at most 3 and the first two are not both 0; of the
// pairs that leaves, 01-12 are banks and 21-32 thrift institutions, and
// 13-20 and 33-39 are assigned to no one. (61-72 and 80, electronic
// transactions and traveller's cheques, are no check's: the first digit
// refuses them.)
bool AssignedRoutingPrefix(int prefix) {
  return (prefix >= 1 && prefix <= 12) || (prefix >= 21 && prefix <= 32);
}

bool RoutingNumberValid(std::string_view number) {
  constexpr int kWeights[3] = {3, 7, 1};
  int sum = 0;
  int digitSum = 0;
  for (std::size_t i = 0; i < number.size(); ++i) {
    char ch = number[i];
    if (ch < '0' || ch > '9') return false;
    int digit = ch - '0';
    if (i == 0 && digit > 3) return false;
    if (i == 1 && !AssignedRoutingPrefix((number[0] - '0') * 10 + digit)) return false;
    sum += kWeights[i % 3] * digit;
    digitSum += digit;
  }
  return number.size() >= 2 && digitSum != 0 && sum % 10 == 0;
}

void AskIdentification(PaymentRecord& p) {
  if (p.paymentMethod == "P") return;
  for (;;) {
    ShowIdentificationScreen();
    const std::string choice = TrimUpper(door::InputField(
        {.maxLen = 1, .timeout = 30, .echoFg = 14, .echoBg = 0, .autoEnter = true,
         .prompt = "Will you use your Drivers License or SSN [D/S]? ", .promptFg = 15,
         .promptBg = 0, .promptRow = 16, .echo = true}));
    if (choice == "D") {
      if (AskDriverLicense(p)) return;
    } else if (choice == "S") {
      AskSocialSecurityNumber(p);
      return;
    } else {
      door::PrintText("^YOU MUST EITHER ENTER^ `D` ^or^ `S`^!^",
                      {.fg = 15, .row = 20, .newline = true, .centre = true, .caseMode = 1,
                       .markup = true});
      door::Delay(2);
    }
  }
}

}  // namespace purchase
