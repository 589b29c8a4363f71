// The field-entry cycle, written once, and the table of the fields it runs;
// the names, address and telephone forms on top of it.
#include "purchase/onp_fields.h"

#include <array>

#include "door/clreol.h"
#include "door/door_core.h"
#include "platform/cp437.h"
#include "purchase/onp_card.h"
#include "purchase/onp_layout.h"

namespace purchase {
namespace {

constexpr std::string_view kNameError = "YOU MUST ENTER A NAME!";
constexpr std::string_view kCardError = "YOU ENTERED AN INVALID CREDIT CARD NUMBER!";

// A name, a street or a city is stored whole: the lengths only stop a flood
// of keys, and the picture shows what fits its box (FitOnPicture). A key
// past the length is refused with a bell.
constexpr int kNameLength = 60;
constexpr int kStreetLength = 60;
constexpr int kCityLength = 60;
constexpr int kCountryLength = 3;
constexpr int kZipLength = 10;        // "12345-6789"
constexpr int kCardExpiryLength = 7;  // "04 / 27"
constexpr int kCheckNumberLength = 15;   // row 6 from column 50 ("CHECK NO: " at 40)
constexpr int kAccountNumberLength = 17; // row 16 from column 22, before the mark at 40

// One row per field, in the order of Field.
constexpr std::array<FieldRow, kFieldCount> kFields = {{
    // Field::Company
    {.example = "ABC Company, Inc",
     .prompt = "Please enter your Company name as it appears on the account: ",
     .maxLen = kNameLength,
     .check = FieldCheck::NotEmpty,
     .error = kNameError,
     .row = 7,
     .col = 7},
    // Field::FirstName
    {.example = "JOHN D",
     .prompt = "Please enter your first name as it appears on the account: ",
     .maxLen = kNameLength,
     .check = FieldCheck::NotEmpty,
     .error = kNameError,
     .row = 7,
     .col = 7},
    // Field::LastName
    {.example = "DOE",
     .prompt = "Please enter your last name as it appears on the account: ",
     .maxLen = kNameLength,
     .check = FieldCheck::NotEmpty,
     .error = kNameError,
     .row = 7,
     .col = 7},
    // Field::JointFirstName
    {.example = "JOHN D",
     .prompt = "Please enter the first name of second person if a join account: ",
     .maxLen = kNameLength,
     .row = 8,
     .col = 7},
    // Field::JointLastName
    {.example = "DOE",
     .prompt = "Please enter the last name of second person on the joint account: ",
     .maxLen = kNameLength,
     .check = FieldCheck::NotEmpty,
     .error = kNameError,
     .row = 8,
     .col = 7},
    // Field::Street
    {.example = "123 Anywhere Street",
     .prompt = "Please enter your street address: ",
     .maxLen = kStreetLength,
     .check = FieldCheck::NotEmpty,
     .error = "YOU MUST ENTER AN ADDRESS!",
     .row = 10,
     .col = 7},
    // Field::City
    {.example = "Anywhere",
     .prompt = "Please enter your city: ",
     .maxLen = kCityLength,
     .check = FieldCheck::NotEmpty,
     .error = "YOU MUST ENTER A CITY!",
     .row = 11,
     .col = 7},
    // Field::State
    {.example = "AL",
     .prompt = "Please enter your state abbreviation: ",
     .maxLen = 2,
     .autoEnter = true,
     .check = FieldCheck::NotEmpty,
     .error = "YOU MUST ENTER A STATE!",
     .row = 11,
     .col = 7},
    // Field::Country
    {.example = "USA",
     .prompt = "Please enter your country abbreviation (For USA press ENTER): ",
     .maxLen = kCountryLength,
     .check = FieldCheck::UsaWhenEmpty,
     .row = 11,
     .col = 7},
    // Field::Zip
    {.example = "12345",
     .prompt = "Please enter your zip code: ",
     .maxLen = kZipLength,
     .check = FieldCheck::AtLeastFive,
     .error = "YOU ENTERED AN INVALID ZIP FORMAT!",
     .row = 11,
     .col = 7},
    // Field::CardNumber
    {.example = "123456789",
     .prompt = "Please enter your credit card number: ",
     .maxLen = static_cast<int>(kMaxCardDigits),
     .check = FieldCheck::NotEmpty,
     .checkAfter = FieldCheck::CardNumber,
     .error = kCardError,
     .row = 16,
     .col = 22},
    // Field::CardExpiry
    {.example = "04/96",
     .prompt = "Please enter the expiration date of your Credit Card: ",
     .maxLen = kCardExpiryLength,
     .check = FieldCheck::ExpiryDate,
     .error = "INVALID EXPIRATION DATE!",
     .row = 16,
     .col = 62},
    // Field::CheckNumber
    {.example = "12345",
     .prompt = "Please enter your the check number you are using: ",
     .maxLen = kCheckNumberLength,
     .check = FieldCheck::DigitsNotAllZero,
     .error = "INVALID CHECK NUMBER FORMAT!"},
    // Field::AccountNumber
    {.example = "123456789",
     .prompt = "Please enter the account number (DO NOT INCLUDE CHECK NUMBER): ",
     .maxLen = kAccountNumberLength,
     .check = FieldCheck::DigitsNotAllZero,
     .error = "INVALID CHECK ACCOUNT FORMAT!",
     .row = 16,
     .col = 22},
}};

bool AllDigits(std::string_view text) {
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The value's pass, once it has been offered for confirmation.
Pass Confirmed(Field field, std::string& value) {
  const FieldRow& row = FieldOf(field);
  const Reply reply = ConfirmOrClear(value);
  if (reply == Reply::No) return Pass::Dropped;
  if (reply == Reply::Other) return Pass::WrongReply;
  if (PassesCheck(row.checkAfter, value)) return Pass::Accepted;
  ShowFormError(row.error);
  ClearPromptArea();
  return Pass::Invalid;
}

// A value taken: onto the picture, and the prompt area cleared for the next
// question.
void ShowOnPicture(std::string_view text, int row, int col) {
  PutOnPicture(text, row, col);
  ClearPromptArea();
}

}  // namespace

void ShowOnPicture(std::string_view text, Field field, int rowsDown) {
  const FieldRow& row = FieldOf(field);
  ShowOnPicture(text, row.row + rowsDown, row.col);
}

namespace {

// Every character of the group must be a digit: a blank inside the group
// would leave the number a digit short.
bool AskDigitGroup(const DigitGroup& g, std::string& group) {
  const std::string typed = door::InputField(
      {.maxLen = g.length, .timeout = 60, .echoFg = 14, .echoBg = 0, .autoEnter = true,
       .prompt = std::string(g.prompt), .promptFg = 15, .promptBg = 0, .promptRow = 19,
       .promptCol = g.col, .echo = true});
  group = EndTimedOutLine() ? std::string() : typed;
  return static_cast<int>(group.size()) == g.length && AllDigits(group);
}

// The groups in turn, stopping at the first that is wrong; empty then.
std::string AskDigitGroups(std::initializer_list<DigitGroup> groups) {
  std::string value;
  for (const DigitGroup& g : groups) {
    std::string group;
    if (!AskDigitGroup(g, group)) return {};
    value += std::string(g.prompt) + group;
  }
  return value;
}

}  // namespace

const FieldRow& FieldOf(Field field) { return kFields[static_cast<int>(field)]; }

bool PassesCheck(FieldCheck check, std::string& value) {
  switch (check) {
    case FieldCheck::None:
      return true;
    case FieldCheck::NotEmpty:
      return !value.empty();
    case FieldCheck::UsaWhenEmpty:
      if (value.empty()) value = "USA";
      return true;
    case FieldCheck::AtLeastFive:
      return value.size() >= 5;
    case FieldCheck::DigitsNotAllZero:
      return AllDigits(value) && value.find_first_not_of('0') != std::string::npos;
    case FieldCheck::CardNumber:
      return AllDigits(value) && CardNumberValid(value);
    case FieldCheck::ExpiryDate:
      return ExpiryDateValid(value);
  }
  return false;
}

std::string ExampleLine(std::string_view example) {
  return "`(For Example:` |" + std::string(example) + ".|`)`";
}

void ClearPromptArea() {
  for (int row = 18; row <= 22; ++row) door::ClrEol(row, 1, 0);
}

void ShowExample(std::string_view example) {
  door::PrintText(ExampleLine(example),
                  {.fg = 10, .row = 18, .newline = true, .centre = true, .markup = true});
}

std::string TrimUpper(std::string_view text) {
  return platform::Cp437Upper(dropfile::Trim(text));
}

bool EndTimedOutLine() {
  if (!door::State().answerTimedOut) return false;
  door::NewLines(1);
  return true;
}

std::string AskFormValue(std::string_view prompt, int maxLen, bool autoEnter, int timeout) {
  const std::string typed = door::InputField(
      {.maxLen = maxLen, .timeout = timeout, .echoFg = 14, .echoBg = 0,
       .autoEnter = autoEnter, .prompt = std::string(prompt), .promptFg = 15, .promptBg = 0,
       .echo = true});
  if (EndTimedOutLine()) return {};
  return TrimUpper(typed);
}

void ShowFormError(std::string_view text, int seconds, int row) {
  door::PrintText(text, {.fg = 4, .bg = 0, .beep = true, .row = row, .newline = true,
                         .centre = true, .caseMode = 1});
  door::Delay(seconds);
}

void ShowWrongResponse() { ShowFormError("You entered a wrong response!"); }

// The value is shown without colour marks of its own: a typed "|" or "}"
// must not recolour the question.
Reply Confirm(std::string_view value) {
  door::PrintText("}Is} ", {.fg = 15, .markup = true});
  door::PrintText(value, {.fg = 13});
  door::PrintText(" }correct [Y/n]}", {.fg = 15, .markup = true});
  std::string reply = AskFormValue("? ", 1, true, 30);
  // Silence is no yes: only Enter or "Y" accepts.
  if (door::State().answerTimedOut) return Reply::Other;
  if (reply.empty() || reply == "Y") return Reply::Yes;
  if (reply == "N") return Reply::No;
  return Reply::Other;
}

Reply ConfirmOrClear(std::string_view value) {
  const Reply reply = Confirm(value);
  if (reply == Reply::Yes) return reply;
  if (reply == Reply::Other) ShowWrongResponse();
  ClearPromptArea();
  return reply;
}

void PutOnPicture(std::string_view text, int row, int col) {
  door::PrintText(FitOnPicture(text, row, col), {.fg = 0, .bg = 3, .row = row, .col = col});
}

Pass EnterOnce(Field field, std::string& value) {
  const FieldRow& row = FieldOf(field);
  ShowExample(row.example);
  value = AskFormValue(row.prompt, row.maxLen, row.autoEnter);
  if (!PassesCheck(row.check, value)) {
    ShowFormError(row.error);
    ClearPromptArea();
    return Pass::Invalid;
  }
  return Confirmed(field, value);
}

std::string EnterField(Field field) {
  std::string value;
  while (EnterOnce(field, value) != Pass::Accepted) {
  }
  return value;
}

void AskPersonalNames(PaymentRecord& p) {
  p.firstName = EnterField(Field::FirstName);
  ShowOnPicture(p.firstName, Field::FirstName);
  p.lastName = EnterField(Field::LastName);
  ShowOnPicture(p.firstName + " " + p.lastName, Field::LastName);
  if (p.paymentMethod == "P") return;
  for (;;) {
    const FieldRow& row = FieldOf(Field::JointFirstName);
    ShowExample(row.example);
    p.jointFirstName = AskFormValue(row.prompt, row.maxLen, row.autoEnter);
    if (p.jointFirstName.empty()) {
      // No second person: a last name from an earlier pass goes too.
      p.jointLastName.clear();
      ClearPromptArea();
      return;
    }
    if (ConfirmOrClear(p.jointFirstName) == Reply::Yes) break;
  }
  ShowOnPicture(p.jointFirstName, Field::JointFirstName);
  p.jointLastName = EnterField(Field::JointLastName);
  ShowOnPicture(p.jointFirstName + " " + p.jointLastName, Field::JointLastName);
}

void AskBusinessNames(PaymentRecord& p) {
  p.companyName = EnterField(Field::Company);
  ShowOnPicture(p.companyName, Field::Company);
  p.firstName = EnterField(Field::FirstName);
  ShowOnPicture(p.firstName, Field::FirstName, 1);
  p.lastName = EnterField(Field::LastName);
  ShowOnPicture(p.firstName + " " + p.lastName, Field::LastName, 1);
}

void AskAddress(PaymentRecord& p) {
  p.street = EnterField(Field::Street);
  ShowOnPicture(p.street, Field::Street);
  p.city = EnterField(Field::City);
  ShowOnPicture(p.city, Field::City);
  p.state = EnterField(Field::State);
  ShowOnPicture(p.city + "," + p.state, Field::State);
  p.country = EnterField(Field::Country);
  ShowOnPicture(p.city + "," + p.state + "," + p.country, Field::Country);
  p.zip = EnterField(Field::Zip);
  ShowOnPicture(CityLine(p), Field::Zip);
}

std::string EnterDigitGroups(const std::function<void()>& start,
                             std::initializer_list<DigitGroup> groups, std::string_view error) {
  for (;;) {
    start();
    const std::string value = AskDigitGroups(groups);
    if (value.empty()) {
      ShowFormError(error);
      ClearPromptArea();
    } else if (ConfirmOrClear(value) == Reply::Yes) {
      return value;
    }
  }
}

void AskPhone(PaymentRecord& p) {
  p.phone = EnterDigitGroups(
      [] {
        ShowExample("(123) 456-7890");
        door::PrintText("Please enter your daytime phone number: ",
                        {.fg = 15, .row = 19, .col = 1});
      },
      {{.prompt = "(", .length = 3}, {.prompt = ") ", .col = 45, .length = 3},
       {.prompt = "-", .col = 50, .length = 4}},
      "INVALID PHONE NUMBER FORMAT!");
  ShowOnPicture("PH. " + p.phone, 10, 31);
}

}  // namespace purchase
