// The card notice and the draft notice, each a table of lines.
#include "purchase/onp_notices.h"

#include <string_view>
#include <vector>

#include "door/door_core.h"
#include "dropfile/number.h"
#include "purchase/screens.h"
#include "purchase/onp_fields.h"

namespace purchase {
namespace {

// One number of the telephone line without its label: a leading "Voice",
// "Data" or "BBS" (with or without a colon) or a trailing "(Voice)",
// "(Data)" or "(BBS)", in any case.
std::string WithoutLabel(std::string_view text) {
  // The text is trimmed first so that a leading label sits at offset 0. The result keeps its typed
  // case: the upper-case copy is used for comparing alone, and its offsets are applied to the kept
  // text.
  std::string kept = dropfile::Trim(text);
  // Each label is tried once, in this order, on what the earlier ones left. "Voice 555-0100 (BBS)"
  // loses "Voice" in the first round and "(BBS)" in the third. Within one round the leading form
  // wins and the trailing one is not tried.
  for (std::string_view label : {"VOICE", "DATA", "BBS"}) {
    std::string upper = dropfile::Upper(kept);
    std::string closing = "(" + std::string(label) + ")";
    // The length test keeps upper[label.size()] in range, so a label with nothing after it stays
    // as it is. The blank or colon is required so that a longer word which merely begins with the
    // label is not cut.
    if (upper.size() > label.size() && upper.compare(0, label.size(), label) == 0 &&
        (upper[label.size()] == ' ' || upper[label.size()] == ':'))
      kept = dropfile::Trim(std::string_view(kept).substr(label.size() + 1));
    else if (upper.size() >= closing.size() &&
             upper.compare(upper.size() - closing.size(), closing.size(), closing) == 0)
      kept = dropfile::Trim(std::string_view(kept).substr(0, kept.size() - closing.size()));
  }
  return kept;
}

void ShowNotice(const std::vector<NoticeLine>& lines) {
  ShowNoticeLines(lines);
  // The result is dropped, so a key and a time-out both simply end the notice. The prompt stands
  // at a fixed row 21, so the lines of a notice must end above it.
  door::InputField({.maxLen = 1, .timeout = 90, .autoEnter = true,
                    .prompt = "Press Enter to Continue", .promptFg = 14, .promptBg = 0,
                    .promptRow = 21, .promptCol = 29, .echo = false});
}

}  // namespace

void ShowNoticeLines(const std::vector<NoticeLine>& lines) {
  // The page has to be started before the first line. Lines are printed in table order because row
  // 0 relies on the newline of the line before it.
  StartPage();
  for (const NoticeLine& line : lines)
    door::PrintText(line.text, {.fg = line.fg, .row = line.row, .newline = true,
                                .centre = true, .markup = line.markup});
}

// The two numbers are parted by a "/" or, failing that, by a gap of two
// blanks or more: "(503) 555-0100 / (503) 555-0101",
// "Voice (503) 555-0100  Data (503) 555-0101".
RetailerPhones RetailerPhonesOf(const ApplicationSettings& settings) {
  std::string_view line = settings.retailerPhone;
  // A slash wins over a gap wherever it stands, and the first one is the cut; a later slash stays
  // in the second number.
  std::size_t cut = line.find('/');
  std::size_t skip = 1;
  if (cut == std::string_view::npos) {
    // Leading blanks are passed over, or an indented line would be cut before its first number. In
    // "  555-0100  555-0101" the search starts at 2 and cuts at 10. A blank line has no start and
    // so no cut.
    std::size_t start = line.find_first_not_of(' ');
    cut = start == std::string_view::npos ? start : line.find("  ", start);
    // Two blanks are skipped here; further ones go when the label is removed. The separator was
    // found whole, so cut + skip is at most the line's length and substr cannot throw.
    if (cut != std::string_view::npos) skip = 2;
  }
  RetailerPhones phones;
  // Without a cut this takes the whole line, so a single number counts as the voice number and bbs
  // stays empty.
  phones.voice = WithoutLabel(line.substr(0, cut));
  if (cut != std::string_view::npos) phones.bbs = WithoutLabel(line.substr(cut + skip));
  return phones;
}

std::string RetailerAddressOf(const ApplicationSettings& settings) {
  // The comma is written only between two parts that exist. With both empty this returns the empty
  // street, which the card notice takes as the sign to leave the line out.
  if (settings.retailerCity.empty()) return settings.retailerStreet;
  if (settings.retailerStreet.empty()) return settings.retailerCity;
  return settings.retailerStreet + ", " + settings.retailerCity;
}

// The retailer's lines are left out when the configuration has none.
void ShowCardNotice(const ApplicationSettings& settings) {
  // The first group fills rows 3 to 8 and the second rows 10 to 16. A line added to either moves
  // the rest of its group down, towards the next fixed row.
  std::vector<NoticeLine> lines = {
      {3, 15, false, "Purchases maybe made through this door using credit cards by purchasing"},
      {0, 15, false, "them here from Corvane Business Services.  Although they will be provided"},
      {0, 15, false, "to you by the owner of the BBS you are presently connected on, you are"},
      {0, 15, false, "purchasing from Corvane Business Services with your credit card."},
      {0, 15, false, "Corvane Business Services is the retailer of these items and the charge"},
      {0, 15, false,
       "will appear on your credit card as a purchase from Corvane Business Services."},
      {10, 15, false, "Credit cards are accepted in this door for the sole purpose of making"},
      {0, 15, true, "}a purchase.}  `Federal law prohibits the use of a credit cards that is`"},
      {0, 10, false, "knowing stolen, forged, revolked or cancelled, unauthorized use, "},
      {0, 14, true, "`or used by a minor.`  ^Should anyone try to use a credit card or a^"},
      {0, 12, false, "fake card number in the above way they will be subject to prosecution"},
      {0, 15, true, "^to the fullest extent of the law.^ }All information obtained}"},
      {0, 15, false, "in this door will be confidential. "},
  };
  std::string address = RetailerAddressOf(settings);
  // This line and the telephone line have rows of their own, 18 and 19, so leaving one out does
  // not move the other.
  if (!address.empty())
    lines.push_back({18, 15, false, "Corvane Business Services, Inc., " + address});
  RetailerPhones phones = RetailerPhonesOf(settings);
  if (!phones.voice.empty() || !phones.bbs.empty())
    lines.push_back({19, 15, false, phones.voice + " (Voice) / " + phones.bbs + " (BBS)"});
  ShowNotice(lines);
}

// Without a retailer's number the contact line is left out, as the card
// notice leaves out its retailer lines: "contact us at ." helps no one.
void ShowDraftNotice(const ApplicationSettings& settings) {
  std::string voice = RetailerPhonesOf(settings).voice;
  std::vector<NoticeLine> lines = {
      {4, 15, false, "Corvane Business Services, Inc. will be retailing the following"},
      {0, 15, false, "purchases to you by using the following banking service to provide the"},
      {0, 15, false, " direct electronic funds transfer from your checking account.  If"},
  };
  // The contact line stands in the middle of the notice, so it is added before the rest. It
  // follows on to row 7; the next group is fixed at row 9 and stays there without it.
  if (!voice.empty())
    lines.push_back({0, 15, true, "}you have any problems please contact us at} @" + voice + "@}.}"});
  lines.insert(lines.end(), {
      {9, 10, false, "Draftwise(tm) by Tolvern Banking Systems"},
      {0, 10, false, "Tolvern Authorized Program #CV4695"},
      {12, 15, true, "{WARNING{:}  All checks will be verified online by Tolvern Banking}"},
      {0, 15, true,
       "}Systems.}  |Check fraud is a| %^**FELONY**^ |punishable by law|}.  All fraudulent}"},
      {0, 15, false, "check writers will be prosecuted and charged a returned check fee!"},
      {17, 15, false, "ALL TRANSACTIONS PROCESSED BY TOLVERN BANKING SYSTEMS"},
  });
  ShowNotice(lines);
}

}  // namespace purchase
