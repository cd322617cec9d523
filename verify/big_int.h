// A non-negative integer of any size for the exact references: plain
// schoolbook arithmetic on 32-bit limbs, kept simple rather than fast.
#ifndef STUDREC_VERIFY_BIG_INT_H_
#define STUDREC_VERIFY_BIG_INT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class BigInt {
 public:
  BigInt() = default;
  explicit BigInt(std::uint64_t value);
  // `digits` holds only '0'..'9'; empty means zero.
  static BigInt fromDecimal(std::string_view digits);
  static BigInt pow(std::uint32_t base, int exponent);

  bool isZero() const { return limbs_.empty(); }
  BigInt& operator*=(std::uint32_t factor);
  BigInt& operator+=(const BigInt& other);
  BigInt& operator<<=(int bits);
  // Divides in place and returns the remainder.
  std::uint32_t divide(std::uint32_t divisor);
  // Decimal digits without leading zeros; "0" for zero.
  std::string toDecimal() const;

  friend int compare(const BigInt& a, const BigInt& b);

 private:
  void trim();

  std::vector<std::uint32_t> limbs_;  // least significant first, no top 0
};

BigInt operator*(BigInt a, std::uint32_t factor);
BigInt operator<<(BigInt a, int bits);

#endif  // STUDREC_VERIFY_BIG_INT_H_
