// Whole payments through the purchase loop in virtual time: each method and
// account type, the review pictures cell by cell, the correction menu, the
// restart and the abort, and the SYSOP.CHG line each payment leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "purchase/onp_test_support.h"
#include "purchase/purchase_test_support.h"

namespace {

using purchase_test::Cp;
using purchase_test::EmptyPicture;
using purchase_test::FormKeys;
using purchase_test::IdentificationKeys;
using purchase_test::KeyScript;
using purchase_test::PaymentKeys;
using purchase_test::PictureAttr;
using purchase_test::Put;
using purchase_test::TestPayment;
using purchase_test::Trimmed;
using purchase_test::Value;

class PaymentCall : public purchase_test::ScratchBbs {
 protected:
  void SetUp() override {
    ScratchBbs::SetUp();
    // Item 2 comes without a packet: every purchase here ends at its records.
    call.WriteFile("ITEMS.DAT",
                   "\"Gold Membership\",2500,30,50,365,10,30,NO,NO\r\n"
                   "Silver,1995,0,0,0,0,0,YES,NO\r\n");
  }

  // Pays by `pay`'s joint personal check up to the review question, and
  // gives the picture the review must show, the street as it is drawn.
  std::vector<std::string> JointCheckReview(const TestPayment& pay,
                                            const std::string& street = "12 MAIN ST, APT 4") {
    KeyScript keys = Choose("1");
    FormKeys(keys, 'C', pay);
    call.CarrierDropsAt(keys.now() + 300);  // at the review question
    Run(keys);
    std::vector<std::string> rows = EmptyPicture("Gold Membership");
    rows[6] = Put(rows[6], 55, "CHECK NO: 1042");
    rows[7] = Put(rows[7], 7, "JOHN PUBLIC");
    rows[8] = Put(rows[8], 7, "JANE PUBLIC");
    rows[9] = Put(rows[9], 7, "IL1234567");
    rows[10] = Put(Put(rows[10], 7, street), 31, "PH. (217) 555-0100");
    rows[11] = Put(rows[11], 7, "SPRINGFIELD,IL,USA  62701");
    rows[16] = Put(rows[16], 6,
                   Cp(221) + Cp(124) + " 011000015 " + Cp(221) + Cp(124) + " 000123456789" +
                       std::string(6, ' ') + Cp(199) + Cp(254));
    return rows;
  }

  void ExpectPicture(const std::vector<std::string>& rows) {
    for (int row = 3; row <= 17; ++row)
      EXPECT_EQ(call.CallerRow(row), Trimmed(rows[row])) << "row " << row;
    for (int row = 5; row <= 17; ++row)
      for (int col = 4; col <= 75; ++col)
        ASSERT_EQ(call.callerScreen().At(row, col).attr, PictureAttr(row, col))
            << "row " << row << " col " << col;
  }
};

// The line SYSOP.CHG must hold, field by field, for the test payment.
std::string ChargeLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "\"" : ",\"") + field + "\"";
  return line;
}

// The fields of the test payment by card for item 1.
const std::vector<std::string> kCardCharge = {
    "BBS-0042", "P", "2500", "4111111111111111", "(217) 555-0100", "0728", "JOHN Q PUBLIC",
    "12 MAIN ST, APT 4", "SPRINGFIELD", "IL", "62701", "USA", "12-22-2026", "", "JOHN", "PUBLIC",
    "", "", "", "", "", "", "", "", "Gold Membership"};

TEST_F(PaymentCall, ACardReviewCellByCellThenItsChargeLine) {
  KeyScript keys = Choose("1");
  FormKeys(keys, 'P');
  call.CarrierDropsAt(keys.now() + 300);  // at the review question
  Run(keys);
  std::vector<std::string> rows = EmptyPicture("Gold Membership");
  rows[8] = Put(rows[8], 7, "JOHN PUBLIC");
  rows[10] = Put(Put(rows[10], 7, "12 MAIN ST, APT 4"), 31, "PH. (217) 555-0100");
  rows[11] = Put(rows[11], 7, "SPRINGFIELD,IL,USA  62701");
  rows[16] = Put(Put(Put(Put(rows[16], 7, "CREDIT CARD #: "), 22, "4111111111111111"), 50,
                     "EXP. DATE: "),
                 62, "0728");
  ExpectPicture(rows);
  EXPECT_EQ(call.CallerRow(20), "Is ALL the above information correct? [Y/N/A]");
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
}

