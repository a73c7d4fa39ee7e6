// The combined boundaries plans on polygons against two references: the closed form of each area, within the
// arcs' chord tolerance, and the region a weave rasterises at the plan's resolution, which the result must
// stay within a resolution of (the area between the two outlines at most perimeter x resolution) and run
// the same way round. Unions, intersections, odd parity, offsets, nested islands, touching edges, empty
// results; and the odd parity of many overlapping squares, which a weave loses the thin pieces of.

#include <gtest/gtest.h>

#include <clipper.hpp>

#include <cmath>

#include "BoundaryPlanFixture.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/Weave/HorizStockModelToolBox.h"
#include "Machining/Weave/Weave.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

using namespace boundary_test;

constexpr double kResolution = 0.05;
constexpr double kChord = 0.005;
constexpr double kScale = 1e5;

struct Shape {
  bool disc = false;
  double a = 0, b = 0, c = 0, d = 0;  // square: x0 y0 x1 y1; disc: cx cy r
};
Shape Square(double x0, double y0, double x1, double y1) { return {false, x0, y0, x1, y1}; }
Shape Circle(double cx, double cy, double r) { return {true, cx, cy, r, 0}; }

// What the region is: the weave's own operation for it.
enum class Op { Union, Intersect, Odd, Out, In, Band };

struct RegionCase {
  const char* name;
  Op op;
  double distance;
  std::vector<Shape> shapes;
  int boundaries;  // -1: not checked (the split of touching pieces is the library's)
  double area;
};

void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }

ClipperLib::Path ToPath(const std::vector<std::pair<double, double>>& points) {
  ClipperLib::Path path;
  for (const auto& [x, y] : points)
    path.emplace_back(ClipperLib::cInt(std::llround(x * kScale)), ClipperLib::cInt(std::llround(y * kScale)));
  return path;
}

ClipperLib::Paths StreamedPaths(const StreamedResult& result) {
  ClipperLib::Paths paths;
  for (const StreamedCurve& curve : result.curves) {
    std::vector<std::pair<double, double>> points;
    for (const StreamedCurve::Piece& p : curve.pieces) {
      if (p.arc) {
        double a0 = std::atan2(p.sy - p.cy, p.sx - p.cx), a1 = std::atan2(p.y - p.cy, p.x - p.cx);
        double sweep = p.counterClockwise ? a1 - a0 : a0 - a1;
        while (sweep <= 0) sweep += 2 * kPi;
        for (int k = 1; k < 256; ++k) {
          const double a = a0 + (p.counterClockwise ? 1 : -1) * sweep * k / 256;
          points.emplace_back(p.cx + p.radius * std::cos(a), p.cy + p.radius * std::sin(a));
        }
      }
      points.emplace_back(p.x, p.y);
    }
    paths.push_back(ToPath(points));
  }
  return paths;
}

double SignedArea(const ClipperLib::Paths& paths) {
  double area = 0;
  for (const auto& p : paths) area += ClipperLib::Area(p);
  return area / (kScale * kScale);
}

// The area inside one outline set and not the other, both read by odd parity.
double AreaBetween(const ClipperLib::Paths& a, const ClipperLib::Paths& b) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(a, ClipperLib::ptSubject, true);
  clipper.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths between;
  clipper.Execute(ClipperLib::ctXor, between, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return std::fabs(SignedArea(between));
}

class BoundaryRegions : public BoundaryPlanTest, public ::testing::WithParamInterface<RegionCase> {
protected:
  // The region's outlines as the weave traces them at the resolution.
  ClipperLib::Paths WeaveReference(CEntityKey collection, const RegionCase& c) {
    std::unique_ptr<EvaToolBoxFrags> set = CreateToolBoxFragsOfCollection(&db, collection, CQuaternion(), 0);
    CWeave weave;
    const float d = static_cast<float>(c.distance);
    weave.ConstructOverBox(*set, d, static_cast<float>(kResolution));
    if (c.op == Op::Union || c.op == Op::Intersect) {
      const bool intersect = c.op == Op::Intersect;
      bool first = true;
      for (CEntityKey member : set->collection->members) {
        EntityList one(false);
        one.Append(member);
        std::unique_ptr<EvaToolBoxFrags> single = CreateToolBoxFragsOfList(&db, one);
        single->BuildBoxes(&db, true, -1.0f, 1.0f);
        CWeave part(weave);
        part.ClearIntervals();
        part.FillFromToolBoxSet(*single, 0.0f, 0, intersect, nullptr);
        if (first) weave = part; else weave.UniteWith(part);
        first = false;
      }
      if (!intersect) weave.Invert(false);
    } else if (c.op == Op::Band) {
      weave.cutter = CCutterShape(d, 0.0);
      weave.zLevel = -10.0;
      weave.box = CBox3f();
      weave.box.AddPoint(CVector3f(weave.families[0].spreadLo - d, weave.families[1].spreadLo - d, -10.0f));
      weave.box.AddPoint(CVector3f(weave.families[0].spreadHi + d, weave.families[1].spreadHi + d, 10.0f));
      weave.chordTolerance = kChord;
      WeaveToolBoxSet(weave, set.get(), -1);
      weave.Invert(false);
    } else {
      set->BuildBoxes(&db, true, -1.0f, 1.0f);
      weave.FillFromToolBoxSet(*set, d, c.op == Op::Out ? 1 : c.op == Op::In ? -1 : 0, true, nullptr);
    }
    ClipperLib::Paths paths;
    for (const std::vector<CVector2f>& loop : weave.ProfileLoops()) {
      std::vector<std::pair<double, double>> points;
      for (const CVector2f& p : loop) points.emplace_back(p.x, p.y);
      paths.push_back(ToPath(points));
    }
    return paths;
  }
};

