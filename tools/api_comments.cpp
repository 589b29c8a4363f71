// The comment check: a header's lines sorted into code, comment and blank,
// its declarations found by their braces and semicolons, and each one that
// needs a comment checked for one. Headers are the framework's own, so the
// reading is by lines and braces, not a C++ parser: it knows namespaces,
// classes, enums, function bodies, templates, literals and comments.
#include "tools/api_comments.h"

#include <cctype>
#include <cstddef>
#include <map>
#include <optional>
#include <regex>

namespace api_comments {
namespace {

// A preprocessor line has a kind of its own, so it never joins a statement, and one that stands
// between a comment and a declaration keeps the comment from counting as the line right above.
enum class Kind { kBlank, kComment, kCode, kPreprocessor };

// One source line after lexing. `code` keeps the quotes of a literal but none of its text, so the
// scan in Undocumented can take each brace and semicolon it meets as real.
struct Line {
  Kind kind = Kind::kBlank;
  std::string code;              // comments removed, literals blanked
  bool trailingComment = false;  // a comment after the code
};

// Gives one entry per source line, blank ones too, so that index n is line n + 1 of the header.
// Text that ends in a newline yields a last blank entry, and empty text yields a single one.
std::vector<Line> Lex(std::string_view text) {
  std::vector<Line> lines;
  bool inBlock = false;     // inside /* */
  bool continued = false;   // a preprocessor line that goes on
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    // Without this a CRLF file would hide the backslash that continues a directive.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line;
    std::size_t first = raw.find_first_not_of(" \t");
    // A continuation line is taken whatever it starts with, so the braces of a macro body never
    // reach the scope stack. A "#" inside a block comment is no directive.
    if (continued || (!inBlock && first != std::string_view::npos && raw[first] == '#')) {
      line.kind = Kind::kPreprocessor;
      continued = !raw.empty() && raw.back() == '\\';
      lines.push_back(line);
      if (end == text.size()) break;
      continue;
    }
    bool comment = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (inBlock) {
        comment = true;
        if (c == '*' && i + 1 < raw.size() && raw[i + 1] == '/') {
          inBlock = false;
          ++i;
        }
        continue;
      }
      if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '/') {
        comment = true;
        break;
      }
      if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '*') {
        comment = true;
        inBlock = true;
        ++i;
        continue;
      }
      if (c == '"' || c == '\'') {
        // A literal: its quotes kept, its contents blanked, so that no brace
        // or semicolon in it counts.
        line.code += c;
        // An escaped character is stepped over with its backslash, so \" does not end the literal.
        // The literal ends with its line at the latest, and a closing quote is added either way.
        for (++i; i < raw.size() && raw[i] != c; ++i) {
          if (raw[i] == '\\') ++i;
          line.code += ' ';
        }
        line.code += c;
        continue;
      }
      line.code += c;
    }
    bool code = line.code.find_first_not_of(" \t") != std::string::npos;
    // Code wins over comment: a line with both is kCode and only sets trailingComment, so it can
    // document its own declaration but not the one below it.
    line.kind = code ? Kind::kCode : comment ? Kind::kComment : Kind::kBlank;
    line.trailingComment = code && comment;
    lines.push_back(std::move(line));
    if (end == text.size()) break;
  }
  return lines;
}

// Blanks at both ends go and runs inside become one space. The patterns in Classify count on this,
// as they match single spaces and anchor at the start.
std::string Collapse(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// `text` without its leading template heads and attributes.
std::string StripPrefixes(std::string text) {
  // Loops because heads can be stacked: "template <typename T> [[nodiscard]] T Pick(T a)" loses
  // first the template head, then the attribute, and leaves "T Pick(T a)".
  for (;;) {
    if (text.rfind("template", 0) == 0) {
      std::size_t open = text.find('<');
      if (open == std::string::npos) return text;
      // Depth finds the matching bracket: in "template <template <class> class C> void F()" it
      // goes 1, 2, 1, 0 and stops at the second ">". A head that never closes leaves an empty
      // text, which Classify reports as nothing.
      int depth = 0;
      std::size_t i = open;
      for (; i < text.size(); ++i) {
        if (text[i] == '<') ++depth;
        if (text[i] == '>' && --depth == 0) break;
      }
      text = i < text.size() ? Collapse(text.substr(i + 1)) : "";
    } else if (text.rfind("[[", 0) == 0) {
      std::size_t close = text.find("]]");
      text = close == std::string::npos ? "" : Collapse(text.substr(close + 2));
    } else {
      return text;
    }
  }
}

// kSkip covers function bodies, enumerator lists and braced initializers: only their braces are
// followed, to find where they end.
enum class Scope { kNamespace, kClass, kSkip };

// An open brace on the stack. The id is unique over the whole header, so declarations in two
// different classes are never taken for neighbours.
struct Frame {
  Frame(Scope s, int i) : scope(s), id(i) {}
  Scope scope;
  int id;
  bool isPublic = true;
  std::string className;
  int decl = -1;  // the declaration whose body or list this is
};

// A declaration that needs no comment is recorded too, since it can still pass the comment above
// it on to the next one in its group.
struct Decl {
  int start = 0;  // line indices, 0-based
  int end = 0;
  int frame = 0;
  bool needs = false;
  std::string what;
};

struct Classified {
  bool needs;
  std::string what;
};

// The identifier that ends `text` (trailing blanks ignored).
std::string LastName(const std::string& text) {
  std::size_t e = text.find_last_not_of(' ');
  if (e == std::string::npos) return "";
  std::size_t b = e + 1;
  while (b > 0 && (std::isalnum(static_cast<unsigned char>(text[b - 1])) ||
                   text[b - 1] == '_' || text[b - 1] == '~'))
    --b;
  return text.substr(b, e + 1 - b);
}

// The first "(" of `text` outside template arguments, or npos.
std::size_t ParameterList(const std::string& text) {
  // The "(" in "std::function<void()> onKey" comes at depth 1 and is passed over, so the member is
  // not read as a function. The ">" of "->" closes nothing.
  int angles = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') ++angles;
    else if (text[i] == '>' && angles > 0 && (i == 0 || text[i - 1] != '-')) --angles;
    else if (text[i] == '(' && angles == 0) return i;
  }
  return std::string::npos;
}

