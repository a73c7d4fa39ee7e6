// Union, intersection, subtraction and offset of test-made squares and discs: the streamed boundaries' areas
// against their closed forms within perimeter x weave resolution, their count and names; the input an
// Editable Boundary Collection fails; the parameter checks refuse a direction past 2 and a negative distance.

#include <gtest/gtest.h>

#include "BoundaryPlanFixture.h"
#include "Plans/Boundaries/CombinedBoundariesPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

using namespace boundary_test;

// Shapes given as plain numbers become frags in the fixture's database, a publishing plan offers
// them as boundaries, and the combining plan under test takes that plan as its input. The
// table-driven test runs the plan in this process, streams its result back and measures it. The
// remaining tests build their plans the same way but look at how they fail: a run that returns
// false or throws, a logged message, or a refused validation. Settings have to be applied before
// the plan is run or validated.
struct Shape {
  bool disc = false;
  double a = 0, b = 0, c = 0, d = 0;  // square: x0 y0 x1 y1; disc: cx cy r
};
Shape Square(double x0, double y0, double x1, double y1) { return {false, x0, y0, x1, y1}; }
Shape Circle(double cx, double cy, double r) { return {true, cx, cy, r, 0}; }

// Settings are the parameters changed on the plan; any other keeps the value the plan starts with.
// The label is what every resulting boundary must be called, and it stays empty where none is
// expected.
struct CombineCase {
  const char* name;
  std::int32_t type;
  std::vector<Shape> shapes;
  std::vector<std::pair<ParameterId, CString>> settings;
  std::size_t boundaries;
  double area;
  const char* label;
};

class CombinedBoundaries : public BoundaryPlanTest, public ::testing::WithParamInterface<CombineCase> {};

TEST_P(CombinedBoundaries, AreaCountAndNameFollowTheClosedForm) {
  const CombineCase& c = GetParam();
  std::vector<CEntityKey> frags;
  for (const Shape& s : c.shapes) frags.push_back(s.disc ? Disc(s.a, s.b, s.c) : Rectangle(s.a, s.b, s.c, s.d));
  const CEntityKey plan = MakePlan(c.type, ParameterId::BoundariesIn, Publishing(frags));
  Set(plan, c.settings);
  ASSERT_TRUE(Run(plan));
  const StreamedResult result = Stream(plan);
  ASSERT_EQ(result.curves.size(), c.boundaries);
  // With no outlines the area and the names have nothing to be compared with.
  if (c.boundaries == 0) return;
  // Used when a case sets no resolution of its own. The one such case in the table expects no
  // boundaries and has already returned.
  double resolution = 0.5;
  for (const auto& [id, text] : c.settings)
    if (id == ParameterId::MachWeaveResolution) resolution = std::stod(text.ToUtf8());
  // An outline may be off by one resolution along its whole length. The union of the two
  // overlapping squares has a perimeter of 60, so at 0.05 the area may differ from 175 by 3.
  EXPECT_NEAR(result.Area(), c.area, result.Perimeter() * resolution) << c.name;
  for (const std::string& name : Names(plan)) EXPECT_EQ(name, c.label);
}

// Kept as text because settings are passed as strings; the test turns it back into a number for
// its tolerance.
const CString kFine = u"0.05";

