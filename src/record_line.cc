#include "record_line.h"

#include <cassert>

#include "decimal_digits.h"

char* writeAge(std::int32_t age, char* out) {
  [[maybe_unused]] char* const start = out;
  auto magnitude = static_cast<std::uint32_t>(age);
  if (age < 0) [[unlikely]] {
    *out++ = '-';
    // Modulo 2^32, so that -2^31 is 2^31 too.
    magnitude = 0u - magnitude;
  }
  char* end = writeDecimal(magnitude, out);
  assert(static_cast<std::size_t>(end - start) <= kMaxAgeText);
  return end;
}
