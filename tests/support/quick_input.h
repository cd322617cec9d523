// Test support: a text held as the quick reads of number_parse.h need it,
// as TextInput holds what it buffered: a zero byte after it, and storage
// for kQuickReadAhead bytes past it in all, not one more, so that a look
// further is caught under the address sanitizer.
#ifndef STUDREC_TESTS_SUPPORT_QUICK_INPUT_H_
#define STUDREC_TESTS_SUPPORT_QUICK_INPUT_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "number_parse.h"

class QuickInput {
 public:
  explicit QuickInput(std::string_view text)
      : size_(text.size()), storage_(new char[size_ + kQuickReadAhead]()) {
    std::memcpy(storage_.get(), text.data(), size_);
  }

  std::string_view view() const { return {storage_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> storage_;
};

#endif  // STUDREC_TESTS_SUPPORT_QUICK_INPUT_H_
