// The purchase application's own records: its settings, the item being
// bought, the payment being entered, and the run values that the loop owns
// and passes down to every step. Nothing here is global: one PurchaseRun
// lives for the whole call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "purchase/journal.h"

namespace purchase {

// The 13 settings that follow the framework's lines in the configuration
// file, then the optional retailer block (street, city line, telephone line)
// that the completion notices show.
struct ApplicationSettings {
  std::int32_t unused1 = 0;  // 1: read and not used
  std::string merchantId;    // 2: first field of every SYSOP.CHG record
  float unused3 = 0;         // 3: read and not used
  std::string userFileDir;   // 4: where SFUSERS.DAT lives
  std::string packetDir;     // 5: RECEIPT.TXT and the packet's files
  std::string introFile;     // 6
  std::string closingFile;   // 7
  std::string itemDataFile;  // 8: 9 values per item
  std::string itemListFile;  // 9: the catalogue screen
  std::string notAllowEnabled;              // 10: "YES" in any case
  std::int32_t notAllowMaxSecurity = 0;     // 11
  std::string blockedNamesFile;             // 12
  std::string blockedNoticeFile;            // 13
  std::string retailerStreet;  // optional: contact line 1 after the name
  std::string retailerCity;    // optional: contact line 2
  std::string retailerPhone;   // optional: contact line 3
};

// One catalogue entry. Its name and price live in the PaymentRecord
// (`itemName`, `amount`); these are the rest of its nine values.
struct PurchaseItem {
  float bonusMinutes = 0;          // 3
  std::int32_t grantedSecurity = 0;  // 4
  float subscriptionDays = 0;      // 5
  float minSecurity = 0;           // 6
  std::int16_t windowDays = 0;     // 7
  std::string anyTime;             // 8: exactly "YES" lifts the window rule
  std::string packetCommand;       // 9: exactly "NO" means no packet
};

// The data of one purchase attempt, every field text.
struct PaymentRecord {
  std::string paymentMethod;  // "C" check, "P" credit card
  std::string amount;         // cents, as digits
  std::string itemName;
  std::string cardNumber;
  std::string cardExpiry;     // MMYY
  std::string phone;          // (123) 456-7890
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
  std::string country;
  std::string companyName;
  std::string firstName;
  std::string lastName;
  std::string jointFirstName;
  std::string jointLastName;
  std::string routingNumber;
  std::string checkNumber;
  std::string accountNumber;
  std::string ssn;
  std::string driverLicense;
  std::string accountType;    // "P" personal, "B" business
  std::string reviewAnswer;   // "Y", "N" or "R"
};

// Everything the purchase cycle owns for the length of the call.
struct PurchaseRun {
  ApplicationSettings settings;
  std::string homeDir;          // the current directory at start
  std::int32_t expiryDay = 0;   // the caller's expiry, a day serial number
  bool ownExpiry = false;       // the host keeps none: the door's record has it
  PurchaseItem item;
  PaymentRecord payment;
  std::string itemNumberText;   // the item number as the caller typed it
  // Taken once when the purchase is recorded, so that every record of it
  // (SYSOP.CHG, ONLINE.LOG, the receipt, the journal) names the same moment.
  platform::CivilTime purchaseTime{};
  std::string invoice;          // the number after "Invoice Number: "
  // Journals of this call's purchases that a failure left unfinished: held
  // (so no other node takes them) until the call ends, for the next start.
  std::vector<platform::JournalFile> unfinished;
  // The journal of a packet item's purchase, held from its record step until
  // its delivery has begun (the note in the packet lock tells of it from
  // then on): a call that dies or hangs up between the two leaves it, and
  // the next start tells the sysop that the paid packet was never sent.
  // `awaitingFinished`: its record steps are all done, so it goes then.
  std::vector<platform::JournalFile> awaitingDelivery;
  bool awaitingFinished = false;
  // The journal of the purchase being recorded, from its record step to
  // the end of its GRANT.BAT, and how far it got.
  platform::JournalFile recording;
  JournalStage recordingStage = JournalStage::kPlanned;
  bool recordingPacket = false;
};

}  // namespace purchase
