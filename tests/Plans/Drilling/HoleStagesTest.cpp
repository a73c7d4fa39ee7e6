// The stages of hole detection on hand-made candidates: filing the surface answers, merging split walls by
// their angular cover, combining stepped holes along a line, and telling through from blind holes with a
// probe that knows where the material is.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Evaluator/CylinderConeRecognition.h"
#include "Plans/Drilling/DetectHolesPlan.h"
#include "Plans/Drilling/DrillingPlans.h"
#include "Plans/Drilling/HoleClassification.h"
#include "Plans/Drilling/HoleRecognition.h"
#include "Plans/Drilling/PieceMerging.h"
#include "Plans/Drilling/SteppedHoles.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Holes/HoleData.h"
#include "tests/Plans/PlanTestSupport.h"

namespace {

using namespace plan_test;
constexpr double kPi = std::numbers::pi;
// The first value, 0.001, is the length that the short-axis case below sits on exactly; the last
// is half a degree, given in radians.
const HoleTolerances kTolerances{0.001, 1e-6, 0.5 * kPi / 180};

HoleCandidate Candidate(const CVector3d& a, const CVector3d& b, double d0, double d1) {
  // The tolerances go in by address, so they are a constant at namespace scope, which outlives the
  // candidates built here.
  return BuildHoleCandidate(&kTolerances, {}, true, a, b, d0, d1);
}

CCylinderConeResult Answer(const CVector3d& p0, const CVector3d& p1, double d0, double d1) {
  CCylinderConeResult r;
  r.axis = CSegment3d(p0, p1);
  r.diameter1 = d0;
  r.diameter2 = d1;
  r.rulingAlongU = true;
  return r;
}

// Each row files one answer and counts what lands in the three stores, so a row of zeros means the
// answer is dropped. The limits show in the last digits: diameters 6 and 6.0005 differ by 0.0005,
// less than 0.001, and count as a cylinder piece, while an axis of exactly 0.001 is already too
// short for a hole.
TEST(HoleAnswerFiling, WholeAndPartialAnswersGoToTheirStores) {
  using namespace CylinderConeKind;
  const struct {
    const char* name;
    int kind;
    CCylinderConeResult answer;
    std::size_t holes, cylinders, cones;
  } cases[] = {
      {"whole cylinder", Cylinder, Answer({0, 0, 0}, {0, 0, 5}, 6, 6), 1, 0, 0},
      {"whole cone", Cone, Answer({0, 0, 0}, {0, 0, 5}, 6, 2), 1, 0, 0},
      {"partial cylinder", PartialCylinder, Answer({0, 0, 0}, {0, 0, 5}, 6, 6), 0, 1, 0},
      {"partial cone", PartialCone, Answer({0, 0, 0}, {0, 0, 5}, 6, 2), 0, 0, 1},
      {"slim partial cone is a cylinder piece", PartialCone, Answer({0, 0, 0}, {0, 0, 5}, 6, 6.0005), 0, 1, 0},
      {"not a hole", NotRecognised, Answer({0, 0, 0}, {0, 0, 5}, 6, 6), 0, 0, 0},
      {"diameter 0", Cylinder, Answer({0, 0, 0}, {0, 0, 5}, 0, 0), 0, 0, 0},
      {"axis as short as the point tolerance", Cylinder, Answer({0, 0, 0}, {0, 0, 0.001}, 6, 6), 0, 0, 0},
  };
  // The stores are made anew for each row, so the counts belong to that one answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HoleStore holes;
    CylinderPieceStore cylinders;
    ConePieceStore cones;
    FileHoleAnswer(kTolerances, {}, c.kind, c.answer, holes, cylinders, cones);
    EXPECT_EQ(holes.size(), c.holes);
    EXPECT_EQ(cylinders.size(), c.cylinders);
    EXPECT_EQ(cones.size(), c.cones);
    // Only the "partial cone" row fills this store, so the fixed numbers in the loop hold for its
    // diameters 6 and 2 over length 5. A further cone row with other sizes would need its own
    // expected values.
    for (const ConeCandidate& cone : cones) {
      // Diameters 6 and 2 over 5: the apex lies 2.5 beyond the narrow end.
      EXPECT_NEAR(cone.apex.z, 7.5, 1e-9);
      // The expected angle takes the axis length 5 over the difference of the diameters, 6 - 2 =
      // 4, which gives about 0.896 radians.
      EXPECT_NEAR(cone.apexAngle, std::atan(5.0 / 4.0), 1e-12);
    }
  }
  // These are IGES entity types: 120 is a surface of revolution, 144 a trimmed surface, and 110 a
  // line, which has no surface to examine.
  EXPECT_EQ(HoleSurfaceKindOfType(120), HoleSurfaceKind::Plain);
  EXPECT_EQ(HoleSurfaceKindOfType(144), HoleSurfaceKind::Trimmed);
  EXPECT_EQ(HoleSurfaceKindOfType(110), HoleSurfaceKind::Skipped);
}

