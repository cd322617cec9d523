// Test support: a console over scripted reads, with its prompts and a file
// each going into a packet pipe, as the tests of the dialogue drive it.
#ifndef STUDREC_TESTS_SUPPORT_DIALOGUE_H_
#define STUDREC_TESTS_SUPPORT_DIALOGUE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "console.h"
#include "support/streams.h"
#include "text_input.h"
#include "text_output.h"

struct ScriptedDialogue {
  // Each string is what one read of the console's input returns.
  explicit ScriptedDialogue(const std::vector<std::string>& reads) {
    PacketPipe::script(inputPipe, reads);
  }

  // Every write of the prompts, or of the file, so far, after a flush.
  std::vector<std::string> prompts() {
    console.output().flush();
    return promptPipe.writes();
  }
  std::vector<std::string> fileWrites() {
    file.flush();
    return filePipe.writes();
  }

  PacketPipe inputPipe, promptPipe, filePipe;
  Console console{inputPipe.readEnd(), promptPipe.writeEnd(), true};
  TextInput& in = console.input();
  TextOutput file{filePipe.writeEnd()};
};

// Names for the search and upper-casing of a name eight bytes at a time:
// every length up to past four such words, with one byte at each place that
// upper-casing must tell from a letter or that the search must tell from a
// line feed.
inline std::vector<std::string> namesAcrossWords() {
  const char bytes[] = {'\0',   '\x02', '\b',   '\t',   '@',   'A',
                        'Z',    '[',    '`',    'a',    'z',   '{',
                        '\x7f', '\x80', '\x8a', '\xe1', '\xff'};
  std::vector<std::string> names;
  for (std::size_t size = 1; size <= 33; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (char byte : bytes) {
        names.emplace_back(size, 'q');
        names.back()[at] = byte;
      }
    }
  }
  return names;
}

#endif  // STUDREC_TESTS_SUPPORT_DIALOGUE_H_
