// Test support: a record made of its four fields, and a record's line and a
// weight's text as strings, laid out by the program's own writers.
#ifndef STUDREC_TESTS_SUPPORT_TEXTS_H_
#define STUDREC_TESTS_SUPPORT_TEXTS_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "record_line.h"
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

// The record's line without its line end.
inline std::string recordLine(const Studrec& record) {
  std::string line(std::max(record.name.size(), kNameWidth) + kMaxTail, '\0');
  char* end = layOutTail(record.sex, record.weight, record.age,
                         layOutName(record.name, line.data()));
  line.resize(static_cast<std::size_t>(end - line.data()));
  return line;
}

#endif  // STUDREC_TESTS_SUPPORT_TEXTS_H_
