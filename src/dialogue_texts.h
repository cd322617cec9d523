// What the record dialogue writes to standard output, each text with its
// line feeds written as CR LF once, at compile time: a scripted run writes
// them millions of times.
#ifndef STUDREC_DIALOGUE_TEXTS_H_
#define STUDREC_DIALOGUE_TEXTS_H_

#include "text_output.h"

namespace dialogue_texts {

inline constexpr char kName[] = "\nEnter name ";
inline constexpr char kSex[] = "sex ";
inline constexpr char kWeight[] = "enter weight ";
inline constexpr char kAge[] = "enter age ";

inline constexpr ExpandedText kNamePrompt(kName);
inline constexpr ExpandedText kSexPrompt(kSex);
inline constexpr ExpandedText kSexAgain("sex should be F or M \n");
inline constexpr ExpandedText kWeightPrompt(kWeight);
inline constexpr ExpandedText kAgePrompt(kAge);
// The four prompts of a record whose answers are all accepted at once.
inline constexpr ExpandedText kRecordPrompts(kName, kSex, kWeight, kAge);

}  // namespace dialogue_texts

#endif  // STUDREC_DIALOGUE_TEXTS_H_
