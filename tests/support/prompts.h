// What the program writes to standard output, for the tests to compare with.
#ifndef STUDREC_TESTS_SUPPORT_PROMPTS_H_
#define STUDREC_TESTS_SUPPORT_PROMPTS_H_

#include <string>

inline const std::string kCountPrompt = "No of records to create: ";
inline const std::string kRecordPrompts =
    "\r\nEnter name sex enter weight enter age ";
inline const std::string kSexAgain = "sex should be F or M \r\n";

// The count prompt, then every prompt of `records` records.
inline std::string prompts(int records) {
  std::string out = kCountPrompt;
  for (int i = 0; i < records; ++i) out += kRecordPrompts;
  return out;
}

#endif  // STUDREC_TESTS_SUPPORT_PROMPTS_H_
