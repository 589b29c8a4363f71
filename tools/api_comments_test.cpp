// The comment check on small headers: what counts as a comment, what is a
// public declaration, and what the check leaves alone.
#include "tools/api_comments.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The findings as "line what", one a string, for comparing whole lists.
std::vector<std::string> Found(const std::string& header) {
  // Keeps the order in which Undocumented reports, so a case fails on a wrong line, a wrong name,
  // a missing or extra finding, or a wrong order.
  std::vector<std::string> out;
  for (const auto& f : api_comments::Undocumented(header))
    out.push_back(std::to_string(f.line) + " " + f.what);
  return out;
}

// One header and the exact findings expected from it; an empty list says that the check must stay
// silent.
struct Case {
  const char* label;
  const char* header;
  std::vector<std::string> found;
};

// Shown by the test runner in place of the record's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

// Holds no state: each case is a text handed to the check, so the cases can run in any order.
class ApiComments : public ::testing::TestWithParam<Case> {};

// Compares the whole list rather than looking for single entries, so that a declaration reported
// by mistake fails the case too.
TEST_P(ApiComments, FindsThePublicDeclarationsWithoutAComment) {
  EXPECT_EQ(Found(GetParam().header), GetParam().found) << GetParam().label;
}

const Case kCases[] = {
    {"a comment above, at the end of the line, or none",
     "namespace door {\n"
     "// Says hello.\n"
     "void Hello();\n"
     "void Bye();  // says goodbye\n"
     "\n"
     "void Silent();\n"
     "}  // namespace door\n",
     {"6 function Silent"}},
    {"a comment heads its group, a blank line ends it",
     "namespace door {\n"
     "// The door that is running.\n"
     "Door& Current();\n"
     "inline DoorState& State() { return Current().state; }\n"
     "inline int Two() {\n"
     "  return 2;\n"
     "}\n"
     "int Three();\n"
     "\n"
     "int Alone();\n"
     "}\n",
     {"10 function Alone"}},
    {"a comment above a blank line is not the next one's",
     "// A heading.\n\nvoid F();\n",
     {"3 function F"}},
    {"types, aliases, constants and templates",
     "namespace door {\n"
     "struct Plain {\n  int x;\n};\n"
     "enum class Mode : int { kA, kB };\n"
     "using Millis = long;\n"
     "inline constexpr int kLimit = 4;\n"
     "template <typename T>\n"
     "T Pick(T a, T b);\n"
     "// Documented, above its template line.\n"
     "template <typename T>\n"
     "T Other(T a);\n"
     "}\n",
     {"2 struct Plain", "5 enum class Mode", "6 alias Millis", "7 variable kLimit",
      "8 function Pick"}},
    {"public members need one; private ones, data, constructors and operators do not",
     "// A file.\n"
     "class File {\n"
     " public:\n"
     "  explicit File(int fd);\n"
     "  ~File();\n"
     "  File(const File&) = delete;\n"
     "  File& operator=(const File&) = delete;\n"
     "  // The size in bytes.\n"
     "  long Size() const;\n"
     "  bool isOpen() const { return fd_ >= 0; }\n"
     "  int count = 0;\n"
     "  void Write(int b) override;\n"
     "  int Read() const override { return 0; }\n"
     "\n"
     "  void Close();\n"
     " private:\n"
     "  void Flush();\n"
     "  int fd_;\n"
     "};\n",
     {"15 function Close"}},
    {"a struct's members are public, a nested type is a declaration of its own",
     "// Options.\n"
     "struct Options {\n"
     "  int width = 80;\n"
     "  std::function<void()> onKey = [] { return; };\n"
     "  struct Inner {\n"
     "    int y;\n"
     "  };\n"
     "  int Height() const;\n"
     "};\n",
     {"5 struct Inner", "8 function Height"}},
    {"forward declarations, friends, using-directives and macros are left alone",
     "#pragma once\n"
     "#define DOOR_X(a) \\\n  do { a; } while (0)\n"
     "namespace door {\n"
     "class Later;\n"
     "struct Also;\n"
     "using namespace std::literals;\n"
     "}\n",
     {}},
    {"braces and semicolons in literals and comments do not count",
     "// Text.\n"
     "inline const char* kText = \"{;}\";\n"
     "/* a { block ; comment */\n"
     "void F();\n"
     "void G(char c = '{');  // a key\n",
     {}},
    {"a declaration over several lines, with a default argument in braces",
     "namespace door {\n"
     "void Show(const std::string& text,\n"
     "          Options options = {});\n"
     "// Documented.\n"
     "void Draw(int a,\n"
     "          int b);\n"
     "}\n",
     {"2 function Show"}},
};

// Each entry of kCases becomes a test of its own, so a new case needs only a new entry in the
// table.
INSTANTIATE_TEST_SUITE_P(Headers, ApiComments, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the labels, with their blanks and commas, cannot serve. The
                           // index starts at 0, so the first entry is Case0; inserting an entry
                           // renames those after it.
                           return "Case" + std::to_string(p.index);
                         });

}  // namespace
