// Colour sequences and the span marks: a mark character opens a span that the
// next occurrence of the same character closes; "*" before it dims the span's
// colour by 8 and "%" makes it blink.
#include "door/markup.h"

#include <array>

namespace door {
namespace {

constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kReset = "\x1b[0m";

constexpr std::array<const char*, 16> kForeground = {
    "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;",
    "[0;33;", "[0;37;", "[1;30;", "[1;34;", "[1;32;", "[1;36;",
    "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
constexpr std::array<const char*, 8> kBackground = {
    "40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};

bool IsPrefix(char ch) { return ch == '*' || ch == '%'; }

}  // namespace

AnsiPair AnsiColour(int fg, int bg, bool colourAllowed) {
  if (!colourAllowed) return {std::string(kEsc) + "[1;37;", "40m"};
  const char* f = (fg >= 0 && fg <= 15) ? kForeground[fg] : kForeground[15];
  const char* b = (bg >= 0 && bg <= 7) ? kBackground[bg] : kBackground[0];
  return {std::string(kEsc) + f, b};
}

// Blinking replaces the intensity digit; a bright colour is sent twice so the
// second copy can blink without losing the intensity of the first.
std::string AttributeSequence(int fg, int bg, bool blink, bool colourAllowed) {
  AnsiPair pair = AnsiColour(fg, bg, colourAllowed);
  std::string sequence = pair.prefix + pair.suffix;
  if (!blink) return sequence;
  std::string blinking = sequence;
  blinking[2] = '5';
  if (fg >= 8 && fg <= 15) return sequence + blinking;
  return blinking;
}

int MarkColour(char ch) {
  switch (ch) {
    case '@': return 11;
    case '^': return 12;
    case '|': return 13;
    case '{': return 14;
    case '}': return 15;
    case '~': return 9;
    case '`': return 10;
    default: return -1;
  }
}

namespace {

// Removes every prefix that stands directly before a mark, with its mark.
std::string StripPrefixedMarks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t p = i;
    while (p < text.size() && p - i < 2 && IsPrefix(text[p])) ++p;
    bool twoDifferent = p - i == 2 && text[i] != text[i + 1];
    if (p > i && (p - i == 1 || twoDifferent) && p < text.size() &&
        MarkColour(text[p]) >= 0) {
      i = p;  // drop the prefix and its mark
      continue;
    }
    out += text[i];
  }
  return out;
}

void EraseFirst(std::string& text, char ch) {
  std::size_t at = text.find(ch);
  if (at != std::string::npos) text.erase(at, 1);
}

// The first mark at or after `from` that has a partner further right.
std::size_t FindOpeningMark(const std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (MarkColour(text[i]) >= 0 &&
        text.find(text[i], i + 1) != std::string::npos)
      return i;
  }
  return std::string::npos;
}

}  // namespace

MarkedText ApplyMarkup(std::string_view text, const MarkupOptions& o) {
  std::string base = AttributeSequence(o.fg, o.bg, o.blink, o.colourAllowed);
  MarkedText out{base + std::string(text), std::string(text)};
  if (!o.markup) return out;
  out.plain = StripPrefixedMarks(text);
  if (o.suppressSpans) return out;
  std::string& s = out.coloured;
  std::size_t from = base.size();
  for (;;) {
    std::size_t open = FindOpeningMark(s, from);
    if (open == std::string::npos) break;
    char mark = s[open];
    std::size_t close = s.find(mark, open + 1);
    int colour = MarkColour(mark);
    bool blinkSpan = false;
    std::size_t start = open;
    auto prefixAt = [&](std::size_t back) {
      return open >= base.size() + back ? s[open - back] : '\0';
    };
    if ((prefixAt(2) == '%' && prefixAt(1) == '*') ||
        (prefixAt(2) == '*' && prefixAt(1) == '%')) {
      start -= 2, colour -= 8, blinkSpan = true;
    } else if (prefixAt(1) == '*') {
      start -= 1, colour -= 8;
    } else if (prefixAt(1) == '%') {
      start -= 1, blinkSpan = true;
    }
    std::string opening = std::string(kReset) +
        AttributeSequence(colour, o.bg, blinkSpan, o.colourAllowed);
    std::string replacement = opening + s.substr(open + 1, close - open - 1) +
                              std::string(kReset) + base;
    s.replace(start, close + 1 - start, replacement);
    EraseFirst(out.plain, mark);
    EraseFirst(out.plain, mark);
    from = start + opening.size();
  }
  return out;
}

}  // namespace door
