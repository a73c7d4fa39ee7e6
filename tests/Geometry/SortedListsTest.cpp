/*
 * Exercises operations on ascending lists of numbers and of closed intervals: searching,
 * inserting, merging, and finding gaps. Tables of small cases fix the behaviour at ends, ties and
 * empty lists. Random lists are then checked against the standard searches or against
 * point-by-point coverage, which needs no knowledge of how the merging works. The interval tests
 * rest on one rule: a list stays sorted and disjoint, and intervals that touch become one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Geometry/SortedLists.h"
#include "Geometry/Curves/WeaveInterval.h"

namespace {

using Values = std::vector<double>;
using Intervals = std::vector<CInterval>;

TEST(SortedLists, InsertSortedUnique) {
  struct Case {
    Values before;
    double x;
    Values after;
  };
  const Case cases[] = {
      {{1, 2, 3}, 2, {1, 2, 3}},          {{1, 2, 3}, 2.5, {1, 2, 2.5, 3}}, {{}, 4, {4}},
      {{1, 2, 3, 4, 5}, 0, {0, 1, 2, 3, 4, 5}}, {{1, 2, 3, 4, 5}, 9, {1, 2, 3, 4, 5, 9}}, {{1, 2}, 1.5, {1, 1.5, 2}},
      {{1, 2}, 2, {1, 2}},
  };
  for (const auto& c : cases) {
    Values list = c.before;
    // Works on a copy because the table is constant. A value already present leaves the list as it
    // was, so inserting 2 into 1, 2, 3 adds nothing.
    InsertSortedUnique(list, c.x);
    EXPECT_EQ(list, c.after) << c.x;
  }
}

TEST(SortedLists, LowerBoundsAgreeWithTheStandardSearch) {
  std::mt19937 random(6);
  std::uniform_int_distribution<int> value(0, 20), size(0, 9);
  for (int trial = 0; trial < 500; ++trial) {
    Values values(size(random));
    // Up to nine values from only 21 half steps, so duplicates turn up often and the searches must
    // settle on the right one of several equals.
    for (double& v : values) v = value(random) / 2.0;
    std::sort(values.begin(), values.end());
    Intervals intervals;
    // Each upper end equals the value at the same index, so a search by upper end must give the
    // same index as the search over the plain values.
    for (double v : values) intervals.push_back({v - 1, v});
    // Odd trials move x a quarter off the half-step grid, so it falls between values; even trials
    // can hit a value exactly.
    const double x = value(random) / 2.0 - 0.25 * (trial % 2);
    const int expected = static_cast<int>(std::lower_bound(values.begin(), values.end(), x) - values.begin());
    EXPECT_EQ(LowerBound(values.data(), int(values.size()), x), expected);
    EXPECT_EQ(LowerBoundByHi(intervals.data(), int(intervals.size()), x), expected);
    // One before the upper bound is the last entry not above x, hence the last of several equals,
    // and -1 when x is below them all.
    const int below = static_cast<int>(std::upper_bound(values.begin(), values.end(), x) - values.begin()) - 1;
    int exact = -1;
    EXPECT_EQ(IndexAtOrBelow(values.data(), int(values.size()), x, &exact), below);
    // The flag starts at -1 and must read 0 or 1 afterwards, so it has to be written even when no
    // entry is at or below x.
    EXPECT_EQ(exact, below >= 0 && values[below] == x ? 1 : 0);
  }
}

TEST(SortedLists, IndexAtOrBelow) {
  const Values values = {1, 2, 3};
  int exact = -1;
  EXPECT_EQ(IndexAtOrBelow(values.data(), 3, 0.5, &exact), -1);
  EXPECT_EQ(IndexAtOrBelow(values.data(), 3, 2, &exact), 1);
  EXPECT_EQ(exact, 1);
  EXPECT_EQ(IndexAtOrBelow(values.data(), 3, 9, &exact), 2);
  EXPECT_EQ(exact, 0);
  // NaN fails every ordered comparison, so nothing counts as at or below it. The null pointer
  // shows that the exact flag is optional.
  EXPECT_EQ(IndexAtOrBelow(values.data(), 3, std::nan(""), nullptr), -1);
}

TEST(SortedLists, AddInterval) {
  struct Case {
    Intervals before;
    CInterval added;
    Intervals after;
    bool changed;
  };
  const Case cases[] = {
      {{{0, 1}, {3, 4}}, {2, 3}, {{0, 1}, {2, 4}}, true},
      {{{3, 4}}, {3, 4}, {{3, 4}}, false},
      {{{1, 2}, {3, 4}, {12, 13}}, {0, 10}, {{0, 10}, {12, 13}}, true},
      {{}, {1, 2}, {{1, 2}}, true},
      {{{0, 1}}, {5, 6}, {{0, 1}, {5, 6}}, true},
      {{{5, 6}}, {0, 1}, {{0, 1}, {5, 6}}, true},
      {{{0, 1}, {2, 3}}, {1, 2}, {{0, 3}}, true},       // touching both neighbours
      {{{0, 5}}, {1, 2}, {{0, 5}}, false},              // inside
      {{{0, 5}}, {4, 7}, {{0, 7}}, true},
  };
  for (const auto& c : cases) {
    Intervals list = c.before;
    // The result tells whether the list changed, not whether the interval was accepted: one
    // already covered gives false.
    EXPECT_EQ(AddInterval(list, c.added), c.changed) << c.added.lo;
    EXPECT_EQ(list, c.after) << c.added.lo;
  }
}

TEST(SortedLists, AddFibreIntervalMovesEndsWithTheirWords) {
  std::vector<CWeaveInterval> list = {{0, 1, {1, 2}, {3, 4}}, {3, 4, {5, 6}, {7, 8}}, {6, 7, {9, 10}, {11, 12}}};
  const CWeaveInterval added{-1, 3.5f, {21, 22}, {23, 24}};
  // The added interval covers [0, 1] and ends inside [3, 4], so three entries become two. The
  // joined lower end is the new -1 and the upper end the old 4, each keeping the contact data it
  // came with.
  EXPECT_TRUE(AddFibreInterval(list, added));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].lo, -1);
  EXPECT_EQ(list[0].loContact.azimuth, 21.0f);
  EXPECT_EQ(list[0].hi, 4);  // the swallowed interval's end, with its words
  EXPECT_EQ(list[0].hiContact.azimuth, 7.0f);
  EXPECT_EQ(list[0].hiContact.code, 8u);
  // [6.5, 7] already lies within [6, 7], so its zero contact data must not replace what is stored.
  EXPECT_FALSE(AddFibreInterval(list, CWeaveInterval{6.5f, 7, {0, 0}, {0, 0}}));
  EXPECT_TRUE(AddFibreInterval(list, CWeaveInterval{6.5f, 9, {0, 0}, {31, 32}}));
  EXPECT_EQ(list[1].hi, 9);
  EXPECT_EQ(list[1].hiContact.azimuth, 31.0f);
  EXPECT_EQ(list[1].loContact.azimuth, 9.0f);
}

TEST(SortedLists, RangesAndBreaks) {
  struct Case {
    CInterval range;
    Values breaks;
  };
  // The range ends are kept and the integers strictly between them are added, so whole-number ends
  // are not doubled: 1 to 3 gives 1, 2, 3. A range of zero width still gives two entries.
  const Case cases[] = {{{0.5, 2.5}, {0.5, 1, 2, 2.5}}, {{1, 3}, {1, 2, 3}}, {{2, 2}, {2, 2}},
                        {{-1.5, 0.5}, {-1.5, -1, 0, 0.5}}, {{0.25, 0.75}, {0.25, 0.75}}};
  for (const auto& c : cases) {
    Values list;
    EXPECT_EQ(IntegerBreaks(list, c.range), int(c.breaks.size()));
    EXPECT_EQ(list, c.breaks);
  }
  Values single = {7, 8, 9};
  // Earlier contents are replaced, not extended.
  EXPECT_EQ(IntegerBreaks(single, {2, 2}), 2);
  EXPECT_EQ(single, (Values{2, 2}));
  Values list = {5, 6, 7};
  EXPECT_EQ(SetRange(list, {1, 4}), 2);
  EXPECT_EQ(list, (Values{1, 4}));
  EXPECT_EQ(ValueRange(list.data(), 2), CInterval(1, 4));
  EXPECT_EQ(ValueRange(nullptr, 0), CInterval(kEmptyRangeLo, kEmptyRangeHi));
}

TEST(SortedLists, ReverseParameters) {
  Values list = {0, 0.25, 1};
  ReverseParameters(list, 1);
  EXPECT_EQ(list, (Values{0, 0.25, 1}));
  // A factor of -0.5 leaves the list alone; with -1 the values are negated and their order
  // reversed, which keeps them ascending.
  ReverseParameters(list, -0.5);
  EXPECT_EQ(list, (Values{0, 0.25, 1}));
  ReverseParameters(list, -1);
  EXPECT_EQ(list, (Values{-1, -0.25, -0.0}));
  // The comparison above cannot tell -0.0 from 0.0, so the sign bit is tested separately.
  EXPECT_TRUE(std::signbit(list[2]));
}

TEST(SortedLists, WidestInterval) {
  const Intervals list = {{0, 1}, {2, 4}, {5, 7}};
  // The widths are 1, 2 and 2; the first of the equal widest is chosen.
  EXPECT_EQ(WidestInterval(list.data(), 3), 1);
  EXPECT_EQ(WidestInterval(list.data(), 1), 0);
  EXPECT_EQ(WidestInterval(list.data(), 0), -1);
}

TEST(SortedLists, SymmetricDifference) {
  struct Case {
    Intervals a, b, expected;
  };
  const Case cases[] = {
      {{{0, 2}}, {{1, 3}}, {{0, 1}, {2, 3}}},
      {{{0, 2}, {4, 5}}, {{0, 2}, {4, 5}}, {}},
      {{{0, 1}}, {{1, 2}}, {{0, 2}}},
      {{{0, 4}}, {{1, 2}}, {{0, 1}, {2, 4}}},
      {{}, {{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}},
      {{{0, 2}}, {{0, 3}}, {{2, 3}}},
      {{{0, 1}, {2, 3}}, {{1, 2}}, {{0, 3}}},
  };
  for (const auto& c : cases) {
    // The entry already in the output must survive, which shows that results are appended.
    Intervals out = {{-9, -8}};
    SymmetricDifference(out, c.a, c.b);
    Intervals expected = {{-9, -8}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected);
  }
}

TEST(SortedLists, FarthestParameterInRange) {
  struct Case {
    Values values;
    double a, b, expected;
  };
  // The answer lies farthest from its nearest value: between 0.5 and 9 the gap from 2 to 10 offers
  // 6, at distance 4. If there are no values, or all lie beyond one side of the range, the range's
  // middle is returned.
  const Case cases[] = {
      {{0, 10}, 2, 9, 5},     // the gap's middle beats both ends
      {{0, 10}, 0, 1, 1},
      {{}, 2, 4, 3},
      {{0, 1}, 3, 5, 4},      // beyond the last value
      {{5, 6}, 1, 3, 2},      // before the first value
      {{0, 1, 2, 10}, 0.5, 20, 20},
      {{0, 1, 2, 10}, 0.5, 9, 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FarthestParameterInRange(c.values.data(), int(c.values.size()), c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(SortedLists, FirstFreeParameter) {
  const Values values = {1, 2};
  // 0.5 is too near 1 and moves to 1.6, which is too near 2 and moves to 2.6.
  EXPECT_DOUBLE_EQ(FirstFreeParameter(values.data(), 2, nullptr, 0, 0.5, 0.6, 10), 2.6);
  // The limit cuts the search short, so a result equal to it need not be free: here 2.0 is itself
  // a listed value.
  EXPECT_EQ(FirstFreeParameter(values.data(), 2, nullptr, 0, 0.5, 0.6, 2), 2.0);
  EXPECT_EQ(FirstFreeParameter(values.data(), 2, nullptr, 0, 5, 0.6, 10), 5.0);  // already free
  // Values and intervals push in turn: 0.5 -> 1.6 (value 1) -> 3.6 (interval up to 3) -> 4.6 (value 4).
  const Values more = {1, 4};
  const Intervals intervals = {{2, 3}, {8, 9}};
  EXPECT_DOUBLE_EQ(FirstFreeParameter(more.data(), 2, intervals.data(), 2, 0.5, 0.6, 100), 4.6);
  EXPECT_EQ(FirstFreeParameter(more.data(), 2, intervals.data(), 2, 0, 0.5, 100), 0.0);
  EXPECT_DOUBLE_EQ(FirstFreeParameter(nullptr, 0, intervals.data(), 2, 1.8, 0.5, 100), 3.5);
  EXPECT_EQ(FirstFreeParameter(nullptr, 0, intervals.data(), 2, 1.8, 0.5, 3), 3.0);
  // A value and an interval end exactly one clearance below the start hold it where it is and settle.
  const Values below = {4};
  const Intervals atBelow = {{4, 4}, {9, 9}};
  EXPECT_EQ(FirstFreeParameter(below.data(), 1, atBelow.data(), 2, 5, 1, 10), 5.0);
}

TEST(SortedLists, ValueIndexPairOrder) {
  std::vector<CValueIndexPair> pairs = {{2, 1}, {1, 5}, {2, 0}, {-1, 3}};
  // Equal values are ordered by index, so the pair (2, 0) comes before (2, 1).
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(pairs[0].index, 3);
  EXPECT_EQ(pairs[1].index, 5);
  EXPECT_EQ(pairs[2].index, 0);
  EXPECT_EQ(pairs[3].index, 1);
}

}  // namespace

namespace {

// Coverage of a sample point by a list of closed intervals.
bool Covers(const Intervals& list, double x) {
  // Scans the whole list without assuming order, so it also serves for the raw, overlapping
  // intervals.
  for (const auto& i : list)
    if (i.lo <= x && x <= i.hi) return true;
  return false;
}

// Building through AddInterval gives sorted, disjoint lists. The count is the number of draws;
// merging can leave fewer intervals, and zero gives an empty list.
Intervals RandomIntervals(std::mt19937& random, int count) {
  std::uniform_int_distribution<int> grid(0, 40);
  Intervals list;
  for (int i = 0; i < count; ++i) {
    int a = grid(random), b = grid(random);
    if (a > b) std::swap(a, b);
    AddInterval(list, {a / 2.0, b / 2.0});
  }
  return list;
}

TEST(SortedLists, AddIntervalKeepsASortedDisjointCover) {
  std::mt19937 random(90);
  for (int trial = 0; trial < 300; ++trial) {
    std::uniform_int_distribution<int> grid(0, 40);
    Intervals list, added;
    for (int i = 0; i < 8; ++i) {
      int a = grid(random), b = grid(random);
      if (a > b) std::swap(a, b);
      const CInterval interval(a / 2.0, b / 2.0);
      const Intervals before = list;
      const bool changed = AddInterval(list, interval);
      // The returned flag is held against an actual comparison with the list before the call.
      EXPECT_EQ(changed, list != before);
      added.push_back(interval);
      for (size_t k = 0; k + 1 < list.size(); ++k) EXPECT_LT(list[k].hi, list[k + 1].lo);  // touching merges
      // Quarter steps from -0.25 to 20.5 hit the interval ends, the points between them, and both
      // sides of the grid.
      for (int s = -1; s <= 82; ++s) EXPECT_EQ(Covers(list, s / 4.0), Covers(added, s / 4.0)) << trial;
    }
  }
}

TEST(SortedLists, SymmetricDifferenceMatchesSampling) {
  std::mt19937 random(91);
  for (int trial = 0; trial < 300; ++trial) {
    const Intervals a = RandomIntervals(random, trial % 5), b = RandomIntervals(random, trial % 4);
    Intervals out;
    SymmetricDifference(out, a, b);
    // Sample between the grid points, where coverage is unambiguous.
    for (int s = 0; s < 84; ++s) {
      // Interval ends are multiples of a half, so the extra 0.125 keeps each sample off them.
      const double x = s / 4.0 + 0.125;
      EXPECT_EQ(Covers(out, x), Covers(a, x) != Covers(b, x)) << trial << " " << x;
    }
    for (size_t k = 0; k < out.size(); ++k) EXPECT_LE(out[k].lo, out[k].hi);
  }
}

}  // namespace