// Pieces of a wall of radius 5 about the z axis, each covering its angles counter-clockwise.
struct Piece {
  double from, to;  // degrees
  double z0 = 0, z1 = 10;
  // The default diameters match the radius of 5 that the sampler uses. The sampler does not read
  // them, so a piece with other diameters still gives points at radius 5.
  double d0 = 10, d1 = 10;
};

// Returns the size of the store after merging, so `holes` must come in empty for the result to be
// the number of merged holes.
std::size_t Merged(const std::vector<Piece>& pieces, HoleStore& holes) {
  std::vector<HoleCandidate> group;
  for (const Piece& p : pieces) {
    HoleCandidate c = Candidate({0, 0, p.z0}, {0, 0, p.z1}, p.d0, p.d1);
    c.length = p.from;  // the sampler reads the angles back from the candidate
    c.thetaX = p.to;
    group.push_back(c);
  }
  // Stands in for sampling a real surface: it gives the two ends and the middle of the piece's
  // arc, at half the height of its axis.
  const PieceSampler sampler = [](const HoleCandidate& c, CVector3d& start, CVector3d& end, CVector3d& middle) {
    const auto at = [&](double degrees) {
      const double t = degrees * kPi / 180;
      return CVector3d(5 * std::cos(t), 5 * std::sin(t), (c.a.z + c.b.z) / 2);
    };
    start = at(c.length);
    end = at(c.thetaX);
    // The ends alone do not tell which side an arc takes. The halves 0 to 180 and 180 to 360 share
    // both end points, but their middles lie at y = 5 and y = -5.
    middle = at((c.length + c.thetaX) / 2);
    return true;
  };
  MergeCoaxialPieces(group, sampler, holes);
  return holes.size();
}

