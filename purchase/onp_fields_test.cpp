// The field-entry cycle for every field of the table, the confirmation, the
// names, address and telephone forms, and values that must arrive as typed.
#include "purchase/onp_fields.h"

#include <gtest/gtest.h>

#include "purchase/onp_layout.h"
#include "purchase/onp_test_fixture.h"
#include "purchase/onp_test_support.h"

namespace purchase {
namespace {

using purchase_test::Count;

class FieldTest : public FormTest {};

TEST_F(FieldTest, EveryFieldOfTheTableRefusesItsBadValueAndTakesAGoodOne) {
  struct Case {
    Field field;
    const char* example;  // between "(For Example:" and ".)"
    const char* prompt;
    const char* bad;      // typed, Enter included; "" when nothing is refused
    const char* error;
    const char* good;
    const char* stored;
  };
  const Case cases[] = {
      {Field::Company, "ABC Company, Inc",
       "Please enter your Company name as it appears on the account: ", "  \r",
       "YOU MUST ENTER A NAME!", "Acme, Inc.\r", "ACME, INC."},
      {Field::FirstName, "JOHN D", "Please enter your first name as it appears on the account: ",
       "\r", "YOU MUST ENTER A NAME!", " mary  \r", "MARY"},
      {Field::LastName, "DOE", "Please enter your last name as it appears on the account: ",
       "\r", "YOU MUST ENTER A NAME!", "o'neil\r", "O'NEIL"},
      {Field::JointLastName, "DOE",
       "Please enter the last name of second person on the joint account: ", "\r",
       "YOU MUST ENTER A NAME!", "Roe\r", "ROE"},
      {Field::Street, "123 Anywhere Street", "Please enter your street address: ", "\r",
       "YOU MUST ENTER AN ADDRESS!", "12 Main St, Apt 4\r", "12 MAIN ST, APT 4"},
      {Field::City, "Anywhere", "Please enter your city: ", "\r", "YOU MUST ENTER A CITY!",
       "Tulsa\r", "TULSA"},
      {Field::State, "AL", "Please enter your state abbreviation: ", "\r",
       "YOU MUST ENTER A STATE!", "ok", "OK"},
      {Field::Country, "USA", "Please enter your country abbreviation (For USA press ENTER): ",
       "", "", "\r", "USA"},
      {Field::Zip, "12345", "Please enter your zip code: ", "1234\r",
       "YOU ENTERED AN INVALID ZIP FORMAT!", "abcde\r", "ABCDE"},
      {Field::CheckNumber, "12345", "Please enter your the check number you are using: ",
       "0000\r", "INVALID CHECK NUMBER FORMAT!", "0001\r", "0001"},
      {Field::AccountNumber, "123456789",
       "Please enter the account number (DO NOT INCLUDE CHECK NUMBER): ", "12-34\r",
       "INVALID CHECK ACCOUNT FORMAT!", "987654321\r", "987654321"},
  };
  for (const Case& c : cases) {
    fixture.TakeSent();
    if (*c.bad) Type(c.bad);
    Type(std::string(c.good) + "y");
    EXPECT_EQ(EnterField(c.field), c.stored) << c.prompt;
    std::string sent = fixture.TakeSent();
    EXPECT_NE(sent.find(std::string("(For Example:")), std::string::npos) << c.prompt;
    EXPECT_NE(sent.find(std::string(c.example) + "."), std::string::npos) << c.prompt;
    EXPECT_EQ(Count(sent, c.prompt), *c.bad ? 2 : 1) << c.prompt;
    if (*c.error) {
      EXPECT_EQ(Count(sent, c.error), 1) << c.prompt;
    }
    EXPECT_NE(sent.find(std::string(c.stored)), std::string::npos) << "confirmed " << c.prompt;
    // The accepted value's confirmation is still on the screen, one row
    // under its prompt; the form clears the area once it has placed it.
    EXPECT_EQ(Row(20).substr(0, 3), "Is ") << c.prompt;
  }
}

TEST_F(FieldTest, TheConfirmationTakesEnterAsYesNDropsAndAnythingElseIsAWrongResponse) {
  Type("Ann\rn" "Bea\rx" "Cy\r\r");
  platform::Millis start = fixture.clock().Elapsed();
  EXPECT_EQ(EnterField(Field::FirstName), "CY");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "YOU ENTERED A WRONG RESPONSE!"), 1);
  EXPECT_GE(fixture.clock().Elapsed() - start, 2000);
  EXPECT_LT(fixture.clock().Elapsed() - start, 4000) << "one pause only";
}

