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

const char* describe(NumberError error) {
  switch (error) {
    case NumberError::notANumber:
      return "not a number";
    case NumberError::tooManyDigits:
      return "too many digits";
    case NumberError::outOfRange:
      return "out of range";
    case NumberError::none:
      break;
  }
  return "";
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

  // Gives the line, with `last` after what was appended, to `target`,
  // which keeps its storage if the line fits. A line that lay whole in one
  // read is copied once, straight from where it lies.
  void finish(std::string_view last, std::string& target) {
    if (pieces_.empty() && piece_.empty() && startSize_ == 0) {
      target.assign(last.data(), last.size());
      return;
    }
    append(last);
    if (pieces_.empty() && piece_.empty()) {
      target.assign(start_, startSize_);
    } else {
      target = take();
    }
  }

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

  // Out of line, as a line that goes on past one read is rare.
  [[gnu::noinline]] void appendPieces(std::string_view text) {
    while (!text.empty()) {
      if (piece_.size() == kPieceSize) {
        pieces_.push_back(std::move(piece_));
        piece_ = std::string();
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

bool Console::readLongLine(std::string_view what, std::string& target,
                           std::string_view chunk, const char* end) {
  try {
    LineBuilder line;
    if (chunk.empty()) return failAtEnd(what);
    for (; end == nullptr; end = lineEnd(chunk)) {
      line.append(chunk);
      in_.consume(chunk.size());
      chunk = in_.buffered();
      if (chunk.empty()) {
        line.finish(chunk, target);
        return true;
      }
    }
    auto size = static_cast<std::size_t>(end - chunk.data());
    line.finish(chunk.substr(0, size), target);
    in_.consume(size + 1);
    return true;
  } catch (const std::bad_alloc&) {
    return fail(what, "out of memory");
  }
}

ScanSpan Console::ScanSource::more(const char* p) {
  keepRun(p);
  console.in_.consume(static_cast<std::size_t>(p - bufferStart));
  std::string_view ahead = console.in_.buffered();
  bufferStart = run = ahead.data();
  return {ahead.data(), ahead.data() + ahead.size()};
}

ScanSpan Console::ScanSource::spaceAfterSign(ScanSpan at) {
  keepRun(at.p);
  do {
    for (; char_classes::isSpace(*at.p); ++at.p) {
      if (skipped.size < skipped.bytes.size()) {
        skipped.bytes[skipped.size++] = *at.p;
      }
    }
    run = at.p;
  } while (at.p == at.end && (at = more(at.p)).p != at.end);
  return at;
}

void Console::ScanSource::keepRun(const char* p) {
  auto n = static_cast<std::size_t>(p - run);
  assert(kept + n <= console.space_.size());
  std::memcpy(console.space_.data() + kept, run, n);
  kept += n;
  run = p;
}

bool Console::reject(std::string_view what, NumberError error,
                     std::string_view token, const SpaceAfterSign& skipped) {
  if (error == NumberError::notANumber && in_.ended()) return failAtEnd(what);
  std::string why = describe(error);
  why += ": ";
  why += quoteAnswer(typedAnswer(token, skipped));
  return fail(what, why);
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
  return answerFailed() ? false : failAtEnd(what);
}

bool Console::fail(std::string_view what, std::string_view why) {
  if (failure_.empty()) {
    failure_ = "cannot read the ";
    failure_ += what;
    failure_ += ": ";
    failure_ += why;
  }
  return false;
}

bool Console::failAtEnd(std::string_view what) {
  if (in_.error() == 0) return fail(what, "end of input");
  std::string why = "standard input: ";
  why += sys::errorText(in_.error());
  return fail(what, why);
}
