// The check side: the opening questions, the check picture cell by cell, the
// bank details with the routing counter, and the identification step.
#include "purchase/onp_check.h"

#include <gtest/gtest.h>

#include "purchase/onp.h"
#include "purchase/onp_notices.h"
#include "purchase/onp_test_fixture.h"
#include "purchase/onp_test_support.h"

namespace purchase {
namespace {

using platform::MakeAttr;
using purchase_test::Count;
using purchase_test::Cp;
using purchase_test::EmptyPicture;
using purchase_test::Put;
using purchase_test::Trimmed;

// Answers for the personal form in the order the questions come, each confirmed with "y". "OK" has
// no "\r" because the two-letter state field enters itself when full, the lone "\r" takes USA as
// the country, and the ten telephone digits fill groups of 3, 3 and 4 that share one confirmation.
const char kCustomerKeys[] =
    "John\ry" "Doe\ry" "Jane\ry" "Roe\ry" "12 Main St\ry" "Tulsa\ry" "OKy" "\ry" "74103\ry"
    "9185550134y";

class CheckFormTest : public FormTest {
 protected:
  // Any method other than "P" makes AskPersonalNames go on to the second account holder, which is
  // why kCustomerKeys carries Jane Roe.
  CheckFormTest() { run.payment.paymentMethod = "C"; }
};

TEST_F(CheckFormTest, TheFilledCheckPictureCellByCell) {
  // "y" answers the check question and "p" picks a personal account.
  Type("yp");
  Type(kCustomerKeys);
  // 011000015 passes every routing rule: the prefix 01 is assigned, and the 3-7-1 weights give 1*7
  // + 1*1 + 1*7 + 5*1 = 20, a multiple of 10.
  Type("1234\ry" "011000015\ry" "987654321\ry");
  CheckForm(run);

  const PaymentRecord& p = run.payment;
  EXPECT_EQ(p.accountType, "P");
  EXPECT_EQ(p.jointFirstName + " " + p.jointLastName, "JANE ROE");
  EXPECT_EQ(p.checkNumber, "1234");
  EXPECT_EQ(p.routingNumber, "011000015");
  EXPECT_EQ(p.accountNumber, "987654321");
  EXPECT_EQ(p.cardNumber, "");

  std::vector<std::string> expected = EmptyPicture("GOLD MEMBERSHIP");
  expected[6] = Put(expected[6], 55, "CHECK NO: 1234");
  expected[7] = Put(expected[7], 7, "JOHN DOE");
  expected[8] = Put(expected[8], 7, "JANE ROE");
  // The street may take 23 characters from column 7, so it ends at column 29 at the latest and
  // leaves a blank before "PH." at 31. The brackets and the dash come from the prompts of the
  // digit groups, which are stored with the number.
  expected[10] = Put(Put(expected[10], 7, "12 MAIN ST"), 31, "PH. (918) 555-0134");
  expected[11] = Put(expected[11], 7, "TULSA,OK,USA  74103");
  // Counted from column 6, the two marks and a blank put the routing number at columns 9 to 17 and
  // the account number at 22. Nine digits end at 30, and the nine blanks after them bring the
  // closing mark to column 40.
  expected[16] = Put(expected[16], 6,
                     Cp(221) + Cp(124) + " 011000015 " + Cp(221) + Cp(124) + " 987654321" +
                         std::string(9, ' ') + Cp(199) + Cp(254));
  for (int row = 3; row <= 17; ++row) EXPECT_EQ(Row(row), Trimmed(expected[row])) << "row " << row;
  // Accepting a value clears rows 18 to 22, so no example, prompt or reply may remain once the
  // last number is confirmed.
  for (int row = 18; row <= 22; ++row) EXPECT_EQ(Row(row), "") << "prompt area row " << row;
  // The whole width is checked, blanks included, because a value written in other colours or a
  // clear to black would leave a gap in the cyan.
  for (int col = 4; col <= 75; ++col) {
    ASSERT_EQ(caller().At(16, col).attr, MakeAttr(0, 3)) << "bank line col " << col;
    ASSERT_EQ(caller().At(6, col).attr, MakeAttr(0, 3)) << "check number row col " << col;
  }
  EXPECT_EQ(caller().At(13, 30).attr, MakeAttr(14, 3)) << "the payee in yellow";
  ExpectScreensAgree();
}

TEST_F(CheckFormTest, EnterAtTheCheckQuestionIsYesAndAtTheAccountTypeAsksAgainThenNEnds) {
  Type("\r" "\r");  // yes, then Enter alone at the account type
  Type("n");
  platform::Millis start = fixture.clock().Elapsed();
  EXPECT_TRUE(EndsDoor([&] { CheckForm(run); }));
  EXPECT_GE(fixture.clock().Elapsed() - start, 2000 + 4000 + 4000);
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "YOU MUST ANSWER THIS QUESTION!"), 1);
  // A refused account type leads back to the check question instead of repeating its own, so the
  // final "n" answers the check question's second showing.
  EXPECT_EQ(Count(sent, "Do you have a check on you [Y/n]? "), 2);
  EXPECT_NE(sent.find("YOU NEED TO HAVE A CHECK WITH YOU TO USE THIS PROGRAM!\x1b[0m\a"),
            std::string::npos);
}

