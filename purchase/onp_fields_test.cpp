// The field-entry cycle for every field of the table, the confirmation, the
// names, address and telephone forms, and values that must arrive as typed.
#include "purchase/onp_fields.h"

#include <gtest/gtest.h>

#include "purchase/onp_check.h"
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

// A time-out is no answer: never the value "-1". What follows it (the
// error, the confirmation) starts on a line of its own, below the prompt;
// a time-out at the confirmation is a wrong reply, not a yes.
TEST_F(FieldTest, AFieldThatTimesOutIsNoAnswerAndWhatFollowsStartsItsOwnLine) {
  TypeAfter(61000 + 2000 + 500, "Tulsa\r");  // after the city's time-out and error
  TypeAfter(61000 + 2000 + 500 + 31000 + 2000 + 1000, "Tulsa\ry");
  EXPECT_EQ(EnterField(Field::City), "TULSA");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(sent.find("-1"), std::string::npos);
  // The prompt on row 19; the error of the time-out centred on row 20.
  EXPECT_NE(sent.find("\x1b[20;29f\x1b[0;31;40mYOU MUST ENTER A CITY!"), std::string::npos);
  // The confirmation's time-out: its wrong-reply text on the row below it.
  EXPECT_NE(sent.find("\x1b[21;25f\x1b[0;31;40mYOU ENTERED A WRONG RESPONSE!"),
            std::string::npos);
  // Fields that may be empty take the time-out as Enter.
  TypeAfter(61000, "y");
  EXPECT_EQ(EnterField(Field::Country), "USA");
}

TEST_F(FieldTest, AStateOfOneLetterTakesEnterAndASecondLetterEndsTheEntry) {
  Type("k\ry");
  EXPECT_EQ(EnterField(Field::State), "K");
  // "ks" ends the entry, "t" is a wrong reply, Enter alone is refused.
  Type("kst\r" "ks" "y");
  EXPECT_EQ(EnterField(Field::State), "KS");
}

TEST_F(FieldTest, ValuesArriveAsTypedWithCommasQuotesMarksUpToTheirLength) {
  // 120 characters: what goes past the street's 60 is refused with a bell;
  // the picture shows the 23 that fit before "PH." at column 31.
  std::string longStreet;
  for (int i = 0; i < 12; ++i) longStreet += "STREET " + std::to_string(100 + i) + " ";
  longStreet.resize(120, 'X');
  PaymentRecord p;
  Type(std::string("\"The Oaks\", Unit 4\ry") + "Tulsa\ry" + "OKy" + "\ry" + "74103-1234\ry");
  AskAddress(p);
  EXPECT_EQ(p.street, "\"THE OAKS\", UNIT 4");
  EXPECT_EQ(p.zip, "74103-1234");
  fixture.TakeSent();
  Type(longStreet + "\ry" + "A,B\ry" + "OKy" + "c,a\ry" + "99999\ry");
  AskAddress(p);
  EXPECT_EQ(p.street, longStreet.substr(0, 60));
  EXPECT_GE(Count(fixture.TakeSent(), "\a"), 120 - 60);
  EXPECT_EQ(Cells(10, 7, 30), longStreet.substr(0, 23) + " ");
  EXPECT_EQ(p.city, "A,B");
  EXPECT_EQ(p.country, "C,A");
  EXPECT_EQ(Cells(11, 7, 22), "A,B,OK,C,A  9999");
}

// Every field has a length. Names, street and city are kept whole up to
// at least 60 characters, and the picture shows of each what fits its box:
// it ends before the next text on its row (or the frame's inside edge at
// column 74), with a blank between. The number fields fit as they are.
TEST(FieldLengths, ValuesAreKeptWholeAndThePictureShowsWhatFits) {
  for (int f = 0; f < kFieldCount; ++f)
    EXPECT_GT(FieldOf(static_cast<Field>(f)).maxLen, 0) << "field " << f;
  auto len = [](Field f) { return FieldOf(f).maxLen; };
  for (Field f : {Field::Company, Field::FirstName, Field::LastName, Field::JointFirstName,
                  Field::JointLastName, Field::Street, Field::City})
    EXPECT_GE(len(f), 60) << "field " << static_cast<int>(f);
  struct Place {
    const char* what;
    int row, from, length, before;  // starts at `from`, must end before `before` - 1
  };
  const Place cut[] = {
      {"first + last name, row 7", 7, 7, len(Field::FirstName) + 1 + len(Field::LastName), 55},
      {"second person, row 8", 8, 7,
       len(Field::JointFirstName) + 1 + len(Field::JointLastName), 55},
      {"company, row 7", 7, 7, len(Field::Company), 55},
      {"street, row 10", 10, 7, len(Field::Street), 31},
      {"city line, row 11", 11, 7,
       len(Field::City) + 1 + len(Field::State) + 1 + len(Field::Country) + 2 + len(Field::Zip),
       75},
      {"item, row 14", 14, 7, 200, 60},
  };
  for (const Place& p : cut) {
    const std::string shown = FitOnPicture(std::string(p.length, 'X'), p.row, p.from);
    EXPECT_EQ(p.from + static_cast<int>(shown.size()) - 1, p.before - 2) << p.what;
  }
  EXPECT_EQ(FitOnPicture("SHORT", 10, 7), "SHORT");
  EXPECT_EQ(FitOnPicture("PH. (217) 555-0100", 10, 31), "PH. (217) 555-0100");
  const Place whole[] = {
      {"card number, row 16", 16, 22, len(Field::CardNumber), 50},
      {"check number, row 6", 6, 40, 10 + len(Field::CheckNumber), 75},
      {"account number, row 16", 16, 22, len(Field::AccountNumber), 40},
  };
  for (const Place& p : whole) {
    EXPECT_LE(p.from + p.length - 1, p.before - 2) << p.what;
    EXPECT_EQ(FitOnPicture(std::string(p.length, '9'), p.row, p.from).size(),
              static_cast<std::size_t>(p.length))
        << p.what;
  }
  EXPECT_EQ(len(Field::CardNumber), 19);
  EXPECT_EQ(len(Field::State), 2);
}

