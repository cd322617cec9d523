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
    return readScanned<Token::integer>(what, parseInteger, target);
  }
  // Number answer: as an integer answer, then an optional "." and fraction
  // digits and an optional exponent ("e", optional sign, digits).
  bool readNumber(std::string_view what, float& target) {
    return readScanned<Token::number>(what, parseNumber, target);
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

  // The answer scanned, then parsed.
  template <Token kind, typename Parsed, typename Value>
  bool readScanned(std::string_view what, Parsed (*parse)(std::string_view),
                   Value& target);
  // Takes the characters that can belong to the answer, white space aside:
  // where they lie in the buffer, or copied into `space` when a read from
  // the system or white space after the sign parts them.
  template <Token kind>
  std::string_view scan(TokenSpace& space, SpaceAfterSign& skipped);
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
};

template <Console::Token kind, typename Parsed, typename Value>
bool Console::readScanned(std::string_view what,
                          Parsed (*parse)(std::string_view), Value& target) {
  if (cannotRead()) [[unlikely]] {
    return noteCannotRead(what);
  }
  TokenSpace space;
  SpaceAfterSign skipped;
  std::string_view token = scan<kind>(space, skipped);
  Parsed parsed = parse(token);
  if (parsed.error != NumberError::none) [[unlikely]] {
    return reject(what, parsed.error, token, skipped);
  }
  target = parsed.value;
  return true;
}

// The scan runs straight over the buffered input: each loop stops at the
// zero byte after it as at any character that does not belong to the
// answer, and only then looks whether that was the end of the buffer.
template <Console::Token kind>
std::string_view Console::scan(TokenSpace& space, SpaceAfterSign& skipped) {
  using char_classes::isDigit;
  using char_classes::isSpace;
  std::string_view ahead = in_.buffered();
  const char* p = ahead.data();
  const char* end = p + ahead.size();
  // The characters taken since `run` lie in the buffer up to `p`. They are
  // copied into `space` (`kept` bytes so far) only before a read from the
  // system overwrites them, or when white space after the sign parts them
  // from the rest.
  const char* run = p;
  std::size_t kept = 0;
  auto keepRun = [&] {
    auto n = static_cast<std::size_t>(p - run);
    assert(kept + n <= space.size());
    std::memcpy(space.data() + kept, run, n);
    kept += n;
    run = p;
  };
  // At the end of the buffer: reads more, the run kept; false at the end of
  // the input.
  auto more = [&] {
    assert(p == end);
    keepRun();
    in_.consume(ahead.size());
    ahead = in_.buffered();
    p = run = ahead.data();
    end = p + ahead.size();
    return p != end;
  };
  int digits = 0;
  auto takeDigits = [&] {
    do {
      const char* first = p;
      while (isDigit(*p)) ++p;
      digits += static_cast<int>(p - first);
      // One digit past the limit is enough to tell that there are too many.
      if (digits > kMaxDigits) [[unlikely]] {
        p -= digits - (kMaxDigits + 1);
        digits = kMaxDigits + 1;
        return;
      }
    } while (p == end && more());
  };
  auto takeIf = [&](char a, char b) {
    if ((p == end && !more()) || (*p != a && *p != b)) return false;
    ++p;
    return true;
  };

  do {
    while (isSpace(*p)) ++p;
    run = p;
  } while (p == end && more());
  if (takeIf('+', '-') && (p != end || more()) && isSpace(*p)) [[unlikely]] {
    keepRun();
    do {
      for (; isSpace(*p); ++p) {
        if (skipped.size < skipped.bytes.size()) {
          skipped.bytes[skipped.size++] = *p;
        }
      }
      run = p;
    } while (p == end && more());
  }
  takeDigits();
  if constexpr (kind == Token::number) {
    if (takeIf('.', '.')) takeDigits();
    // Digits past the limit end the answer: it has too many, an exponent
    // after them or not.
    if (digits <= kMaxDigits && takeIf('e', 'E')) {
      takeIf('+', '-');
      takeDigits();
    }
  }
  in_.consume(static_cast<std::size_t>(p - ahead.data()));
  // The answer as it lies in the buffer, which stays as it is until the
  // next read from the system.
  if (kept == 0) [[likely]] {
    return std::string_view(run, static_cast<std::size_t>(p - run));
  }
  keepRun();
  return std::string_view(space.data(), kept);
}

#endif  // STUDREC_CONSOLE_H_
