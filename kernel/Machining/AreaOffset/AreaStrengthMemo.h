#pragma once
// The plan's area strengths of the locations one offset field has asked about. The field tests a crossing's
// ends again each time its cell or row is walked after a split, and the test (a drop of the reference tool on
// the rest plans) costs far more than a look-up; a location's strength is the same for the whole field.

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "Machining/CutterQueries/DropCutterQuery.h"

class CAreaStrengthMemo {
public:
  void Clear() { strengths_.clear(); }
  // The strength stored for the location, or null; only reads, so several threads may ask at once.
  const double* Find(const CCutterLocation& location) const {
    const auto found = strengths_.find(KeyOf(location));
    return found != strengths_.end() ? &found->second : nullptr;
  }
  // The strength stored for the location, or `measure()` stored.
  template <class Measure>
  double Get(const CCutterLocation& location, Measure&& measure) {
    const Key key = KeyOf(location);
    const auto found = strengths_.find(key);
    if (found != strengths_.end()) return found->second;
    const double strength = measure();
    strengths_.emplace(key, strength);
    return strength;
  }

private:
  using Key = std::array<std::uint64_t, 4>;
  static Key KeyOf(const CCutterLocation& location) {
    Key key;
    static_assert(sizeof(key) == sizeof(location));
    std::memcpy(key.data(), &location, sizeof(key));
    return key;
  }
  struct Hash {
    std::size_t operator()(const Key& k) const {
      std::uint64_t h = 0x9E3779B97F4A7C15ull;
      for (const std::uint64_t w : k) h = (h ^ w) * 0xBF58476D1CE4E5B9ull + (h >> 29);
      return static_cast<std::size_t>(h);
    }
  };
  std::unordered_map<Key, double, Hash> strengths_;
};
