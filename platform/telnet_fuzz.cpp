// Fuzz target for the telnet decoder. The first byte picks where the rest is
// cut into chunks. Whatever the bytes, the chunks must decode as the whole
// does, the data can never outgrow the input, and the answers stay whole
// three-byte commands within their budget. The encoder's output of the same
// bytes, CR and NUL taken out, must decode back to them with no answer.
// Built by fuzz/ with -DDOOR_FUZZ=ON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/telnet.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// Every answer is IAC, a verb and an option.
void RequireWholeCommands(const std::string& replies) {
  Require(replies.size() % 3 == 0);
  for (std::size_t i = 0; i < replies.size(); i += 3) {
    Require(static_cast<std::uint8_t>(replies[i]) == platform::kTelnetIac);
    Require(static_cast<std::uint8_t>(replies[i + 1]) >= platform::kTelnetWill);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = data[0] % 16 + 1;
  const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);

  platform::TelnetDecoder whole;
  std::string wholeData, wholeReplies;
  whole.Feed(in, wholeData, wholeReplies);

  platform::TelnetDecoder cut;
  std::string cutData, cutReplies;
  for (std::size_t at = 0; at < in.size(); at += step) {
    cut.Feed(in.substr(at, step), cutData, cutReplies);
  }
  Require(cutData == wholeData);
  Require(cutReplies == wholeReplies);
  Require(wholeData.size() <= in.size());
  RequireWholeCommands(wholeReplies);
  Require(wholeReplies.size() <= 2u * 256u * platform::kTelnetMaxAnswers * 3u);

  std::string plain;
  for (char ch : in) {
    if (ch != '\r' && ch != '\0') plain.push_back(ch);
  }
  platform::TelnetDecoder back;
  std::string backData, backReplies;
  back.Feed(platform::TelnetEncode(plain), backData, backReplies);
  Require(backData == plain);
  Require(backReplies.empty());
  return 0;
}
