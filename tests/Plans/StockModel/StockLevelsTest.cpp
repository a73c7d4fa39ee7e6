// The levels of the 2D stock model: from the top of the stock down to its bottom, stopping at the toolpaths'
// flat heights more than the minimum step below the last level and never more than the maximum step apart
// unless a flat raised by the corner radius lies between; and the flats a traversal collects.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Plans/StockModel/StockSliceVisitor.h"

namespace {

void ExpectLevels(const std::vector<float>& got, const std::vector<float>& want, const char* name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-5f) << name << " level " << k;
}

TEST(StockLevels, FollowTheFlatsBetweenTheTopAndTheBottom) {
  struct Case {
    const char* name;
    std::vector<float> flats, raised;
    std::vector<float> levels;
  };
  // Stock from 0 down to -5, minimum step 0.1, maximum step 1.4.
  const Case cases[] = {
      {"no flats: even steps down to the bottom", {}, {}, {0.0f, -1.4f, -2.8f, -4.2f, -5.0f}},
      {"two flats closer than the minimum step: the higher", {-1.0f, -1.05f}, {-0.5f, -0.55f},
       {0.0f, -1.0f, -2.4f, -3.8f, -5.0f}},
      {"a flat at the top is not repeated", {0.0f, -0.05f}, {0.5f, 0.45f}, {0.0f, -1.4f, -2.8f, -4.2f, -5.0f}},
      {"a raised flat inside a long step ends it there", {-4.0f}, {-1.0f}, {0.0f, -1.0f, -2.4f, -3.8f, -4.0f, -5.0f}},
      {"a flat on the bottom", {-5.0f}, {-4.9f}, {0.0f, -1.4f, -2.8f, -4.2f, -5.0f}},
  };
  for (const Case& c : cases)
    ExpectLevels(ChooseStockLevels(c.flats, c.raised, -5.0f, 0.0f, 0.1f, 1.4f), c.levels, c.name);
}

TEST(StockSliceVisitor, TakesFlatsInsideTheStockOnceAndChordsOfVerticalArcs) {
  CStockSliceVisitor visitor(-5.0f, 0.0f);
  visitor.cornerRadius = 2.0f;
  visitor.AddSegment({0, 0, -1}, {5, 0, -1}, false, 0);
  visitor.AddSegment({5, 0, -1}, {9, 0, -1}, true, 0);  // the same flat again
  visitor.AddSegment({9, 0, -1}, {9, 3, -2}, true, 0);  // sloped: only counted
  visitor.AddSegment({0, 0, 3}, {5, 0, 3}, false, 0);   // above the stock
  visitor.AddSegment({0, 0, -7}, {5, 0, -7}, false, 0); // below it
  visitor.AddArc(true, {0, 0, -2}, {1, 0, -2}, {2, 0, -2}, false, 0);
  visitor.AddArc(false, {2, 0, -2}, {3, 0, -2}, {4, 0, -2}, true, 0);  // a flat arc adds its height once
  EXPECT_EQ(visitor.flats, (std::vector<float>{-1.0f, -2.0f}));
  EXPECT_EQ(visitor.raised, (std::vector<float>{1.0f, 0.0f}));
  EXPECT_EQ(visitor.slopedSegments, 1);

  // A quarter of a circle of radius 3 standing in the XZ plane, from its side to its bottom: its chords end on
  // the circle, the last one exactly at the arc's end, and the one flat chord end at the bottom is no flat.
  CStockSliceVisitor arc(-10.0f, 10.0f);
  arc.AddVerticalArc(false, {-3, 0, 3}, {0, 0, 3}, {0, 0, 0}, false, 0);
  EXPECT_TRUE(arc.flats.empty());
  EXPECT_GT(arc.slopedSegments, 3);
}

}  // namespace
