// Sharpening one grid edge: a change of tool group, height or normal between the two nodes is bracketed by a
// pair of samples no further apart than the horizontal step (or one 16-bit step of the edge), high walls get a
// sample half way up, and an edge without a change, or wholly outside the stock, gets none.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "Plans/StockModel/StockEdgeSampler.h"

namespace {

// Stock cut down to z by a tool whose cutting part reaches 10 higher.
CStockEdgeSample Stock(float z, std::uint8_t group, std::uint8_t nx = 128) {
  CStockEdgeSample s;
  s.z = z;
  s.z2 = z + 10.0f;
  s.normal[0] = nx;
  s.flags = group;
  return s;
}

const CStockEdgeRules kRules{0.005, 2.0f, 0.4f, 4390};

// The stock along an edge of the length: `left` before the fraction `at`, `right` from it on.
std::function<CStockEdgeSample(std::uint16_t)> Step(double at, CStockEdgeSample left, CStockEdgeSample right,
                                                    int* calls = nullptr) {
  return [=](std::uint16_t t) {
    if (calls) ++*calls;
    return t / 65536.0 < at ? left : right;
  };
}

TEST(StockEdgeSampler, AChangeIsBracketedByTwoMarkedSamplesWithinTheHorizontalStep) {
  struct Case {
    const char* name;
    CStockEdgeSample left, right;
    double at, length;
  };
  const Case cases[] = {
      {"a step down of 10", Stock(10, 1), Stock(0, 1), 0.3, 1.0},
      {"a step up of 10 on a short edge", Stock(0, 1), Stock(10, 1), 0.77, 0.1},
      {"another tool group at one height", Stock(5, 1), Stock(5, 2), 0.5001, 2.0},
      {"the stock region's edge", Stock(5, 1), Stock(-3, kStockUncutToolId), 0.61, 1.0},
      {"a turn of the normal beyond the threshold", Stock(5, 1, 128), Stock(5, 1, 200), 0.41, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CStockEdgeSample> out;
    const int n = SampleStockEdge(c.left, c.right, c.length, kRules, Step(c.at, c.left, c.right), out);
    ASSERT_EQ(n, static_cast<int>(out.size()));
    ASSERT_GE(n, 2);
    const CStockEdgeSample* before = nullptr;
    const CStockEdgeSample* after = nullptr;
    for (const CStockEdgeSample& s : out) {
      if (s.wallAfter) before = &s;
      if (s.wallBefore && !after) after = &s;
    }
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    const double t0 = before->position / 65536.0, t1 = after->position / 65536.0;
    EXPECT_LT(t0, c.at);
    EXPECT_GE(t1, c.at);
    EXPECT_LE((t1 - t0) * c.length, std::max(kRules.horizontalStep, 2.0 * c.length / 65536.0) + 1e-12);
    for (std::size_t k = 1; k < out.size(); ++k) EXPECT_LT(out[k - 1].position, out[k].position);
  }
}

TEST(StockEdgeSampler, EdgesWithoutAChangeOrOutsideTheStockGetNoSamples) {
  struct Case {
    const char* name;
    CStockEdgeSample left, right;
    CStockEdgeRules rules;
  };
  const Case cases[] = {
      {"flat", Stock(5, 1), Stock(5, 1), kRules},
      {"a slope within the vertical step", Stock(5, 1), Stock(6.5f, 1), kRules},
      {"both outside at different heights", Stock(0, kStockUncutToolId), Stock(7, kStockUncutToolId), kRules},
      {"a turn within the threshold", Stock(5, 1, 128), Stock(5, 1, 140), kRules},
      {"a rise within the shaft step above where the tool reached", Stock(5, 1), [] {
         CStockEdgeSample s = Stock(5.3f, 1);
         s.z2 = 5.3f;
         return s;
       }(), kRules},
  };
  for (const Case& c : cases) {
    int calls = 0;
    std::vector<CStockEdgeSample> out;
    EXPECT_EQ(SampleStockEdge(c.left, c.right, 1.0, c.rules, Step(0.5, c.left, c.right, &calls), out), 0) << c.name;
    EXPECT_EQ(calls, 0) << c.name;
  }
}

TEST(StockEdgeSampler, NormalThresholdZeroRefinesOnAnyTurn) {
  CStockEdgeRules rules = kRules;
  rules.normalChange = 0;
  std::vector<CStockEdgeSample> out;
  EXPECT_GE(SampleStockEdge(Stock(5, 1, 128), Stock(5, 1, 129), 1.0, rules,
                            Step(0.5, Stock(5, 1, 128), Stock(5, 1, 129)), out),
            2);
}

TEST(StockEdgeSampler, AZeroHorizontalStepStopsAfterSixteenHalvings) {
  CStockEdgeRules rules = kRules;
  rules.horizontalStep = 0.0;
  int calls = 0;
  std::vector<CStockEdgeSample> out;
  const int n = SampleStockEdge(Stock(10, 1), Stock(0, 1), 100.0, rules, Step(0.3, Stock(10, 1), Stock(0, 1), &calls), out);
  EXPECT_GE(n, 2);
  EXPECT_LE(calls, 17);
  EXPECT_EQ(out[out.size() - 1].position - out[out.size() - 2].position, 1);
}

TEST(StockEdgeSampler, ALongRampGetsWallSamplesEveryVerticalStep) {
  // A ramp of 10 within one edge: each neighbour pair differs by less than the step, the whole far more.
  const auto ramp = [](std::uint16_t t) { return Stock(static_cast<float>(10.0 * t / 65536.0), 1); };
  CStockEdgeRules rules = kRules;
  rules.normalChange = 1 << 20;
  rules.shaftStep = 100.0f;
  std::vector<CStockEdgeSample> out;
  // The ends differ by 10, so the edge is halved until neighbours are within the step; walls are then kept
  // so that no two kept heights (the first node included) differ by more than about one step.
  SampleStockEdge(Stock(0, 1), Stock(10, 1), 1.0, rules, ramp, out);
  ASSERT_FALSE(out.empty());
  float last = 0.0f;
  for (const CStockEdgeSample& s : out) {
    EXPECT_EQ(s.wallAfter | s.wallBefore, 0);
    EXPECT_LE(s.z - last, 2.0f * rules.verticalStep);
    last = s.z;
  }
}

TEST(StockEdgeSampler, ThresholdIsTheSquaredDistanceOfEncodedNormals) {
  EXPECT_EQ(PackedNormalChangeThreshold(0.0), 0);
  EXPECT_EQ(PackedNormalChangeThreshold(30.0 * std::numbers::pi / 180.0), 4390);
  EXPECT_EQ(PackedNormalChangeThreshold(std::numbers::pi / 2.0), 32767);
}

}  // namespace
