#include "studrec.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console.h"
#include "text_output.h"
#include "weight_format.h"

namespace {

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Hands the pieces of the record's line to `emit`, so that the line can go
// to a stream without first being built as a string of its own.
template <typename Emit>
void emitRecordLine(const Studrec& record, Emit emit) {
  static constexpr std::string_view kBlanks = "                         ";
  auto field = [&](std::string_view text, std::size_t width) {
    emit(text);
    if (text.size() < width) emit(kBlanks.substr(0, width - text.size()));
  };
  field(record.name, 25);
  emit(std::string_view(&record.sex, 1));
  field(formatWeight(record.weight), 5);
  field(std::to_string(record.age), 2);
}

// Gathers the short pieces of a line on the stack, so that the stream gets
// the line in one piece; a piece too long for that (a name) goes straight
// through, in order.
class LineSink {
 public:
  explicit LineSink(TextOutput& stream) : stream_(stream) {}
  void operator()(std::string_view text) {
    if (text.size() > sizeof buffer_ - used_) {
      drain();
      if (text.size() > sizeof buffer_) {
        stream_.write(text);
        return;
      }
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }
  void drain() {
    stream_.write(std::string_view(buffer_, used_));
    used_ = 0;
  }

 private:
  TextOutput& stream_;
  std::size_t used_ = 0;
  char buffer_[128];
};

}  // namespace

bool Studrec::readFromConsole(Console& console) {
  console.say("\nEnter name ");
  if (!console.readLine("name", name)) return false;
  upperCase(name);
  for (;;) {
    console.say("sex ");
    if (!console.readChar("sex", sex)) return false;
    console.dropChar();
    sex = upperLetter(sex);
    if (sex == 'F' || sex == 'M') break;
    console.say("sex should be F or M \n");
  }
  console.say("enter weight ");
  if (!console.readNumber("weight", weight)) return false;
  console.dropChar();
  console.say("enter age ");
  if (!console.readInteger("age", age)) return false;
  console.dropChar();
  return true;
}

void Studrec::writeRecord(TextOutput& stream) const {
  LineSink sink(stream);
  emitRecordLine(*this, [&](std::string_view text) { sink(text); });
  sink("\n");
  sink.drain();
  stream.flush();
}

void upperCase(std::string& text) {
  std::size_t end = std::min(text.find('\0'), text.size());
  char* letters = text.data();
  for (std::size_t i = 0; i < end; ++i) letters[i] = upperLetter(letters[i]);
}

std::string recordLine(const Studrec& record) {
  std::string line;
  line.reserve(std::max<std::size_t>(record.name.size(), 25) + 16);
  emitRecordLine(record, [&](std::string_view text) { line += text; });
  return line;
}
