// The constant-stepover evaluators over a flat plate: rings of a circle against their closed form, the ring
// limits, a boundary that splits into three pockets, the 3D first offsets and their retries, and rings grown
// from another plan's passes.

#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/Plans/ConstantStepoverFixture.h"
#include "Runtime/SystemQueries.h"
#include "tests/Plans/MillFragFixture.h"
#include "tests/Plans/StageRecorder.h"
#include "Runtime/Ids.h"

namespace constant_stepover_test {
namespace {

// Over a flat plate ring k of a circular boundary of radius R lies k stepovers inside it: every stored point
// at R - k s from the centre, each ring within the engine's tolerance of the one it was offset from (so
// within k + 1 tolerances of the closed form), and preceded by that ring and nothing else.
TEST_F(ConstantStepoverTest, RingsOfACircleLieWholeStepoversInside) {
  const double R = 20.0, s = 1.0;
  const CEntityKey boundaries = BoundaryPlan({Circle(50, 50, R)});
  const CEntityKey plan = Plan(5132, boundaries);
  const std::vector<Ring> rings = Run<EvaConstantStepoverPassesFrom2DBoundariesPlan>(plan);
  ASSERT_GE(rings.size(), static_cast<std::size_t>(R / s) - 1);
  for (std::size_t k = 0; k < rings.size(); ++k) {
    SCOPED_TRACE(k);
    const Ring& ring = rings[k];
    EXPECT_EQ(ring.order, static_cast<std::int32_t>(k));
    ASSERT_FALSE(ring.points.empty());
    double worst = 0.0;
    for (const CVector3f& p : ring.points) {
      worst = std::max(worst, std::fabs(std::hypot(p.x - 50.0, p.y - 50.0) - (R - k * s)));
      EXPECT_NEAR(p.z, 0.0, 1e-4);
    }
    EXPECT_LE(worst, (k + 1) * 0.002);
    if (k == 0)
      EXPECT_TRUE(ring.before.empty());
    else
      EXPECT_EQ(ring.before, std::set<std::int32_t>{static_cast<std::int32_t>(k - 1)});
  }
  // The last ring is the smallest one that fits.
  EXPECT_LE(R - (rings.size() - 1) * s, 2.0 * s);
}

// With the ring limit on, a 2D front makes its start ring and N rings; with N 0 the weight stays 1 and the
// front ends after the first ring it stores. Off, the number of rings is not limited.
TEST_F(ConstantStepoverTest, RingLimitOfTheBoundaryPlans) {
  struct Case {
    const char16_t* limit;
    const char16_t* count;
    std::size_t rings2D;
  };
  const Case cases[] = {
      {u"true", u"0", 1}, {u"true", u"1", 2}, {u"true", u"2", 3}, {u"true", u"4", 5},
  };
  const CEntityKey boundaries = BoundaryPlan({Circle(50, 50, 10.0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << CString(c.limit).ToUtf8() << " count " << CString(c.count).ToUtf8());
    const CEntityKey flat = Plan(5132, boundaries);
    Set(flat, ParameterId::MachConstLimitOffsets, c.limit);
    Set(flat, ParameterId::MachConstNumberOfOffsets, c.count);
    EXPECT_EQ(Run<EvaConstantStepoverPassesFrom2DBoundariesPlan>(flat).size(), c.rings2D);
  }
  const CEntityKey unlimited = Plan(5132, boundaries);
  EXPECT_GE(Run<EvaConstantStepoverPassesFrom2DBoundariesPlan>(unlimited).size(), 9u);
}

// Three 10 mm squares joined by corridors narrower than two stepovers: the first ring inside the boundary
// parts into three pockets, the front goes on in the first and spawns one front for each of the others, and
// every later ring follows the ring of its own pocket.
TEST_F(ConstantStepoverTest, ABoundaryPartingIntoThreePocketsLeavesThreeFronts) {
  const double y0 = 30.0, y1 = 40.0, c0 = 34.4, c1 = 35.6;
  const CEntityKey boundaries = BoundaryPlan({Polygon({{10, y0}, {20, y0}, {20, c0}, {30, c0}, {30, y0}, {40, y0},
                                                       {40, c0}, {50, c0}, {50, y0}, {60, y0}, {60, y1}, {50, y1},
                                                       {50, c1}, {40, c1}, {40, y1}, {30, y1}, {30, c1}, {20, c1},
                                                       {20, y1}, {10, y1}})});
  const CEntityKey plan = Plan(5132, boundaries);
  const std::vector<Ring> rings = Run<EvaConstantStepoverPassesFrom2DBoundariesPlan>(plan);
  EXPECT_EQ(LoggedCount(u"Possible spawning offset pockets: 3"), 1);
  const auto pocketOf = [](const Ring& r) { return static_cast<int>((r.Centroid().x - 10.0) / 20.0); };
  ASSERT_GE(rings.size(), 4u);
  // The outline, then one ring per pocket offset from it.
  std::map<std::int32_t, const Ring*> byOrder;
  for (const Ring& r : rings) byOrder[r.order] = &r;
  std::set<int> firstPockets;
  for (const Ring& r : rings) {
    if (r.order == 0) continue;
    const std::int32_t from = *r.before.begin();
    ASSERT_EQ(r.before.size(), 1u);
    if (from == 0) {
      firstPockets.insert(pocketOf(r));
      continue;
    }
    // A ring inside a pocket follows the ring before it in the same pocket.
    EXPECT_EQ(pocketOf(*byOrder.at(from)), pocketOf(r)) << r.order;
  }
  EXPECT_EQ(firstPockets, (std::set<int>{0, 1, 2}));
  // Every pocket runs its rings down to the centre: 5 mm half-width at 1 mm gives four or five each.
  for (int pocket = 0; pocket < 3; ++pocket) {
    const auto n = std::count_if(rings.begin(), rings.end(), [&](const Ring& r) { return r.order > 0 && pocketOf(r) == pocket; });
    EXPECT_GE(n, 4) << pocket;
    EXPECT_LE(n, 5) << pocket;
  }
}

// Rings grown from another plan's closed pass: the input pass is written out first, and the area left parts
// into the inside and the outside of the pass, each running by default five rings, every ring following the
// one before it on its side.
TEST_F(ConstantStepoverTest, PassesPlanGrowsItsRingsFromTheInputPasses) {
  const CEntityKey region = BoundaryPlan({Polygon({{20, 20}, {80, 20}, {80, 80}, {20, 80}})});
  const CEntityKey plan = PassesPlan(region, {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}});
  const std::vector<Ring> rings = Run<EvaConstantStepoverPassesFromPassesPlan>(plan);
  ASSERT_EQ(rings.size(), 11u);
  EXPECT_TRUE(rings[0].before.empty());
  const auto inside = [](const Ring& r) {
    const CVector2d c = r.Centroid();
    return std::fabs(c.x - 50.0) < 1.0 && std::fabs(c.y - 50.0) < 1.0 &&
           std::all_of(r.points.begin(), r.points.end(), [](const CVector3f& p) {
             return std::fabs(p.x - 50.0) < 10.0 && std::fabs(p.y - 50.0) < 10.0;
           });
  };
  std::map<std::int32_t, const Ring*> byOrder;
  for (const Ring& r : rings) byOrder[r.order] = &r;
  int insideRings = 0;
  for (const Ring& r : rings) {
    if (r.order == 0) continue;
    ASSERT_EQ(r.before.size(), 1u) << r.order;
    const std::int32_t from = *r.before.begin();
    if (from != 0) {
      EXPECT_EQ(inside(*byOrder.at(from)), inside(r)) << r.order;
    }
    insideRings += inside(r) ? 1 : 0;
  }
  EXPECT_EQ(insideRings, 5);
}

// Drive boundaries other than the constraint boundaries: the rings are grown from the drive square and trimmed
// to the constraint region (a square across its side, a square inside it, a circle, a square with a square
// hole). Every point of every stored frag lies inside the constraint region and on a ring of the drive square
// (a whole number of stepovers inside it), and the kept pieces reach the region's edge.
TEST_F(ConstantStepoverTest, RingsTrimmedToOtherConstraintBoundariesStayInsideThem) {
  const double d0 = 20.0, d1 = 80.0;
  const auto square = [](double lo, double hi) {
    return [lo, hi](const CVector3d& p) { return std::min({p.x - lo, hi - p.x, p.y - lo, hi - p.y}); };
  };
  struct Case {
    const char* name;
    std::function<std::vector<CEntityKey>()> boundaries;
    // Signed distance to the constraint region's edge, positive inside.
    std::function<double(const CVector3d&)> inside;
  };
  const auto squareFrag = [&](double lo, double hi) { return Polygon({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}); };
  const Case cases[] = {
      {"across a side", [&] { return std::vector<CEntityKey>{squareFrag(45, 95)}; }, square(45, 95)},
      {"inside", [&] { return std::vector<CEntityKey>{squareFrag(45, 75)}; }, square(45, 75)},
      {"circle", [&] { return std::vector<CEntityKey>{Circle(50, 50, 15)}; },
       [](const CVector3d& p) { return 15.0 - std::hypot(p.x - 50.0, p.y - 50.0); }},
      {"square with a hole", [&] { return std::vector<CEntityKey>{squareFrag(30, 70), squareFrag(45, 55)}; },
       [&](const CVector3d& p) { return std::min(square(30, 70)(p), -square(45, 55)(p)); }},
  };
  const CEntityKey drive = BoundaryPlan({squareFrag(d0, d1)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey plan = Plan(5132, drive, BoundaryPlan(c.boundaries()));
    Run<EvaConstantStepoverPassesFrom2DBoundariesPlan>(plan);
    const auto frags = OutputFragPoints(plan);
    ASSERT_FALSE(frags.empty());
    constexpr double kTol = 2e-3;
    double nearestEdge = 1e9;
    for (std::size_t f = 0; f < frags.size(); ++f) {
      SCOPED_TRACE(f);
      ASSERT_FALSE(frags[f].empty());
      for (const CVector3d& p : frags[f]) {
        const double in = c.inside(p);
        ASSERT_GE(in, -kTol) << p.x << "," << p.y;
        nearestEdge = std::min(nearestEdge, in);
        const double ring = square(d0, d1)(p);
        ASSERT_GE(ring, -kTol) << p.x << "," << p.y;
        EXPECT_NEAR(ring, std::round(ring), 0.01) << p.x << "," << p.y;
      }
    }
    EXPECT_LT(nearestEdge, 0.05);
  }
}

// The ratio of the ring records: 0 for 2D stepovers, else horizontal over vertical.
TEST_F(ConstantStepoverTest, RingRecordRatioFollowsTheStepovers) {
  struct Case {
    const char16_t* flat;
    const char16_t* vertical;
    double ratio;
  };
  const CEntityKey boundaries = BoundaryPlan({Circle(50, 50, 10.0)});
  for (const Case& c : {Case{u"true", u"1", 0.0}, Case{u"false", u"1", 1.0}, Case{u"false", u"0.5", 2.0}}) {
    const CEntityKey plan = Plan(5132, boundaries);
    Set(plan, ParameterId::MachConstStepover2D, c.flat);
    Set(plan, ParameterId::MachConstStepoverVertical, c.vertical);
    EvaConstantStepoverPassesFrom2DBoundariesPlan eva(&db, plan, nullptr);
    EXPECT_EQ(eva.stepoverStep.params.zScale, c.ratio);
  }
}

// Outputs: a boundary plan without drive boundaries is driven by its constraint boundaries, and so its
// trimming to boundaries defaults to off; the passes plan adds a boundary collection.
TEST_F(ConstantStepoverTest, CreatingOutputsFillsMissingDriveBoundaries) {
  EvaPlan helper(&db, Create(kBarePlanType));
  const CEntityKey boundaries = BoundaryPlan({Circle(50, 50, 10.0)});
  for (const std::int32_t type : {5132, 5189}) {
    const CEntityKey plan = Create(type);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::ConstraintBoundaries, boundaries);
      ASSERT_TRUE(p.CreateOutputs(helper));
      EXPECT_EQ(p.GetInputKey(ParameterId::DriveBoundaries), boundaries) << type;
      ASSERT_EQ(p.Outputs().size(), 1u);
      EXPECT_EQ(db.GetEntityTypeNumber(p.GetOutputKey(ParameterId::MachiningPasses)), CollectionType::MachiningPasses);
    });
    bool trim = true;
    EvaPlan eva(&db, plan);
    ASSERT_TRUE(eva.GetParameter(ParameterId::EnableTrimToBoundaries, trim));
    EXPECT_FALSE(trim) << type;
  }
  const CEntityKey passes = Create(5133);
  Edit(passes, [&](CPlanBase& p) {
    ASSERT_TRUE(p.CreateOutputs(helper));
    ASSERT_EQ(p.Outputs().size(), 2u);
    EXPECT_EQ(db.GetEntityTypeNumber(p.GetOutputKey(ParameterId::Boundaries)), CollectionType::Boundary);
  });
}

