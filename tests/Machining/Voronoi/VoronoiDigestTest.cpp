// The diagrams of the build's benchmark outlines and of random pockets, every field of every object in store
// order, against digests of diagrams known to be right: a faster build must give the same diagram bit for bit.

#include <gtest/gtest.h>

#include <cstdint>

#include "Machining/VoronoiDigestCases.h"

using namespace voronoi_test;

TEST(VoronoiDigest, BenchmarkOutlinesBuildTheKnownDiagrams) {
  const DigestCase cases[] = {
      {"noisy star 10000", [] { return NoisyStar(10000); }, 0x09cef45e76e51080ull},
      {"scaled noisy star 20000", [] { return NoisyStarScaledNoise(20000); }, 0x88d42ca0a989fdfaull},
      {"square with holes 10000", [] { return SquareWithHoles(10000); }, 0x208250484602874bull},
      {"square with holes 30000", [] { return SquareWithHoles(30000); }, 0x146c5be7f2960c4eull},
  };
  for (const DigestCase& c : cases) ExpectDigest(c);
}

TEST(VoronoiDigest, RandomStarsWithHolesBuildTheKnownDiagrams) {
  // One digest over forty pockets of 11 to 50 corners with 0 to 3 holes, each diagram's regions counted.
  uint64_t h = 14695981039346656037ull;
  for (int seed = 1; seed <= 40; ++seed) {
    const uint64_t one = BuildDigest(StarWithHoles(seed), true);
    EXPECT_NE(one, 0u) << "seed " << seed << ": the build failed";
    h = (h ^ one) * 1099511628211ull;
  }
  EXPECT_EQ(h, 0xd4ef259daee5084bull) << std::hex << "0x" << h;
}
