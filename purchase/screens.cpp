// The screens every purchase step shares: the heading, the record reset and
// the farewell rule.
#include "door/clreol.h"
#include "door/door_core.h"
#include "door/file_display.h"
#include "door/lines.h"
#include "dropfile/number.h"
#include "purchase/flow.h"

namespace purchase {

void ShowHeading() {
  door::ClearScreen(0);
  door::DrawLine({.row = 1, .col = 1, .length = 80, .direction = "H",
                  .lineStyle = 1, .fg = 1, .bg = 1});
  door::PrintText("MERCADOR  Ver 1.00.3", {.fg = 15, .bg = 1, .row = 1, .centre = true});
  std::string bar = "  Purchases are recorded for the sysop of this BBS.  Thank you for your support!";
  bar.resize(80, ' ');
  door::PrintText(bar, {.fg = 15, .bg = 1, .row = 24, .col = 1});
}

void ClearPurchase(PurchaseRun& run) {
  std::string review = std::move(run.payment.reviewAnswer);
  run.payment = PaymentRecord{};
  run.payment.reviewAnswer = std::move(review);
}

void Farewell(const PurchaseRun& run) {
  const auto& settings = run.settings;
  if (dropfile::Upper(settings.notAllowEnabled) != "YES") return;
  if (settings.notAllowMaxSecurity < door::Caller().securityLevel) return;
  door::ShowTextFile(run.homeDir + "\\NOTALLOW", false, true);
  door::DoorExit("G");
}

}  // namespace purchase
