/*
 * Cuts the answer to its limit first, then escapes it in one pass, so no escape is ever split.
 */
#include "answer_quote.h"

std::string quoteAnswer(std::string_view answer) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (char c : answer.substr(0, kQuotedBytes)) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      quoted += c;
    } else {
      quoted += "\\x";
      // Unsigned, 0xff gives index 15; a negative char would index before the table.
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xf];
    }
  }
  quoted += '"';
  if (answer.size() > kQuotedBytes) quoted += "...";
  return quoted;
}
