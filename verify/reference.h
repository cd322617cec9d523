// Exact references for the number reader and the weight text, built on
// BigInt rather than on the program's own arithmetic: the weight text from
// the full decimal expansion of the float, and a decimal answer's float by
// binary search over all floats with exact rational comparisons.
#ifndef STUDREC_VERIFY_REFERENCE_H_
#define STUDREC_VERIFY_REFERENCE_H_

#include <string>
#include <string_view>

#include "number_parse.h"

std::string referenceWeight(float weight);
FloatParse referenceNumber(std::string_view text);

#endif  // STUDREC_VERIFY_REFERENCE_H_
