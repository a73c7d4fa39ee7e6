#include <gtest/gtest.h>

#include "Evaluator/ArcLengthTable.h"
#include "ExpectFailure.h"

namespace {

// Lengths 0, 3, 3 (a repeated point), 8 along parameters 0, 1, 2, 4.
CArcLengthTable MakeTable() { return CArcLengthTable({{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {0, 4, 0}}, {0, 1, 2, 4}); }

TEST(ArcLengthTable, MapsLengthsToCurveParameters) {
  CArcLengthTable table = MakeTable();
  EXPECT_EQ(std::vector<double>(table.Lengths().begin(), table.Lengths().end()), (std::vector<double>{0, 3, 3, 8}));
  struct Case {
    double s, t;
  };
  const Case cases[] = {
      {0.0, 0.0}, {1.5, 0.5}, {3.0, 2.0},   // the zero-length segment is skipped to the later point
      {5.5, 3.0}, {8.0, 4.0},               // the total length gives the last parameter
      {10.5, 5.0},                          // beyond the end: the last segment extrapolated
      {-1.5, -0.5},                         // before the start: the first segment extrapolated
      {2.0, 2.0 / 3.0},                     // back down: the cached bracket is searched afresh
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(table.LengthToParameter(c.s), c.t) << c.s;
}

TEST(ArcLengthTable, ZeroLengthSegmentGivesItsFirstParameter) {
  CArcLengthTable table({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0, 5, 6});
  // Both lengths of the bracket are 0: f = 0, the parameter of the first point.
  EXPECT_EQ(table.LengthToParameter(-0.0), 5.0);
}

TEST(ArcLengthTable, SinglePointMapsEverythingToIt) {
  CArcLengthTable table({{1, 2, 3}}, {0.25});
  EXPECT_EQ(table.TotalLength(), 0.0);
  for (double s : {-1.0, 0.0, 2.0}) EXPECT_EQ(table.LengthToParameter(s), 0.25);
}

TEST(ArcLengthTable, EmptyOrMismatchedPolylineIsRefused) {
  ExpectSourceFailure([] { CArcLengthTable({}, {}); }, 8017, kAnyLine);
  ExpectSourceFailure([] { CArcLengthTable({{0, 0, 0}}, {0, 1}); }, 8017, kAnyLine);
}

TEST(ArcLengthTable, BreakPointsBecomeArcLengths) {
  const CArcLengthTable table = MakeTable();
  std::vector<double> breaks = {0, 0.5, 2, 3, 4, 9};
  table.ConvertBreakPoints(breaks, 5);
  EXPECT_EQ(breaks, (std::vector<double>{0, 1.5, 3, 5.5, 8, 9}));
}

}  // namespace