TEST_F(FieldTest, TheConfirmationLineAndItsColours) {
  Type("Ann\r");
  TypeAfter(31000, "\r");  // the confirmation times out first: a wrong response
  TypeAfter(40000, "Ann\ry");
  EXPECT_EQ(EnterField(Field::FirstName), "ANN");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "YOU ENTERED A WRONG RESPONSE!"), 1);
  // Row 18 the example, 19 the prompt and answer, 20 the confirmation.
  EXPECT_NE(sent.find("\x1b[20;1f"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[1;35;40mANN"), std::string::npos) << "the value in magenta";
}

TEST_F(FieldTest, TheConfirmationShowsMarkCharactersOfTheValueAsTyped) {
  Type("A|B}C\r");
  TypeAfter(10000, "y");
  EnterField(Field::Street);
  // The screen is cleared after the value is accepted; the confirmation
  // went out as one plain magenta run.
  std::string sent = fixture.TakeSent();
  EXPECT_NE(sent.find("\x1b[1;35;40mA|B}C\x1b[0m"), std::string::npos) << sent;
}

TEST_F(FieldTest, AFieldThatTimesOutOffersTheMinusOneForConfirmation) {
  TypeAfter(61000, "y");
  EXPECT_EQ(EnterField(Field::City), "-1");
}

TEST_F(FieldTest, AStateOfOneLetterTakesEnterAndASecondLetterEndsTheEntry) {
  Type("k\ry");
  EXPECT_EQ(EnterField(Field::State), "K");
  // "ks" ends the entry, "t" is a wrong reply, Enter alone is refused.
  Type("kst\r" "ks" "y");
  EXPECT_EQ(EnterField(Field::State), "KS");
}

TEST_F(FieldTest, ValuesArriveAsTypedWithCommasQuotesMarksAndTheFullWidth) {
  // 120 characters: the entry wraps twice on the caller's screen.
  std::string longStreet;
  for (int i = 0; i < 12; ++i) longStreet += "STREET " + std::to_string(100 + i) + " ";
  longStreet.resize(120, 'X');
  PaymentRecord p;
  Type(std::string("\"The Oaks\", Unit 4\ry") + "Tulsa\ry" + "OKy" + "\ry" + "74103-1234\ry");
  AskAddress(p);
  EXPECT_EQ(p.street, "\"THE OAKS\", UNIT 4");
  EXPECT_EQ(p.zip, "74103-1234");
  Type(longStreet + "\ry" + "A,B\ry" + "OKy" + "c,a\ry" + "99999\ry");
  AskAddress(p);
  EXPECT_EQ(p.street, longStreet);
  EXPECT_EQ(p.city, "A,B");
  EXPECT_EQ(p.country, "C,A");
  EXPECT_EQ(Cells(11, 7, 22), "A,B,OK,C,A  9999");
}

TEST(TrimUpperTest, OnlyBlanksGoAndOnlyLettersAToZChange) {
  EXPECT_EQ(TrimUpper("  ab, \"c\"  "), "AB, \"C\"");
  EXPECT_EQ(TrimUpper("\x82t\xe9 \x9a"), "\x82T\xe9 \x9a") << "CP437 letters stay as typed";
  EXPECT_EQ(TrimUpper("   "), "");
}

// CP437 letters (128-255) are typed and reach the value as typed.
TEST_F(FieldTest, CharactersAbove127AreTypedAndReachTheValue) {
  Type("Caf\x82\r" "y");
  EXPECT_EQ(EnterField(Field::City), "CAF\x82");
}

TEST_F(FieldTest, PersonalNamesOfACheckAskTheSecondPerson) {
  PaymentRecord p;
  p.paymentMethod = "C";
  Type("John\ry" "Doe\ry" "Jane\rn" "Jane\ry" "\r" "Roe\ry");
  AskPersonalNames(p);
  EXPECT_EQ(p.firstName, "JOHN");
  EXPECT_EQ(p.lastName, "DOE");
  EXPECT_EQ(p.jointFirstName, "JANE");
  EXPECT_EQ(p.jointLastName, "ROE");
  EXPECT_EQ(Cells(7, 7, 14), "JOHN DOE");
  EXPECT_EQ(Cells(8, 7, 14), "JANE ROE");
  EXPECT_EQ(Count(fixture.TakeSent(), "YOU MUST ENTER A NAME!"), 1) << "the empty last name";

  // A second pass without a second person empties the earlier last name.
  Type("John\ry" "Doe\ry" "\r");
  AskPersonalNames(p);
  EXPECT_EQ(p.jointFirstName, "");
  EXPECT_EQ(p.jointLastName, "");
}

TEST_F(FieldTest, PersonalNamesOfACardAskNoSecondPerson) {
  PaymentRecord p;
  p.paymentMethod = "P";
  Type("John\ry" "Doe\ry");
  AskPersonalNames(p);
  EXPECT_EQ(p.firstName + " " + p.lastName, "JOHN DOE");
  EXPECT_EQ(Count(fixture.TakeSent(), "second person"), 0);
}

TEST_F(FieldTest, BusinessNamesGoOnRowsSevenAndEight) {
  PaymentRecord p;
  Type("Acme, Inc.\ry" "John\ry" "Doe\ry");
  AskBusinessNames(p);
  EXPECT_EQ(p.companyName, "ACME, INC.");
  EXPECT_EQ(Cells(7, 7, 16), "ACME, INC.");
  EXPECT_EQ(Cells(8, 7, 14), "JOHN DOE");
}

TEST_F(FieldTest, TheAddressLineGrowsFieldByField) {
  PaymentRecord p;
  Type("1 Elm\ry" "Tulsa\ry" "OKy" "\ry" "74103\ry");
  AskAddress(p);
  EXPECT_EQ(Cells(10, 7, 11), "1 ELM");
  EXPECT_EQ(Row(11).substr(6), "TULSA,OK,USA  74103");
  std::string sent = fixture.TakeSent();
  EXPECT_NE(sent.find("\x1b[11;7f\x1b[0;30;46mTULSA\x1b"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[11;7f\x1b[0;30;46mTULSA,OK\x1b"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[11;7f\x1b[0;30;46mTULSA,OK,USA\x1b"), std::string::npos);
  EXPECT_EQ(CityLine(p), "TULSA,OK,USA  74103");
}

TEST_F(FieldTest, ATimedOutPhoneGroupRestartsTheNumber) {
  PaymentRecord p;
  Type("123");
  TypeAfter(61000 + 3000, "1234567890y");
  AskPhone(p);
  EXPECT_EQ(p.phone, "(123) 456-7890");
  EXPECT_EQ(Count(fixture.TakeSent(), "INVALID PHONE NUMBER FORMAT!"), 1);
}

TEST_F(FieldTest, ThePhoneNumberInThreeGroupsOnRowNineteen) {
  PaymentRecord p;
  Type("12\r");          // too short: restarts at the area code
  Type("12:");           // a colon
  Type("123 45");        // a blank inside the exchange
  Type("1234567890y");
  AskPhone(p);
  EXPECT_EQ(p.phone, "(123) 456-7890");
  EXPECT_EQ(Cells(10, 31, 48), "PH. (123) 456-7890");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "INVALID PHONE NUMBER FORMAT!"), 3);
  EXPECT_NE(sent.find("\x1b[19;1f\x1b[1;37;40mPlease enter your daytime phone number: "),
            std::string::npos);
  // The digits land in columns 42-44, 47-49 and 51-54.
  EXPECT_NE(sent.find("\x1b[19;42f\x1b[1;33;40m1"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[19;45f\x1b[1;37;40m) "), std::string::npos);
  EXPECT_NE(sent.find("\x1b[19;47f\x1b[1;33;40m4"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[19;50f\x1b[1;37;40m-"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[19;51f\x1b[1;33;40m7"), std::string::npos);
  EXPECT_NE(sent.find("(123) 456-7890"), std::string::npos);
}

}  // namespace
}  // namespace purchase