std::int32_t PlanType(Op op) {
  switch (op) {
    case Op::Union: return 5182;
    case Op::Intersect: return 5183;
    case Op::Odd: return 5184;
    default: return 5181;
  }
}

TEST_P(BoundaryRegions, AgreeWithTheClosedFormAndWithTheWeaveWithinItsResolution) {
  const RegionCase& c = GetParam();
  std::vector<CEntityKey> frags;
  for (const Shape& s : c.shapes) frags.push_back(s.disc ? Disc(s.a, s.b, s.c) : Rectangle(s.a, s.b, s.c, s.d));
  const CEntityKey collection = Collection(frags);
  const CEntityKey plan = MakePlan(PlanType(c.op), ParameterId::BoundariesIn,
                                   MakePlan(CBoundariesPlan::kTypeNumber, ParameterId::BoundariesIn, collection));
  std::vector<std::pair<ParameterId, CString>> settings = {{ParameterId::MachWeaveResolution, u"0.05"}};
  if (c.op == Op::Out || c.op == Op::In || c.op == Op::Band) {
    settings.push_back({ParameterId::OfffsetDirection, c.op == Op::In ? u"0" : c.op == Op::Out ? u"1" : u"2"});
    settings.push_back({ParameterId::OffsetDistance, CString::FromUtf8(std::to_string(c.distance))});
  }
  Set(plan, settings);
  ASSERT_TRUE(Run(plan));
  const StreamedResult result = Stream(plan);
  if (c.boundaries >= 0) {
    EXPECT_EQ(result.curves.size(), static_cast<std::size_t>(c.boundaries));
  }
  const double perimeter = result.Perimeter();
  EXPECT_NEAR(result.Area(), c.area, perimeter * kChord + 1e-6);

  const ClipperLib::Paths ours = StreamedPaths(result);
  const ClipperLib::Paths weave = WeaveReference(collection, c);
  EXPECT_LE(AreaBetween(ours, weave), std::max(perimeter, 1.0) * kResolution);
  if (!weave.empty() && !ours.empty()) {
    EXPECT_EQ(SignedArea(ours) > 0, SignedArea(weave) > 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Regions, BoundaryRegions,
    ::testing::Values(
        RegionCase{"UnionOfOverlappingSquares", Op::Union, 0, {Square(0, 0, 10, 10), Square(5, 5, 15, 15)}, 1, 175.0},
        RegionCase{"UnionOfADiscAndASquare", Op::Union, 0, {Circle(0, 0, 5), Square(0, 0, 10, 10)}, 1,
                   100.0 + 0.75 * kPi * 25},
        RegionCase{"UnionOfSquaresSharingAnEdge", Op::Union, 0, {Square(0, 0, 10, 10), Square(10, 0, 20, 10)}, 1,
                   200.0},
        RegionCase{"UnionOfSquaresSharingACorner", Op::Union, 0, {Square(0, 0, 10, 10), Square(10, 10, 20, 20)}, -1,
                   200.0},
        RegionCase{"UnionOfNothing", Op::Union, 0, {}, 0, 0.0},
        RegionCase{"IntersectionOfOverlappingSquares", Op::Intersect, 0, {Square(0, 0, 10, 10), Square(5, 5, 15, 15)},
                   1, 25.0},
        RegionCase{"IntersectionOfADiscAndASquare", Op::Intersect, 0, {Circle(0, 0, 5), Square(0, 0, 10, 10)}, 1,
                   0.25 * kPi * 25},
        RegionCase{"IntersectionOfSquaresSharingAnEdge", Op::Intersect, 0,
                   {Square(0, 0, 10, 10), Square(10, 0, 20, 10)}, 0, 0.0},
        RegionCase{"IntersectionOfDisjointSquares", Op::Intersect, 0, {Square(0, 0, 10, 10), Square(20, 0, 30, 10)}, 0,
                   0.0},
        RegionCase{"OddParityOfNestedIslands", Op::Odd, 0,
                   {Square(0, 0, 30, 30), Square(5, 5, 25, 25), Square(10, 10, 20, 20)}, 3, 900.0 - 400.0 + 100.0},
        RegionCase{"OddParityOfConcentricDiscs", Op::Odd, 0, {Circle(0, 0, 6), Circle(0, 0, 4), Circle(0, 0, 2)}, 3,
                   kPi * (36 - 16 + 4)},
        RegionCase{"OddParityOfOverlappingSquares", Op::Odd, 0, {Square(0, 0, 10, 10), Square(5, 5, 15, 15)}, -1,
                   150.0},
        RegionCase{"OddParityOfSquaresSharingAnEdge", Op::Odd, 0, {Square(0, 0, 10, 10), Square(10, 0, 20, 10)}, 1,
                   200.0},
        RegionCase{"OffsetOutwards", Op::Out, 1, {Square(0, 0, 10, 10)}, 1, 100.0 + 40.0 + kPi},
        RegionCase{"OffsetInwards", Op::In, 1, {Square(0, 0, 10, 10)}, 1, 64.0},
        RegionCase{"OffsetInwardsPastTheMiddleIsEmpty", Op::In, 1.5, {Square(0, 0, 2, 2)}, 0, 0.0},
        RegionCase{"OffsetOfARingGrowsItAndShrinksItsIsland", Op::Out, 1,
                   {Square(0, 0, 10, 10), Square(3, 3, 7, 7)}, 2, 100.0 + 40.0 + kPi - 4.0},
        RegionCase{"OffsetOfADisc", Op::Out, 2, {Circle(0, 0, 5)}, 1, kPi * 49},
        RegionCase{"BandAroundASquare", Op::Band, 1, {Square(0, 0, 10, 10)}, 2, 100.0 + 40.0 + kPi - 64.0},
        RegionCase{"BandAroundADisc", Op::Band, 1, {Circle(0, 0, 5)}, 2, kPi * (36 - 16)}),
    [](const auto& info) { return std::string(info.param.name); });

// Squares of side 2 every 1.5 in a 30 x 30 grid: along each axis the pieces inside one square only add up to
// 30 x 2 - 29 x 2 x 0.5 = 31, so the odd-parity area is 31 x 31 in 900 separate rectangles; the strips between
// them are 0.5 wide, ten fibres at this resolution, and their crossings are all exact.
TEST_F(BoundaryPlanTest, OddParityOfManyOverlappingSquaresIsExact) {
  std::vector<CEntityKey> frags;
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) frags.push_back(Rectangle(1.5 * i, 1.5 * j, 1.5 * i + 2, 1.5 * j + 2));
  const CEntityKey plan = MakePlan(5184, ParameterId::BoundariesIn, Publishing(frags));
  Set(plan, {{ParameterId::MachWeaveResolution, u"0.05"}});
  ASSERT_TRUE(Run(plan));
  const StreamedResult result = Stream(plan);
  EXPECT_EQ(result.curves.size(), 900u);
  EXPECT_NEAR(result.Area(), 31.0 * 31.0, 1e-3);
}

// A boundary or an offset beyond any machine's reach (a corrupt archive's) fails the plan with the generic
// failure.
TEST_F(BoundaryPlanTest, ABoundaryOrOffsetOutOfRangeFailsThePlan) {
  const CEntityKey huge = MakePlan(5182, ParameterId::BoundariesIn, Publishing({Rectangle(0, 0, 1e30, 1)}));
  const CEntityKey far = MakePlan(5181, ParameterId::BoundariesIn, Publishing({Rectangle(0, 0, 1, 1)}));
  Set(far, {{ParameterId::OffsetDistance, u"100000000000000.0"}});
  for (const CEntityKey plan : {huge, far}) {
    bool ran = true;
    std::string text;
    const std::size_t before = ErrorLines().size();
    try {
      ran = Run(plan);
      const auto lines = ErrorLines();
      for (std::size_t i = before; i < lines.size(); ++i) text += lines[i].ToUtf8();
    } catch (const CException& e) {
      ran = false;
      text = e.Text().ToUtf8();
    }
    EXPECT_FALSE(ran);
    EXPECT_NE(text.find("Generic algorithm failure."), std::string::npos) << text;
  }
}

}  // namespace
