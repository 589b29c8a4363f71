// The check that every public declaration of the framework's headers says
// what it is: a header's text in, the declarations without a comment out.
//
// A declaration has its comment when a comment line stands right above it
// (above its template line, if it has one), when a comment ends its first or
// its last line, or when it follows, with no blank line between, a
// declaration that has one: a comment may head a group of declarations
// ("// The door that is running." above Current(), State() and Caller()).
//
// Looked at: everything declared at namespace scope (functions, classes,
// structs, enums, aliases, variables and constants) and the public member
// functions and member types of classes and structs. Not looked at: data
// members (their class's comment says what they hold, most carry their own),
// enumerators, constructors, destructors, overrides (the class they override
// says what they do), deleted or defaulted members and operators, forward declarations, friends, using-directives, anything in a
// function body, and the preprocessor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace api_comments {

// One declaration without a comment: its first line (1-based) and a short
// form of it ("function InputField", "struct Door").
struct Finding {
  int line;
  std::string what;
};

// The declarations of a header's text that have no comment, in order.
std::vector<Finding> Undocumented(std::string_view header);

}  // namespace api_comments