TEST_F(CheckFormTest, WrongAnswersToTheOpeningQuestionsAreNamedInCapitals) {
  // Three passes through the opening: "q" fails the check question, "yx" gets past it but fails
  // the account type, and "yb" chooses a business account.
  Type("q" "yx" "yb");
  // A business account asks for the company and one contact person, with no second holder, before
  // the address.
  Type("Acme\ry" "John\ry" "Doe\ry" "1 Elm\ry" "Tulsa\ry" "OKy" "\ry" "74103\ry" "9185550134y");
  Type("12345\ry" "011000015\ry" "1\ry");
  CheckForm(run);
  std::string sent = fixture.TakeSent();
  EXPECT_NE(sent.find("YOU MUST ENTER EITHER A"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[1;32;40mY\x1b[0m"), std::string::npos);
  EXPECT_EQ(Count(sent, "\x1b[0m\x1b[1;32;40mP\x1b[0m\x1b[0;31;40m"), 1) << "P in green, the rest in red";
  EXPECT_NE(sent.find("After you answer this question you will not be able to abort"),
            std::string::npos);
  EXPECT_EQ(run.payment.accountType, "B");
  EXPECT_EQ(run.payment.companyName, "ACME");
  // The company takes row 7, so the contact's name is written one row lower than a personal
  // account holder's would be.
  EXPECT_EQ(Cells(7, 7, 10), "ACME");
  EXPECT_EQ(Cells(8, 7, 14), "JOHN DOE");
  EXPECT_EQ(Cells(6, 40, 54), "CHECK NO: 12345") << "a five-digit number at column 40";
}

TEST_F(CheckFormTest, TheDraftNotice) {
  // The setting holds two numbers, but the notice is expected to show just the voice number,
  // without its label.
  run.settings.retailerPhone = "Voice (503) 555-0100  Data (503) 555-0101";
  TypeAfter(1000, "x");
  ShowDraftNotice(run.settings);
  const std::pair<int, std::string> rows[] = {
      {4, "Corvane Business Services, Inc. will be retailing the following"},
      {5, "purchases to you by using the following banking service to provide the"},
      {6, " direct electronic funds transfer from your checking account.  If"},
      {7, "you have any problems please contact us at (503) 555-0100."},
      {9, "Draftwise(tm) by Tolvern Banking Systems"},
      {10, "Tolvern Authorized Program #CV4695"},
      {12, "WARNING:  All checks will be verified online by Tolvern Banking"},
      {13, "Systems.  Check fraud is a **FELONY** punishable by law.  All fraudulent"},
      {14, "check writers will be prosecuted and charged a returned check fee!"},
      {17, "ALL TRANSACTIONS PROCESSED BY TOLVERN BANKING SYSTEMS"},
  };
  // Centring leaves (80 - length) / 2 - 1 blanks. The 53 characters of row 17 give 13 - 1 = 12
  // blanks, so the text starts at column 13. The leading blank in row 6 counts towards its length.
  for (const auto& [row, text] : rows)
    EXPECT_EQ(Row(row), std::string((80 - text.size()) / 2 - 1, ' ') + text) << "row " << row;
  for (int row : {8, 11, 15, 16}) EXPECT_EQ(Row(row), "") << "row " << row;
  EXPECT_EQ(Row(21), std::string(28, ' ') + "Press Enter to Continue");
  EXPECT_EQ(caller().At(7, 55).attr, MakeAttr(11, 0)) << "the number in cyan";
  EXPECT_EQ(caller().At(9, 25).attr, MakeAttr(10, 0));
  // Row 13 is 72 characters long and so starts at column 4; the 27 characters before the word put
  // its first asterisk at column 31.
  int felony = 4 + static_cast<int>(std::string("Systems.  Check fraud is a ").size());
  EXPECT_EQ(caller().At(13, felony).attr, MakeAttr(12, 0, true)) << "**FELONY** blinks in red";
  ExpectScreensAgree();
}

// With no retailer lines configured the contact line goes, as the card
// notice's retailer lines do; every other line stays on its row.
TEST_F(CheckFormTest, TheDraftNoticeWithoutARetailerLeavesTheContactLineOut) {
  TypeAfter(1000, "x");
  ShowDraftNotice(run.settings);
  EXPECT_EQ(Row(7), "");
  EXPECT_EQ(Count(fixture.TakeSent(), "contact us"), 0);
  EXPECT_NE(Row(6).find(" direct electronic funds transfer from your checking"), std::string::npos);
  EXPECT_NE(Row(9).find("Draftwise(tm) by Tolvern Banking Systems"), std::string::npos);
  EXPECT_NE(Row(17).find("ALL TRANSACTIONS PROCESSED BY TOLVERN BANKING SYSTEMS"),
            std::string::npos);
  ExpectScreensAgree();
}

// These tests call AskBankDetails directly, so the typed keys begin at the check number, with no
// opening questions or customer details before it.
class BankTest : public CheckFormTest {};

// The sequence restarts at the check number after a wrong reply at the
// account's confirmation: the picture then shows the new number only, not
// the old one beside it.
TEST_F(BankTest, TheCheckPictureShowsOnlyTheCurrentCheckNumber) {
  // The picture is drawn first so that the blank cells of row 6 have their cyan background, which
  // the attribute loop below relies on.
  DrawCheckImage();
  // The restart brings up the routing question a second time, one short of the third start that
  // would end the door.
  Type("12345\ry" "011000015\ry" "42\rq" "0001\ry" "011000015\ry" "42\ry");
  AskBankDetails(run);
  EXPECT_EQ(run.payment.checkNumber, "0001");
  // "CHECK NO: 12345" filled columns 40 to 54, directly left of where the four-digit form begins.
  // Writing the new number without blanking the old place would leave both on the row.
  EXPECT_EQ(Cells(6, 5, 54), std::string(50, ' ')) << "no trace of CHECK NO: 12345";
  EXPECT_EQ(Cells(6, 55, 74), "CHECK NO: 0001      ");
  for (int col = 40; col <= 74; ++col)
    EXPECT_EQ(caller().At(6, col).attr, MakeAttr(0, 3)) << "col " << col;
  ExpectScreensAgree();
}

TEST_F(BankTest, CheckNumbersRoutingAndAccountNumbersAreJudgedOnTheirOwnCharacters) {
  // A value that fails its rule is never offered for confirmation, so the refused entries have no
  // "y" or "n" after them. "0001" passes because one digit is not zero, and it keeps its leading
  // zeros as text.
  Type("0000\r" "0001\ry");
  Type("01100001\r" "011000015\ry");  // 8 digits, then good
  Type("0\r" "12-3\r" "42\ry");
  AskBankDetails(run);
  const PaymentRecord& p = run.payment;
  EXPECT_EQ(p.checkNumber, "0001");
  EXPECT_EQ(p.routingNumber, "011000015");
  EXPECT_EQ(p.accountNumber, "42");
  EXPECT_EQ(Cells(6, 55, 68), "CHECK NO: 0001");
  EXPECT_EQ(Cells(16, 9, 17), "011000015");
  EXPECT_EQ(Cells(16, 22, 23), "42");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "INVALID CHECK NUMBER FORMAT!"), 1);
  EXPECT_EQ(Count(sent, "INVALID ROUTING NUMBER FORMAT!"), 1);
  EXPECT_EQ(Count(sent, "INVALID CHECK ACCOUNT FORMAT!"), 2);
  EXPECT_NE(sent.find("\x1b[19;1f\x1b[1;37;40mPlease enter your 9 digit routing number. "
                      "Normally it is the first 9"),
            std::string::npos);
  EXPECT_NE(sent.find("digits surrounded with a " + Cp(179) + "| on either side: "),
            std::string::npos);
}

TEST_F(BankTest, TheRoutingNumberAllowsNineCharactersAndNoColon) {
  // The colon follows "9" directly in ASCII, so a digit test one character too wide would let it
  // through. The entry is nine characters long, so its length alone does not rule it out.
  Type("1\ry" "01100001:\r" "011000015\ry" "1\ry");
  AskBankDetails(run);
  EXPECT_EQ(Count(fixture.TakeSent(), "INVALID ROUTING NUMBER FORMAT!"), 1);
}

TEST_F(BankTest, ABlankBesideEightDigitsIsNoNineDigitRoutingNumber) {
  // "10000001" meets the weighted sum over its eight digits; a blank makes
  // the line nine characters long, but a routing number is nine digits.
  Type("1\ry" "10000001 \r" " 10000001\r");
  EXPECT_TRUE(EndsDoor([&] { AskBankDetails(run); }));
  EXPECT_EQ(Count(fixture.TakeSent(), "INVALID ROUTING NUMBER FORMAT!"), 2);
  EXPECT_EQ(run.payment.routingNumber, "");
}

TEST_F(BankTest, ThreeStartsOfTheRoutingQuestionEndTheDoor) {
  // 123456789 has an assigned prefix, 12, but its weighted sum is 159, so the checksum refuses it.
  // The second number is valid and is turned down with "n", which uses up a start just as a
  // refusal does.
  Type("1\ry" "123456789\r" "011000015\rn");
  EXPECT_TRUE(EndsDoor([&] { AskBankDetails(run); }));
  std::string sent = fixture.TakeSent();
  // The third start ends the door before its prompt is sent, so the prompt appears twice, not
  // three times.
  EXPECT_EQ(Count(sent, "Please enter your 9 digit routing number."), 2);
}

TEST_F(BankTest, AWrongReplyAtTheAccountGoesBackToTheCheckNumberAndTheCounterRunsOn) {
  // A refused routing number, a confirmed one, a wrong reply at the account
  // confirmation: back to the check number, and the next routing question
  // is the third.
  Type("1\ry" "123456789\r" "011000015\ry" "42\rq" "2\ry");
  EXPECT_TRUE(EndsDoor([&] { AskBankDetails(run); }));
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "Please enter your the check number you are using: "), 2);
  EXPECT_EQ(Count(sent, "YOU ENTERED A WRONG RESPONSE!"), 1);
  EXPECT_EQ(Count(sent, "Please enter your 9 digit routing number."), 2);
}

