#pragma once
// A parameter with an integer tag, ordered by value and then by index.

#include <cstdint>

struct CValueIndexPair {
  double value = 0.0;
  std::int32_t index = 0;

  friend bool operator<(const CValueIndexPair& a, const CValueIndexPair& b) {
    return a.value < b.value || (a.value == b.value && a.index < b.index);
  }
  friend bool operator==(const CValueIndexPair& a, const CValueIndexPair& b) {
    return a.value == b.value && a.index == b.index;
  }
};