TEST_F(PaymentCall, ACardPaymentsChargeLine) {
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  ASSERT_EQ(Charges().size(), 1u);
  EXPECT_EQ(Charges()[0], ChargeLine(kCardCharge));
  // The sysop's console saw what the caller saw.
  ExpectScreensAgree();
}

// A joint personal check paid with a driver licence.
TestPayment JointCheck() {
  TestPayment pay;
  pay.jointFirstName = "JANE";
  pay.jointLastName = "PUBLIC";
  pay.driverLicense = "IL1234567";
  return pay;
}

TEST_F(PaymentCall, AJointPersonalCheckReviewCellByCellThenItsChargeLine) {
  ExpectPicture(JointCheckReview(JointCheck()));
  EXPECT_EQ(call.CallerRow(20), "Is ALL the above information correct? [Y/N/A]");
}

TEST_F(PaymentCall, EachAccountTypesChargeLine) {
  TestPayment joint;
  joint.jointFirstName = "JANE";
  joint.jointLastName = "ROE";
  TestPayment business;
  business.accountType = "B";
  business.companyName = "ACME, INC.";
  business.driverLicense = "IL1234567";
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'C', joint);
  keys.Then("n").Then("y").Then("2\r").Then("y");  // another purchase
  PaymentKeys(keys, 'C', business);
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  auto charges = Charges();
  ASSERT_EQ(charges.size(), 2u);
  EXPECT_EQ(charges[0],
            ChargeLine({"BBS-0042", "C", "2500", "", "(217) 555-0100", "", "JOHN Q PUBLIC",
                        "12 MAIN ST, APT 4", "SPRINGFIELD", "IL", "62701", "USA", "12-22-2026",
                        "", "JOHN", "PUBLIC", "JANE", "ROE", "011000015", "1042", "000123456789",
                        "123-45-6789", "", "P", "Gold Membership"}));
  EXPECT_EQ(charges[1],
            ChargeLine({"BBS-0042", "C", "1995", "", "(217) 555-0100", "", "JOHN Q PUBLIC",
                        "12 MAIN ST, APT 4", "SPRINGFIELD", "IL", "62701", "USA", "12-22-2026",
                        "ACME, INC.", "JOHN", "PUBLIC", "", "", "011000015", "1042",
                        "000123456789", "", "IL1234567", "B", "Silver"}));
}

TEST_F(PaymentCall, CorrectionsReachTheChargeLineAndACheckIsIdentifiedAgain) {
  KeyScript keys = Choose("1");
  FormKeys(keys, 'C');
  keys.Then("N");                                   // corrections wanted
  keys.Then("c").Then("3125550199").Then("y");      // a new telephone number
  keys.Then("b");                                   // the address
  Value(keys, "9 Oak Ln");
  Value(keys, "Chicago");
  keys.Then("IL").Then("y");
  Value(keys, "");
  Value(keys, "60601");
  keys.Then("a");                                   // the names, no second person
  Value(keys, "Jim");
  Value(keys, "Roe");
  keys.Then("\r");
  keys.Then("q");                                   // any other key: the menu again
  keys.Then("d");                                   // finished: the review again
  TestPayment licence;
  licence.driverLicense = "IL7654321";
  IdentificationKeys(keys, licence);                // asked again; the licence now
  keys.Then("Y");
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  ASSERT_EQ(Charges().size(), 1u);
  EXPECT_EQ(Charges()[0],
            ChargeLine({"BBS-0042", "C", "2500", "", "(312) 555-0199", "", "JOHN Q PUBLIC",
                        "9 OAK LN", "CHICAGO", "IL", "60601", "USA", "12-22-2026", "", "JIM",
                        "ROE", "", "", "011000015", "1042", "000123456789", "", "IL7654321", "P",
                        "Gold Membership"}));
  EXPECT_EQ(Count("What do you wish to correct?"), 5u);
  EXPECT_EQ(Count("DRIVER LICENSE / SSN INFORMATION"), 2u);
}