// Growing the square by 1 adds four 10 by 1 strips and four quarter discs, 100 + 40 + pi;
// shrinking it leaves 8 x 8 = 64, and the band is the difference between the two. Cases without
// OffsetDistance rely on the plan starting at 1, and the outward ones on it starting in that
// direction. A MinDiameter of 5 drops the 2 by 2 square and keeps the 10 by 10 one.
INSTANTIATE_TEST_SUITE_P(
    ClosedForms, CombinedBoundaries,
    ::testing::Values(
        CombineCase{"UnionOfOverlappingSquares", 5182, {Square(0, 0, 10, 10), Square(5, 5, 15, 15)},
                    {{ParameterId::MachWeaveResolution, kFine}}, 1, 175.0, "Union"},
        CombineCase{"UnionOfDisjointSquares", 5182, {Square(0, 0, 10, 10), Square(20, 0, 30, 10)},
                    {{ParameterId::MachWeaveResolution, kFine}}, 2, 200.0, "Union"},
        CombineCase{"IntersectionOfOverlappingSquares", 5183, {Square(0, 0, 10, 10), Square(5, 5, 15, 15)},
                    {{ParameterId::MachWeaveResolution, kFine}}, 1, 25.0, "Intersection"},
        CombineCase{"IntersectionOfDisjointSquares", 5183, {Square(0, 0, 10, 10), Square(20, 0, 30, 10)},
                    {{ParameterId::MachWeaveResolution, kFine}}, 0, 0.0, ""},
        CombineCase{"SubtractionLeavesTheRing", 5184, {Square(0, 0, 10, 10), Square(3, 3, 7, 7)},
                    {{ParameterId::MachWeaveResolution, kFine}}, 2, 84.0, "Subtraction"},
        CombineCase{"OffsetOutwardsRoundsTheCorners", 5181, {Square(0, 0, 10, 10)},
                    {{ParameterId::MachWeaveResolution, kFine}}, 1, 100.0 + 40.0 + kPi, "Offset Out 1"},
        CombineCase{"OffsetInwards", 5181, {Square(0, 0, 10, 10)},
                    {{ParameterId::MachWeaveResolution, kFine}, {ParameterId::OfffsetDirection, u"0"}}, 1, 64.0, "Offset In 1"},
        CombineCase{"OffsetBothSidesIsABand", 5181, {Square(0, 0, 10, 10)},
                    {{ParameterId::MachWeaveResolution, kFine}, {ParameterId::OfffsetDirection, u"2"}}, 2, 100.0 + 40.0 + kPi - 64.0,
                    "Offset 1"},
        CombineCase{"UnionOfADisc", 5182, {Circle(0, 0, 5)}, {{ParameterId::MachWeaveResolution, kFine}}, 1, kPi * 25,
                    "Union"},
        CombineCase{"OffsetOfADisc", 5181, {Circle(0, 0, 5)},
                    {{ParameterId::MachWeaveResolution, kFine}, {ParameterId::OffsetDistance, u"2"}}, 1, kPi * 49, "Offset Out 2"},
        CombineCase{"NoThinningKeepsTheTracedProfile", 5182, {Square(0, 0, 10, 10)},
                    {{ParameterId::MachWeaveResolution, kFine}, {ParameterId::ThinCurveTolerance, u"0"}}, 1, 100.0, "Union"},
        CombineCase{"MinDiameterDropsTheSmallProfile", 5182, {Square(0, 0, 10, 10), Square(20, 0, 22, 2)},
                    {{ParameterId::MachWeaveResolution, kFine}, {ParameterId::MinDiameter, u"5"}}, 1, 100.0, "Union"},
        CombineCase{"MinDiameterAboveTheProfileDropsIt", 5182, {Square(0, 0, 10, 10)},
                    {{ParameterId::MinDiameter, u"20"}}, 0, 0.0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoundaryPlanTest, EditableCollectionAsInputFailsWithMessage9) {
  const CEntityKey plan =
      MakePlan(5182, ParameterId::BoundariesIn, Publishing({Rectangle(0, 0, 1, 1)}, CollectionType::EditableBoundary));
  EXPECT_FALSE(Run(plan));
  // Every logged line is searched, as the message need not be the first or the only one.
  bool logged = false;
  for (const CString& line : ErrorLines())
    if (line.ToUtf8().find("Cannot create an evaluator for unknown entity type 5116.") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
}

TEST_F(BoundaryPlanTest, DirectionPastTwoAndNegativeDistanceFailValidation) {
  const CEntityKey source = Publishing({Rectangle(0, 0, 10, 10)});
  // Validated unchanged first, which shows the source and the starting values are acceptable. Each
  // later refusal then comes from the single parameter altered on a fresh plan.
  const CEntityKey good = MakePlan(5181, ParameterId::BoundariesIn, source);
  EXPECT_TRUE(Validates(good));
  const CEntityKey direction = MakePlan(5181, ParameterId::BoundariesIn, source);
  Set(direction, {{ParameterId::OfffsetDirection, u"3"}});
  EXPECT_FALSE(Validates(direction));
  const CEntityKey distance = MakePlan(5181, ParameterId::BoundariesIn, source);
  Set(distance, {{ParameterId::OffsetDistance, u"-1"}});
  EXPECT_FALSE(Validates(distance));
}

}  // namespace

namespace {

using namespace boundary_test;

// The publishing plan is present but offers an empty list, so the input itself is connected.
// Either way of failing is accepted, a false return or an exception, and the text is checked only
// for the exception.
TEST_F(BoundaryPlanTest, SilhouetteWithoutBoundariesEndsWith8032) {
  const CEntityKey plan = MakePlan(5131, ParameterId::ConstraintBoundaries, Publishing({}));
  bool ran = true;
  try {
    ran = Run(plan);
  } catch (const CException& e) {
    // A throw skips the assignment from Run and would leave the flag at its initial true, so it is
    // cleared here.
    ran = false;
    EXPECT_NE(e.Text().ToUtf8().find("No boundaries were provided for the process."), std::string::npos);
  }
  EXPECT_FALSE(ran);
}

}  // namespace
