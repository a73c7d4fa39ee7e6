#pragma once
// Whether two frags come within a distance of each other: their boxes first, then nearest-point projections
// back and forth from either end of the first frag, and last, unless quick, the exact closest pair of their
// moves.

#include <cstdint>

class EvaToolBoxFrags;
class EvaToolpathFrag;

struct FragClosenessCounts {
  std::int64_t accurateSearches = 0;
};

bool FragsWithinDistance(EvaToolBoxFrags* frags, const EvaToolpathFrag& a, const EvaToolpathFrag& b,
                         double squaredDistance, bool inXY, bool quick, FragClosenessCounts* counts = nullptr);
