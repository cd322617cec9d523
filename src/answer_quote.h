// How a message shows the answer it rejected: its first 40 bytes between
// double quotes, followed by "..." when there were more. A byte outside
// printable ASCII is written as \xNN (two lower-case hex digits), and a
// double quote and a backslash each get a backslash before them, so that
// the message stays one line of plain text whatever was typed.
#ifndef STUDREC_ANSWER_QUOTE_H_
#define STUDREC_ANSWER_QUOTE_H_

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kQuotedBytes = 40;

std::string quoteAnswer(std::string_view answer);

#endif  // STUDREC_ANSWER_QUOTE_H_