// "n" drops the account number and repeats that question alone, while a reply that is neither yes
// nor no restarts the sequence from the check number.
TEST_F(BankTest, NAtTheAccountConfirmationAsksOnlyTheAccountAgain) {
  Type("1\ry" "011000015\ry" "42\rn" "43\ry");
  AskBankDetails(run);
  EXPECT_EQ(run.payment.accountNumber, "43");
  EXPECT_EQ(Count(fixture.TakeSent(), "Please enter your the check number you are using: "), 1);
}

class IdentificationTest : public CheckFormTest {};

TEST_F(IdentificationTest, ADriverLicenceMustBeginWithTwoLetters) {
  run.payment.ssn = "123-45-6789";
  Type("x");               // neither D nor S
  // A refused licence goes back to the D/S question, so "d" is typed again for each new try. A
  // wrong reply at the confirmation repeats just the licence question, which is why the last entry
  // has no "d" in front.
  Type("d1A2345\r");       // a digit first
  Type("dA\r");            // one character
  Type("d\r");             // empty
  Type("dal1234\rq");      // a wrong reply: the licence question again
  Type("al1234\ry");
  AskIdentification(run.payment);
  EXPECT_EQ(run.payment.driverLicense, "AL1234");
  EXPECT_EQ(run.payment.ssn, "") << "the licence replaces a number given earlier";
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "YOU MUST EITHER ENTER"), 1);
  // The digit-first and the one-character entries share this message; an empty entry has a message
  // of its own.
  EXPECT_EQ(Count(sent, "YOU MUST ENTER A VALID DL NUMBER!"), 2);
  EXPECT_EQ(Count(sent, "YOU MUST ENTER A DL NUMBER!"), 1);
  EXPECT_EQ(Count(sent, "INVALID RESPONSE!"), 1);
  // The message is 33 characters long, so centring leaves 22 blanks and starts it at column 23.
  EXPECT_NE(sent.find("\x1b[22;23f\x1b[0;31;40mYOU MUST ENTER A VALID DL NUMBER!"),
            std::string::npos);
  EXPECT_EQ(Row(5), std::string(16, ' ') + "--==** DRIVER LICENSE / SSN INFORMATION **==--");
  EXPECT_EQ(Row(7),
            "By supplying us with either your Drivers License Number or your Social Security");
  EXPECT_EQ(Row(8), "Number you are securing this transaction and agreeing that:");
  EXPECT_EQ(Row(10), "    1. This is your account.");
  EXPECT_EQ(Row(11), "    2. You are initiating this transaction.");
  EXPECT_EQ(Row(12), "    3. You are requesting your bank honor this transaction as you");
  EXPECT_EQ(Row(13), "       have entered it.");
  EXPECT_EQ(Row(14), "    4. You are at least 18 years of age.");
  EXPECT_EQ(Row(16), "Will you use your Drivers License or SSN [D/S]? d");
}

