// The receipt the caller may take home, and the completion notice at the
// end of the call.
#include "purchase/receipt.h"

#include <cstdio>

#include "door/door.h"
#include "door/door_core.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/dates.h"
#include "purchase/error_locations.h"
#include "purchase/onp_notices.h"
#include "purchase/packet.h"
#include "purchase/records.h"
#include "purchase/screens.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

// Ends in a comma and a blank because the street follows it directly on the same line.
constexpr std::string_view kRetailer = "Corvane Business Services, Inc., ";

// A label with blanks up to column 10, where its value starts.
std::string Labelled(std::string label, std::string_view value) {
  // Pads a short label and would cut one longer than 9 characters: "BBS: " has 5, gets 4 blanks,
  // and its value starts in column 10.
  label.resize(9, ' ');
  return label + std::string(value);
}

// Builds up to three lines, the first on `row`. An empty setting gives no line, and without a
// street the retailer's name goes too.
std::vector<NoticeLine> ContactLines(const ApplicationSettings& s, int row) {
  std::vector<NoticeLine> lines;
  for (const std::string& text :
       {s.retailerStreet.empty() ? std::string() : std::string(kRetailer) + s.retailerStreet,
        s.retailerCity, s.retailerPhone}) {
    // Each on its own row, so that one left out moves no other.
    if (!text.empty()) lines.push_back({row, 15, false, text});
    // Counts up for a skipped text as well: from row 15 with no city, the street is on 15 and the
    // telephone on 17.
    ++row;
  }
  return lines;
}

// The fixed text is followed by the contact lines from row 15, so a line added above must leave
// that row free. The check number goes into the text as it was passed.
std::vector<NoticeLine> CheckNotice(const ApplicationSettings& s, std::string_view checkNumber) {
  std::vector<NoticeLine> lines = {
      {3, 15, false, "Your transaction is now complete.  You do not need to mail your"},
      {0, 15, false, "check, all items are processed by Tolvern Banking Systems, and will appear"},
      {0, 15, false, "on your next month's bank statement."},
      {7, 15, false, "Thank you for using Draftwise(tm) by Tolvern Banking"},
      {0, 15, false, "Systems, brought to you by the Corvane Business Services, Inc. and this BBS."},
      {10, 15, true,
       "}Please do not use check #}{" + std::string(checkNumber) +
           "{ }for another transaction.  We suggest}"},
      {0, 15, true,
       "}you fill out your check and mark it} `CHECK ONLINE`}.  Please file it with your}"},
      {0, 15, false, "cancelled checks.  If you have a question or problem with your purchase"},
      {0, 15, false, "you may contact us at:"},
  };
  // The vector returned by ContactLines lives until the loop ends, so its lines can be moved out
  // instead of copied.
  for (NoticeLine& line : ContactLines(s, 15)) lines.push_back(std::move(line));
  return lines;
}

// Takes no payment data, so nothing of the card can reach this screen. Its text is shorter than
// that for a check, and the contact lines start at row 12.
std::vector<NoticeLine> CardNotice(const ApplicationSettings& s) {
  std::vector<NoticeLine> lines = {
      {3, 15, false, "Your transaction is now complete.  Your credit card purchase"},
      {0, 15, false, "will be processed by this BBS and Corvane Business Services, Inc."},
      {0, 15, false, "Your purchase will also appear on your next month's credit card statement."},
      {7, 15, false, "Thank you for purchase from this BBS and Corvane Business Services, Inc."},
      {9, 15, false, "If you have a question or problem with your purchase"},
      {0, 15, false, "you may contact us at:"},
  };
  for (NoticeLine& line : ContactLines(s, 12)) lines.push_back(std::move(line));
  return lines;
}

// Dates the receipt with the run's purchase time, not with the moment the question is answered.
std::string ReceiptText(const PurchaseRun& run) {
  door::Door& d = door::Current();
  const RecordContext context{d.caller.userFullName, d.state.bbsName,
                              d.state.sysopName, run.purchaseTime};
  return platform::JoinLines(ReceiptLines(run, context));
}

}  // namespace

