// The benchmark outlines at 10^5 and 10^6 sites against digests of diagrams known to be right.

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

// The largest outlines the benchmark builds, where the sweep's memory layout and what it asks for ahead matter
// most: any change there must still give these diagrams.
TEST(VoronoiDigestSlow, BenchmarkOutlinesOfAMillionSitesBuildTheKnownDiagrams) {
  const DigestCase cases[] = {
      {"noisy star 1000000", [] { return NoisyStar(1000000); }, 0x04716eeb52bc8ccaull},
      {"scaled noisy star 1000000", [] { return NoisyStarScaledNoise(1000000); }, 0xaea4ac9613fe4fc7ull},
      {"square with holes 1000000", [] { return SquareWithHoles(1000000); }, 0x42eb2fb21ac1c315ull},
  };
  for (const DigestCase& c : cases) ExpectDigest(c);
}
