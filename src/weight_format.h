// The weight text of a record line, without padding: fixed-point with two
// decimals, the float's exact value rounded half to even, e.g. "70.12" for
// 70.125f. A "-" stands before any value whose sign bit is set, minus zero
// and negatives that round to zero included ("-0.00"). From 10^19 on only
// the 20 leading significant digits are kept (rounded half to even) and
// every later digit is written as '0'. Infinity and NaN are written "+INF",
// "-INF", "+NAN" and "-NAN".
#ifndef STUDREC_WEIGHT_FORMAT_H_
#define STUDREC_WEIGHT_FORMAT_H_

#include <cstddef>

// The longest weight text: a "-", 39 digits and ".00".
inline constexpr std::size_t kMaxWeightText = 43;

// Writes the weight text at `out`, which has room for kMaxWeightText
// characters, and returns where it ends.
char* writeWeight(float weight, char* out);

#endif  // STUDREC_WEIGHT_FORMAT_H_
