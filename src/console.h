// The console dialogue: prompts out, answers in. Each answer reader stores
// into its target only an answer it could read whole.
//
// Two states end the reading, and each lasts for the rest of the run:
// - The input ended: a read met the end of input, or a read from the system
//   failed. The answer under way is still stored if it was complete then
//   (digits followed by the end, say), and its read succeeds.
// - An answer failed: a read could not store its answer, because it was
//   bad or because the input had already ended; failure() says which.
// Once the input has ended, the next read fails with "end of input" (or the
// read error). Once an answer failed, every later read fails at once,
// consumes nothing and leaves failure() as it is.
//
// Each kind of answer has one reader. It reads the answer where it lies in
// the buffered input, and only copies what a read from the system would
// overwrite.
#ifndef STUDREC_CONSOLE_H_
#define STUDREC_CONSOLE_H_

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "answer_quote.h"
#include "answer_scan.h"
#include "char_classes.h"
#include "number_parse.h"
#include "text_input.h"
#include "text_output.h"

class Console {
 public:
  Console(TextInput& in, TextOutput& out) : in_(in), out_(out) {}

  void say(std::string_view text);
  // Text whose line feeds are already CR LF: an ExpandedText's view().
  void sayExpanded(std::string_view text) { out_.writeExpanded(text); }

  // Each reader names the answer (`what`: "age") for failure().
  // Line answer: everything up to the next line feed, which is dropped.
  bool readLine(std::string_view what, std::string& target) {
    if (cannotRead()) [[unlikely]] {
      return noteCannotRead(what);
    }
    std::string_view chunk = in_.buffered();
    const char* end = lineEnd(chunk);
    // Most lines end in what is buffered, and fit the target as it is, so
    // that nothing can fail.
    if (end != nullptr && static_cast<std::size_t>(end - chunk.data()) <=
                              target.capacity()) [[likely]] {
      auto size = static_cast<std::size_t>(end - chunk.data());
      target.assign(chunk.data(), size);
      in_.consume(size + 1);
      return true;
    }
    return readLongLine(what, target, chunk, end);
  }
  // Character answer: the next character, white space and line feeds too.
  bool readChar(std::string_view what, char& target) {
    if (cannotRead()) return noteCannotRead(what);
    int c = in_.get();
    if (c == TextInput::kEnd) return failAtEnd(what);
    target = static_cast<char>(c);
    return true;
  }
  // Integer answer: white space, an optional sign, white space again, then
  // decimal digits up to the first character that is not one.
  bool readInteger(std::string_view what, std::int32_t& target) {
    return readScanned<Token::integer>(what, target);
  }
  // Number answer: as an integer answer, then an optional "." and fraction
  // digits and an optional exponent ("e", optional sign, digits).
  bool readNumber(std::string_view what, float& target) {
    return readScanned<Token::number>(what, target);
  }
  // Reads one character and throws it away. Meeting the end of input here
  // ends the input, but no answer failed.
  void dropChar() {
    if (!answerFailed()) in_.get();
  }

  bool inputEnded() const { return in_.ended(); }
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
    // Only the first `size` bytes are set.
    std::array<char, kQuotedBytes> bytes;
    std::size_t size = 0;
  };

  bool cannotRead() const { return answerFailed() || inputEnded(); }
  // Where in `chunk` its first line feed is; nullptr when it has none.
  static const char* lineEnd(std::string_view chunk) {
    return static_cast<const char*>(
        std::memchr(chunk.data(), '\n', chunk.size()));
  }
  // The rest of readLine(), from `chunk` (empty at the end of the input) and
  // its line feed `end`: a line that goes on past what is buffered, or that
  // its target must grow for.
  bool readLongLine(std::string_view what, std::string& target,
                    std::string_view chunk, const char* end);
  // Fails the read that cannotRead() refused; false.
  bool noteCannotRead(std::string_view what);

  // The answer scanned and converted in one pass.
  template <Token kind, typename Value>
  bool readScanned(std::string_view what, Value& target);
  // The buffered input as the answer scan reads it: it keeps the answer's
  // characters where they lie, and copies them into space_ only when a read
  // from the system or white space after the sign parts them.
  struct ScanSource {
    static constexpr bool kSkipsSpace = true;
    ScanSource(Console& c, const char* start)
        : console(c), bufferStart(start), run(start) {}

    Console& console;
    // Where the buffered input began at the scan's last read.
    const char* bufferStart;
    // The characters taken since `run` lie in the buffer; `kept` bytes
    // before them are in space_.
    const char* run;
    std::size_t kept = 0;
    SpaceAfterSign skipped;

    void tokenStarts(const char* p) { run = p; }
    ScanSpan more(const char* p);
    ScanSpan spaceAfterSign(ScanSpan at);
    // Copies the run up to `p` into space_.
    void keepRun(const char* p);
    // The answer's text, which ends at `p`.
    std::string_view token(const char* p) {
      if (kept == 0) [[likely]] {
        return std::string_view(run, static_cast<std::size_t>(p - run));
      }
      keepRun(p);
      return std::string_view(console.space_.data(), kept);
    }
  };
  // Fails the answer read as `token`, which `parse` refused with `error`.
  bool reject(std::string_view what, NumberError error, std::string_view token,
              const SpaceAfterSign& skipped);
  // The scanned answer that `token` holds as it was typed, from where it
  // began to the end of its line, as far as a message shows it.
  std::string typedAnswer(std::string_view token,
                          const SpaceAfterSign& skipped);
  bool fail(std::string_view what, std::string_view why);
  bool failAtEnd(std::string_view what);

  TextInput& in_;
  TextOutput& out_;
  std::string failure_;
  TokenSpace space_;
};

template <Console::Token kind, typename Value>
bool Console::readScanned(std::string_view what, Value& target) {
  if (cannotRead()) [[unlikely]] {
    return noteCannotRead(what);
  }
  std::string_view ahead = in_.buffered();
  ScanSource source(*this, ahead.data());
  NumberParts parts;
  const char* p = scanAnswer<kind == Token::number>(
      source, {ahead.data(), ahead.data() + ahead.size()}, parts);
  in_.consume(static_cast<std::size_t>(p - source.bufferStart));
  // The answer as it lies in the buffer, which stays as it is until the
  // next read from the system.
  std::string_view token = source.token(p);
  auto parsed = [&] {
    if constexpr (kind == Token::number) {
      return convertNumber(parts, token);
    } else {
      return convertInteger(parts, token);
    }
  }();
  if (parsed.error != NumberError::none) [[unlikely]] {
    return reject(what, parsed.error, token, source.skipped);
  }
  target = parsed.value;
  return true;
}

#endif  // STUDREC_CONSOLE_H_
