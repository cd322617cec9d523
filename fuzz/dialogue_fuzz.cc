// Fuzz target for the whole dialogue. An input is a read size (see
// readSizeFrom) and the bytes of standard input. After each run: store.dat
// is a count line and record lines in the record layout, no more of them
// than the count; the dialogue succeeds exactly when every record was
// written; standard output is the dialogue's prompts in their order, ending
// at the prompt of the answer that failed. And the readers' quick paths
// agree with their general ones: the same input read a byte at a time,
// which leaves the answers to the general paths, gives the same dialogue.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "fuzz_support.h"
#include "record_entry.h"
#include "text_input.h"
#include "text_output.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whole `text` as a decimal int32 written without padding or leading zeros,
// as std::to_string writes it.
bool isIntegerText(std::string_view text, std::int32_t* value = nullptr) {
  std::int32_t v = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value != nullptr) *value = v;
  return std::to_string(v) == text;
}

// An age field: the age, and a blank after a one-character age.
bool isAgeField(std::string_view field) {
  if (field.size() == 2 && isDigit(field[0]) && field[1] == ' ') return true;
  return field.size() >= 2 && isIntegerText(field);
}

// A finite weight's text: an optional "-", the integer digits, "." and two
// decimals; from 10^19 on, zeros after the 20 leading digits.
bool isNumericWeight(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('-')) digits.remove_prefix(1);
  std::size_t dot = digits.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 39 ||
      digits.size() != dot + 3) {
    return false;
  }
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != dot && !isDigit(digits[i])) return false;
  }
  if (dot > 1 && digits[0] == '0') return false;
  if (dot >= 20) {
    for (std::size_t i = 20; i < digits.size(); ++i) {
      if (i != dot && digits[i] != '0') return false;
    }
  }
  return true;
}

// Splits a record line, from its right end, into the name field and the
// rest; the name is whatever stands before the sex letter.
bool isRecordLine(std::string_view line, std::string& why) {
  std::size_t sexAt = std::string_view::npos;
  // An infinite weight: "+INF" and its pad blank.
  std::size_t inf = line.rfind("INF ");
  if (inf != std::string_view::npos && inf >= 2 &&
      (line[inf - 1] == '+' || line[inf - 1] == '-') &&
      isAgeField(line.substr(inf + 4))) {
    sexAt = inf - 2;
  } else {
    // A finite weight: its "." is the last in the line, the age has none.
    std::size_t dot = line.rfind('.');
    if (dot == std::string_view::npos || dot + 3 > line.size()) {
      why = "no weight";
      return false;
    }
    std::size_t start = dot;
    while (start > 0 && isDigit(line[start - 1])) --start;
    if (start > 0 && line[start - 1] == '-') --start;
    std::string_view weight = line.substr(start, dot + 3 - start);
    std::size_t ageAt = dot + 3;
    if (weight.size() < 5) {
      if (ageAt >= line.size() || line[ageAt] != ' ') {
        why = "short weight without its blank";
        return false;
      }
      ++ageAt;
    }
    if (!isNumericWeight(weight)) {
      why = "weight '" + std::string(weight) + "'";
      return false;
    }
    if (!isAgeField(line.substr(ageAt))) {
      why = "age field '" + std::string(line.substr(ageAt)) + "'";
      return false;
    }
    if (start == 0) {
      why = "no sex letter";
      return false;
    }
    sexAt = start - 1;
  }
  if (line[sexAt] != 'F' && line[sexAt] != 'M') {
    why = "sex letter '" + std::string(1, line[sexAt]) + "'";
    return false;
  }
  std::string_view name = line.substr(0, sexAt);
  if (name.size() < 25) {
    why = "name field of " + std::to_string(name.size()) + " columns";
    return false;
  }
  if (name.find_first_of("\r\n\x1a") != std::string_view::npos) {
    why = "CR, line feed or Ctrl+Z in the name";
    return false;
  }
  std::string_view cased = name.substr(0, name.find('\0'));
  for (char c : cased) {
    if (c >= 'a' && c <= 'z') {
      why = "lower-case name";
      return false;
    }
  }
  return true;
}

// store.dat's lines, each without its CR LF; false if the file does not end
// with one or has a line feed without a CR before it.
bool splitLines(std::string_view file, std::vector<std::string_view>& lines) {
  while (!file.empty()) {
    std::size_t end = file.find("\r\n");
    if (end == std::string_view::npos) return false;
    std::string_view line = file.substr(0, end);
    if (line.find('\n') != std::string_view::npos) return false;
    lines.push_back(line);
    file.remove_prefix(end + 2);
  }
  return true;
}

// Standard output read as prompts: how many records were prompted for, how
// many of them up to the age, and which answer was asked for last.
struct Prompts {
  bool valid = true;
  std::int64_t started = 0, completed = 0;
  std::string last = "number of records";
};