TEST_F(PaymentCall, RestartingFromTheMenuRecordsNothingAndStartsFromAnEmptyRecord) {
  TestPayment business;
  business.accountType = "B";
  business.companyName = "ACME";
  KeyScript keys = Choose("1");
  FormKeys(keys, 'C', business);
  keys.Then("n").Then("e");                         // restart from the beginning
  keys.Then("1\r").Then("y");                       // the catalogue again
  FormKeys(keys, 'P');
  keys.Then("n").Wait(31'000);                      // the menu times out: restart
  keys.Then("1\r").Then("y");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  ASSERT_EQ(Charges().size(), 1u);
  EXPECT_EQ(Charges()[0], ChargeLine(kCardCharge));
  EXPECT_EQ(Count("You selected Item 1 for purchase."), 3u);
}

TEST_F(PaymentCall, AbortingAtTheReviewNeedsYesAndRecordsNothing) {
  KeyScript keys = Choose("1");
  FormKeys(keys, 'P');
  keys.Then("a").Then("no\r");                      // not confirmed: the review again
  keys.Then("a").Then("yes\r");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
  EXPECT_FALSE(call.Exists("ONLINE.LOG"));
  EXPECT_EQ(Count("Do you really wish to ABORT? (Type YES to ABORT) "), 2u);
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "10") << "no grant";
}

TEST_F(PaymentCall, AThirdRoutingQuestionEndsTheDoorWithNothingRecorded) {
  KeyScript keys = Choose("1");
  keys.Then("C").Then(" ").Then("y").Then("P");
  purchase_test::CustomerKeys(keys, 'C', TestPayment{});
  Value(keys, "1042");
  keys.Then("123456789\r").Wait(2500).Then("011000015\r").Then("n");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
  EXPECT_EQ(Count("Please enter your 9 digit routing number."), 2u);
}

TEST_F(PaymentCall, QuotesAndCommasStayInsideTheirFields) {
  TestPayment pay;
  pay.street = "1 \"THE OAKS\", UNIT 4";
  pay.city = "ST. PAUL, MN";
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P', pay);
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  ASSERT_EQ(Charges().size(), 1u);
  EXPECT_NE(Charges()[0].find(",\"1 'THE OAKS', UNIT 4\",\"ST. PAUL, MN\",\"IL\","),
            std::string::npos)
      << Charges()[0];
}

// A caller on a UTF-8 terminal sees the same check picture, bank marks and
// all, and a letter with an accent typed in UTF-8 lands in the picture as
// its CP437 character, in a field of unchanged width.
TEST_F(PaymentCall, AUtf8CallerSeesTheSameCheckPictureAndTypesAnAccent) {
  testing_fakes::CallerTerminal& terminal = call.system.fakeLine().callerTerminal;
  terminal.utf8 = true;
  TestPayment pay = JointCheck();
  pay.street = "1 RUE DE L'\xC3\x89GLISE";
  ExpectPicture(JointCheckReview(pay, "1 RUE DE L'\x90GLISE"));
  EXPECT_EQ(terminal.malformed, 0);
  EXPECT_EQ(terminal.foreign, 0);
  EXPECT_GE(Count("\xE2\x96\x8C|"), 2u) << "the transit marks as Unicode";
  EXPECT_GE(Count("\xE2\x95\x9F\xE2\x96\xA0"), 1u) << "the on-us mark as Unicode";
}

TEST_F(PaymentCall, ALetterTypedInUtf8ReachesTheChargeLineAsItsCp437Byte) {
  call.system.fakeLine().callerTerminal.utf8 = true;
  TestPayment pay;
  pay.street = "1 RUE DE L'\xC3\x89GLISE";
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P', pay);
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  ASSERT_EQ(Charges().size(), 1u);
  EXPECT_NE(Charges()[0].find(",\"1 RUE DE L'\x90GLISE\",\"SPRINGFIELD\","), std::string::npos)
      << Charges()[0];
  EXPECT_EQ(call.system.fakeLine().callerTerminal.malformed, 0);
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(call.consoleScreen().At(row, col), call.callerScreen().At(row, col))
          << "row " << row << " col " << col;
}

}  // namespace
