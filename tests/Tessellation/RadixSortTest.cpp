// The radix sort gives the one stable order, by buckets first or digit by digit, on one thread or several:
// keys spread like mesh coordinates, keys crowded into one bucket, few distinct keys and all keys alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "Tessellation/RawSurfaces/RadixSort.h"
#include "Tessellation/RawSurfaces/WorkTeam.h"

namespace {

struct CKeyed {
  std::array<std::uint32_t, 3> key;
  std::uint32_t index;
};

bool SameItems(const std::vector<CKeyed>& a, const std::vector<CKeyed>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const CKeyed& x, const CKeyed& y) {
           return x.key == y.key && x.index == y.index;
         });
}

// Float bits ordered as the point merge orders them.
std::uint32_t FloatKey(float value) { return std::bit_cast<std::uint32_t>(value) | 0x80000000u; }

struct SortCase {
  const char* name;
  std::size_t count;
  // Key word w of item i, drawn with `random`.
  std::uint32_t (*key)(std::size_t i, int w, std::mt19937& random);
};

const SortCase kCases[] = {
    // Corners of a height field in facet order: the x buckets are wide and split again, z spreads every digit.
    {"HeightFieldCorners", 300000,
     [](std::size_t i, int w, std::mt19937&) {
       const std::size_t cell = i / 6, column = cell % 700, row = cell / 700;
       if (w == 0) return FloatKey(static_cast<float>(column + (i % 3 == 1)));
       if (w == 1) return FloatKey(static_cast<float>(row + (i % 3 == 2)));
       return FloatKey(static_cast<float>(std::sin(0.01 * static_cast<double>(column + row))));
     }},
    // Vertex numbers of a few thousand points, each key met many times: stability decides the order.
    {"RepeatedVertexNumbers", 200000,
     [](std::size_t, int, std::mt19937& random) { return static_cast<std::uint32_t>(random() % 3000); }},
    // Every key word in full, so buckets of every size down to one item are met.
    {"WholeWords", 150000, [](std::size_t, int, std::mt19937& random) { return static_cast<std::uint32_t>(random()); }},
    // Almost every item in one top bucket: the parts could not share the buckets.
    {"OneCrowdedBucket", 150000,
     [](std::size_t i, int w, std::mt19937& random) {
       if (w == 0) return i % 1000 == 0 ? 0xFFF00000u : 0u;
       return static_cast<std::uint32_t>(random() % 50000);
     }},
    // Buckets crowded on the second and third digit too, so they are split again twice, down to lone items.
    {"NestedCrowdedBuckets", 150000,
     [](std::size_t i, int w, std::mt19937& random) {
       auto sometimes = [&](std::uint32_t oneIn) {
         return static_cast<std::uint32_t>(random() % oneIn == 0 ? random() % 2048 : 0);
       };
       if (w == 0) return static_cast<std::uint32_t>(i % 2) << 22 | sometimes(4) << 11 | sometimes(8);
       return static_cast<std::uint32_t>(random() % 50);
     }},
    // Only the lowest digit differs.
    {"LowDigitOnly", 140000,
     [](std::size_t, int w, std::mt19937& random) { return w == 2 ? static_cast<std::uint32_t>(random() % 2048) : 7u; }},
    {"AllAlike", 140000, [](std::size_t, int, std::mt19937&) { return 12345u; }},
    {"Small", 1000, [](std::size_t, int, std::mt19937& random) { return static_cast<std::uint32_t>(random() % 40); }},
};

void PrintTo(const SortCase& sortCase, std::ostream* out) { *out << sortCase.name; }

class RadixSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(RadixSortTest, BothWaysOnAnyThreadCountGiveTheStableOrder) {
  const SortCase& sortCase = GetParam();
  std::mt19937 random(7);
  std::vector<CKeyed> input(sortCase.count);
  for (std::size_t i = 0; i < input.size(); ++i) {
    for (int w = 0; w < 3; ++w) input[i].key[static_cast<std::size_t>(w)] = sortCase.key(i, w, random);
    input[i].index = static_cast<std::uint32_t>(i);
  }
  std::vector<CKeyed> expected = input;
  std::stable_sort(expected.begin(), expected.end(), [](const CKeyed& a, const CKeyed& b) { return a.key < b.key; });
  auto word = [](const CKeyed& item, int w) { return item.key[static_cast<std::size_t>(w)]; };
  for (unsigned threads : {1u, 2u, 4u}) {
    for (RadixSortWay way : {RadixSortWay::kChosen, RadixSortWay::kDigitByDigit}) {
      CWorkTeam team(threads);
      std::vector<CKeyed> items = input, room(items.size());
      int checks = 0;
      RadixSort<3>(items.data(), items.size(), word, [&] { ++checks; }, team, room.data(), way);
      const std::string where = std::to_string(threads) + " threads, " +
                                (way == RadixSortWay::kChosen ? "chosen way" : "digit by digit");
      EXPECT_TRUE(SameItems(items, expected)) << where;
      EXPECT_EQ(checks, 6) << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, RadixSortTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

}  // namespace