// What a statement or a head before a body declares, in `frame`.
std::optional<Classified> Classify(const std::string& statement, const Frame& frame,
                                   bool hasBody) {
  // The order of the tests below matters, as each relies on the earlier ones having returned.
  // Nothing at all means no declaration, while needs == false means one that is recorded but not
  // reported.
  std::string text = StripPrefixes(Collapse(statement));
  if (text.empty()) return std::nullopt;
  if (frame.scope == Scope::kClass && !frame.isPublic) return Classified{false, ""};
  static const std::regex kType("^(class|struct|union|enum( class| struct)?) ([A-Za-z_][A-Za-z0-9_]*)");
  std::smatch m;
  // The "(" test keeps a function that returns "struct X" from being taken for the definition of
  // X.
  if (hasBody && std::regex_search(text, m, kType) && text.find('(') == std::string::npos)
    return Classified{true, m[1].str() + " " + m[3].str()};
  static const std::regex kSkipped(
      "^(friend |using namespace |static_assert|namespace )|"
      "^(class|struct|union|enum( class| struct)?) [A-Za-z_][A-Za-z0-9_:]*$");
  if (std::regex_search(text, kSkipped)) return Classified{false, ""};
  static const std::regex kAlias("^using ([A-Za-z_][A-Za-z0-9_]*) ?=");
  if (std::regex_search(text, m, kAlias)) return Classified{true, "alias " + m[1].str()};
  if (text.rfind("using ", 0) == 0 || text.rfind("typedef ", 0) == 0) {
    if (text.rfind("typedef ", 0) == 0) return Classified{true, "alias " + LastName(text)};
    return Classified{false, ""};
  }
  // A function has a parameter list before any initializer.
  std::size_t paren = ParameterList(text);
  std::size_t equals = text.find('=');
  // "int x = F(1)" has its "=" first and is a variable; "void Show(Options o = {})" has its "("
  // first and is a function.
  bool function = paren != std::string::npos && (equals == std::string::npos || paren < equals);
  if (function) {
    std::string name = LastName(text.substr(0, paren));
    if (text.find("operator") != std::string::npos && text.find("operator") < paren)
      return Classified{false, ""};
    // An override says what it is in the class it overrides.
    static const std::regex kOverride("\\) ?(const ?)?(noexcept ?)?(override|final)\\b");
    if (std::regex_search(text, kOverride)) return Classified{false, ""};
    static const std::regex kSpecial("= ?(delete|default)$");
    if (std::regex_search(text, kSpecial)) return Classified{false, ""};
    if (frame.scope == Scope::kClass && (name == frame.className || name.rfind('~', 0) == 0))
      return Classified{false, ""};
    return Classified{true, "function " + name};
  }
  if (frame.scope == Scope::kClass) return Classified{false, ""};  // a data member
  // Cutting at the initializer, array bound or brace leaves the name last: "inline constexpr int
  // kLimit = 4" gives "kLimit".
  std::size_t cut = text.find_first_of("=[{");
  return Classified{true, "variable " + LastName(text.substr(0, cut))};
}

}  // namespace