// What counts is the covered angle, not the number of pieces. The arcs 0 to 170 and 180 to 350
// cover only 340 degrees and give no hole; 300 to 420 wraps round to 60, where the arc 60 to 300
// takes over, and the turn is closed.
TEST(CoaxialPieceMerging, PiecesCoveringAFullTurnBecomeOneHole) {
  const struct {
    const char* name;
    std::vector<Piece> pieces;
    std::size_t holes;
  } cases[] = {
      {"two halves", {{0, 180}, {180, 360}}, 1},
      {"a gap of ten degrees each side", {{0, 170}, {180, 350}}, 0},
      {"a piece past 360 covers the degrees from 0", {{300, 420}, {60, 300}}, 1},
      {"three pieces", {{0, 100}, {100, 250}, {250, 360}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HoleStore holes;
    EXPECT_EQ(Merged(c.pieces, holes), c.holes);
    for (const HoleCandidate& h : holes) {
      // The pieces carry degrees in `length`, for instance 0 and 180 for the two halves, so a
      // length of 10 can only come from the merge working it out again from the axis.
      EXPECT_NEAR(h.length, 10, 1e-9);
      EXPECT_NEAR(h.a.x, 0, 1e-9);
      EXPECT_NEAR(h.a.y, 0, 1e-9);
    }
  }
}

// The two halves differ by 0.0004 in both diameters, which is within 0.001, so they still merge.
// The exact comparisons then show that the values of the second piece are taken over unchanged,
// not averaged.
TEST(CoaxialPieceMerging, TheClosingPieceGivesTheDiameters) {
  HoleStore holes;
  ASSERT_EQ(Merged({{0, 180, 0, 10, 10, 4}, {180, 360, 0, 10, 10.0004, 4.0004}}, holes), 1u);
  EXPECT_EQ(holes.begin()->d0, 10.0004);
  EXPECT_EQ(holes.begin()->d1, 4.0004);
}

class HoleStagesTest : public PlanDatabaseTest {
protected:
  // The drilling plans are registered before one is created by its type number. Its outputs are
  // made with an evaluator on a separate bare plan, and the evaluator under test is set up only
  // once they exist.
  HoleStagesTest() {
    RegisterDrillingPlans();
    plan = Create(CDetectHolesPlan::kTypeNumber);
    const CEntityKey helper = Create(kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(helperEvaluator)); });
    evaluator = std::make_unique<EvaDetectHolesPlan>(&db, plan, nullptr);
  }
  // Uses the tolerances of the evaluator rather than kTolerances, so that the candidates and the
  // stages judge by the same values.
  HoleCandidate Hole(const CVector3d& a, const CVector3d& b, double d0, double d1) {
    return BuildHoleCandidate(&evaluator->Tolerances(), {}, true, a, b, d0, d1);
  }
  // Both passes, as the run makes them.
  std::size_t Combine(const std::vector<HoleCandidate>& line, HoleStore& out, EntityList& composites) {
    // The first pass reads `source` and leaves what it did not combine in `intermediate`; the
    // second takes that up with the flag turned round. The counter and the composites run on
    // through both, so `out` holds just the holes that neither pass used.
    HoleStore source, intermediate;
    for (const HoleCandidate& c : line) source.insert(c);
    std::int32_t counter = 0;
    CombineSteppedHoles(*evaluator, source, true, counter, composites, intermediate);
    CombineSteppedHoles(*evaluator, intermediate, false, counter, composites, out);
    return static_cast<std::size_t>(composites.GetCount());
  }
  std::vector<double> Diameters(CEntityKey composite) {
    const CTypedDtbObjectPtrR<CCompositeHoleData> hole(&db, composite, true);
    std::vector<double> d;
    // Diameters are indexed two to a section, and the even index gives the one at the first end of
    // the hole: a point stored from 0.1 to 6 lists 0.1, one stored from 10 to 0.1 lists 10.
    for (int i = 0; i < hole->GetSectionCount(); ++i) d.push_back(hole->GetSectionDiameter(2 * i));
    return d;
  }
  CEntityKey plan;
  std::unique_ptr<EvaDetectHolesPlan> evaluator;
};

