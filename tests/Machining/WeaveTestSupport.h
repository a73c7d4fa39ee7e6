#pragma once
// The weave tests' view of a fibre: its intervals as (lo, hi) pairs.

#include <utility>
#include <vector>

#include "Machining/Weave/Weave.h"

namespace weave_testing {

using Spans = std::vector<std::pair<float, float>>;

inline Spans SpansOf(const CWeaveFibre& fibre) {
  Spans out;
  for (const CWeaveInterval& i : fibre.intervals) out.push_back({i.lo, i.hi});
  return out;
}

}  // namespace weave_testing
