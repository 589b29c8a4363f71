// The review: the value layout as a table, the answers and the abort; the
// correction menu with each of its answers.
#include "purchase/onp_layout.h"

#include <gtest/gtest.h>

#include "purchase/onp.h"
#include "purchase/onp_test_fixture.h"
#include "purchase/onp_test_support.h"

namespace purchase {
namespace {

using purchase_test::Count;

// The base record of these tests: a personal check without second person, company or licence. The
// values are written as the forms would store them, in capitals and with the telephone number
// already formatted, since the forms are bypassed.
PaymentRecord PersonalCheck() {
  PaymentRecord p;
  p.paymentMethod = "C";
  p.accountType = "P";
  p.amount = "1995";
  p.itemName = "SILVER";
  p.firstName = "JOHN";
  p.lastName = "DOE";
  p.street = "1 ELM";
  p.city = "TULSA";
  p.state = "OK";
  p.country = "USA";
  p.zip = "74103";
  p.phone = "(918) 555-0134";
  // Four characters is the longest number that still stands at column 55.
  p.checkNumber = "1234";
  p.routingNumber = "011000015";
  p.accountNumber = "42";
  p.ssn = "123-45-6789";
  return p;
}

PaymentRecord Card() {
  PaymentRecord p = PersonalCheck();
  p.paymentMethod = "P";
  // An account type other than "P" sends the layout to its company branch: the empty company on
  // row 7 and the holder on row 8.
  p.accountType = "";
  // With the licence empty as well, clearing the ssn leaves an empty text for row 9, which the
  // layout still lists.
  p.checkNumber = p.routingNumber = p.accountNumber = p.ssn = "";
  p.cardNumber = "4111111111111111";
  p.cardExpiry = "0496";
  return p;
}

TEST(ReviewLayoutTest, WhereEachValueStands) {
  PaymentRecord joint = PersonalCheck();
  joint.jointFirstName = "JANE";
  joint.jointLastName = "ROE";
  // One character past four moves the check number from column 55 to 40. The licence below is set
  // beside the ssn of the base record to show that the licence is preferred.
  joint.checkNumber = "12345";
  joint.driverLicense = "AL1234";
  PaymentRecord business = PersonalCheck();
  business.accountType = "B";
  business.companyName = "ACME, INC.";
  struct Case {
    const char* what;
    PaymentRecord record;
    std::vector<PictureText> layout;
  };
  const Case cases[] = {
      {"personal check, no second person", PersonalCheck(),
       {{7, 7, "JOHN DOE"}, {8, 7, " "}, {10, 7, "1 ELM"}, {10, 31, "PH. (918) 555-0134"},
        {11, 7, "TULSA,OK,USA  74103"}, {6, 55, "CHECK NO: 1234"}, {16, 22, "42"},
        {16, 9, "011000015"}, {9, 7, "123-45-6789"}}},
      {"joint check, long check number, licence", joint,
       {{7, 7, "JOHN DOE"}, {8, 7, "JANE ROE"}, {10, 7, "1 ELM"}, {10, 31, "PH. (918) 555-0134"},
        {11, 7, "TULSA,OK,USA  74103"}, {6, 40, "CHECK NO: 12345"}, {16, 22, "42"},
        {16, 9, "011000015"}, {9, 7, "AL1234"}}},
      {"business check", business,
       {{7, 7, "ACME, INC."}, {8, 7, "JOHN DOE"}, {10, 7, "1 ELM"},
        {10, 31, "PH. (918) 555-0134"}, {11, 7, "TULSA,OK,USA  74103"},
        {6, 55, "CHECK NO: 1234"}, {16, 22, "42"}, {16, 9, "011000015"},
        {9, 7, "123-45-6789"}}},
      {"card", Card(),
       {{7, 7, ""}, {8, 7, "JOHN DOE"}, {10, 7, "1 ELM"}, {10, 31, "PH. (918) 555-0134"},
        {11, 7, "TULSA,OK,USA  74103"}, {16, 62, "0496"}, {16, 22, "4111111111111111"},
        {9, 7, ""}}},
  };
  // Whole vectors are compared, so the order and the number of the texts count as well as their
  // places.
  for (const Case& c : cases) EXPECT_EQ(ReviewLayout(c.record), c.layout) << c.what;
}

class ReviewTest : public FormTest {};

TEST_F(ReviewTest, ACheckReviewAsksForIdentificationThenShowsEverything) {
  run.payment = PersonalCheck();
  // All keys are queued before the call. This run answers the identification questions; the two
  // that follow go to the review's own question.
  Type("s123456789y");
  Type("\r");  // empty: asked again without a redraw
  Type("y");
  ReviewPayment(run);
  EXPECT_EQ(run.payment.reviewAnswer, "Y");
  // Row gives text counted from 0 while the picture counts columns from 1, so offset 6 is column 7
  // and offset 61 below is column 62.
  EXPECT_EQ(Row(7).substr(6, 8), "JOHN DOE");
  EXPECT_EQ(Row(9).substr(6, 11), "123-45-6789");
  EXPECT_EQ(Row(13).substr(61, 6), "$19.95");
  EXPECT_EQ(Row(16).substr(8, 9), "011000015");
  EXPECT_EQ(Row(20), "Is ALL the above information correct? [Y/N/A] y");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "YOUR MUST ENTER A RESPONSE!"), 1);
  // The payee line is written once for each drawing of the frame, so counting it counts the
  // redraws.
  EXPECT_EQ(Count(sent, "PAY TO THE ORDER OF:"), 1) << "no redraw after the empty answer";
  ExpectScreensAgree();
}

