// The benchmark outlines at 10^5 and 10^6 sites against digests of diagrams known to be right.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../VoronoiDigestCases.h"

using namespace voronoi_test;

namespace {

void ExpectBenchmarkDigests(int sites, uint64_t star, uint64_t scaledStar, uint64_t square) {
  const std::string n = std::to_string(sites);
  const std::string names[] = {"noisy star " + n, "scaled noisy star " + n, "square with holes " + n};
  const DigestCase cases[] = {
      {names[0].c_str(), [sites] { return NoisyStar(sites); }, star},
      {names[1].c_str(), [sites] { return NoisyStarScaledNoise(sites); }, scaledStar},
      {names[2].c_str(), [sites] { return SquareWithHoles(sites); }, square},
  };
  for (const DigestCase& c : cases) ExpectDigest(c);
}

}  // namespace

TEST(VoronoiDigestSlow, BenchmarkOutlinesOfAHundredThousandSitesBuildTheKnownDiagrams) {
  ExpectBenchmarkDigests(100000, 0xfaf865401c137fb1ull, 0x6bcb7ecd1738fd90ull, 0xd5daa5f6656467d2ull);
}

// The largest outlines the benchmark builds, where the sweep's memory layout and what it asks for ahead matter
// most: any change there must still give these diagrams.
TEST(VoronoiDigestSlow, BenchmarkOutlinesOfAMillionSitesBuildTheKnownDiagrams) {
  ExpectBenchmarkDigests(1000000, 0x04716eeb52bc8ccaull, 0xaea4ac9613fe4fc7ull, 0x42eb2fb21ac1c315ull);
}
