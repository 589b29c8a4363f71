// Checks the comments of the public headers: api-comments SOURCE_DIR LIST,
// where LIST has a "tree path|installed path" line for each public header
// (build/public/headers.txt, written where the headers are staged for the
// install). Prints each public declaration without a comment as
// "path:line: what" and fails when there is one, or when LIST names none.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/api_comments.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: api-comments SOURCE_DIR HEADER_LIST\n");
    return 2;
  }
  const std::string source = argv[1];
  std::ifstream list(argv[2]);
  if (!list) {
    std::fprintf(stderr, "api-comments: cannot read %s\n", argv[2]);
    return 2;
  }
  int headers = 0, missing = 0;
  std::string entry;
  while (std::getline(list, entry)) {
    if (entry.empty()) continue;
    const std::string path = entry.substr(0, entry.find('|'));
    std::ifstream in(source + "/" + path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "api-comments: cannot read %s\n", path.c_str());
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    ++headers;
    for (const api_comments::Finding& f : api_comments::Undocumented(text.str())) {
      std::printf("%s:%d: %s has no comment\n", path.c_str(), f.line, f.what.c_str());
      ++missing;
    }
  }
  if (headers == 0) {
    std::fprintf(stderr, "api-comments: %s names no header\n", argv[2]);
    return 2;
  }
  if (missing > 0) {
    std::printf("%d public declaration(s) of %d public headers have no comment: each says "
                "what it is in a comment above it (or at the end of its line)\n",
                missing, headers);
    return 1;
  }
  std::printf("All public declarations of %d public headers have their comment\n", headers);
  return 0;
}