// Works on the text alone and expects digits only. Leading zeros go, but one digit always stays
// before the point: "001995" gives "19.95" and "5" gives "0.05".
std::string DollarsText(std::string_view cents) {
  std::string digits(cents);
  // Guarantees one dollar digit and two cent digits, so an empty text becomes "000" and then
  // "0.00". Without it, size() - 2 would wrap around for a text of one digit or none.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string dollars = digits.substr(0, digits.size() - 2);
  while (dollars.size() > 1 && dollars[0] == '0') dollars.erase(0, 1);
  return dollars + "." + digits.substr(digits.size() - 2);
}

// Keeps the length: 16 digits become 12 stars and 4 digits. Blanks or dashes count as characters,
// and a text of four or fewer comes back unchanged.
std::string LastFourOnly(std::string_view number) {
  std::string shown(number);
  // Adding 4 to the index, rather than taking it from the unsigned size, keeps the test right for
  // short texts.
  for (std::size_t i = 0; i + 4 < shown.size(); ++i) shown[i] = '*';
  return shown;
}

// The check and card lines are both there whatever the method, so every line keeps its place. The
// name is the BBS user's from the context, not the one typed into the payment form.
std::vector<std::string> ReceiptLines(const PurchaseRun& run, const RecordContext& c) {
  const PaymentRecord& p = run.payment;
  const std::string rule(76, '=');
  return {
      rule,                                          // 1
      Labelled("BBS: ", c.bbsName),                  // 2
      Labelled("SYSOP: ", c.sysopName),              // 3
      Labelled("Date: ", ReceiptDateText(c.now)),    // 4
      InvoiceLine(c.now),                            // 5
      "",                                            // 6
      rule,                                          // 7
      "",                                            // 8
      "NAME: " + c.userFullName,                     // 9
      p.street,                                      // 10
      p.city + ", " + p.state + "  " + p.zip,        // 11
      "Telephone Number: " + p.phone,                // 12
      "",                                            // 13
      "",                                            // 14
      "Check Number: " + p.checkNumber,              // 15
      "Checking Account Number: " + LastFourOnly(p.accountNumber),  // 16
      "Credit Card Number: " + LastFourOnly(p.cardNumber) +
          "   Credit Card Exp. " + p.cardExpiry,     // 17
      "",                                            // 18
      // 19: dollars and cents, as the review screen shows the amount
      " Item Purchased: " + p.itemName + "  Cost: $" + DollarsText(p.amount),
  };
}

// Returns "Y" only when the receipt has been added to the delivery. Another letter, such as "X",
// comes back as typed, so compare the result with "Y" rather than with "N".
std::string OfferReceipt(PurchaseRun& run, PacketDelivery& delivery) {
  // A delivery left to the sysop after the charge sends nothing more.
  if (delivery.givenUp()) return "N";
  ShowHeading();
  std::string answer = dropfile::TrimUpper(
      door::InputField({.maxLen = 1, .timeout = 30, .echoFg = 10, .echoBg = 0,
                        .autoEnter = true, .prompt = "Would you like a Receipt [y/N] ",
                        .promptFg = 15, .promptBg = 0, .promptRow = 5, .promptCol = 2}));
  // Trimming comes first, so a lone blank also ends up here.
  if (answer.empty()) answer = "N";
  // The buyer's name and address: for his eyes and the sysop's only. A
  // receipt that could not be written is not offered for download.
  if (answer == "Y" && !delivery.AddReceipt(ReceiptText(run))) answer = "N";
  return answer;
}

// Only an exact "C" picks the check notice; any other method gets the card notice, and
// `checkNumber` is then not used.
void ShowCompletion(const PurchaseRun& run, std::string_view closingFile,
                    std::string_view checkNumber, std::string_view method) {
  const auto notice = method == "C" ? CheckNotice(run.settings, checkNumber)
                                    : CardNotice(run.settings);
  ShowNoticeLines(notice);
  // Holds the notice on the screen before the closing file is shown.
  PressAnyKey(90);
  ShowPagedFile(closingFile, 90);
}

}  // namespace purchase
