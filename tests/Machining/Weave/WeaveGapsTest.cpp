#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Machining/Weave/Weave.h"
#include "Runtime/Exceptions.h"

namespace {

CWeave Grid(float lo, float hi, float spacing) {
  CWeave weave;
  weave.ConstructOverRect(CBox3f(CVector3f(lo, lo, 0), CVector3f(hi, hi, 0)), -1.0f, spacing);
  return weave;
}

double Chord(double r, double c, double centre) {
  const double w2 = r * r - (c - centre) * (c - centre);
  return w2 > 0 ? 2 * std::sqrt(w2) : 0.0;
}

// Each fibre takes the chord of the disc of radius r about (5, 5).
void FillDisc(CWeave& weave, double r) {
  for (CWeaveFibreSet& set : weave.families)
    for (int i = 0; i < set.count; ++i) {
      const double w = Chord(r, set[i].coordinate, 5) / 2;
      if (w > 0) set[i].AddInterval(CWeaveInterval::Plain(float(5 - w), float(5 + w)));
    }
}

TEST(WeaveGaps, EmptyListLeavesEveryGapOpen) {
  CWeave weave = Grid(0, 10, 0.25f);
  FillDisc(weave, 3);
  double expected = 0;
  for (const CWeaveFibreSet& set : weave.families)
    for (int i = 0; i < set.count; ++i) expected += (set.extentHi - set.extentLo) - Chord(3, set[i].coordinate, 5);
  const CWeave before = weave;
  EXPECT_NEAR(weave.FillSelectedGaps({}, false), expected, 1e-3);
  for (int f = 0; f < 2; ++f)
    for (int i = 0; i < weave.families[f].count; ++i)
      EXPECT_EQ(weave.families[f][i].intervals.size(), before.families[f][i].intervals.size());
  // Every gap selected: all filled, nothing left open.
  EXPECT_EQ(weave.FillSelectedGaps({}, true), 0.0f);
  for (const CWeaveFibreSet& set : weave.families)
    for (int i = 0; i < set.count; ++i) EXPECT_TRUE(set[i].CoversRange(set.extentLo, set.extentHi));
}

TEST(WeaveGaps, ListedLoopsAreFilledAndBorderMarksNever) {
  // Two free discs inside a covered weave; filling the loops of one leaves the other's length open.
  CWeave weave = Grid(0, 10, 0.25f);
  for (CWeaveFibreSet& set : weave.families)
    for (int i = 0; i < set.count; ++i) {
      const float c = set[i].coordinate;
      std::vector<std::pair<float, float>> free;
      for (const float cx : {3.0f, 7.0f}) {
        const float cy = 5.0f;
        const double w = Chord(1.5, c, set.orientation == 0 ? cx : cy) / 2;
        const float mid = set.orientation == 0 ? cy : cx;
        if (w > 0) free.push_back({float(mid - w), float(mid + w)});
      }
      std::vector<CWeaveInterval> holed;
      float from = set.extentLo;
      for (const auto& [a, b] : free) {
        holed.push_back(CWeaveInterval::Plain(from, a));
        from = b;
      }
      holed.push_back(CWeaveInterval::Plain(from, set.extentHi));
      set[i].intervals.assign(holed.begin(), holed.end());
    }
  std::vector<CWeaveNode> nodes;
  std::vector<int32_t> ambiguous;
  weave.BuildCrossingGraph(nodes, ambiguous, true);
  std::vector<CWeaveLoopGroup> groups;
  ASSERT_EQ(weave.CollectLoops(groups, nodes), 2);
  ASSERT_EQ(groups.size(), 2u);
  double open = 0;
  for (const CWeaveFibreSet& set : weave.families)
    for (int i = 0; i < set.count; ++i) {
      const auto& list = set[i].intervals;
      for (size_t k = 1; k < list.size(); ++k) open += list[k].lo - list[k - 1].hi;
    }
  const float left = weave.FillSelectedGaps(groups[0], false);
  EXPECT_GT(left, 0.2 * open);
  EXPECT_LT(left, 0.8 * open);
  EXPECT_NEAR(weave.FillSelectedGaps(groups[1], false), 0.0f, 1e-4);
}

TEST(WeaveDeviation, SelfDiscsAndLayouts) {
  CWeave small = Grid(0, 10, 0.2f), large = Grid(0, 10, 0.2f);
  FillDisc(small, 2);
  FillDisc(large, 3);
  EXPECT_EQ(small.Deviation(small, 0.0f), 0.0f);
  EXPECT_EQ(small.Deviation(small, 0.25f), 0.25f);
  EXPECT_NEAR(small.Deviation(large, 0.0f), 1.0, 0.2);
  // Coverage that holds the other's entirely departs from it nowhere.
  EXPECT_EQ(large.Deviation(small, 0.0f), 0.0f);
  // Weaves of different layouts cannot be compared.
  const CWeave other = Grid(0, 12, 0.2f);
  try {
    small.Deviation(other, 0.0f);
    ADD_FAILURE();
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), 8004);
  }
}

TEST(WeaveDeviation, NearestInState) {
  // Fibres at the integers 0 ... 10 in both families.
  CWeave weave;
  for (int f = 0; f < 2; ++f) weave.families[f].LayoutFibres({0, 10}, 10.0f / 8 * 0.9999f, {0, 10}, uint8_t(f));
  ASSERT_EQ(weave.families[0].count, 11);
  CWeaveFibreSet& f0 = weave.families[0];
  const int i = 4;
  f0[i].AddInterval(CWeaveInterval::Plain(2, 6));
  const float x = f0[i].coordinate;
  const int b = weave.families[1].NearestFibre(3);
  // Inside the interval, just beside the fibre: the squared distance across.
  EXPECT_NEAR(weave.NearestInState({x + 0.25f, 3}, i, b, false, true), 0.0625, 1e-6);
  // Beyond its end: across and along.
  EXPECT_NEAR(weave.NearestInState({x, 7}, i, weave.families[1].NearestFibre(7), false, true), 1.0, 1e-6);
  // The nearest free position from inside: the nearer end.
  EXPECT_NEAR(weave.NearestInState({x, 2.5f}, i, weave.families[1].NearestFibre(2.5f), false, false), 0.25, 1e-6);
  // Nothing covered anywhere: none.
  const CWeave empty = Grid(0, 10, 1);
  EXPECT_EQ(empty.NearestInState({5, 5}, 5, 5, false, true), -1.0f);
}

}  // namespace
