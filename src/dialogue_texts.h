// What the record dialogue writes to standard output, each text with its
// line feeds written as CR LF once, at compile time: a scripted run writes
// them millions of times.
#ifndef STUDREC_DIALOGUE_TEXTS_H_
#define STUDREC_DIALOGUE_TEXTS_H_

#include "text_output.h"

namespace dialogue_texts {

inline constexpr ExpandedText kNamePrompt("\nEnter name ");
inline constexpr ExpandedText kSexPrompt("sex ");
inline constexpr ExpandedText kSexAgain("sex should be F or M \n");
inline constexpr ExpandedText kWeightPrompt("enter weight ");
inline constexpr ExpandedText kAgePrompt("enter age ");

}  // namespace dialogue_texts

#endif  // STUDREC_DIALOGUE_TEXTS_H_