TEST_F(ReviewTest, OtherAnswersAndTimeOutsRedrawAndAbortNeedsYes) {
  run.payment = Card();
  Type("q");              // any other answer: redraw
  TypeAfter(61000, "a");  // after a time-out: redraw, then A
  // "no" and the lone Enter after the second "a" both decline the abort.
  TypeAfter(62000, "no\r" "a\r" "n");
  ReviewPayment(run);
  EXPECT_EQ(run.payment.reviewAnswer, "N");
  std::string sent = fixture.TakeSent();
  // The five drawings are the first one and those after "q", the time-out, "no" and the empty
  // abort answer. The final "n" ends the review without another.
  EXPECT_EQ(Count(sent, "PAY TO THE ORDER OF:"), 5);
  EXPECT_EQ(Count(sent, "Do you really wish to ABORT? (Type YES to ABORT) "), 2);
  EXPECT_EQ(Count(sent, "DRIVER LICENSE"), 0) << "a card needs no identification";
  // Column 5 is the first inside the frame's left edge, and 54 the last before the date.
  EXPECT_EQ(Cells(7, 5, 54), std::string(50, ' ')) << "a card shows nothing on row 7";
}

TEST_F(ReviewTest, YesInAnyCaseAtTheAbortEndsTheDoor) {
  run.payment = Card();
  Type("a" "yes\r");
  EXPECT_TRUE(EndsDoor([&] { ReviewPayment(run); }));
  // The abort leaves the review before an answer is stored.
  EXPECT_EQ(run.payment.reviewAnswer, "");
}

class CorrectionTest : public FormTest {};

TEST_F(CorrectionTest, TheMenuScreen) {
  run.payment = PersonalCheck();
  // "D" ends the menu and leaves "R" as the review answer.
  Type("d");
  CorrectionMenu(run);
  EXPECT_EQ(run.payment.reviewAnswer, "R");
  EXPECT_EQ(Row(7), std::string(25, ' ') + "What do you wish to correct?");
  EXPECT_EQ(Row(9), "    A) Name information?");
  EXPECT_EQ(Row(10), "    B) Address information?");
  EXPECT_EQ(Row(11), "    C) Telephone information?");
  EXPECT_EQ(Row(12), "    D) Finished with changes?");
  EXPECT_EQ(Row(13), "    E) Restart from beginning?");
  EXPECT_EQ(Row(16), "    Please select A, B, C, or D: d");
  EXPECT_EQ(caller().At(9, 5).attr, platform::MakeAttr(10, 0));
}

