// The one century window for two-digit years, wherever the BBS's files give
// a year in two digits: 80-99 are 19xx, 00-79 are 20xx.
#pragma once

namespace dropfile {

constexpr int FullYear(int twoDigitYear) {
  return twoDigitYear >= 80 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

}  // namespace dropfile