// Each row says where its value's line starts on the picture; the check
// number alone is placed by its own rule (right-aligned before the frame).
TEST(FieldPlaces, EachRowNamesWhereItsLineStartsOnThePicture) {
  const struct {
    Field field;
    const char* name;
    int row, col;
  } places[] = {
      {Field::Company, "company", 7, 7},          {Field::FirstName, "first name", 7, 7},
      {Field::LastName, "last name", 7, 7},        {Field::JointFirstName, "joint first", 8, 7},
      {Field::JointLastName, "joint last", 8, 7},  {Field::Street, "street", 10, 7},
      {Field::City, "city", 11, 7},                {Field::State, "state", 11, 7},
      {Field::Country, "country", 11, 7},          {Field::Zip, "zip", 11, 7},
      {Field::CardNumber, "card number", 16, 22},  {Field::CardExpiry, "card expiry", 16, 62},
      {Field::CheckNumber, "check number", 0, 0},  {Field::AccountNumber, "account", 16, 22},
  };
  ASSERT_EQ(std::size(places), static_cast<std::size_t>(kFieldCount));
  for (const auto& p : places) {
    EXPECT_EQ(FieldOf(p.field).row, p.row) << p.name;
    EXPECT_EQ(FieldOf(p.field).col, p.col) << p.name;
  }
}

// The longest value of each field, without a blank to wrap at, stays in
// the prompt area below the picture while it is typed and confirmed: the
// picture (rows 5 to 17) is left whole, and both screens agree.
TEST_F(FieldTest, TheLongestValueStaysInThePromptArea) {
  DrawCheckImage();
  std::vector<std::string> picture;
  for (int row = 1; row <= 17; ++row) picture.push_back(Row(row));
  for (Field field : {Field::Company, Field::FirstName, Field::Street, Field::City}) {
    Type(std::string(80, 'w') + "\r" + "n");  // typed whole, then not confirmed
    fixture.TakeSent();
    std::string value;
    EXPECT_EQ(EnterOnce(field, value), Pass::Dropped);
    EXPECT_EQ(value.size(), 60u);
    for (int row = 1; row <= 17; ++row)
      EXPECT_EQ(Row(row), picture[row - 1]) << "row " << row << ", field " << static_cast<int>(field);
    ExpectScreensAgree();
  }
}

// A paste of thousands of characters stays a value of the field's length.
TEST_F(FieldTest, APasteStopsAtTheFieldsLength) {
  Type(std::string(5000, 'a') + "\ry");
  EXPECT_EQ(EnterField(Field::FirstName), std::string(60, 'A'));
  Type(std::string(3000, '7') + "\ry");
  EXPECT_EQ(EnterField(Field::AccountNumber), std::string(17, '7'));
}

TEST(TrimUpperTest, OnlyBlanksGoAndOnlyLettersChange) {
  EXPECT_EQ(TrimUpper("  ab, \"c\"  "), "AB, \"C\"");
  // \x82 (é) has its capital \x90 (É) in CP437; \xE9 (Θ) and \x9A (Ü) stay.
  EXPECT_EQ(TrimUpper("\x82t\xe9 \x9a"), "\x90T\xe9 \x9a");
  EXPECT_EQ(TrimUpper("   "), "");
}

// CP437 letters (128-255) are typed and reach the value upper-cased as
// a-z are, where the code page has the capital.
TEST_F(FieldTest, CharactersAbove127AreTypedAndReachTheValue) {
  Type("Caf\x82\r" "y");
  EXPECT_EQ(EnterField(Field::City), "CAF\x90");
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
