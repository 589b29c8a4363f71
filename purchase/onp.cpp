// The choice of payment method, the review of the whole payment on its
// picture with the abort, and the correction menu.
#include "purchase/onp.h"

#include "door/door_core.h"
#include "dropfile/number.h"
#include "purchase/onp_picture.h"
#include "purchase/screens.h"
#include "purchase/onp_card.h"
#include "purchase/onp_check.h"
#include "purchase/onp_fields.h"
#include "purchase/onp_layout.h"
#include "purchase/onp_notices.h"

namespace purchase {
namespace {

// The last text is printed without a newline, so that the input prompt of ChoosePaymentMethod,
// which names no row, completes the sentence: "or P for credit card:".
void ShowMethodScreen() {
  ShowHeading();
  door::PrintText("}To} {QUIT{ }please enter an} ^X^ }at the prompt.}",
                  {.fg = 15, .row = 20, .newline = true, .centre = true, .markup = true});
  door::PrintText("How would you like to pay for your purchase?",
                  {.fg = 15, .row = 8, .newline = true, .centre = true});
  door::PrintText("}By Check.} `(Enter C at the prompt)`",
                  {.fg = 15, .row = 10, .col = 2, .newline = true, .markup = true});
  door::PrintText("}By Credit Card.} `(Enter P at the prompt)`",
                  {.fg = 15, .row = 11, .col = 2, .newline = true, .markup = true});
  door::PrintText("}Please enter} `C` }for check, or} `P` ",
                  {.fg = 15, .row = 13, .col = 2, .markup = true});
}

// Any method other than "P" gets the check picture, so the method must be settled before this is
// called.
void DrawPicture(const PaymentRecord& p) {
  if (p.paymentMethod != "P") {
    DrawCheckImage();
  } else {
    DrawCardImage();
  }
}

// The abort question; returns only when the caller does not confirm it.
void AskAbort(const PurchaseRun& run) {
  ClearPromptArea();
  const std::string answer = door::InputField(
      {.maxLen = 3, .timeout = 30, .echoFg = 14, .echoBg = 0,
       .prompt = "Do you really wish to ABORT? (Type YES to ABORT) ", .promptFg = 15,
       .promptBg = 0, .promptRow = 20, .echo = true});
  // The answer is trimmed and uppercased first, so "yes" confirms as well; anything else, an empty
  // answer included, goes back to the caller of this function.
  if (TrimUpper(answer) == "YES") LeaveDoor(run);
  ClearPromptArea();
}

}  // namespace

void ChoosePaymentMethod(PurchaseRun& run) {
  PaymentRecord& p = run.payment;
  for (;;) {
    ShowMethodScreen();
    // The reply goes straight into the record, so the field can hold a rejected key while the loop
    // runs; on return it is "C" or "P".
    p.paymentMethod = TrimUpper(door::InputField(
        {.maxLen = 1, .timeout = 60, .echoFg = 10, .echoBg = 0, .autoEnter = true,
         .prompt = "for credit card: ", .promptFg = 15, .promptBg = 0, .echo = true}));
    if (p.paymentMethod == "C") {
      ShowDraftNotice(run.settings);
      return;
    }
    if (p.paymentMethod == "P") {
      ShowCardNotice(run.settings);
      return;
    }
    if (p.paymentMethod == "X") LeaveDoor(run);
    door::PrintText(
        "}You must enter either a} `C` }or a} `P`}.  If you wish to quit enter a} ^X^ }at the "
        "prompt.}",
        {.fg = 15, .bg = 0, .beep = true, .row = 15, .newline = true, .centre = true,
         .markup = true});
    // Keeps the message readable, since the next pass draws the method screen again.
    door::Delay(3);
  }
}

void ReviewPayment(PurchaseRun& run) {
  PaymentRecord& p = run.payment;
  // Stands before the loop, so a check is identified once per review and not on each redraw. A
  // review reached again after corrections asks anew.
  if (p.paymentMethod != "P") AskIdentification(p);
  for (;;) {
    DrawPicture(p);
    DrawAmountBox(p.amount, p.itemName);
    // CorrectionMenu compares the account type with a capital "B", so it is uppercased here before
    // the layout and the menu use it.
    p.accountType = dropfile::Upper(p.accountType);
    for (const PictureText& value : ReviewLayout(p)) PutOnPicture(value.text, value.row, value.col);
    ClearPromptArea();
    for (;;) {
      // Because the reply is not trimmed, a single blank is not an empty answer: it skips the
      // error message and has the picture drawn again.
      const std::string answer = dropfile::Upper(door::InputField(  // not trimmed
          {.maxLen = 1, .timeout = 60, .echoFg = 10, .echoBg = 0, .autoEnter = true,
           .prompt = "Is ALL the above information correct? [Y/N/A] ", .promptFg = 15,
           .promptBg = 0, .promptRow = 20, .echo = true}));
      if (!answer.empty()) {
        if (answer == "Y" || answer == "N") {
          p.reviewAnswer = answer;
          return;
        }
        if (answer == "A") {
          AskAbort(run);
        } else {
          ClearPromptArea();
        }
        // Leaves only the inner loop. An abort that was not confirmed also comes here, so the
        // picture and its values are rebuilt before the question returns.
        break;  // the picture again
      }
      ShowFormError("YOUR MUST ENTER A RESPONSE!");
      ClearPromptArea();
    }
  }
}

// Loops until the caller finishes or restarts, so several corrections can be made in one visit.
// Only "D" changes reviewAnswer; a restart leaves it as the review set it.
bool CorrectionMenu(PurchaseRun& run) {
  PaymentRecord& p = run.payment;
  for (;;) {
    ShowHeading();
    door::PrintText("What do you wish to correct?",
                    {.fg = 15, .row = 7, .newline = true, .centre = true});
    constexpr std::string_view kChoices[] = {
        "`A`}) Name information?}", "`B`}) Address information?}",
        "`C`}) Telephone information?}", "`D`}) Finished with changes?}",
        "`E`}) Restart from beginning?}"};
    int row = 9;
    for (std::string_view choice : kChoices)
      door::PrintText(choice, {.fg = 15, .row = row++, .col = 5, .newline = true, .markup = true});
    const std::string reply = dropfile::Upper(door::InputField(
        {.maxLen = 1, .timeout = 30, .echoFg = 14, .echoBg = 0, .autoEnter = true,
         .prompt = "Please select A, B, C, or D: ", .promptFg = 15, .promptBg = 0,
         .promptRow = 16, .promptCol = 5, .echo = true}));
    // "-1" is what the input field gives on a timeout; with a length limit of 1 it cannot be
    // typed.
    if (reply == "-1" || reply == "E") return true;
    if (reply == "D") {
      p.reviewAnswer.assign(1, 'R');  // (a literal here trips a GCC 12 -Wrestrict false alarm)
      return false;
    }
    // The menu has replaced the picture, and the correction questions are asked on it, so it is
    // drawn again first. An unknown key matches no branch below and leads back to the menu.
    DrawPicture(p);
    if (reply == "A") {
      // The account type decides which names are asked for; a card payment whose type is not "B"
      // takes the personal names.
      if (p.accountType == "B") {
        AskBusinessNames(p);
      } else {
        AskPersonalNames(p);
      }
    } else if (reply == "B") {
      AskAddress(p);
    } else if (reply == "C") {
      AskPhone(p);
    }
  }
}

}  // namespace purchase
