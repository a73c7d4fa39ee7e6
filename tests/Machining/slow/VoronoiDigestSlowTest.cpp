// The benchmark outlines at 10^5 sites against digests of diagrams known to be right.

#include <gtest/gtest.h>

#include "../VoronoiDigestCases.h"

using namespace voronoi_test;

TEST(VoronoiDigestSlow, BenchmarkOutlinesOfAHundredThousandSitesBuildTheKnownDiagrams) {
  const DigestCase cases[] = {
      {"noisy star 100000", [] { return NoisyStar(100000); }, 0xfaf865401c137fb1ull},
      {"scaled noisy star 100000", [] { return NoisyStarScaledNoise(100000); }, 0x6bcb7ecd1738fd90ull},
      {"square with holes 100000", [] { return SquareWithHoles(100000); }, 0xd5daa5f6656467d2ull},
  };
  for (const DigestCase& c : cases) ExpectDigest(c);
}
