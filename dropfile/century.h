// The one century window for two-digit years, wherever the BBS's files give
// a year in two digits. The window slides with today: it reaches 50 years
// back and 49 on, so a date written this year, a subscription bought for
// decades and an old last-call date all come out in the right century.
#pragma once

namespace dropfile {

// The first and last year a two-digit year can stand for in `currentYear`.
constexpr int FirstWindowYear(int currentYear) { return currentYear - 50; }
constexpr int LastWindowYear(int currentYear) { return currentYear + 49; }

// The year in the window of `currentYear` whose last two digits are
// `twoDigitYear`.
constexpr int FullYear(int twoDigitYear, int currentYear) {
  const int yy = (twoDigitYear % 100 + 100) % 100;
  const int first = FirstWindowYear(currentYear);
  const int century = first - (first % 100 + 100) % 100;
  const int year = century + yy;
  return year < first ? year + 100 : year;
}

}  // namespace dropfile