// The two counterbore rows differ only in the direction of the bore. Stored from 0 to 15 its end B
// meets the wide hole and they combine; stored from 15 to 0 its end A does, and both pass on.
// Equal diameters make no step and pass on too.
TEST_F(HoleStagesTest, SteppedHolesBecomeCompositesAndEveryOtherHolePassesOnce) {
  const struct {
    const char* name;
    std::vector<HoleCandidate> line;
    std::size_t composites, passed;
    std::vector<double> diameters;
  } cases[] = {
      {"one hole", {Hole({0, 0, 0}, {0, 0, 10}, 6, 6)}, 0, 1, {}},
      {"cylinder into a drill point", {Hole({0, 0, 20}, {0, 0, 8}, 10, 10), Hole({0, 0, 8}, {0, 0, 5}, 10, 0.1)}, 1, 0,
       {10, 10}},
      {"counterbore, narrower B at the joint",
       {Hole({0, 0, 15}, {0, 0, 20}, 20, 20), Hole({0, 0, 0}, {0, 0, 15}, 10, 10)}, 1, 0, {20, 10}},
      {"counterbore, narrower A at the joint",
       {Hole({0, 0, 15}, {0, 0, 20}, 20, 20), Hole({0, 0, 15}, {0, 0, 0}, 10, 10)}, 0, 2, {}},
      {"equal diameters", {Hole({0, 0, 15}, {0, 0, 20}, 10, 10), Hole({0, 0, 0}, {0, 0, 15}, 10, 10)}, 0, 2, {}},
      {"a duplicate passes on",
       {Hole({0, 0, 15}, {0, 0, 20}, 20, 20), Hole({0, 0, 15}, {0, 0, 20}, 20, 20), Hole({0, 0, 0}, {0, 0, 15}, 10, 10)},
       1, 1, {20, 10}},
      // Counterbore, bore and drill point: the walk comes back to the point after taking it as a section, and to
      // a third hole it looked at and passed on; neither is listed again.
      {"three sections",
       {Hole({0, 0, 15}, {0, 0, 20}, 12, 12), Hole({0, 0, 5}, {0, 0, 15}, 6, 6), Hole({0, 0, 3}, {0, 0, 5}, 0.1, 6)},
       1, 0, {12, 6, 0.1}},
      {"a third hole looked at and passed on",
       {Hole({0, 0, 15}, {0, 0, 20}, 12, 12), Hole({0, 0, 5}, {0, 0, 15}, 6, 6), Hole({0, 0, 3}, {0, 0, 5}, 6, 6)},
       1, 1, {12, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HoleStore out;
    EntityList composites(false);
    EXPECT_EQ(Combine(c.line, out, composites), c.composites);
    EXPECT_EQ(out.size(), c.passed);
    if (!c.diameters.empty() && composites.GetCount() == 1) {
      EXPECT_EQ(Diameters(composites[0]), c.diameters);
    }
  }
}

// Material between two heights along the z axis lines: what the tessellation probe would meet.
class SlabProbe : public CHoleProbe {
public:
  SlabProbe(double bottom, double top, bool any = true) : bottom_(bottom), top_(top), any_(any) {}
  // `d` points back towards the viewer: with d.z > 0 the slab is seen from above and met at its
  // top, which is 8 for the blind holes. A look that meets nothing runs on far past the other
  // side, to -2e10.
  CVector3d FirstMaterial(const CVector3d& at, const CVector3d& d, double, double) override {
    if (!any_) return {at.x, at.y, d.z > 0 ? -2e10 : 2e10};
    return {at.x, at.y, d.z > 0 ? top_ : bottom_};
  }

private:
  double bottom_, top_;
  bool any_;
};

// The axis written points out of the open end. A cylinder through the plate is written once from
// each end, at z = 0 with axis -1 and at z = 20 with axis 1; a conical one only from its wide end.
// A blind hole comes out the same whichever way it was stored.
TEST_F(HoleStagesTest, ThroughHolesOpenAtBothEndsAndBlindHolesAtOne) {
  struct Written {
    double topZ, axisZ;
    bool through;
  };
  const struct {
    const char* name;
    HoleCandidate hole;
    double bottom, top;  // the material the line meets from below and from above
    bool material;
    std::vector<Written> written;
  } cases[] = {
      // Through a plate the probes meet nothing on the line itself: they pass beyond both ends.
      {"plate hole", Hole({0, 0, 0}, {0, 0, 20}, 8, 8), 0, 0, false, {{0, -1, true}, {20, 1, true}}},
      {"blind hole open at the top", Hole({0, 0, 20}, {0, 0, 8}, 6, 6), 0, 8, true, {{20, 1, false}}},
      {"blind hole stored the other way", Hole({0, 0, 8}, {0, 0, 20}, 6, 6), 0, 8, true, {{20, 1, false}}},
      {"conical through hole wider at A", Hole({0, 0, 20}, {0, 0, 0}, 10, 6), 0, 0, false, {{20, 1, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SlabProbe probe(c.bottom, c.top, c.material);
    HoleLineGroup group;
    group.insert(c.hole);
    HoleDirectionStore directions;
    std::int32_t counter = 0;
    ClassifyThroughBlind(*evaluator, probe, group, counter, directions);
    ASSERT_EQ(directions.size(), c.written.size());
    std::size_t i = 0;
    for (const auto& [direction, key] : directions) {
      (void)direction;
      const CTypedDtbObjectPtrR<CHoleData> hole(&db, key, true);
      const Written* expected = nullptr;
      // Entries are matched by the height of their top centre, so the test does not depend on the
      // order in which the store keeps its directions.
      for (const Written& w : c.written)
        if (std::abs(w.topZ - hole->GetTopCentre().z) < 1e-9) expected = &w;
      ASSERT_NE(expected, nullptr) << hole->GetTopCentre().z;
      EXPECT_EQ(hole->GetAxis().z, expected->axisZ);
      EXPECT_EQ(hole->IsThrough(), expected->through);
      ++i;
    }
  }
}

}  // namespace
