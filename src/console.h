// The console dialogue: prompts out, answers in. Each answer reader stores
// into its target only an answer it could read whole. A read that fails, or
// that meets the end of input, leaves the console failed for good: every
// later read fails at once and consumes nothing. An answer that was complete
// when the input ended is still stored (and its read succeeds).
#ifndef STUDREC_CONSOLE_H_
#define STUDREC_CONSOLE_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "number_parse.h"
#include "quick_answers.h"
#include "text_output.h"

class TextInput;

class Console {
 public:
  Console(TextInput& in, TextOutput& out) : in_(in), out_(out) {}

  void say(std::string_view text);
  // Text whose line feeds are already CR LF: an ExpandedText's view().
  void sayExpanded(std::string_view text) { out_.writeExpanded(text); }

  // Each reader names the answer (`what`: "age") for failure().
  // Line answer: everything up to the next line feed, which is dropped.
  bool readLine(std::string_view what, std::string& target);
  // Character answer: the next character, white space and line feeds too.
  bool readChar(std::string_view what, char& target);
  // Integer answer: white space, an optional sign, white space again, then
  // decimal digits up to the first character that is not one.
  bool readInteger(std::string_view what, std::int32_t& target);
  // Number answer: as an integer answer, then an optional "." and fraction
  // digits and an optional exponent ("e", optional sign, digits).
  bool readNumber(std::string_view what, float& target);
  // Reads one character and throws it away; meeting the end of input here
  // fails the console but is not a failed answer.
  void dropChar();

  // Whether an answer could not be read (the end of input alone is not yet
  // a failure: the next read is), and why, e.g. "cannot read the age: out
  // of range".
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }

 private:
  enum class Token { integer, number };
  // Room for the most an answer is collected to: digits up to one past the
  // limit, two signs, a point and an "e".
  using TokenSpace = std::array<char, kMaxDigits + 5>;
  // Takes the characters that can belong to the answer, white space aside,
  // into `space`.
  std::string_view scan(Token kind, TokenSpace& space);
  // An integer or number answer into `target`: read by `quick` where it
  // can, else by readScanned().
  template <typename Parsed, typename Value>
  bool readParsed(std::string_view what, Token kind,
                  QuickParse<Value> (*quick)(std::string_view),
                  Parsed (*parse)(std::string_view), Value& target);
  // The general path: the answer scanned, then parsed.
  template <typename Parsed, typename Value>
  bool readScanned(std::string_view what, Token kind,
                   Parsed (*parse)(std::string_view), Value& target);
  // True, with the failure noted, when nothing more can be read.
  bool cannotRead(std::string_view what);
  bool fail(std::string_view what, std::string_view why);
  bool failAtEnd(std::string_view what);

  TextInput& in_;
  TextOutput& out_;
  std::string failure_;
};

#endif  // STUDREC_CONSOLE_H_