// Several drive boundaries are nested into regions: two circles apart are two regions, each grown from its own
// circle; a circle round a smaller one is one region whose rings come in from the outer circle and out from
// the inner one. Every ring point lies inside its region a whole number of stepovers from the region's edge,
// and every ring follows a ring of its own region.
TEST_F(ConstantStepoverTest, SeveralDriveBoundariesAreNestedIntoRegions) {
  struct Disc {
    double cx, cy, r;
  };
  struct Case {
    const char* name;
    std::vector<Disc> discs;
    std::size_t fewestRings;
  };
  const Case cases[] = {
      {"two circles apart", {{30, 50, 10}, {70, 50, 10}}, 16},
      {"a circle round a smaller one", {{50, 50, 20}, {50, 50, 6}}, 6},
      {"a ring and a circle apart", {{35, 50, 15}, {35, 50, 5}, {75, 50, 8}}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CEntityKey> frags;
    for (const Disc& d : c.discs) frags.push_back(Circle(d.cx, d.cy, d.r));
    const CEntityKey plan = Plan(5132, BoundaryPlan(frags));
    const std::vector<Ring> rings = Run<EvaConstantStepoverPassesFrom2DBoundariesPlan>(plan);
    ASSERT_GE(rings.size(), c.fewestRings);
    // In the region of the outermost circle holding the point when strictly inside an odd number of circles or
    // on one of them; -1 elsewhere.
    const auto regionOf = [&](const CVector3f& p) {
      int strictly = 0, outer = -1;
      bool onEdge = false;
      for (std::size_t i = 0; i < c.discs.size(); ++i) {
        const Disc& d = c.discs[i];
        const double r = std::hypot(p.x - d.cx, p.y - d.cy);
        if (r < d.r - 0.01) ++strictly;
        if (std::fabs(r - d.r) <= 0.01) onEdge = true;
        if (r < d.r + 0.01 && (outer < 0 || d.r > c.discs[static_cast<std::size_t>(outer)].r)) outer = static_cast<int>(i);
      }
      return strictly % 2 == 1 || onEdge ? outer : -1;
    };
    std::map<std::int32_t, int> ringRegion;
    for (const Ring& ring : rings) {
      SCOPED_TRACE(ring.order);
      ASSERT_FALSE(ring.points.empty());
      const int region = regionOf(ring.points.front());
      ASSERT_GE(region, 0);
      ringRegion[ring.order] = region;
      for (const CVector3f& p : ring.points) {
        EXPECT_EQ(regionOf(p), region) << p.x << "," << p.y;
        double edge = 1e9;
        for (const Disc& d : c.discs) edge = std::min(edge, std::fabs(std::hypot(p.x - d.cx, p.y - d.cy) - d.r));
        EXPECT_NEAR(edge, std::round(edge), 0.03) << p.x << "," << p.y;
      }
    }
    std::set<int> started;
    for (const Ring& ring : rings) {
      if (ring.before.empty()) {
        EXPECT_TRUE(started.insert(ringRegion[ring.order]).second) << "one start ring per region";
        continue;
      }
      for (const std::int32_t from : ring.before) EXPECT_EQ(ringRegion[from], ringRegion[ring.order]) << ring.order;
    }
    std::set<int> outers;
    for (const auto& [order, region] : ringRegion) outers.insert(region);
    EXPECT_EQ(started, outers);
  }
}

// The passes plan trims each ring to its own region: an input pass reaching across two constraint squares is
// written once for each region, and the stored frags of it and of every ring grown from it lie inside the
// region they were made for, in both regions.
TEST_F(ConstantStepoverTest, PassesPlanTrimsEachRingToItsRegion) {
  const auto inA = [](const CVector3d& p) { return p.x >= 10 - 2e-3 && p.x <= 40 + 2e-3 && p.y >= 10 - 2e-3 && p.y <= 40 + 2e-3; };
  const auto inB = [](const CVector3d& p) { return p.x >= 60 - 2e-3 && p.x <= 90 + 2e-3 && p.y >= 10 - 2e-3 && p.y <= 40 + 2e-3; };
  const CEntityKey regions = BoundaryPlan({Polygon({{10, 10}, {40, 10}, {40, 40}, {10, 40}}),
                                           Polygon({{60, 10}, {90, 10}, {90, 40}, {60, 40}})});
  const CEntityKey plan = PassesPlan(regions, {{20, 20, 0}, {80, 20, 0}, {80, 30, 0}, {20, 30, 0}});
  Run<EvaConstantStepoverPassesFromPassesPlan>(plan);
  const auto frags = OutputFragPoints(plan);
  int a = 0, b = 0;
  for (const auto& frag : frags) {
    ASSERT_FALSE(frag.empty());
    const bool first = inA(frag.front());
    for (const CVector3d& p : frag) ASSERT_TRUE(first ? inA(p) : inB(p)) << p.x << "," << p.y;
    (first ? a : b) += 1;
  }
  EXPECT_GE(a, 2);
  EXPECT_GE(b, 2);
}

// The run's stages end at the plan's fractions; without the shaft profile there is no fourth stage and the
// progress ends at nine tenths.
TEST_F(ConstantStepoverTest, WithoutTheShaftProfileTheRunEndsAtNineTenths) {
  const CEntityKey boundaries = BoundaryPlan({Circle(50, 50, 5.0)});
  plan_test::StageRecorder status;
  Run<EvaConstantStepoverPassesFrom2DBoundariesPlan>(Plan(5132, boundaries), &status);
  const std::vector<int> top = status.Children(-1);
  ASSERT_EQ(top.size(), 3u);
  const int ids[] = {39000, 39023, 39024};
  const float ends[] = {0.05f, 0.1f, 0.9f};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(status[top[i]].id, ids[i]);
    EXPECT_FLOAT_EQ(status[top[i]].to, ends[i]);
  }
  // The run's own reports stop at 90 and never go back; closing the run's scope reports the rest.
  ASSERT_GE(status.percents.size(), 2u);
  EXPECT_EQ(status.percents.back(), 100);
  EXPECT_EQ(*std::max_element(status.percents.begin(), status.percents.end() - 1), 90);
  EXPECT_TRUE(std::is_sorted(status.percents.begin(), status.percents.end()));
}

