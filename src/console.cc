#include "console.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <vector>

#include "char_classes.h"
#include "number_parse.h"
#include "system.h"
#include "text_input.h"
#include "text_output.h"

namespace {

// The words for `error`, which tells why an answer could not be read:
// never none.
const char* describe(NumberError error) {
  if (error == NumberError::notANumber) return "not a number";
  if (error == NumberError::tooManyDigits) return "too many digits";
  assert(error == NumberError::outOfRange);
  return "out of range";
}

// Collects a line in pieces and joins them once its length is known, giving
// each piece back as soon as it is copied: a long line needs little more
// than its own size at the peak, where a string that doubles as it grows
// would need up to three times.
class LineBuilder {
 public:
  void append(std::string_view text) {
    // Most lines that go on past what was buffered are short: their start
    // is held here, without an allocation, while it fits.
    if (pieces_.empty() && piece_.empty() &&
        text.size() <= sizeof start_ - startSize_) {
      std::memcpy(start_ + startSize_, text.data(), text.size());
      startSize_ += text.size();
      return;
    }
    std::string_view start(start_, startSize_);
    startSize_ = 0;
    appendPieces(start);
    appendPieces(text);
  }

  // Gives the line to `target`, which keeps its storage if the line fits.
  void moveInto(std::string& target) {
    if (pieces_.empty() && piece_.empty()) {
      target.assign(start_, startSize_);
    } else {
      target = take();
    }
  }

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