Prompts readPrompts(std::string_view out) {
  Prompts p;
  auto take = [&](std::string_view text) {
    if (!out.starts_with(text)) return false;
    out.remove_prefix(text.size());
    return true;
  };
  if (!take("No of records to create: ")) {
    p.valid = false;
    return p;
  }
  while (!out.empty()) {
    if (!take("\r\nEnter name ")) break;
    ++p.started;
    p.last = "name";
    if (out.empty()) break;
    if (!take("sex ")) break;
    p.last = "sex";
    while (take("sex should be F or M \r\n")) {
      if (!take("sex ")) {
        p.valid = false;
        return p;
      }
    }
    if (out.empty()) break;
    if (!take("enter weight ")) break;
    p.last = "weight";
    if (out.empty()) break;
    if (!take("enter age ")) break;
    p.last = "age";
    ++p.completed;
  }
  p.valid = out.empty();
  return p;
}

// What a whole dialogue gave: how it ended, standard output and store.dat.
struct Dialogue {
  bool ok;
  std::string error, out, file;
};

Dialogue runDialogue(std::string_view input, std::size_t readSize) {
  static MemoryFile screen("stdout"), store("store.dat");
  screen.clear();
  store.clear();
  Dialogue d;
  {
    FuzzInput source(input, readSize);
    Console console(source.handle(), screen.handle(), true);
    TextOutput file(store.handle());
    Entry entry = enterRecords(console, file, d.error);
    FUZZ_CHECK(entry != Entry::writeFailed, "a write to memory failed");
    d.ok = entry == Entry::complete;
    FUZZ_CHECK(file.flush() && console.output().flush(),
               "a write to memory failed");
  }
  d.out = screen.content();
  d.file = store.content();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t readSize = readSizeFrom(data[0]);
  const Dialogue d = runDialogue(input, readSize);
  // The quick reads take an answer only when it lies whole in the buffer,
  // with the character after it. Read one byte at a time, only an empty line
  // ever does, so nearly every answer takes the general readers; without a
  // byte 26, whose effect depends on where a read ends, the dialogue must
  // come out the same.
  if (readSize != 1 && input.find('\x1a') == std::string_view::npos) {
    const Dialogue general = runDialogue(input, 1);
    FUZZ_CHECK(general.ok == d.ok && general.error == d.error,
               "read at %zu bytes: %s; at 1 byte: %s", readSize,
               d.error.c_str(), general.error.c_str());
    FUZZ_CHECK(general.file == d.file,
               "store.dat differs between reads of %zu bytes and of 1",
               readSize);
    FUZZ_CHECK(general.out == d.out,
               "standard output differs between reads of %zu bytes and of 1",
               readSize);
  }
  const bool ok = d.ok;
  const std::string& error = d.error;
  const std::string& out = d.out;
  const std::string& file = d.file;

  std::vector<std::string_view> lines;
  FUZZ_CHECK(splitLines(file, lines), "store.dat is not CR LF lines");
  std::int32_t count = 0;
  if (!lines.empty()) {
    FUZZ_CHECK(isIntegerText(lines[0], &count), "count line '%.*s'",
               static_cast<int>(lines[0].size()), lines[0].data());
  }
  std::int64_t records =
      lines.empty() ? 0 : static_cast<std::int64_t>(lines.size()) - 1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string why;
    FUZZ_CHECK(isRecordLine(lines[i], why), "record %zu: %s", i, why.c_str());
  }
  FUZZ_CHECK(records <= std::max<std::int32_t>(count, 0),
             "%lld records for a count of %d", static_cast<long long>(records),
             count);

  Prompts prompts = readPrompts(out);
  FUZZ_CHECK(prompts.valid, "standard output is not the dialogue's prompts");
  FUZZ_CHECK(
      ok == (!lines.empty() && records == std::max<std::int32_t>(count, 0)),
      "%s with %lld of %d records", ok ? "success" : "failure",
      static_cast<long long>(records), count);
  if (ok) {
    FUZZ_CHECK(error.empty(), "an error on success: %s", error.c_str());
    FUZZ_CHECK(prompts.started == records && prompts.completed == records &&
                   (records == 0 || prompts.last == "age"),
               "prompts for %lld records, %lld written",
               static_cast<long long>(prompts.started),
               static_cast<long long>(records));
    return 0;
  }
  FUZZ_CHECK(error.find('\n') == std::string::npos, "error of two lines");
  if (lines.empty()) {
    FUZZ_CHECK(prompts.started == 0, "records prompted without a count");
    FUZZ_CHECK(error.starts_with("cannot read the number of records: "),
               "error: %s", error.c_str());
    return 0;
  }
  // The answer that failed is the last one asked for, in the record after
  // the last one written.
  FUZZ_CHECK(prompts.started == records + 1, "%lld prompted, %lld written",
             static_cast<long long>(prompts.started),
             static_cast<long long>(records));
  std::string expected = "record " + std::to_string(records + 1) +
                         ": cannot read the " + prompts.last + ": ";
  FUZZ_CHECK(error.starts_with(expected), "error '%s', expected '%s...'",
             error.c_str(), expected.c_str());
  return 0;
}
