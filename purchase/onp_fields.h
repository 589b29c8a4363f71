// The shape every payment question shares: an example line under the
// picture, the prompt, the value's rule and error text, the confirmation,
// and the place where the accepted value lands on the picture. The fields
// themselves are rows of one table; the names, address and telephone forms
// are built from them.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dropfile/number.h"
#include "purchase/purchase.h"

namespace purchase {

// The rules a typed value is held to.
enum class FieldCheck {
  None,
  NotEmpty,
  UsaWhenEmpty,      // never fails: an empty value becomes "USA"
  AtLeastFive,       // at least 5 characters, any characters
  DigitsNotAllZero,  // only 0-9, not empty, not all 0
  CardNumber,        // only 0-9 and the card check digit holds
  ExpiryDate,        // 4 date digits, the month 01-12
};

struct FieldRow {
  std::string_view example;  // shown as "(For Example: <example>.)"
  std::string_view prompt;
  int maxLen = 0;  // 0: no limit
  bool autoEnter = false;
  FieldCheck check = FieldCheck::None;       // judged before the confirmation
  FieldCheck checkAfter = FieldCheck::None;  // judged after the caller's "Y"
  std::string_view error = {};  // none: the check has no message of its own
  int row = 0;  // where the line that shows the accepted value starts on the
  int col = 0;  // picture (a name's moves down a row under a company's)
};

enum class Field {
  Company,
  FirstName,
  LastName,
  JointFirstName,
  JointLastName,
  Street,
  City,
  State,
  Country,
  Zip,
  CardNumber,
  CardExpiry,
  CheckNumber,
  AccountNumber,
};
inline constexpr int kFieldCount = 14;

const FieldRow& FieldOf(Field field);

// An accepted value onto the picture at its field's place, `rowsDown` rows
// lower, and the prompt area cleared for the next question. `text` is the
// whole line the value is part of ("city,state,country").
void ShowOnPicture(std::string_view text, Field field, int rowsDown = 0);

// Leading and trailing blanks removed, letters upper-cased: a-z and the
// CP437 letters that have both cases (é to É, ñ to Ñ); every other byte
// (commas, quotes, box drawing) stays as typed.
std::string TrimUpper(std::string_view text);

// Whether `value` passes `check`; UsaWhenEmpty fills in "USA".
bool PassesCheck(FieldCheck check, std::string& value);

// The marked example text of a field.
std::string ExampleLine(std::string_view example);

// Rows 18 to 22 cleared to black.
void ClearPromptArea();

// The example line centred on row 18; the cursor goes to row 19.
void ShowExample(std::string_view example);

// After a question that timed out: its line ended, so that what follows (an
// error, a confirmation) starts on a line of its own. True when it had.
bool EndTimedOutLine();

// A question of the forms at the cursor: time-out 60 s, yellow echo. Returns
// the answer trimmed and upper-cased; the raw line stays in the door's
// answer. A time-out is no answer (empty), never the text "-1".
std::string AskFormValue(std::string_view prompt, int maxLen, bool autoEnter,
                         int timeout = 60);

// An error in red with a beep, centred and in capitals at `row` (0: the
// cursor's row), then a pause of `seconds`.
void ShowFormError(std::string_view text, int seconds = 2, int row = 0);

// "You entered a wrong response!" and its pause.
void ShowWrongResponse();

enum class Reply { Yes, No, Other };

// "Is <value> correct [Y/n]? ": Enter means yes; a time-out is Other.
Reply Confirm(std::string_view value);

// Confirm, then the ending every question shares for anything but yes: the
// wrong-response message after an answer that is neither yes nor no, and the
// prompt area cleared for the question to be asked again.
Reply ConfirmOrClear(std::string_view value);

// Writes a value onto the payment picture: black on cyan.
void PutOnPicture(std::string_view text, int row, int col);

// One pass of the cycle for `field`. The prompt area is cleared unless the
// value was accepted.
enum class Pass { Accepted, Invalid, Dropped, WrongReply };
Pass EnterOnce(Field field, std::string& value);

// The cycle until a value is accepted.
std::string EnterField(Field field);

// One group of digits of a number asked for in groups (telephone, social
// security number): its prompt, its column on row 19 (0: where the cursor
// is) and its length.
struct DigitGroup {
  std::string_view prompt;
  int col = 0;
  int length = 0;
};

// A number entered group by group, each group exactly its length of digits,
// then confirmed: `start` draws the question, `error` follows a group that is
// wrong. The value is each group after its prompt, as the caller saw it.
std::string EnterDigitGroups(const std::function<void()>& start,
                             std::initializer_list<DigitGroup> groups, std::string_view error);

// The names of the account holder (and, for checks, a second person), of a
// business account, the postal address, the daytime telephone number.
void AskPersonalNames(PaymentRecord& p);
void AskBusinessNames(PaymentRecord& p);
void AskAddress(PaymentRecord& p);
void AskPhone(PaymentRecord& p);

}  // namespace purchase
