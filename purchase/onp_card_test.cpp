// The card side: the method question, the card notice, the card form on its
// picture (cell by cell), the card number and the expiry date.
#include "purchase/onp_card.h"

#include <gtest/gtest.h>

#include "purchase/onp.h"
#include "purchase/onp_fields.h"
#include "purchase/onp_notices.h"
#include "purchase/onp_picture.h"
#include "purchase/onp_test_fixture.h"
#include "purchase/onp_test_support.h"

namespace purchase {
namespace {

using platform::MakeAttr;
using purchase_test::Count;
using purchase_test::Cp;
using purchase_test::EmptyPicture;
using purchase_test::PictureAttr;
using purchase_test::Put;
using purchase_test::Trimmed;

// These are the answers for a whole form, in the order CardForm asks: names, street, city, state,
// country, zip, phone, card number, expiry. "\r" ends a field and "y" confirms it; the state and
// the phone number have no "\r" because they end when full. The lone "\r" leaves the country
// empty. A question added or moved in the form shifts every answer after it.
const char kCardKeys[] =
    "John\ry" "Doe\ry" "12 Main St, Apt 4\ry" "Springfield\ry" "ILy" "\ry" "62704\ry"
    "2175550134y" "4111111111111111\ry" "04/27\ry";

TEST(AmountTextTest, CentsBecomeDollarsAndCents) {
  struct Case {
    const char* amount;
    const char* shown;
  };
  const Case cases[] = {{"2500", "$25.00"}, {"500", "$5.00"}, {"50", "$.50"},
                        {"1995", "$19.95"}, {"5", "$.05"},    {"05", "$.05"},
                        {"", "$."}};
  for (const Case& c : cases) EXPECT_EQ(AmountText(c.amount), c.shown) << c.amount;
}

// Today is 22 December 2026: a card good through this month passes, last
// month's does not; two-digit years take the window around today.
TEST(ExpiryDateTest, FourDateDigitsOfAMonthNotPast) {
  const platform::CivilTime today{2026, 12, 22, 14, 0, 0, 0};
  struct Case {
    const char* typed;
    bool valid;
  };
  // With today in 2026, year 75 is read as 2075 and passes, while 76 is read as 1976 and is past.
  // "4/27" has three digits and "04/2027" six, so neither makes the four that are required.
  // "AB0427" and "04/27x" do hold four digits, but their letters rule them out before the digits
  // are counted.
  const Case cases[] = {
      {"04/27", true},   {"0427", true},    {"04-27", true},   {"04 / 27", true},
      {"04.27", true},   {"12/26", true},   {"11/26", false},  {"01/27", true},
      {"12/75", true},   {"01/76", false},  {"04/96", false},  {"4/27", false},
      {"13/27", false},  {"00/27", false},  {"04/2027", false}, {"-1", false},
      {"", false},       {"AB0427", false}, {"04/27x", false}, {"O4/27", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpiryDateValid(c.typed, today), c.valid) << c.typed;
  // In 2080 a card of "12/80" is still good; "12/79" expired in 2079.
  const platform::CivilTime later{2080, 6, 1, 0, 0, 0, 0};
  EXPECT_TRUE(ExpiryDateValid("12/80", later));
  EXPECT_FALSE(ExpiryDateValid("12/79", later));
  EXPECT_EQ(DigitsOf("04/96"), "0496");
  // DigitsOf drops letters without complaint, so "0 4-9x6" looks like a full date afterwards. That
  // is why ExpiryDateValid checks the characters of the typed text first.
  EXPECT_EQ(DigitsOf("0 4-9x6"), "0496");
}

class CardFormTest : public FormTest {};

TEST_F(CardFormTest, TheFilledCardPictureCellByCell) {
  // ChoosePaymentMethod stores this letter in the door; the test starts at the form itself and
  // sets it by hand.
  run.payment.paymentMethod = "P";
  Type(kCardKeys);
  CardForm(run);

  const PaymentRecord& p = run.payment;
  // Names and addresses are typed in mixed case and stored in capitals.
  EXPECT_EQ(p.firstName, "JOHN");
  EXPECT_EQ(p.lastName, "DOE");
  EXPECT_EQ(p.street, "12 MAIN ST, APT 4");
  EXPECT_EQ(p.city, "SPRINGFIELD");
  EXPECT_EQ(p.state, "IL");
  // The country was left empty, and an empty answer stands for USA.
  EXPECT_EQ(p.country, "USA");
  EXPECT_EQ(p.zip, "62704");
  EXPECT_EQ(p.phone, "(217) 555-0134");
  EXPECT_EQ(p.cardNumber, "4111111111111111");
  EXPECT_EQ(p.cardExpiry, "0427");
  // A card payment leaves the joint name and the account type empty; the account type is asked for
  // in the check form's opening questions.
  EXPECT_EQ(p.jointFirstName, "");
  EXPECT_EQ(p.accountType, "");

  std::vector<std::string> expected = EmptyPicture("GOLD MEMBERSHIP");
  expected[7] = Put(expected[7], 7, "JOHN DOE");
  expected[10] = Put(Put(expected[10], 7, "12 MAIN ST, APT 4"), 31, "PH. (217) 555-0134");
  expected[11] = Put(expected[11], 7, "SPRINGFIELD,IL,USA  62704");
  // "CREDIT CARD #: " is 15 characters from column 7, so the number follows at 22. "EXP. DATE: "
  // is 11 characters from column 50 and ends at 60; its value starts at 62, one blank further on.
  expected[16] = Put(Put(Put(Put(expected[16], 7, "CREDIT CARD #: "), 22, "4111111111111111"),
                         50, "EXP. DATE: "),
                     62, "0427");
  for (int row = 3; row <= 17; ++row) EXPECT_EQ(Row(row), Trimmed(expected[row])) << "row " << row;
  for (int row = 18; row <= 22; ++row) EXPECT_EQ(Row(row), "") << "prompt area row " << row;

  // The area is 13 rows of 72 columns, 936 cells. ASSERT stops at the first wrong one, where
  // EXPECT could report hundreds for one shifted colour.
  for (int row = 5; row <= 17; ++row)
    for (int col = 4; col <= 75; ++col)
      ASSERT_EQ(caller().At(row, col).attr, PictureAttr(row, col)) << "row " << row << " col " << col;
  for (int col = 17; col <= 62; ++col) ASSERT_EQ(caller().At(3, col).attr, MakeAttr(3, 0)) << col;
  ExpectScreensAgree();
}

TEST_F(CardFormTest, CardNumbersWithBlanksOrABadCheckDigitAreRefusedAfterTheConfirmation) {
  PaymentRecord p;
  Type("\r");                        // empty: refused at once
  // With its three blanks the number is 19 characters long, so it still fits the field and is
  // refused only by CardNumberValid.
  Type("4111 1111 1111 1111\ry");    // blanks inside: refused after "Y"
  // Without the check digit this number sums to 29: 14 from seven doubled ones, 8 from the doubled
  // 4, and 7 from the other ones. The check digit must be 10 - 9 = 1, so 2 is wrong.
  Type("4111111111111112\ry");       // check digit wrong
  Type("411111111111\ry");           // 12 digits
  Type("4111111111111111\rn");       // withdrawn
  Type("4111111111111111\rq");       // a wrong reply
  Type("4111111111111111\r\r");      // Enter confirms
  // The first four dates have no "y" because a bad date is refused before the confirmation. A "y"
  // there would be taken as input to the next question.
  Type("13/29\r" "4/29\r" "04-96\r" "o4/29\r" "04-29\ry");
  platform::Millis start = fixture.clock().Elapsed();
  AskCardDetails(p);
  EXPECT_EQ(p.cardNumber, "4111111111111111");
  EXPECT_EQ(p.cardExpiry, "0429");
  std::string sent = fixture.TakeSent();
  // The four are the empty answer, the blanks, the wrong check digit and the 12 digits.
  // Withdrawing with "n" or giving a wrong reply asks again without this message.
  EXPECT_EQ(Count(sent, "YOU ENTERED AN INVALID CREDIT CARD NUMBER!"), 4);
  EXPECT_NE(sent.find("YOU ENTERED A WRONG RESPONSE!"), std::string::npos);
  EXPECT_EQ(Count(sent, "INVALID EXPIRATION DATE!"), 4)
      << "13/29, 4/29, the past 04-96 and a letter O for a zero";
  EXPECT_NE(sent.find("\a"), std::string::npos) << "errors beep";
  // Nine 2-second pauses: four card refusals, one wrong reply, four dates.
  EXPECT_GE(fixture.clock().Elapsed() - start, 18000);
  // AskCardDetails writes a value onto the picture only after EnterField returns it, so refused
  // numbers never get there.
  EXPECT_EQ(Cells(16, 22, 37), "4111111111111111");
  EXPECT_EQ(Cells(16, 62, 65), "0429");
}

// No card number has more than 19 digits: the 20th key is refused with a
// bell, and 19 digits with a right check digit pass.
TEST_F(CardFormTest, ACardNumberHasAtMostNineteenDigits) {
  PaymentRecord p;
  // The last 0 is the 20th key. Without it the number is a 4, seventeen zeros and a 6; the 4
  // stands at position 19, is not doubled, and needs the check digit 6.
  Type("40000000000000000060\ry" "0429\ry");
  AskCardDetails(p);
  EXPECT_EQ(p.cardNumber, "4000000000000000006");
  EXPECT_NE(fixture.TakeSent().find("\a"), std::string::npos);
  // At position 20 the 4 is doubled to 8, which makes 2 the right check digit. Only the length can
  // refuse this number.
  EXPECT_FALSE(CardNumberValid("40000000000000000002"));  // 20 digits, check digit right
}

TEST_F(CardFormTest, TheCardQuestionsShowTheirExamplesAndPrompts) {
  PaymentRecord p;
  Type("12\ry");
  TypeAfter(1000, "4111111111111111\ry0427\ry");
  AskCardDetails(p);
  std::string sent = fixture.TakeSent();
  EXPECT_NE(sent.find("Please enter your credit card number: "), std::string::npos);
  EXPECT_NE(sent.find("Please enter the expiration date of your Credit Card: "),
            std::string::npos);
  EXPECT_NE(sent.find("(For Example:"), std::string::npos);
  EXPECT_NE(sent.find("123456789."), std::string::npos);
  EXPECT_NE(sent.find("04/96."), std::string::npos);
}

TEST_F(CardFormTest, AnErrorLineIsRedCentredAndInCapitalsOnTheLineAfterTheAnswer) {
  PaymentRecord p;
  Type("\r");
  // After the error the question times out: no answer, refused at once,
  // its error on the line below the prompt as well; then a good number.
  TypeAfter(70000, "4111111111111111\ry0427\ry");
  AskCardDetails(p);
  EXPECT_EQ(p.cardNumber, "4111111111111111");
  // The error text has 42 characters, so centring puts it at column (80 - 42) / 2 = 19, as in the
  // sequence counted below.
  std::string sent = fixture.TakeSent();
  // Example on row 18, prompt on 19, the error on 20, centred, red.
  EXPECT_EQ(Count(sent, "\x1b[20;19f\x1b[0;31;40mYOU ENTERED AN INVALID CREDIT CARD NUMBER!"),
            2);
  // The question that timed out must not put a "-1" on the screen as if it were an answer.
  EXPECT_EQ(sent.find("-1"), std::string::npos);
}

class MethodTest : public FormTest {};

TEST_F(MethodTest, LowerCaseLettersChooseAndOtherKeysAreRefused) {
  Type("\r");   // Enter alone
  Type("q");
  Type("p");
  Type("\r");   // the card notice
  platform::Millis start = fixture.clock().Elapsed();
  // ChoosePaymentMethod goes on to the notice of the chosen method, so the keys need one more "\r"
  // after the letter to close it.
  ChoosePaymentMethod(run);
  EXPECT_EQ(run.payment.paymentMethod, "P");
  EXPECT_GE(fixture.clock().Elapsed() - start, 6000) << "two 3-second pauses";
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "You must enter either a"), 2);
  EXPECT_EQ(Row(3),
            "   Purchases maybe made through this door using credit cards by purchasing");
}

TEST_F(MethodTest, TheMethodScreen) {
  TypeAfter(500, "c\r");
  ChoosePaymentMethod(run);
  EXPECT_EQ(run.payment.paymentMethod, "C");
  // The draft notice is the last screen; the method screen's lines went by
  // in the bytes sent.
  std::string sent = fixture.TakeSent();
  EXPECT_NE(sent.find("\x1b[8;18f\x1b[1;37;40mHow would you like to pay for your purchase?"),
            std::string::npos);
  EXPECT_NE(sent.find("\x1b[13;2f"), std::string::npos);
  EXPECT_NE(sent.find("for credit card: "), std::string::npos);
  // The line has 40 characters: centred it starts at column 20, behind 19 blanks.
  EXPECT_EQ(Row(9), std::string(19, ' ') + "Draftwise(tm) by Tolvern Banking Systems");
}

TEST_F(MethodTest, XEndsTheDoor) {
  Type("x");
  EXPECT_TRUE(EndsDoor([&] { ChoosePaymentMethod(run); }));
  // The letter is stored before the door ends, so the record still holds it afterwards.
  EXPECT_EQ(run.payment.paymentMethod, "X");
}

TEST_F(MethodTest, ATimeOutIsAWrongAnswer) {
  // For 65 seconds no key comes, which earns the same error as a wrong key; then "p" chooses and
  // "\r" closes the notice.
  TypeAfter(65000, "p\r");
  ChoosePaymentMethod(run);
  EXPECT_EQ(run.payment.paymentMethod, "P");
  EXPECT_NE(fixture.TakeSent().find("You must enter either a"), std::string::npos);
}

TEST_F(MethodTest, TheCardNoticeWithTheRetailersLines) {
  run.settings.retailerStreet = "12 Commerce Way";
  run.settings.retailerCity = "Tulsa, OK 74103";
  run.settings.retailerPhone = "(918) 555-0100 (Voice) / (918) 555-0199 (BBS)";
  TypeAfter(1000, " ");
  ShowCardNotice(run.settings);
  // Columns count from 1, so a text starting at column (80 - length) / 2 has one blank fewer
  // before it. The 71 characters of row 3 give 9 / 2 = 4, hence 3 blanks.
  auto centred = [](const std::string& text) {
    return std::string((80 - text.size()) / 2 - 1, ' ') + text;
  };
  // The texts are compared letter for letter, spelling included, so a change of wording in the
  // notice has to be made here too. Rows 18 and 19 come from the settings above.
  const std::pair<int, std::string> rows[] = {
      {3, "Purchases maybe made through this door using credit cards by purchasing"},
      {4, "them here from Corvane Business Services.  Although they will be provided"},
      {5, "to you by the owner of the BBS you are presently connected on, you are"},
      {6, "purchasing from Corvane Business Services with your credit card."},
      {7, "Corvane Business Services is the retailer of these items and the charge"},
      {8, "will appear on your credit card as a purchase from Corvane Business Services."},
      {10, "Credit cards are accepted in this door for the sole purpose of making"},
      {11, "a purchase.  Federal law prohibits the use of a credit cards that is"},
      {12, "knowing stolen, forged, revolked or cancelled, unauthorized use,"},
      {13, "or used by a minor.  Should anyone try to use a credit card or a"},
      {14, "fake card number in the above way they will be subject to prosecution"},
      {15, "to the fullest extent of the law. All information obtained"},
      {16, "in this door will be confidential."},
      {18, "Corvane Business Services, Inc., 12 Commerce Way, Tulsa, OK 74103"},
      {19, "(918) 555-0100 (Voice) / (918) 555-0199 (BBS)"},
      {21, "Press Enter to Continue"},
  };
  for (const auto& [row, text] : rows) {
    // Row 21 has a fixed place: centring its 23 characters would give 27 blanks, not 28. In row 16
    // the ending blank makes 34 characters count as 35, which gives 21 blanks instead of 22.
    if (row == 21) {
      EXPECT_EQ(Row(row), std::string(28, ' ') + text);
    } else if (row == 12 || row == 16) {
      // these lines end in a blank that counts for the centring
      EXPECT_EQ(Row(row), std::string((80 - text.size() - 1) / 2 - 1, ' ') + text) << row;
    } else {
      EXPECT_EQ(Row(row), centred(text)) << row;
    }
  }
  EXPECT_EQ(Row(17), "");
  EXPECT_EQ(caller().At(12, 10).attr, MakeAttr(10, 0));
  EXPECT_EQ(caller().At(14, 10).attr, MakeAttr(12, 0));
  ExpectScreensAgree();
}

// No key is typed, so each notice runs its full 90 seconds on the fixture's clock. The times add
// up to 180 seconds, and the upper limit leaves no room for a third wait.
TEST_F(MethodTest, TheNoticesGoOnAfterNinetySeconds) {
  ShowCardNotice(run.settings);
  EXPECT_GE(fixture.clock().Elapsed(), 90000);
  ShowDraftNotice(run.settings);
  EXPECT_GE(fixture.clock().Elapsed(), 180000);
  EXPECT_LT(fixture.clock().Elapsed(), 185000);
}

TEST(RetailerTest, TheTelephoneLineGivesTheVoiceAndTheBbsNumber) {
  struct Case {
    const char* line;
    const char* voice;
    const char* bbs;
  };
  // Labels may stand before or after their number, in capitals or not, with or without a colon.
  // Without labels the first number is the voice line and the second the BBS. A number that isn't
  // given stays empty.
  const Case cases[] = {
      {"(918) 555-0100 (Voice) / (918) 555-0199 (BBS)", "(918) 555-0100", "(918) 555-0199"},
      {"918-555-0100 / 918-555-0199", "918-555-0100", "918-555-0199"},
      {" 918-555-0100 (voice)", "918-555-0100", ""},
      {"Voice (503) 555-0100  Data (503) 555-0101", "(503) 555-0100", "(503) 555-0101"},
      {"voice: 555-0100 / BBS: 555-0101", "555-0100", "555-0101"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    ApplicationSettings settings;
    settings.retailerPhone = c.line;
    RetailerPhones phones = RetailerPhonesOf(settings);
    EXPECT_EQ(phones.voice, c.voice) << c.line;
    EXPECT_EQ(phones.bbs, c.bbs) << c.line;
  }
}

}  // namespace
}  // namespace purchase
