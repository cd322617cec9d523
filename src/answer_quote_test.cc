/*
 * Checks quoteAnswer against a table of answers and their exact quoted text, covering the escapes,
 * the edges of printable ASCII and the 40-byte cut.
 */
#include "answer_quote.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(QuoteAnswer, ShowsTheBytesAsPlainText) {
  struct Case {
    // A std::string can hold the zero byte that one case starts with; that case passes its length,
    // 5, since a C string would end there.
    std::string answer, quoted;
  } cases[] = {
      {"g", R"("g")"},
      {"", R"("")"},
      {"72 kg", R"("72 kg")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"~", R"("~")"},
      {std::string("\0\x1f\x7f\x80\xff", 5), R"("\x00\x1f\x7f\x80\xff")"},
      {"-\n\tx", R"("-\x0a\x09x")"},
      {std::string(40, '9'), '"' + std::string(40, '9') + '"'},
      {std::string(41, '9'), '"' + std::string(40, '9') + "\"..."},
      // The cut counts the bytes typed, not the text shown for them.
      {std::string(39, '1') + "\x01\x02",
       '"' + std::string(39, '1') + "\\x01\"..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quoteAnswer(c.answer), c.quoted)
        << testing::PrintToString(c.answer);
  }
}

}  // namespace
