// The console dialogue: prompts out, answers in, over the two text streams
// it holds. Each answer reader stores into its target only an answer it
// could read whole.
//
// Two states end the reading, and each lasts for the rest of the run:
// - The input ended: a read met the end of input, or a read from the system
//   failed. The answer under way is still stored if it was complete then
//   (digits followed by the end, say), and its read succeeds.
// - An answer failed: a read could not store its answer, because it was
//   bad or because the input had already ended; failure() says which. The
//   input is then stopped: what was buffered after the answer is dropped,
//   and nothing more is read.
// Once the input has ended, the next read fails with "end of input" (or the
// read error). Once an answer failed, every later read fails at once and
// leaves failure() as it is.
//
// Each reader takes an answer that lies whole in the buffered input by an
// inline path, without a call; so nothing is buffered once the reading has
// ended, and those paths need not ask. Every other case goes to the general
// reader in console.cc.
#ifndef STUDREC_CONSOLE_H_
#define STUDREC_CONSOLE_H_

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer_quote.h"
#include "char_classes.h"
#include "number_parse.h"
#include "text_input.h"
#include "text_output.h"

class Console {
 public:
  // The prompts go to `output`, the answers come from `input`. Before a
  // read from `input` that may wait, as from a terminal or a pipe, the
  // prompts go out (`promptFirst`); a read from a regular file never waits,
  // and the prompts go out in whole buffers.
  Console(sys::Handle input, sys::Handle output, bool promptFirst)
      : out_(output), in_(input, promptFirst ? &out_ : nullptr) {}

  // The streams, for what the dialogue's readers leave to their owner: the
  // stream's setup, a message's place on the screen, the last flush. Held
  // here rather than by reference, so that the readers reach them without
  // looking up where they are.
  TextInput& input() { return in_; }
  TextOutput& output() { return out_; }

  void say(std::string_view text);
  // Text whose line feeds are already CR LF: an ExpandedText's view().
  void sayExpanded(std::string_view text) { out_.writeExpanded(text); }

  // Each reader names the answer (`what`: "age") for failure().
  // Line answer, upper-cased: everything up to the next line feed, which is
  // dropped, stored with a to z upper-cased up to its first zero byte.
  bool readUpperCasedLine(std::string_view what, std::string& target) {
    return readHeldLine(target) || readAnyLine(what, target);
  }
  // The other three each read their answer and then one more character,
  // which is dropped, whatever it is: mostly the line end after the answer.
  // Meeting the end of input there ends the input, but the answer stands.
  //
  // Character answer: the next character, white space and line feeds too.
  bool readChar(std::string_view what, char& target) {
    const std::string_view held = in_.held();
    if (held.size() < 2) [[unlikely]] {
      return readCharAcross(what, target);
    }
    target = held[0];
    in_.consume(2);
    return true;
  }
  // Integer answer: white space, an optional sign, white space again, then
  // decimal digits up to the first character that is not one.
  bool readInteger(std::string_view what, std::int32_t& target) {
    return readQuick(quickInteger, target) ||
           readScanned(what, Token::integer, parseInteger, target);
  }
  // Number answer: as an integer answer, then an optional "." and fraction
  // digits and an optional exponent ("e", optional sign, digits).
  bool readNumber(std::string_view what, float& target) {
    return readQuick(quickNumber, target) ||
           readScanned(what, Token::number, parseNumber, target);
  }

  bool answerFailed() const { return !failure_.empty(); }
  // Why the answer failed, e.g. "cannot read the age: out of range"; empty
  // while none has.
  const std::string& failure() const { return failure_; }

 private:
  enum class Token { integer, number };
  // Room for the most an answer is collected to: digits up to one past the
  // limit, two signs, a point and an "e".
  using TokenSpace = std::array<char, kMaxDigits + 5>;
  // The white space typed after an answer's sign, which the scan skips, as
  // far as a message would show it.
  struct SpaceAfterSign {
    std::array<char, kQuotedBytes> bytes;
    std::size_t size = 0;
  };

  // Fails the read that found the reading ended; false.
  bool noteCannotRead(std::string_view what);
  // Reads more after an answer that what is held cut, keeping it, so that
  // it may lie whole in the buffer; false when it cannot be kept or the
  // input has ended.
  bool readOn() {
    return in_.held().size() <= TextInput::kKept && in_.readMore();
  }

  // A line that ends within what is buffered, into a target that holds it
  // without growing (so nothing can fail); false leaves the line unread.
  bool readHeldLine(std::string& target) {
    std::string_view held = in_.held();
    std::size_t size = held.find('\n');
    if (size == std::string_view::npos || size > target.capacity()) {
      return false;
    }
    target.resize(size);
    char_classes::copyUpperCased(held.data(), size, target.data());
    in_.consume(size + 1);
    return true;
  }
  // The general line reader: a line that a read cut, then any length,
  // across reads, out of memory.
  bool readAnyLine(std::string_view what, std::string& target);

  // A character answer and the one after it, as they come: out of line.
  bool readCharAcross(std::string_view what, char& target);

  // An integer or number answer read by `quick` where it lies in the
  // buffer, with the character after it, which the quick reads leave
  // buffered; false leaves it unread.
  template <typename Value>
  bool readQuick(QuickParse<Value> (*quick)(std::string_view), Value& target) {
    QuickParse<Value> read = quick(in_.held());
    if (read.length == 0) [[unlikely]] {
      return read.goesOn && readQuickOn(quick, target);
    }
    target = read.value;
    in_.consume(read.length + 1);
    return true;
  }
  // The same after reading on, out of line: once a buffer at most.
  template <typename Value>
  [[gnu::noinline]] bool readQuickOn(
      QuickParse<Value> (*quick)(std::string_view), Value& target) {
    if (!readOn()) return false;
    const QuickParse<Value> read = quick(in_.held());
    if (read.length == 0) return false;
    target = read.value;
    in_.consume(read.length + 1);
    return true;
  }
  // The general path: the answer scanned, then parsed.
  template <typename Parsed, typename Value>
  bool readScanned(std::string_view what, Token kind,
                   Parsed (*parse)(std::string_view), Value& target);
  // Takes the characters that can belong to the answer, white space aside,
  // into `space`.
  std::string_view scan(Token kind, TokenSpace& space, SpaceAfterSign& skipped);
  // The scanned answer that `token` holds as it was typed, from where it
  // began to the end of its line, as far as a message shows it.
  std::string typedAnswer(std::string_view token,
                          const SpaceAfterSign& skipped);
  // Fails the answer `what` for the reason `why`, while none has failed;
  // false.
  bool fail(std::string_view what, std::string_view why);
  // Fails the read that met the end of the input: "end of input", or the
  // read error that ended it; false.
  bool failAtEnd(std::string_view what);

  TextOutput out_;
  TextInput in_;
  std::string failure_;
};

#endif  // STUDREC_CONSOLE_H_
