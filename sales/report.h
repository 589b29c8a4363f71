// The sales view as text: the purchases, the totals by item and by month
// (with a bar of each month's takings on a terminal), what does not add up;
// or one CSV row a purchase. Everything a caller could have typed goes
// through VisibleText, so nothing from the files ever reaches the sysop's
// terminal as a control.
#pragma once

#include <string>
#include <string_view>

#include "sales/ledger.h"

namespace sales {

struct ViewOptions {
  std::string since;  // "YYYY-MM-DD", inclusive; empty for no bound
  std::string until;
  bool bars = false;  // the month bars in block characters
  std::string title;  // the heading line
};

// CP437 text as UTF-8 for the sysop's terminal; bytes that would be
// terminal controls (0-31, 127) shown as their Unicode control pictures.
std::string VisibleText(std::string_view cp437);

// The card or account number cut to its last four digits ("****1111").
std::string MaskedNumber(std::string_view number);

// "2500" as "25.00"; a text that is no cents is shown as it is.
std::string Dollars(std::string_view cents);

// A date the sysop typed ("2026-12-25" or "12-25-2026") as "YYYY-MM-DD";
// empty when it is neither.
std::string DateArgument(std::string_view text);

std::string SalesReport(const Ledger& ledger, const ViewOptions& options);
std::string SalesCsv(const Ledger& ledger, const ViewOptions& options);

}  // namespace sales
