// Decimal answers for checking the number reader against the reference.
// Most sit where conversions go wrong: at, just above and just below the
// half-way points between floats (short and long, and short digits times a
// power of ten closer to one than the digits' value), a float plus one or
// two decimals of its step, the ends of the float range (2^127, 2^128,
// FLT_MAX plus half a step, 2^-149, 2^-150, the subnormals), long digit
// strings up to and past the digit limit, and huge and tiny exponents; the
// rest are ordinary answers and malformed text.
// generatedAnswer(i) is the same for a given i on every run.
#ifndef STUDREC_VERIFY_GENERATED_ANSWERS_H_
#define STUDREC_VERIFY_GENERATED_ANSWERS_H_

#include <cstdint>
#include <string>

std::string generatedAnswer(std::uint64_t index);

// The exact value m * 2^e (m > 0) as "d.ddd...e<exponent>".
std::string exactDecimal(std::uint64_t m, int e);

#endif  // STUDREC_VERIFY_GENERATED_ANSWERS_H_
