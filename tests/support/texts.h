// Test support: a record made of its four fields, and a weight's text as a
// string, as the program's own writer writes it, for the tests that check
// that writer against references or other paths. The line a record must
// become is stored_line.h's, made apart from the program.
#ifndef STUDREC_TESTS_SUPPORT_TEXTS_H_
#define STUDREC_TESTS_SUPPORT_TEXTS_H_

#include <cstdint>
#include <string>
#include <utility>

#include "studrec.h"
#include "weight_format.h"

inline Studrec makeRecord(std::string name, char sex, float weight,
                          std::int32_t age) {
  Studrec r;
  r.name = std::move(name);
  r.sex = sex;
  r.weight = weight;
  r.age = age;
  return r;
}

inline std::string weightText(float weight) {
  char text[kMaxWeightText];
  return std::string(text, writeWeight(weight, text));
}

#endif  // STUDREC_TESTS_SUPPORT_TEXTS_H_
