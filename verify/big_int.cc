/*
 * Does unsigned arithmetic of any length on vectors of 32-bit limbs, using 64-bit intermediates to
 * pass a carry or remainder from limb to limb. Decimal text comes in and goes out in chunks of
 * nine digits, through the same small multiply, add and divide steps. Zero is the empty vector,
 * and operations that could leave zero limbs on top trim them, because isZero() and compare() rely
 * on that form.
 */
#include "big_int.h"

#include <algorithm>

BigInt::BigInt(std::uint64_t value) {
  while (value > 0) {
    limbs_.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

BigInt BigInt::fromDecimal(std::string_view digits) {
  // Nine digits at a time, which fit one limb.
  BigInt result;
  // With "1234567890123" the first chunk is 123456789; the second, "0123", multiplies that by 10^4
  // and adds 123.
  while (!digits.empty()) {
    std::size_t take = std::min<std::size_t>(9, digits.size());
    std::uint32_t chunk = 0;
    std::uint32_t scale = 1;
    for (std::size_t i = 0; i < take; ++i) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
      scale *= 10;
    }
    result *= scale;
    result += BigInt(chunk);
    digits.remove_prefix(take);
  }
  return result;
}

BigInt BigInt::pow(std::uint32_t base, int exponent) {
  // As many factors at a time as fit one limb.
  std::uint32_t step = base;
  int stepExponent = 1;
  // The base must be at least 2, so that the product outgrows a limb and the loop ends. Base 5
  // stops at 5^13 = 1220703125, so 5^27 takes two steps and one single factor.
  while (std::uint64_t{step} * base <= 0xffffffffu) {
    step *= base;
    ++stepExponent;
  }
  BigInt result(1);
  for (; exponent >= stepExponent; exponent -= stepExponent) result *= step;
  for (; exponent > 0; --exponent) result *= base;
  return result;
}

BigInt& BigInt::operator*=(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs_) {
    // The sum cannot overflow: (2^32 - 1)^2 + (2^32 - 1) is below 2^64.
    std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry > 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  trim();
  return *this;
}

BigInt& BigInt::operator+=(const BigInt& other) {
  if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size());
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    std::uint64_t sum = std::uint64_t{limbs_[i]} + carry +
                        (i < other.limbs_.size() ? other.limbs_[i] : 0);
    limbs_[i] = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
  }
  if (carry > 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  return *this;
}

BigInt& BigInt::operator<<=(int bits) {
  // Zero must stay empty; the limbs inserted below would give it a top 0.
  if (isZero()) return *this;
  limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0);
  int rest = bits % 32;
  // A shift by 32 - 0 bits would be undefined for a 32-bit limb, so whole-limb shifts stop here.
  if (rest > 0) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      std::uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry > 0) limbs_.push_back(carry);
  }
  return *this;
}

std::uint32_t BigInt::divide(std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    std::uint64_t cur = (rest << 32) | limbs_[i];
    // The quotient fits one limb because rest is below divisor on each round.
    limbs_[i] = static_cast<std::uint32_t>(cur / divisor);
    rest = cur % divisor;
  }
  trim();
  return static_cast<std::uint32_t>(rest);
}

std::string BigInt::toDecimal() const {
  if (isZero()) return "0";
  BigInt rest = *this;
  std::string reversed;
  while (!rest.isZero()) {
    std::uint32_t chunk = rest.divide(1000000000u);
    // All nine digits are written even when the chunk is small, which keeps inner zeros; only the
    // top chunk's padding is stripped afterwards.
    for (int i = 0; i < 9; ++i) {
      reversed += static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  while (reversed.back() == '0') reversed.pop_back();
  return std::string(reversed.rbegin(), reversed.rend());
}

int compare(const BigInt& a, const BigInt& b) {
  // More limbs means a larger value only because neither side has a top 0.
  if (a.limbs_.size() != b.limbs_.size()) {
    return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  }
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  }
  return 0;
}

void BigInt::trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

BigInt operator*(BigInt a, std::uint32_t factor) { return a *= factor; }
BigInt operator<<(BigInt a, int bits) { return a <<= bits; }