// Works in two passes. The first walks the code characters, gathers a statement up to its ";" or
// "{", has Classify judge it and keeps a stack of open braces; the second decides which
// declarations have a comment. The second needs the end lines, which are known only once the
// bodies have closed.
std::vector<Finding> Undocumented(std::string_view header) {
  const std::vector<Line> lines = Lex(header);
  std::vector<Decl> decls;
  std::vector<Frame> stack{Frame(Scope::kNamespace, 0)};
  int frames = 1;
  std::string statement;
  int statementStart = 0;
  int paren = 0;
  int innerBraces = 0;  // braces inside a parameter list (default arguments)

  // Must be called before the new frame is pushed, so that the declaration belongs to the scope
  // around it. The index it returns lets the closing brace correct `end` later.
  auto addDecl = [&](int start, int end, const Classified& c) {
    decls.push_back({start, end, stack.back().id, c.needs, c.what});
    return static_cast<int>(decls.size()) - 1;
  };

  for (int n = 0; n < static_cast<int>(lines.size()); ++n) {
    if (lines[n].kind != Kind::kCode) continue;
    const std::string& code = lines[n].code;
    for (std::size_t i = 0; i < code.size(); ++i) {
      char c = code[i];
      Frame& top = stack.back();
      if (top.scope == Scope::kSkip) {
        if (c == '{') {
          // Nested braces get frames with no declaration, so only the brace that closes the whole
          // body sets the end line.
          stack.emplace_back(Scope::kSkip, frames++);
        } else if (c == '}') {
          int decl = top.decl;
          stack.pop_back();
          if (decl >= 0) decls[decl].end = n;
        }
        continue;
      }
      if (statement.find_first_not_of(' ') == std::string::npos) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        statement.clear();
        // Set at the first character that is not blank, so a template's start is its "template"
        // line and the comment is looked for above that.
        statementStart = n;
      }
      if (c == '(' || c == '[') {
        ++paren;
      } else if ((c == ')' || c == ']') && paren > 0) {
        --paren;
      } else if (paren > 0 && (c == '{' || c == '}')) {
        innerBraces += c == '{' ? 1 : -1;
      } else if (paren == 0 && c == ';') {
        // The ";" after a closing "}" finds an empty statement, for which Classify returns
        // nothing, so a class is not recorded twice.
        if (auto cl = Classify(statement, top, false)) addDecl(statementStart, n, *cl);
        statement.clear();
        continue;
      } else if (paren == 0 && c == ':' && top.scope == Scope::kClass &&
                 (i + 1 >= code.size() || code[i + 1] != ':') &&
                 (i == 0 || code[i - 1] != ':')) {
        // Only an access label ends the statement here. Another single colon, as before a base
        // class or an initializer list, stays part of it.
        std::string access = Collapse(statement);
        if (access == "public" || access == "private" || access == "protected") {
          top.isPublic = access == "public";
          statement.clear();
          continue;
        }
      } else if (paren == 0 && c == '{') {
        std::string head = StripPrefixes(Collapse(statement));
        static const std::regex kNamespace("^(inline )?namespace\\b|^extern \"");
        static const std::regex kClass("^(class|struct|union) ([A-Za-z_][A-Za-z0-9_]*)");
        std::smatch m;
        // Starts as kSkip, which is what functions, enums and initializers keep. The quotes Lex
        // leaves in place let `extern "C"` match as a namespace.
        Frame frame(Scope::kSkip, frames++);
        if (std::regex_search(head, kNamespace)) {
          frame.scope = Scope::kNamespace;
        } else {
          auto cl = Classify(statement, top, true);
          int decl = cl ? addDecl(statementStart, n, *cl) : -1;
          frame.decl = decl;
          if (std::regex_search(head, m, kClass) && head.find('(') == std::string::npos) {
            frame.scope = Scope::kClass;
            frame.isPublic = m[1].str() != "class";
            frame.className = m[2].str();
          }
        }
        stack.push_back(frame);
        statement.clear();
        continue;
      } else if (paren == 0 && c == '}') {
        // The outermost frame is never popped, so the stack stays non-empty even after a stray
        // "}".
        if (stack.size() > 1) {
          int decl = top.decl;
          stack.pop_back();
          if (decl >= 0) decls[decl].end = n;
        }
        statement.clear();
        continue;
      }
      statement += c;
    }
    // The line break counts as a blank, so words on two lines do not run together.
    if (!statement.empty()) statement += ' ';
  }

  // Whether each declaration has its comment, in order, so that one that
  // follows a commented one of its group inherits it.
  std::vector<Finding> findings;
  std::vector<bool> documented(decls.size(), false);
  // Keyed by frame id, so the neighbour of a declaration after a class is the class itself, not
  // its last member.
  std::map<int, int> lastInFrame;
  for (std::size_t d = 0; d < decls.size(); ++d) {
    const Decl& decl = decls[d];
    bool has = lines[decl.start].trailingComment || lines[decl.end].trailingComment ||
               (decl.start > 0 && lines[decl.start - 1].kind == Kind::kComment);
    auto prev = lastInFrame.find(decl.frame);
    if (!has && prev != lastInFrame.end()) {
      const Decl& p = decls[prev->second];
      // With 0-based lines, a function ending on 6 passes its comment to one starting on 7, as 6
      // >= 7 - 1. With a blank line between, the start is 8 and 6 >= 7 fails.
      has = documented[prev->second] && p.end >= decl.start - 1;
    }
    documented[d] = has;
    lastInFrame[decl.frame] = static_cast<int>(d);
    if (decl.needs && !has) findings.push_back({decl.start + 1, decl.what});
  }
  return findings;
}

}  // namespace api_comments
