// A door on the fakes for driving the payment forms directly: the caller's
// keys are typed ahead, the forms run in virtual time, and the tests read
// the caller's screen rebuilt from the line.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "door/door.h"
#include "platform/video_screen.h"
#include "purchase/purchase.h"
#include "testing/door_fixture.h"

namespace purchase {

class FormTest : public ::testing::Test {
 protected:
  FormTest() {
    fixture.state().bbsName = "Test BBS";
    fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60;
    fixture.state().minutesLeft = 600;
    fixture.state().timeLimit = 600;
    run.payment.amount = "2500";
    run.payment.itemName = "GOLD MEMBERSHIP";
  }

  // Keys the caller types, queued after everything typed so far.
  void Type(const std::string& keys) { fixture.line().Type(fixture.clock().Elapsed(), keys); }
  // Keys that arrive `ms` milliseconds from now.
  void TypeAfter(platform::Millis ms, const std::string& keys) {
    fixture.line().Type(fixture.clock().Elapsed() + ms, keys);
  }

  const platform::VideoScreen& caller() { return fixture.line().callerScreen; }
  const platform::VideoScreen& local() { return fixture.door().console.screen(); }
  std::string Row(int row) { return caller().RowText(row); }

  // Columns `from`..`to` of a row of the caller's screen.
  std::string Cells(int row, int from, int to) {
    std::string text;
    for (int col = from; col <= to; ++col) text += static_cast<char>(caller().At(row, col).ch);
    return text;
  }

  void ExpectScreensAgree() {
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(local().At(row, col), caller().At(row, col)) << "row " << row << " col " << col;
  }

  // Runs `step`; true when it ended the door.
  template <typename Step>
  bool EndsDoor(Step&& step) {
    return fixture.RunToEnd(step) >= 0;
  }

  testing_fakes::DoorFixture fixture;
  PurchaseRun run;
};

}  // namespace purchase
