// Trimming and upper case, as tables of texts.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <utility>

namespace platform {
namespace {

TEST(Trim, RemovesSpacesOnly) {
  // A text of spaces alone takes Trim's early return, and a tab stops the trimming, so " \tx "
  // keeps its tab.
  const std::pair<const char*, const char*> cases[] = {
      {"  a b  ", "a b"}, {"", ""},         {"   ", ""},
      {"\tx\t", "\tx\t"}, {" \tx ", "\tx"}, {"x", "x"},
  };
  for (const auto& [text, trimmed] : cases) {
    EXPECT_EQ(Trim(text), trimmed) << '"' << text << '"';
  }
}

TEST(Upper, ChangesAsciiLettersOnly) {
  EXPECT_EQ(Upper("local Com1: rip"), "LOCAL COM1: RIP");
  // The t is no hex digit, so it ends the \x82 escape and is the one byte Upper changes.
  EXPECT_EQ(Upper("\x82t\xe9"), "\x82T\xe9");  // CP437 bytes stay
}

TEST(TrimUpper, TrimsThenUppers) {
  EXPECT_EQ(TrimUpper("  yes "), "YES");
  EXPECT_EQ(TrimUpper(" \tn"), "\tN");
}

}  // namespace
}  // namespace platform