TEST_F(IdentificationTest, TheSocialSecurityNumberInThreeGroups) {
  run.payment.driverLicense = "AL1234";
  // A group is judged as soon as it is full, without Enter: "12a" fails on its third key and "4x"
  // on its second. Entry then starts again at the first group, not at the D/S question.
  Type("s" "12a");          // a letter in the first group
  Type("1234x");            // a letter in the second group
  Type("123456789n");       // withdrawn
  Type("123456789y");
  AskIdentification(run.payment);
  EXPECT_EQ(run.payment.ssn, "123-45-6789");
  EXPECT_EQ(run.payment.driverLicense, "");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "INVALID SSN FORMAT!"), 2);
  EXPECT_NE(sent.find("\x1b[19;1f\x1b[1;37;40mPlease enter your Social Security Number: "),
            std::string::npos);
  // The prompt is 42 characters long, so the first digit stands at column 43. Three digits and a
  // dash put the second group at 47, and two digits and a dash put the third at 50.
  EXPECT_NE(sent.find("\x1b[19;43f\x1b[1;33;40m1"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[19;47f\x1b[1;33;40m4"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[19;50f\x1b[1;33;40m6"), std::string::npos);
}

// A licence number takes what row 9 of the picture holds: 20 characters.
TEST_F(IdentificationTest, ADriverLicenceStopsAtItsLength) {
  // Of the 100 characters typed, the 80 past the limit are refused and do not spill into the
  // confirmation, so "\r" and "y" still do their work.
  Type("d" + std::string("AL") + std::string(98, '1') + "\ry");
  AskIdentification(run.payment);
  EXPECT_EQ(run.payment.driverLicense, "AL" + std::string(18, '1'));
}

TEST_F(IdentificationTest, TimeOutsAreWrongAnswersOrFailedNumbers) {
  // Delays count from the start, not from the previous key, so the three arrive at 31, 64.5 and
  // 128 seconds.
  TypeAfter(31000, "d");             // the D/S question timed out first
  TypeAfter(31000 + 2000 + 31000 + 500, "s");  // then the licence: no answer
  // The "s" at 64.5 s opens the first group, which times out 60 seconds later at 124.5 s; the
  // 2-second error ends at 126.5 s, so these digits meet a fresh question.
  TypeAfter(31000 + 2000 + 31000 + 500 + 2000 + 61000 + 500, "123456789y");  // an SSN group
  AskIdentification(run.payment);
  EXPECT_EQ(run.payment.ssn, "123-45-6789");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "YOU MUST EITHER ENTER"), 1);
  EXPECT_EQ(Count(sent, "YOU MUST ENTER A DL NUMBER!"), 1);
  EXPECT_EQ(Count(sent, "YOU MUST ENTER A VALID DL NUMBER!"), 0);
  EXPECT_EQ(Count(sent, "INVALID SSN FORMAT!"), 1);
  // The accepted number contains "-4" and "-6" but no "-1", so its own display cannot trip this
  // search.
  EXPECT_EQ(sent.find("-1"), std::string::npos);
}

