// The card check digit and the routing checksum against a table made by an
// independent checker (testdata/make_check_digits.py), then worked examples
// examples.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "purchase/onp_card.h"
#include "purchase/onp_check.h"

namespace purchase {
namespace {

struct OracleRow {
  std::string kind;
  std::string number;
  bool oracle;    // the independent checker's verdict on the checksum alone
  bool expected;  // with the door's length and prefix rules
};

std::vector<OracleRow> ReadOracle() {
  std::ifstream in(SOURCE_DIR "/purchase/testdata/check_digits.csv");
  std::vector<OracleRow> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    OracleRow row;
    std::string oracle, expected;
    std::getline(fields, row.kind, ',');
    std::getline(fields, row.number, ',');
    std::getline(fields, oracle, ',');
    std::getline(fields, expected, ',');
    row.oracle = oracle == "1";
    row.expected = expected == "1";
    rows.push_back(row);
  }
  return rows;
}

TEST(CheckDigitOracleTest, EveryNumberOfTheTableGetsTheVerdictItLists) {
  std::vector<OracleRow> rows = ReadOracle();
  ASSERT_GE(rows.size(), 400u);
  int cards = 0, validCards = 0, routings = 0, validRoutings = 0;
  for (const OracleRow& row : rows) {
    if (row.kind == "card") {
      ++cards;
      validCards += row.expected;
      EXPECT_EQ(CardNumberValid(row.number), row.expected) << row.number;
    } else {
      ++routings;
      validRoutings += row.expected;
      EXPECT_EQ(RoutingNumberValid(row.number), row.expected) << row.number;
    }
  }
  // The table holds both verdicts of both kinds in numbers.
  EXPECT_GE(cards, 300);
  EXPECT_GE(validCards, 80);
  EXPECT_GE(routings, 100);
  EXPECT_GE(validRoutings, 30);
}

TEST(CheckDigitOracleTest, TheDoorsOwnRulesOnlyEverNarrowTheChecker) {
  for (const OracleRow& row : ReadOracle()) {
    if (row.expected) {
      EXPECT_TRUE(row.oracle) << row.number;
    }
  }
}

TEST(CardNumberTest, WorkedExamples) {
  struct Case {
    const char* number;
    bool valid;
  };
  const Case cases[] = {
      {"4111111111111111", true},      // 16 digits, check digit right
      {"4111111111111112", false},     // last digit changed
      {"411111111117", false},         // 12 digits with the right check digit
      {"4222222222222", true},         // 13 digits
      {"4000000000000000006", true},   // 19 digits
      {"4000000000000000007", false},
      {"40000000000000000002", false},  // 20 digits, check digit right: too long
      {"0000000000000", true},         // all zeros: the check digit holds
      {"", false},
      {"4111 1111 1111 1111", false},
      {"4111-1111-1111-1111", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CardNumberValid(c.number), c.valid) << c.number;
}

TEST(RoutingNumberTest, WorkedExamples) {
  struct Case {
    const char* number;
    bool valid;
  };
  const Case cases[] = {
      {"011000015", true},   // a real routing number
      {"011000016", false},  // one digit changed
      {"111000025", true},
      {"121000358", true},
      {"421000359", false},  // starts with 4, the weighted sum holds
      {"001000012", false},  // starts with 00, the weighted sum holds
      // The first two digits, every one with a right check digit: a first
      // digit of at most 3, and of those the unassigned 13-20 and 33-39
      // refused.
      // 01-12 (banks) above.
      {"211000080", true},   // 21-32: thrift institutions
      {"321075277", true},
      {"131000005", false},  // 13-20: assigned to none
      {"201000003", false},
      {"331000009", false},  // 33-39: assigned to none
      {"391000007", false},
      {"611000033", false},  // 61-72 and 80: a first digit over 3
      {"720000005", false},
      {"800000006", false},
      {"401000007", false},
      {"601000001", false},
      {"731000007", false},
      {"811000008", false},
      {"000000000", false},  // digit sum 0 (the weighted sum holds)
      {"01100001:", false},  // a colon
      {"0110000 5", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RoutingNumberValid(c.number), c.valid) << c.number;
}

}  // namespace
}  // namespace purchase