TEST_F(CorrectionTest, EachAnswer) {
  run.payment = PersonalCheck();
  Type("c" "2125550100y");               // phone on an empty picture
  // The second letter of the state ends its entry, so "NV" is followed at once by the "y" that
  // confirms it. The lone Enter takes the country's default, USA.
  Type("b" "2 Oak\ry" "Reno\ry" "NVy" "\ry" "89501\ry");
  Type("a" "Jim\ry" "Doe\ry" "\r");      // names, no second person
  Type("z");                             // nothing
  Type("e");
  CorrectionMenu(run);
  // The answer is kept as typed, so whoever reads it after the menu must accept both cases.
  EXPECT_EQ(door::State().answer, "e") << "the loop takes E in either case";
  const PaymentRecord& p = run.payment;
  EXPECT_EQ(p.phone, "(212) 555-0100");
  EXPECT_EQ(p.street, "2 OAK");
  EXPECT_EQ(p.city + p.state + p.zip, "RENONV89501");
  EXPECT_EQ(p.firstName, "JIM");
  // Unlike "D", "E" sets no review answer; only the stored menu answer tells that it was chosen.
  EXPECT_EQ(p.reviewAnswer, "");
  std::string sent = fixture.TakeSent();
  // The menu is shown once for each of the keys c, b, a, z and e; "e" leaves without drawing the
  // picture.
  EXPECT_EQ(Count(sent, "What do you wish to correct?"), 5);
  EXPECT_EQ(Count(sent, "PAY TO THE ORDER OF:"), 4) << "A, B, C and the other key";
  EXPECT_EQ(Count(sent, "CHECK NO:"), 0) << "the picture comes without the values";
}

TEST_F(CorrectionTest, ATimeOutLeavesTheAnswerMinusOne) {
  run.payment = Card();
  // Nothing is typed, so the menu waits out its time and returns instead of asking again.
  CorrectionMenu(run);
  EXPECT_EQ(door::State().answer, "-1");
  EXPECT_GE(fixture.clock().Elapsed(), 30000);
}

// "A" asks the names the account has: a business account's company first,
// then its holder, and no second person.
TEST_F(CorrectionTest, ABusinessAccountsNamesAskTheCompanyThenTheHolder) {
  run.payment = PersonalCheck();
  // The payment method stays "C", so it is the account type that selects the company question.
  run.payment.accountType = "B";
  run.payment.companyName = "ACME";
  Type("a" "Bolt Ltd\ry" "Jim\ry" "Roe\ry" "d");
  CorrectionMenu(run);
  EXPECT_EQ(run.payment.reviewAnswer, "R");
  const PaymentRecord& p = run.payment;
  // The separators make a value that landed in the wrong field show up in the comparison.
  EXPECT_EQ(p.companyName + "|" + p.firstName + "|" + p.lastName, "BOLT LTD|JIM|ROE");
  const std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "Please enter your Company name as it appears on the account: "), 1);
  EXPECT_EQ(Count(sent, "second person"), 0);
}

TEST_F(CorrectionTest, ACardsNamesAskNoSecondPerson) {
  run.payment = Card();
  // "d" follows the last name directly: a question about a second person would swallow it, and the
  // menu would not end with "R".
  Type("a" "Jim\ry" "Doe\ry" "d");
  CorrectionMenu(run);
  EXPECT_EQ(run.payment.reviewAnswer, "R");
  EXPECT_EQ(Count(fixture.TakeSent(), "second person"), 0);
}

}  // namespace
}  // namespace purchase