TEST_F(CheckFormTest, TimeOutsAtTheOpeningQuestionsAskThemAgain) {
  // The check question times out at 30 s and returns after the 4-second
  // message; the account type then times out at 65 s and returns at 69 s.
  TypeAfter(35000, "y");
  // The account type's time-out leads back to the check question, so another "y" is needed before
  // the "p" that follows.
  TypeAfter(70000, "y");
  TypeAfter(71000, std::string("p") + kCustomerKeys + "1\ry" "011000015\ry" "1\ry");
  CheckForm(run);
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "YOU MUST ENTER EITHER A"), 2) << "Y/N once, P/B once";
  EXPECT_EQ(run.payment.accountType, "P");
}

TEST_F(BankTest, ATimedOutRoutingNumberCountsAsAStart) {
  Type("1\ry");
  // The routing question gives up after 60 seconds and shows the format error; keys at 64 s reach
  // its second showing.
  TypeAfter(61000 + 3000, "011000015\ry" "1\ry");
  AskBankDetails(run);
  EXPECT_EQ(Count(fixture.TakeSent(), "INVALID ROUTING NUMBER FORMAT!"), 1);
}

TEST_F(IdentificationTest, ACardNeedsNone) {
  // This overrides the "C" set by the fixture. No keys are typed, so the call must return without
  // asking anything.
  run.payment.paymentMethod = "P";
  AskIdentification(run.payment);
  EXPECT_EQ(fixture.TakeSent(), "");
}

}  // namespace
}  // namespace purchase
