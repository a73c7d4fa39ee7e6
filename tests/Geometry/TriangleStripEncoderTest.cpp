/*
 * Checks the triangle encoder by two means: fixed word lists for small inputs, and round trips in
 * which generated triangles are encoded, decoded and compared. Since encoding may reorder and
 * rotate triangles, round trips compare canonical, sorted lists, which still tell a flipped
 * triangle from the original. A second group encodes one list twice, through a single encoder and
 * in pieces on threads, and demands identical words, not just the same triangles. The generators
 * draw on a seeded engine passed by reference, so the order of their draws is part of what a seed
 * means.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <thread>
#include <vector>

#include "Geometry/Polylines/TriangleStripEncoder.h"

namespace {

using Triangle = std::array<std::uint32_t, 3>;

// The same triangle with the same orientation, whatever its rotation.
Triangle Canonical(Triangle t) {
  while (t[0] != std::min({t[0], t[1], t[2]})) t = {t[1], t[2], t[0]};
  // Rotation keeps the orientation, so {2, 1, 3} becomes {1, 3, 2}, while its mirror image {1, 2,
  // 3} stays different. The loop ends because the smallest index is one of the three.
  return t;
}

// Works on its own copy, so the caller's list keeps its order for later checks.
std::vector<Triangle> Sorted(std::vector<Triangle> ts) {
  for (auto& t : ts) t = Canonical(t);
  std::sort(ts.begin(), ts.end());
  return ts;
}

std::vector<std::uint32_t> Encode(const std::vector<Triangle>& ts, bool allowReversed = false) {
  std::vector<std::uint32_t> out;
  TriangleStripEncoder enc(&out, allowReversed);
  for (const auto& t : ts) enc.AddTriangle(t[0], t[1], t[2]);
  // Flushing has to come before the return: the encoder's destructor runs only after the return
  // value has been made, so words written there could miss the caller.
  enc.Flush();
  return out;
}

struct EncodeCase {
  const char* name;
  std::vector<Triangle> triangles;
  std::vector<std::uint32_t> words;
};

// A primitive starts with its first index or-ed with a code, and bare indices follow; n joined
// triangles take n + 2 words. In the two-triangle case the fan turns around vertex 1: 1, 3, 2 is
// the second input triangle rotated and 1, 2, 0 is the first, so the output order differs from the
// input order. In the strip, alternate triangles swap their first two corners, which is why 2, 1,
// 3 follows 0, 1, 2.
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

// The pending fan must be written before the requested triangle, and the triangle after it starts
// afresh. The inner scope matters: the last triangle reaches the output only when the encoder is
// destroyed, so the comparison stands outside.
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
  // Both triangles run along the edge from 0 to 1 in the same direction, so their orientations
  // disagree. Kept apart they take 3 + 3 words; joined they take 2 + 2.
  const std::vector<Triangle> ts = {{0, 1, 2}, {0, 1, 3}};
  EXPECT_EQ(Encode(ts, false).size(), 6u);
  EXPECT_EQ(Encode(ts, true).size(), 4u);
}

// Triangles of a grid of quads in shuffled order, rotations and directions: decoding gives them back exactly.
TEST(TriangleStripEncoder, DecodingGivesBackEveryTriangleWithItsOrientation) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    // Between 2 and 9 quads a side, so 8 to 162 triangles.
    const int n = 2 + static_cast<int>(rng() % 8);
    std::vector<Triangle> ts;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // A row has n + 1 vertices, so c lies below a and d below b. With n = 2 the first quad is
        // 0, 1, 3, 4. Both ways of cutting it give triangles of the same orientation, so
        // neighbours cross their shared edge in opposite directions.
        const std::uint32_t a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
        if (rng() % 2) {
          ts.push_back({a, b, d});
          ts.push_back({a, d, c});
        } else {
          ts.push_back({a, b, c});
          ts.push_back({b, d, c});
        }
      }
    // Odd seeds are shuffled and even ones keep row order, so both scattered and neighbouring
    // triangles are met.
    if (seed % 2) std::shuffle(ts.begin(), ts.end(), rng);
    for (auto& t : ts)
      for (unsigned r = rng() % 3; r > 0; --r) t = {t[1], t[2], t[0]};
    const std::vector<std::uint32_t> words = Encode(ts);
    std::vector<Triangle> decoded;
    ASSERT_TRUE(DecodeTriangles(words, decoded));
    ASSERT_EQ(Sorted(decoded), Sorted(ts)) << "seed " << seed;
    // Joining must never cost more than three words a triangle, the price of writing each one
    // alone.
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
      // With base {0, 1, 2} and e = 2 the new triangle is {0, 2, 3}, crossing the base's edge from
      // 2 to 0 backwards. An edge can be drawn again, so more than two triangles may meet there.
      // The triangle is complete before the push_back below, which can move the vector's storage
      // and leave base dangling.
      Triangle t = {base[(e + 1) % 3], base[e], next++};
      for (unsigned r = rng() % 3; r > 0; --r) t = {t[1], t[2], t[0]};
      ts.push_back(t);
    }
    std::vector<Triangle> decoded;
    ASSERT_TRUE(DecodeTriangles(Encode(ts), decoded));
    ASSERT_EQ(Sorted(decoded), Sorted(ts)) << "seed " << seed;
  }
}

// The first two lists stop one index short of a whole triangle. The third begins with a bare
// index, with no code to say what follows.
TEST(TriangleStripEncoder, DecoderRejectsCutShortLists) {
  std::vector<Triangle> decoded;
  EXPECT_FALSE(DecodeTriangles({1 | TriangleCode::kTriangle, 2}, decoded));
  EXPECT_FALSE(DecodeTriangles({1 | TriangleCode::kStrip, 2}, decoded));
  EXPECT_FALSE(DecodeTriangles({5, 6, 7}, decoded));
}

// Lists encoded in pieces against one encoder. Items hold a triangle, a triangle to be written on its own, or
// nothing; the lists have long strips and fans, growing at either end, that cross piece borders.
struct Item {
  Triangle t{};
  // Joined is the default, so a generator can give just the three corners. An item of kind kNone
  // keeps its place in the list but adds no triangle.
  enum Kind { kNone, kJoined, kAlone } kind = kJoined;
};

// Gives the reference result for the piecewise encoder. Items without a triangle are skipped and
// do not end the pending primitive.
std::vector<std::uint32_t> EncodeOneByOne(const std::vector<Item>& items, bool allowReversed) {
  std::vector<std::uint32_t> out = {7};  // words already there stay in front
  TriangleStripEncoder enc(&out, allowReversed);
  for (const Item& item : items)
    if (item.kind != Item::kNone) enc.AddTriangle(item.t[0], item.t[1], item.t[2], item.kind == Item::kAlone);
  enc.Flush();
  return out;
}

std::vector<std::uint32_t> EncodeInPieces(const std::vector<Item>& items, bool allowReversed, unsigned pieces) {
  std::vector<std::uint32_t> out = {7};
  // Hands item i to the encoder and returns false where there is no triangle. It may run on
  // several threads at once, which works because it only reads the items and writes to the
  // caller's variables.
  auto at = [&](std::size_t i, std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, bool& alone) {
    const Item& item = items[i];
    a = item.t[0];
    b = item.t[1];
    c = item.t[2];
    alone = item.kind == Item::kAlone;
    return item.kind != Item::kNone;
  };
  // Runs work(0) to work(n - 1), each on its own thread, and joins them all before returning. The
  // threads hold a reference to work, so it must outlive them; k is captured by value because the
  // loop goes on changing it.
  auto onThreads = [](unsigned n, auto&& work) {
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < n; ++k) threads.emplace_back([&work, k] { work(k); });
    for (std::thread& t : threads) t.join();
  };
  EncodeTrianglesInPieces(&out, allowReversed, items.size(), pieces, at, onThreads);
  return out;
}

// Runs of triangles that one primitive takes whole: strips and fans in their order or backwards (growing at
// the front), of lengths up to several pieces, each on vertices of its own, turned at random.
void AddRun(std::vector<Item>& items, std::mt19937& rng, std::uint32_t& next, std::size_t length) {
  const std::uint32_t v = next;
  std::vector<Triangle> run;
  // One run in three is a strip on average, the others are fans.
  const unsigned kind = rng() % 3;
  for (std::uint32_t k = 0; k < length; ++k) {
    if (kind == 0) run.push_back(k % 2 == 0 ? Triangle{v + k, v + k + 1, v + k + 2} : Triangle{v + k + 1, v + k, v + k + 2});
    else run.push_back({v, v + k + 1, v + k + 2});  // a fan around v
  }
  // A run of 3 triangles uses the five vertices v to v + 4, hence length + 2. A smaller step would
  // let the next run share vertices with this one.
  next += static_cast<std::uint32_t>(length) + 2;
  if (rng() % 2) std::reverse(run.begin(), run.end());
  for (Triangle t : run) {
    for (unsigned r = rng() % 3; r > 0; --r) t = {t[1], t[2], t[0]};
    items.push_back({t, Item::kJoined});
  }
}

// A height field in row order, as exporters write one: each row one strip.
std::vector<Item> Terrain(std::mt19937& rng, int columns, int rows) {
  std::vector<Item> items;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      // Corners go around the quad here, so c lies opposite a, unlike in the grid test above.
      // About one quad in sixteen is cut from b to d instead of from a to c, with the orientation
      // unchanged.
      const auto a = static_cast<std::uint32_t>(j * (columns + 1) + i), b = a + 1,
                 d = a + static_cast<std::uint32_t>(columns + 1), c = d + 1;
      if (rng() % 16 == 0) {
        items.push_back({{a, b, d}});
        items.push_back({{b, c, d}});
      } else {
        items.push_back({{a, b, c}});
        items.push_back({{a, c, d}});
      }
    }
  return items;
}

// Returns at least count items, often more, since the last round is added whole. The count must be
// 3 or more, because run lengths are drawn modulo count / 3; with 5 each run is a single triangle.
std::vector<Item> MixedList(std::mt19937& rng, std::size_t count) {
  std::vector<Item> items;
  std::uint32_t next = 0;
  while (items.size() < count) {
    switch (rng() % 8) {
      case 0:
        items.push_back({{next, next + 1, next + 2}, Item::kAlone});
        next += 3;
        break;
      case 1:
        items.push_back({{}, Item::kNone});
        break;
      case 2: {
        // Triangles on a small shared grid, in any order and turned either way: strips, fans and breaks of
        // every shape, some joined only when reversed triangles may join.
        const std::uint32_t n = 4;
        const std::uint32_t base = next;
        for (int k = 0; k < 6; ++k) {
          // The largest index is base + 15 + 5 = base + 20, inside the 25 reserved below. Cells
          // are drawn with repeats, so the same triangle can come twice.
          const std::uint32_t a = base + rng() % (n * n), b = a + 1, c = a + n, d = c + 1;
          Triangle t = rng() % 2 ? Triangle{a, b, d} : Triangle{a, d, c};
          // Swapping two corners turns the triangle over, for about one in four.
          if (rng() % 4 == 0) std::swap(t[0], t[1]);
          items.push_back({t, Item::kJoined});
        }
        next += (n + 1) * (n + 1);
        break;
      }
      default:
        AddRun(items, rng, next, 1 + rng() % (count / 3));
    }
  }
  return items;
}

TEST(TriangleStripEncoderPieces, EveryPieceCountWritesWhatOneEncoderWrites) {
  struct ListCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything.
    std::vector<Item> (*make)(std::mt19937&);
  };
  const ListCase cases[] = {
      {"terrain", [](std::mt19937& rng) { return Terrain(rng, 40, 30); }},
      {"short mixed list", [](std::mt19937& rng) { return MixedList(rng, 60); }},
      {"long mixed list", [](std::mt19937& rng) { return MixedList(rng, 3000); }},
      {"one long strip or fan",
       [](std::mt19937& rng) {
         std::vector<Item> items;
         std::uint32_t next = 0;
         // A single run of 500 triangles, so borders between pieces fall inside one primitive.
         AddRun(items, rng, next, 500);
         return items;
       }},
      {"random edge walks",
       [](std::mt19937& rng) {
         std::vector<Item> items;
         // Each walk has 14 triangles on the 16 vertices from v, so walks share no vertex with one
         // another.
         for (std::uint32_t v = 0; v < 3000; v += 16) {
           std::vector<Triangle> walk = {{v, v + 1, v + 2}};
           for (std::uint32_t next = v + 3; next < v + 16; ++next) {
             const Triangle base = walk[rng() % walk.size()];
             const unsigned e = rng() % 3;
             Triangle t = {base[(e + 1) % 3], base[e], next};
             for (unsigned r = rng() % 3; r > 0; --r) t = {t[1], t[2], t[0]};
             walk.push_back(t);
           }
           for (const Triangle& t : walk) items.push_back({t, Item::kJoined});
         }
         return items;
       }},
      {"shuffled grid",
       [](std::mt19937& rng) {
         std::vector<Item> items = Terrain(rng, 20, 20);
         std::shuffle(items.begin(), items.end(), rng);
         // About one triangle in five is turned over, which gives the mode that allows reversed
         // triangles something different to join.
         for (Item& item : items)
           if (rng() % 5 == 0) std::swap(item.t[0], item.t[1]);
         return items;
       }},
  };
  for (const ListCase& c : cases)
    for (unsigned seed = 1; seed <= 12; ++seed) {
      std::mt19937 rng(seed);
      const std::vector<Item> items = c.make(rng);
      for (bool allowReversed : {false, true}) {
        // The reference does not depend on the number of pieces, so it is made once for each mode.
        const std::vector<std::uint32_t> expected = EncodeOneByOne(items, allowReversed);
        for (unsigned pieces = 1; pieces <= 8; ++pieces)
          ASSERT_EQ(EncodeInPieces(items, allowReversed, pieces), expected)
              << c.name << ", seed " << seed << ", reversed " << allowReversed << ", " << pieces << " pieces";
      }
    }
}

TEST(TriangleStripEncoderPieces, MorePiecesThanItemsAndNoItems) {
  std::mt19937 rng(3);
  const std::vector<Item> items = MixedList(rng, 5);
  // Takes each prefix of the list, starting with the empty one, so up to eight pieces have to
  // share fewer items than there are pieces.
  for (std::size_t n = 0; n <= items.size(); ++n) {
    const std::vector<Item> head(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n));
    for (unsigned pieces = 1; pieces <= 8; ++pieces)
      EXPECT_EQ(EncodeInPieces(head, true, pieces), EncodeOneByOne(head, true)) << n << " items, " << pieces;
  }
}

}  // namespace