  void appendPieces(std::string_view text) {
    while (!text.empty()) {
      if (piece_.size() == kPieceSize) {
        pieces_.emplace_back().swap(piece_);
        piece_.reserve(kPieceSize);
      }
      std::size_t n = std::min(text.size(), kPieceSize - piece_.size());
      piece_.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }

  std::string take() {
    if (pieces_.empty()) return std::move(piece_);
    std::string line;
    line.reserve(pieces_.size() * kPieceSize + piece_.size());
    for (std::string& piece : pieces_) {
      line += piece;
      std::string().swap(piece);
    }
    line += piece_;
    return line;
  }

  char start_[TextInput::kReadSize];
  std::size_t startSize_ = 0;
  std::vector<std::string> pieces_;
  std::string piece_;
};

}  // namespace

void Console::say(std::string_view text) { out_.write(text); }

bool Console::readAnyLine(std::string_view what, std::string& target) {
  // A line that a read cut may lie whole in the buffer once the next one
  // is behind it; a whole one that the target had no room for must not
  // wait for one.
  if (in_.held().find('\n') == std::string_view::npos && readOn() &&
      readHeldLine(target)) {
    return true;
  }
  if (in_.buffered().empty()) return noteCannotRead(what);
  try {
    LineBuilder line;
    for (std::string_view chunk = in_.buffered(); !chunk.empty();
         chunk = in_.buffered()) {
      std::size_t end = chunk.find('\n');
      if (end != std::string_view::npos) {
        line.append(chunk.substr(0, end));
        in_.consume(end + 1);
        break;
      }
      line.append(chunk);
      in_.consume(chunk.size());
    }
    line.moveInto(target);
    char_classes::copyUpperCased(target.data(), target.size(), target.data());
    return true;
  } catch (const std::bad_alloc&) {
    return fail(what, "out of memory");
  }
}

template <typename Parsed, typename Value>
bool Console::readScanned(std::string_view what, Token kind,
                          Parsed (*parse)(std::string_view), Value& target) {
  if (in_.buffered().empty()) return noteCannotRead(what);
  TokenSpace space;
  SpaceAfterSign skipped;
  std::string_view token = scan(kind, space, skipped);
  Parsed parsed = parse(token);
  if (parsed.error == NumberError::notANumber && in_.ended()) {
    return failAtEnd(what);
  }
  if (parsed.error != NumberError::none) {
    std::string why = describe(parsed.error);
    why += ": ";
    why += quoteAnswer(typedAnswer(token, skipped));
    return fail(what, why);
  }
  target = parsed.value;
  in_.get();
  return true;
}

// The two instances the inline readers call.
template bool Console::readScanned(std::string_view, Token,
                                   IntegerParse (*)(std::string_view),
                                   std::int32_t&);
template bool Console::readScanned(std::string_view, Token,
                                   FloatParse (*)(std::string_view), float&);

bool Console::readCharAcross(std::string_view what, char& target) {
  const int c = in_.get();
  if (c == TextInput::kEnd) return noteCannotRead(what);
  target = static_cast<char>(c);
  in_.get();
  return true;
}

std::string_view Console::scan(Token kind, TokenSpace& space,
                               SpaceAfterSign& skipped) {
  using char_classes::isDigit;
  using char_classes::isSpace;
  std::size_t size = 0;
  int digits = 0;
  // A cursor of its own over the buffered input, so that the loops below
  // keep their state in registers; it catches up with the input when it
  // runs out and at the end.
  std::string_view ahead = in_.buffered();
  std::size_t next = 0;
  auto peek = [&]() -> int {
    if (next == ahead.size()) {
      in_.consume(next);
      next = 0;
      ahead = in_.buffered();
      if (ahead.empty()) return TextInput::kEnd;
    }
    return static_cast<unsigned char>(ahead[next]);
  };
  // What peek() gave, as the character classes take it: kEnd becomes byte
  // 0xff, which is in none of them.
  auto character = [](int c) { return static_cast<char>(c); };
  auto take = [&](int c) {
    assert(size < space.size());
    space[size++] = static_cast<char>(c);
    ++next;
  };
  auto takeDigits = [&] {
    // One digit past the limit is enough to tell that there are too many.
    for (int c = peek(); isDigit(character(c)) && digits <= kMaxDigits;
         c = peek()) {
      take(c);
      ++digits;
    }
  };
  auto skipSpace = [&] {
    while (isSpace(character(peek()))) ++next;
  };
  auto takeIf = [&](char a, char b) {
    int c = peek();
    if (c != a && c != b) return false;
    take(c);
    return true;
  };

  skipSpace();
  if (takeIf('+', '-')) {
    for (int c = peek(); isSpace(character(c)); c = peek()) {
      if (skipped.size < skipped.bytes.size()) {
        skipped.bytes[skipped.size++] = static_cast<char>(c);
      }
      ++next;
    }
  }
  takeDigits();
  if (kind == Token::number) {
    if (takeIf('.', '.')) takeDigits();
    // Digits past the limit end the answer: it has too many, an exponent
    // after them or not.
    if (digits <= kMaxDigits && takeIf('e', 'E')) {
      takeIf('+', '-');
      takeDigits();
    }
  }
  in_.consume(next);
  return std::string_view(space.data(), size);
}

std::string Console::typedAnswer(std::string_view token,
                                 const SpaceAfterSign& skipped) {
  std::string typed;
  // The sign, if any, is the token's first character.
  std::size_t sign = !token.empty() && (token[0] == '+' || token[0] == '-');
  typed.append(token.substr(0, sign));
  typed.append(skipped.bytes.data(), skipped.size);
  // One byte past what a message shows tells that there was more.
  typed.append(token.substr(sign, kQuotedBytes + 1));
  // The rest of its line is read on, not only what happens to be buffered,
  // so that the message does not depend on where a read ended. The answer
  // has failed: nothing reads after it.
  while (typed.size() <= kQuotedBytes) {
    int c = in_.peek();
    if (c == TextInput::kEnd || c == '\n') break;
    typed += static_cast<char>(c);
    in_.get();
  }
  return typed;
}

bool Console::noteCannotRead(std::string_view what) {
  assert(in_.ended());
  return answerFailed() ? false : failAtEnd(what);
}

bool Console::fail(std::string_view what, std::string_view why) {
  // Every reader fails at once, without a word, once an answer has failed:
  // the first failure is the one kept.
  assert(failure_.empty());
  failure_ = "cannot read the ";
  failure_ += what;
  failure_ += ": ";
  failure_ += why;
  in_.stop();
  return false;
}

bool Console::failAtEnd(std::string_view what) {
  assert(in_.ended());
  if (in_.error() == 0) return fail(what, "end of input");
  std::string why = "standard input: ";
  why += sys::errorText(in_.error());
  return fail(what, why);
}
