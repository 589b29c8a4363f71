// The list-input syntax of the configuration settings and the catalogue data
// file: values separated by commas or line ends, leading blanks skipped, a
// text up to the next comma or line end without its trailing blanks unless
// it is enclosed in double quotes (then it may hold commas), a number up to a
// comma, a blank or a line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace purchase {

class ListReader {
 public:
  explicit ListReader(std::string text) : text_(std::move(text)) {}

  // The next value as text. Past the end: FormatError 62 (Input Past End).
  std::string Text();

  // The next value as a number (the number rule, unrounded). A value that is
  // not a numeral is FormatError 13 (Type Mismatch); an empty one is 0.
  double Number();

  // A number stored in a field's width; beyond it, FormatError 6 (Overflow).
  std::int32_t Integer32();
  std::int16_t Integer16();
  float Single();

  // The rest of the current line is dropped; true when nothing is left.
  void SkipLine();
  bool AtEnd() const { return at_ >= text_.size(); }

  // The next whole line as it stands (line end removed), for free text.
  std::string Line();

  // Whether the value read last was the last of its line (a line end or
  // the end of the text followed it, not a comma or another value).
  bool EndedLine() const { return endedLine_; }

 private:
  void SkipBlanks();
  void SkipSeparator();
  bool AtLineEnd() const;
  void NeedValue();

  std::string text_;
  std::size_t at_ = 0;
  bool endedLine_ = false;
};

// True when `token` is a decimal numeral as the number rule reads it in
// whole: an optional sign, digits with an optional point, an optional
// exponent.
bool IsNumeral(std::string_view token);

}  // namespace purchase
