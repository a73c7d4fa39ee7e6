#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "Geometry/TriangleStripEncoder.h"

namespace {

using Triangle = std::array<std::uint32_t, 3>;

// The same triangle with the same orientation, whatever its rotation.
Triangle Canonical(Triangle t) {
  while (t[0] != std::min({t[0], t[1], t[2]})) t = {t[1], t[2], t[0]};
  return t;
}

std::vector<Triangle> Sorted(std::vector<Triangle> ts) {
  for (auto& t : ts) t = Canonical(t);
  std::sort(ts.begin(), ts.end());
  return ts;
}

std::vector<std::uint32_t> Encode(const std::vector<Triangle>& ts, bool allowReversed = false) {
  std::vector<std::uint32_t> out;
  TriangleStripEncoder enc(&out, allowReversed);
  for (const auto& t : ts) enc.AddTriangle(t[0], t[1], t[2]);
  enc.Flush();
  return out;
}

struct EncodeCase {
  const char* name;
  std::vector<Triangle> triangles;
  std::vector<std::uint32_t> words;
};

TEST(TriangleStripEncoder, EncodedWords) {
  const EncodeCase cases[] = {
      {"one triangle", {{4, 5, 6}}, {4 | TriangleCode::kTriangle, 5, 6}},
      {"two sharing an edge become a fan", {{0, 1, 2}, {2, 1, 3}}, {1 | TriangleCode::kFan, 3, 2, 0}},
      {"no shared edge", {{0, 1, 2}, {3, 4, 5}}, {0 | TriangleCode::kTriangle, 1, 2, 3 | TriangleCode::kTriangle, 4, 5}},
      {"same-direction edge does not join", {{0, 1, 2}, {0, 1, 3}},
       {0 | TriangleCode::kTriangle, 1, 2, 0 | TriangleCode::kTriangle, 1, 3}},
      {"fan around a vertex", {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}, {0 | TriangleCode::kFan, 1, 2, 3, 4, 5}},
      {"strip in strip order", {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}, {4, 5, 6}},
       {0 | TriangleCode::kStrip, 1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encode(c.triangles), c.words);
  }
}

TEST(TriangleStripEncoder, RequestedIndependentTriangleFollowsThePendingPrimitive) {
  std::vector<std::uint32_t> out;
  {
    TriangleStripEncoder enc(&out, false);
    enc.AddTriangle(0, 1, 2);
    enc.AddTriangle(2, 1, 3);
    enc.AddTriangle(7, 8, 9, true);
    enc.AddTriangle(4, 5, 6);
  }  // the destructor flushes
  EXPECT_EQ(out, (std::vector<std::uint32_t>{1 | TriangleCode::kFan, 3, 2, 0, 7 | TriangleCode::kRequestedTriangle, 8,
                                              9, 4 | TriangleCode::kTriangle, 5, 6}));
}

TEST(TriangleStripEncoder, ReversedMatchesOnlyWhenAllowed) {
  const std::vector<Triangle> ts = {{0, 1, 2}, {0, 1, 3}};
  EXPECT_EQ(Encode(ts, false).size(), 6u);
  EXPECT_EQ(Encode(ts, true).size(), 4u);
}

// Triangles of a grid of quads in shuffled order, rotations and directions: decoding gives them back exactly.
TEST(TriangleStripEncoder, DecodingGivesBackEveryTriangleWithItsOrientation) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    const int n = 2 + static_cast<int>(rng() % 8);
    std::vector<Triangle> ts;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const std::uint32_t a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
        if (rng() % 2) {
          ts.push_back({a, b, d});
          ts.push_back({a, d, c});
        } else {
          ts.push_back({a, b, c});
          ts.push_back({b, d, c});
        }
      }
    if (seed % 2) std::shuffle(ts.begin(), ts.end(), rng);
    for (auto& t : ts)
      for (unsigned r = rng() % 3; r > 0; --r) t = {t[1], t[2], t[0]};
    const std::vector<std::uint32_t> words = Encode(ts);
    std::vector<Triangle> decoded;
    ASSERT_TRUE(DecodeTriangles(words, decoded));
    ASSERT_EQ(Sorted(decoded), Sorted(ts)) << "seed " << seed;
    EXPECT_LT(words.size(), 3 * ts.size() + 1);
  }
}

// Every state of the encoder entered from every rotation of a neighbour: decoding stays exact.
TEST(TriangleStripEncoder, DecodingIsExactForRandomEdgeWalks) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    std::vector<Triangle> ts = {{0, 1, 2}};
    std::uint32_t next = 3;
    for (int k = 0; k < 12; ++k) {
      // A new triangle on a reversed edge of a random earlier triangle keeps the surface consistently oriented.
      const Triangle& base = ts[rng() % ts.size()];
      const unsigned e = rng() % 3;
      Triangle t = {base[(e + 1) % 3], base[e], next++};
      for (unsigned r = rng() % 3; r > 0; --r) t = {t[1], t[2], t[0]};
      ts.push_back(t);
    }
    std::vector<Triangle> decoded;
    ASSERT_TRUE(DecodeTriangles(Encode(ts), decoded));
    ASSERT_EQ(Sorted(decoded), Sorted(ts)) << "seed " << seed;
  }
}

TEST(TriangleStripEncoder, DecoderRejectsCutShortLists) {
  std::vector<Triangle> decoded;
  EXPECT_FALSE(DecodeTriangles({1 | TriangleCode::kTriangle, 2}, decoded));
  EXPECT_FALSE(DecodeTriangles({1 | TriangleCode::kStrip, 2}, decoded));
  EXPECT_FALSE(DecodeTriangles({5, 6, 7}, decoded));
}

}  // namespace
