// The credit-card form: its picture, the amount box, the card number with
// its check digit and the expiry date.
#include "purchase/onp_card.h"

#include "door/boxit.h"
#include "door/door_core.h"
#include "dropfile/century.h"
#include "purchase/dates.h"
#include "purchase/onp_picture.h"
#include "purchase/screens.h"
#include "purchase/onp_fields.h"

namespace purchase {

void DrawCardImage() {
  DrawPictureFrame();
  PutOnPicture("CREDIT CARD #: ", 16, 7);
  PutOnPicture("EXP. DATE: ", 16, 50);
  DrawServiceLine();
}

// The check digit is judged after the caller confirms the number; the
// expiry's digits are judged before, and only the digits are kept.
void AskCardDetails(PaymentRecord& p) {
  p.cardNumber = EnterField(Field::CardNumber);
  ShowOnPicture(p.cardNumber, Field::CardNumber);
  p.cardExpiry = DigitsOf(EnterField(Field::CardExpiry));
  ShowOnPicture(p.cardExpiry, Field::CardExpiry);
}

// Positions count from the right; the check digit is position 1, every
// even position counts its doubled digit's digit sum.
bool CardNumberValid(std::string_view digits) {
  constexpr int kDoubled[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  std::size_t n = digits.size();
  if (n < 13 || n > kMaxCardDigits) return false;
  int sum = 0;
  for (std::size_t p = 2; p <= n; ++p) {
    char ch = digits[n - p];
    if (ch < '0' || ch > '9') return false;
    sum += p % 2 == 0 ? kDoubled[ch - '0'] : ch - '0';
  }
  int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
  return digits[n - 1] == static_cast<char>('0' + check);
}

std::string DigitsOf(std::string_view text) {
  std::string digits;
  for (char ch : text)
    if (ch >= '0' && ch <= '9') digits += ch;
  return digits;
}

// A card is good to the end of its expiry month; its two-digit year takes
// the century window around today. Digits and the separators people type
// between month and year; a letter makes it no date.
bool ExpiryDateValid(std::string_view typed, const platform::CivilTime& today) {
  if (typed.find_first_not_of("0123456789/-. ") != std::string_view::npos) return false;
  std::string digits = DigitsOf(typed);
  if (digits.size() != 4) return false;
  int month = (digits[0] - '0') * 10 + (digits[1] - '0');
  if (month < 1 || month > 12) return false;
  int year = dropfile::FullYear((digits[2] - '0') * 10 + (digits[3] - '0'), today.year);
  return year > today.year || (year == today.year && month >= today.month);
}

bool ExpiryDateValid(std::string_view typed) {
  return ExpiryDateValid(typed, door::LocalNow());
}

void CardForm(PurchaseRun& run) {
  PaymentRecord& p = run.payment;
  DrawCardImage();
  DrawAmountBox(p.amount, p.itemName);
  AskPersonalNames(p);
  AskAddress(p);
  AskPhone(p);
  AskCardDetails(p);
}

}  // namespace purchase
