// The credit-card side of the payment: the card picture, and the card number
// and expiry date with their rules.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "purchase/purchase.h"

namespace purchase {

// The card form: fills in the card's fields of run.payment.
void CardForm(PurchaseRun& run);

// The heading and the picture of a card, without values.
void DrawCardImage();

// The card number and expiry date, each written onto the picture.
void AskCardDetails(PaymentRecord& p);

// No card number is longer than 19 digits (nor shorter than 13).
inline constexpr std::size_t kMaxCardDigits = 19;

// The mod-10 check digit over a number of 13 to 19 digits.
bool CardNumberValid(std::string_view digits);

// The digits 0-9 of a text in their order.
std::string DigitsOf(std::string_view text);

// Four date digits (separators between them allowed, letters not), the
// first two a month 01-12, the month not before `today`'s. Without
// `today`, the door's clock.
bool ExpiryDateValid(std::string_view typed, const platform::CivilTime& today);
bool ExpiryDateValid(std::string_view typed);

}  // namespace purchase