// Stops the run at its first look once the set-up's stage is open: the model's own set-up runs first.
class StopInTheSetUp : public plan_test::StageRecorder {
public:
  bool IsStopRequested() override { return setUpOpen_; }
  void StageOpened(const CProgressScope& parent, const CProgressScope& stage, int id) noexcept override {
    StageRecorder::StageOpened(parent, stage, id);
    if (id == 39000) setUpOpen_ = true;
  }

private:
  bool setUpOpen_ = false;
};

// A stepover that would make more offsets than the machine holds over a circle 20,000 mm across is refused
// with its message, naming the stepover and the count (through entry in a tenth of a second: the check comes
// before the boundaries' tool boxes, which alone take seconds there). The same circle at a sane stepover is
// not refused: it starts its set-up and is stopped there.
TEST_F(ConstantStepoverTest, AStepoverTooFineForTheMachineIsRefusedBeforeTheBoxesAreBuilt) {
  const auto previous = SetMemoryBudgetFunction([]() -> std::uint64_t { return 1ull << 30; });
  const CEntityKey boundaries = BoundaryPlan({Circle(10000, 10000, 10000)});
  const struct {
    const char16_t* stepover;
    bool refused;
  } cases[] = {{u"0.0001", true}, {u"2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.stepover).ToUtf8());
    const CEntityKey plan = Plan(5132, boundaries);
    Set(plan, ParameterId::MachConstStepoverHorizontal, c.stepover);
    StopInTheSetUp stop;
    const std::string text = FailureText([&] {
                               Run<EvaConstantStepoverPassesFrom2DBoundariesPlan>(plan, c.refused ? nullptr : &stop);
                             }).ToUtf8();
    if (c.refused) {
      EXPECT_EQ(text,
                "MachConstStepoverHorizontal 0.0001 would make 100000000 offsets: more than the 1048576 this "
                "machine can hold. Nothing was computed.");
    } else {
      EXPECT_EQ(text.find("would make"), std::string::npos) << text;
    }
  }
  SetMemoryBudgetFunction(previous);
}

}  // namespace
}  // namespace constant_stepover_test
