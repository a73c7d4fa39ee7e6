#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Geometry/Curves/CutterShape.h"

namespace {

using Table = std::vector<CVector2d>;
using Outline = std::vector<CutterProfileSegment>;

void ExpectTable(const CCutterShape& shape, const Table& expected, double tolerance = 0.0) {
  ASSERT_EQ(shape.profileTable.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(shape.profileTable[i].x, expected[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(shape.profileTable[i].y, expected[i].y, tolerance) << "point " << i;
  }
}

TEST(CutterShape, KindsFromRadiusAndCornerRadius) {
  struct Case {
    double radius, corner;
    int32_t kind;
    double flat;
  };
  const Case cases[] = {
      {5, 0, CCutterShape::Flat, 5},
      {5, 5, CCutterShape::Ball, 0},
      {5, 2, CCutterShape::CornerRadiused, 3},
      {5, 1e-300, CCutterShape::CornerRadiused, 5},  // exact comparisons: a tiny corner is still a corner
      {5, std::nextafter(5.0, 0.0), CCutterShape::CornerRadiused, 5 - std::nextafter(5.0, 0.0)},
  };
  for (const Case& c : cases) {
    const CCutterShape shape(c.radius, c.corner);
    EXPECT_EQ(shape.kind, c.kind) << c.radius << " " << c.corner;
    EXPECT_EQ(shape.flatRadius, c.flat);
    ExpectTable(shape, {{c.radius, c.corner}});
    EXPECT_EQ(shape.profileKind, 0);
    EXPECT_EQ(shape.flankStart, CVector2d(c.radius, c.corner));
    EXPECT_EQ(shape.flankEnd, shape.flankStart);
    EXPECT_EQ(shape.flankExtent, CVector2d(0, 0));
    EXPECT_EQ(shape.bulgeDepth, 0.0);
    EXPECT_FALSE(shape.HasProfileBeyondCorner());
  }
  EXPECT_EQ(CCutterShape::ConstructEmpty().kind, CCutterShape::Unset);
  EXPECT_TRUE(CCutterShape::ConstructEmpty().profileTable.empty());
}

TEST(CutterShape, HeightAtRadiusSquared) {
  struct Case {
    double radius, corner, d2, height;
  };
  const Case cases[] = {
      {5, 0, 0, 0},   {5, 0, 9, 0},       {5, 0, 25, 0},  {5, 0, 1e6, 0},  // flat
      {5, 5, 0, 0},   {5, 5, 9, 1},       {5, 5, 16, 2},  {5, 5, 25, 5},  {5, 5, 26, 5}, {5, 5, 1e6, 5},  // ball
      {5, 2, 0, 0},   {5, 2, 9, 0},       {5, 2, 4, 0},   {5, 2, 16, 2 - std::sqrt(3.0)},
      {5, 2, 25, 2},  {5, 2, 26, 2},      // beyond the table: the last height, not -1
  };
  for (const Case& c : cases) {
    const CCutterShape shape(c.radius, c.corner);
    EXPECT_NEAR(shape.HeightAtRadiusSquared(c.d2), c.height, 1e-15) << c.radius << " " << c.corner << " " << c.d2;
  }
  EXPECT_EQ(CCutterShape::ConstructZeroProfile().HeightAtRadiusSquared(0), 0.0);
}

// A profile-defined tool with a five-point table: (0, 1), (2, 1), (2, 3), (4, 5), (6, 5).
CCutterShape SteppedTool() {
  const Outline outline = {{{0, 1}, {2, 1}}, {{2, 1}, {2, 3}}, {{2, 3}, {4, 5}}, {{4, 5}, {6, 5}}};
  return CCutterShape::ConstructProfileOnly(outline, 4, 0);
}

TEST(CutterShape, IndexLookupsOnATable) {
  const CCutterShape tool = SteppedTool();
  ExpectTable(tool, {{0, 1}, {2, 1}, {2, 3}, {4, 5}, {6, 5}});
  EXPECT_EQ(tool.kind, CCutterShape::ProfileDefined);
  struct Case {
    double d2;
    int32_t lower, upper;
    double height;
  };
  // Searches start at index 1 on a tool whose table begins on the axis.
  const Case cases[] = {
      {0.25, 1, 1, 1},  {4, 1, 3, 1},   {9, 3, 3, 4},   {16, 3, 4, 5},
      {25, 4, 4, 5},    {36, 4, 5, 5},  {37, 5, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tool.LowerIndexAtRadiusSquared(c.d2), c.lower) << c.d2;
    EXPECT_EQ(tool.UpperIndexAtRadiusSquared(c.d2), c.upper) << c.d2;
    EXPECT_DOUBLE_EQ(tool.HeightAtRadiusSquared(c.d2), c.height) << c.d2;
  }
  struct HeightCase {
    double h;
    int32_t upper;
    double radius;
  };
  const HeightCase heights[] = {
      {0.5, 0, 0},  {1, 2, 2},  {2, 2, 2},  {3, 3, 2},  {4, 3, 3},  {5, 5, 6},  {9, 5, 6},
  };
  for (const HeightCase& c : heights) {
    EXPECT_EQ(tool.UpperIndexAtHeight(c.h), c.upper) << c.h;
    EXPECT_DOUBLE_EQ(tool.RadiusAtHeight(c.h), c.radius) << c.h;
    EXPECT_DOUBLE_EQ(tool.RadiusAtHeight(c.h, c.upper), c.radius) << c.h;
  }
  EXPECT_TRUE(tool.HasProfileBeyondCorner());
}

TEST(CutterShape, RadiusAtHeightInsideTheCorner) {
  struct Case {
    double radius, corner, h, expected;
  };
  const Case cases[] = {
      {5, 2, -1, 3}, {5, 2, 0, 3}, {5, 2, 1, 3 + std::sqrt(3.0)}, {5, 2, 2, 5}, {5, 2, 7, 5},
      {5, 5, 1, 3},  {5, 0, 0, 5}, {5, 0, 3, 5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CCutterShape(c.radius, c.corner).RadiusAtHeight(c.h), c.expected, 1e-15)
        << c.radius << " " << c.corner << " " << c.h;
  }
}

TEST(CutterShape, FlankFromAnOutline) {
  const Outline flank = {{{5, 2}, {7, 12}}};
  const CCutterShape shape = CCutterShape::ConstructWithProfile(5, 2, flank, 1, 0);
  EXPECT_EQ(shape.kind, CCutterShape::CornerRadiused);
  ExpectTable(shape, {{5, 2}, {7, 12}});
  EXPECT_EQ(shape.profileKind, 1);
  EXPECT_EQ(shape.flankStart, CVector2d(5, 2));
  EXPECT_EQ(shape.flankEnd, CVector2d(7, 12));
  EXPECT_EQ(shape.flankExtent, CVector2d(2, 10));
  EXPECT_DOUBLE_EQ(shape.HeightAtRadiusSquared(36), 7);
  EXPECT_DOUBLE_EQ(shape.HeightAtRadiusSquared(16), 2 - std::sqrt(3.0));  // still the corner arc
  EXPECT_TRUE(shape.HasProfileBeyondCorner());
  EXPECT_EQ(CCutterShape::ConstructWithProfile(5, 2, flank, 1, -1).profileKind, 2);

  // A flank that a later segment cuts short no longer ends where the outline's first segment does.
  const Outline undercut = {{{5, 2}, {7, 12}}, {{7, 3}, {9, 4}}};
  const CCutterShape cut = CCutterShape::ConstructWithProfile(5, 2, undercut, 2, -1);
  EXPECT_EQ(cut.profileKind, 1);

  const Outline vertical = {{{5, 2}, {5, 20}}, {{5, 20}, {8, 25}}};
  const CCutterShape wall = CCutterShape::ConstructWithProfile(5, 2, vertical, 2, -1);
  EXPECT_EQ(wall.profileKind, 0);
  EXPECT_EQ(wall.flankExtent, CVector2d(0, 0));
  ExpectTable(wall, {{5, 2}, {5, 20}, {8, 25}});
  EXPECT_TRUE(wall.HasProfileBeyondCorner());
  const Outline shank = {{{5, 2}, {5, 20}}};
  EXPECT_FALSE(CCutterShape::ConstructWithProfile(5, 2, shank, 1, 0).HasProfileBeyondCorner());
}

TEST(CutterShape, TableKeepsWhatTheOutlineShowsBelow) {
  struct Case {
    const char* name;
    double radius, corner;
    Outline outline;
    Table table;
  };
  const Case cases[] = {
      // A segment hidden inside the table (its end not beyond the last radius) changes nothing.
      {"hidden", 5, 1, {{{5, 1}, {8, 7}}, {{6, 4}, {7, 9}}}, {{5, 1}, {8, 7}}},
      // A segment rising through the corner height enters the table from that height on.
      {"cut at the corner", 5, 2, {{{5, 0}, {5, 2}}, {{5, 0}, {9, 4}}}, {{5, 0}, {5, 2}, {7, 2}, {9, 4}}},
      // A shank wider than the flank's end: a riser up to it, then out.
      {"riser", 5, 0, {{{5, 0}, {6, 2}}, {{6, 5}, {8, 5}}}, {{5, 0}, {6, 2}, {6, 5}, {8, 5}}},
      // A holder segment reaching out below the flank's top takes over from where it meets the flank.
      {"undercut", 5, 0, {{{5, 0}, {7, 10}}, {{7, 4}, {12, 4}}}, {{5, 0}, {5.8, 4}, {12, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTable(CCutterShape::ConstructWithProfile(c.radius, c.corner, c.outline, 1, 0), c.table, 1e-12);
  }
}

TEST(CutterShape, Offsets) {
  struct Case {
    const char* name;
    CCutterShape base;
    double clearance, thickness, growth;
    int32_t kind;
    double radius, corner, flat;
  };
  const Case cases[] = {
      {"flat grows a corner", CCutterShape(5, 0), 0, 0.5, 0, CCutterShape::CornerRadiused, 5.5, 0.5, 5},
      {"flat shrinks to a ball", CCutterShape(5, 2), 0, 0, -3, CCutterShape::Ball, 2, 2, 0},
      {"flat shrinks", CCutterShape(5, 2), 0, 0, -1, CCutterShape::CornerRadiused, 4, 2, 2},
      {"ball stays a ball", CCutterShape(3, 3), 0, 1, 0, CCutterShape::Ball, 4, 4, 0},
      {"flat widens", CCutterShape(5, 0), 0, 0, 1, CCutterShape::Flat, 6, 0, 6},
      {"profile-defined", SteppedTool(), 0, 0.5, 0, CCutterShape::ProfileDefined, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CCutterShape shape = CCutterShape::ConstructOffset(c.base, c.clearance, c.thickness, c.growth);
    EXPECT_EQ(shape.kind, c.kind);
    EXPECT_EQ(shape.radius, c.radius);
    EXPECT_EQ(shape.cornerRadius, c.corner);
    EXPECT_EQ(shape.flatRadius, c.flat);
    EXPECT_EQ(shape.bulgeDepth, 0.0);
  }
  const CCutterShape thicker = CCutterShape::ConstructOffset(CCutterShape(5, 0), 0, 0.5, 0);
  EXPECT_EQ(thicker.HeightAtRadiusSquared(25), 0.0);
  ExpectTable(thicker, {{5.5, 0.5}});
}

TEST(CutterShape, OffsetOutlineOfAProfileTool) {
  // Cutting segments move by the thickness, the shank by the clearance as well; the tip stays at height 0.
  const Outline outline = {{{0, 0}, {4, 0}}, {{4, 0}, {4, 6}}};
  const CCutterShape base = CCutterShape::ConstructProfileOnly(outline, 1, 0);
  const CCutterShape offset = CCutterShape::ConstructOffset(base, 2, 1, 0);
  ASSERT_EQ(offset.profileSegments.size(), 2u);
  // The bottom closes against the vertical beyond its end; the shank moves out by 3 and up by 1.
  EXPECT_EQ(offset.profileSegments[0], (CutterProfileSegment{{0, 0}, {5, 0}}));
  EXPECT_EQ(offset.profileSegments[1], (CutterProfileSegment{{7, 1}, {7, 7}}));
  ExpectTable(offset, {{0, 0}, {5, 0}, {5, 1}, {7, 1}});
}

TEST(CutterShape, OffsetJoints) {
  const double d = 0.5;
  // Left turn by 90 degrees: mitred where the two offset segments meet, each extended by d.
  {
    const Outline outline = {{{0, 0}, {5, 0}}, {{5, 0}, {5, 10}}};
    const CCutterShape shape =
        CCutterShape::ConstructOffset(CCutterShape::ConstructProfileOnly(outline, 2, 0), 0, d, 0);
    ASSERT_EQ(shape.profileSegments.size(), 2u);
    EXPECT_EQ(shape.profileSegments[0], (CutterProfileSegment{{0, 0}, {5 + d, 0}}));
    EXPECT_EQ(shape.profileSegments[1], (CutterProfileSegment{{5 + d, 0}, {5 + d, 10 + d}}));
  }
  // A sharper left turn needs more than 1.1 d: both ends go 1.1 d further and a bevel joins them at the end.
  {
    const CVector2d N(-0.6, 0.8);
    const Outline outline = {{{0, 0}, {5, 0}}, {{5, 0}, CVector2d(5, 0) + N * 5.0}};
    const CCutterShape shape =
        CCutterShape::ConstructOffset(CCutterShape::ConstructProfileOnly(outline, 2, 0), 0, d, 0);
    ASSERT_EQ(shape.profileSegments.size(), 3u);  // the two offset segments and the bevel
    const double limit = static_cast<double>(1.1f) * d;
    const CVector2d normal1 = CVector2d(N.y, -N.x) * d + CVector2d(0, d);
    EXPECT_EQ(shape.profileSegments[0].end, CVector2d(5 + limit, 0));
    const CVector2d secondStart = CVector2d(5, 0) + normal1 - N * limit;
    EXPECT_NEAR(shape.profileSegments[1].start.x, secondStart.x, 1e-15);
    EXPECT_NEAR(shape.profileSegments[1].start.y, secondStart.y, 1e-15);
    EXPECT_EQ(shape.profileSegments[2].start, shape.profileSegments[0].end);
    EXPECT_EQ(shape.profileSegments[2].end, shape.profileSegments[1].start);
  }
  // A right (concave) turn is left as the offset made it; the last segment still closes against the vertical.
  {
    const Outline outline = {{{0, 0}, {5, 5}}, {{5, 5}, {10, 5}}};
    const CCutterShape shape =
        CCutterShape::ConstructOffset(CCutterShape::ConstructProfileOnly(outline, 2, 0), 0, d, 0);
    const double s = d / std::sqrt(2.0);
    ASSERT_EQ(shape.profileSegments.size(), 2u);
    EXPECT_NEAR(shape.profileSegments[0].end.x, 5 + s, 1e-15);
    EXPECT_NEAR(shape.profileSegments[0].end.y, 5 - s + d, 1e-15);
    EXPECT_EQ(shape.profileSegments[1].start, CVector2d(5, 5));  // horizontal: down by d, up by d
    EXPECT_EQ(shape.profileSegments[1].end, CVector2d(10 + d, 5));
  }
}

TEST(CutterShape, FlatBulge) {
  {
    CCutterShape flat(5, 0);
    flat.SetFlatBulge(0);
    EXPECT_EQ(flat.bulgeDepth, 0.0);
    EXPECT_EQ(flat.bulgeFactor, 0.0);
    CCutterShape ball(5, 5);
    ball.SetFlatBulge(0.1);
    EXPECT_EQ(ball.bulgeDepth, 0.0);
    EXPECT_EQ(ball.bulgeFactor, 0.0);
  }
  {
    CCutterShape flat(5, 0);
    flat.SetFlatBulge(0.1);
    EXPECT_DOUBLE_EQ(flat.bulgeDepth, 0.5);
    EXPECT_EQ(flat.bulgeRadius, 5.0);
    EXPECT_EQ(flat.bulgeFactor, 0.1);
    EXPECT_EQ(flat.bulgeJoinRadius, 5.0);
    EXPECT_EQ(flat.bulgeJoinSlope, -1.0);
    EXPECT_EQ(flat.bulgeCentreHeight, 0.0);
  }
  {
    CCutterShape tool = SteppedTool();
    tool.SetFlatBulge(0.1);
    EXPECT_EQ(tool.bulgeDepth, 0.0);  // its table starts on the axis
  }
  {
    CCutterShape bull(5, 1);
    bull.SetFlatBulge(0.1);
    EXPECT_NEAR(bull.bulgeJoinRadius, 4.14684, 1e-5);
    EXPECT_NEAR(bull.bulgeJoinSlope, 0.14844, 1e-5);
    EXPECT_NEAR(bull.bulgeCentreHeight, 0.29019, 1e-5);
    EXPECT_NEAR(bull.bulgeDepth, 0.20981, 1e-5);
    // Tangent to the corner arc there: equal heights and equal slopes.
    const double x = bull.bulgeJoinRadius, s = bull.bulgeFactor, R0 = bull.bulgeRadius;
    const double bulgeHeight = bull.bulgeCentreHeight - s * std::sqrt(R0 * R0 - x * x);
    EXPECT_NEAR(bulgeHeight, bull.HeightAtRadiusSquared(x * x), 1e-12);
    const double arcSlope = (x - 4) / std::sqrt(1 - (x - 4) * (x - 4));
    EXPECT_NEAR(bull.bulgeJoinSlope, arcSlope, 1e-9);
    EXPECT_NEAR(bull.bulgeCentreHeight - s * R0, -bull.bulgeDepth, 1e-15);
  }
}

TEST(CutterShape, ContactOffsetForNormal) {
  struct Case {
    double radius, corner;
    CVector3d normal, offset;
  };
  const double s = std::sqrt(0.5);
  const Case cases[] = {
      {5, 2, {0, 0, 0}, {0, 0, 0}},
      {5, 2, {0, 0, 2}, {0, 0, 2}},
      {5, 0, {1, 0, 0}, {5, 0, 0}},
      {5, 0, {0, 0, 1}, {0, 0, 0}},                      // flat bottom on a level face: the axis over the point
      {5, 5, {0, 3, 4}, {0, 3, 4}},                      // ball: radius along the unit normal
      {5, 2, {0, -1, 1}, {0, -2 * s - 3, 2 * s}},        // corner along the normal, flat along its direction
  };
  for (const Case& c : cases) {
    const CVector3d offset = CCutterShape(c.radius, c.corner).ContactOffsetForNormal(c.normal);
    EXPECT_NEAR(offset.x, c.offset.x, 1e-15);
    EXPECT_NEAR(offset.y, c.offset.y, 1e-15);
    EXPECT_NEAR(offset.z, c.offset.z, 1e-15);
  }
}

TEST(CutterShape, ZeroProfile) {
  const CCutterShape zero = CCutterShape::ConstructZeroProfile();
  EXPECT_EQ(zero.kind, CCutterShape::ProfileDefined);
  ExpectTable(zero, {{0, 0}});
  for (const double d2 : {1e-12, 1.0, 1e6}) EXPECT_EQ(zero.HeightAtRadiusSquared(d2), 0.0);
  EXPECT_FALSE(zero.HasProfileBeyondCorner());
}

TEST(CutterShape, CopiesAreDeep) {
  CCutterShape copy;
  {
    const CCutterShape tool = SteppedTool();
    copy = tool;
  }
  ExpectTable(copy, {{0, 1}, {2, 1}, {2, 3}, {4, 5}, {6, 5}});
  EXPECT_EQ(copy.profileSegments.size(), 4u);
}

// The lowest height at which an outline whose heights never fall reaches out to at least radius r: the lower
// envelope seen from below, from the outline's own segments.
double EnvelopeHeight(const Outline& outline, double r, double floor) {
  double best = INFINITY;
  for (const CutterProfileSegment& s : outline) {
    const CVector2d a = s.start, b = s.end;
    double h = INFINITY;
    if (std::max(a.x, b.x) < r) continue;
    if (a.x < b.x && a.y < b.y && r > a.x) h = a.y + (b.y - a.y) * (r - a.x) / (b.x - a.x);
    else h = a.y;  // the start is the segment's lowest point and reaches out far enough
    best = std::min(best, std::max(h, floor));
  }
  return best;
}

// Outlines from the tip outward and upward: heights never fall, radii go out, in, or straight up.
Outline RandomOutline(std::mt19937& random, CVector2d start, int count) {
  std::uniform_real_distribution<double> unit(0, 1);
  Outline outline;
  CVector2d p = start;
  for (int i = 0; i < count; ++i) {
    const double pick = unit(random);
    double dr = pick < 0.15 ? 0.0 : -1.5 + 4.5 * unit(random);
    if (p.x + dr < 0) dr = -p.x;
    const double dh = unit(random) < 0.2 ? 0.0 : 3.0 * unit(random);
    const CVector2d q(p.x + dr, p.y + dh);
    outline.push_back({p, q});
    p = q;
  }
  return outline;
}

TEST(CutterShape, TableIsTheLowerEnvelopeOfRandomOutlines) {
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const bool profileOnly = trial % 2 == 0;
    Outline outline;
    CCutterShape shape;
    if (profileOnly) {
      outline = RandomOutline(random, {0.5 * unit(random), unit(random)}, 2 + trial % 7);
      shape = CCutterShape::ConstructProfileOnly(outline, static_cast<int32_t>(outline.size()), 0);
    } else {
      // A flat end whose outline starts where the flat ends, with a first flank rising outward.
      const double R = 2 + unit(random);
      outline = {{{R, 0}, {R + unit(random), 0.2 + 2 * unit(random)}}};
      const Outline rest = RandomOutline(random, outline[0].end, 1 + trial % 6);
      outline.insert(outline.end(), rest.begin(), rest.end());
      shape = CCutterShape::ConstructWithProfile(R, 0, outline, static_cast<int32_t>(outline.size()), 0);
    }
    const Table& table = shape.profileTable;
    for (size_t i = 1; i < table.size(); ++i) {
      ASSERT_GE(table[i].x, table[i - 1].x) << i;
      ASSERT_GE(table[i].y, table[i - 1].y) << i;
    }
    double reach = 0;
    for (const auto& s : outline) reach = std::max({reach, s.start.x, s.end.x});
    const double inner = profileOnly ? 0.0 : shape.radius;
    for (int k = 1; k <= 200; ++k) {
      const double r = std::min(reach, inner + (reach - inner) * k / 200.0);
      const double expected = EnvelopeHeight(outline, r, 0.0);
      ASSERT_NEAR(shape.HeightAtRadiusSquared(r * r), expected, 1e-9) << "r " << r;
    }
    EXPECT_DOUBLE_EQ(shape.HeightAtRadiusSquared(4 * reach * reach + 1), table.back().y);
  }
}

}  // namespace
