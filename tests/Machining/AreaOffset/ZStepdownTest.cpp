#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Machining/ZLevelTestSupport.h"

namespace {

using zlevel_testing::Block;
using zlevel_testing::Hemisphere;
using zlevel_testing::Triangle;
using zlevel_testing::ZLevelFixture;

class ZStepdown : public ZLevelFixture {
protected:
  // A single far-off post, so that the level regions stay empty where the tests look.
  void MakePlainState() {
    MakeState(Block(40, 41, 40, 41, 1), CCutterShape(1, 0), 50, 1);
    state->parameters.Stepdown = 1;
  }
  void Step() {
    CProgressScope silent = CProgressScope::ConstructSilent();
    state->currentLevel = state->levels.begin();
    state->StepDownLevel(silent);
  }
};

// The nominal next height: the first step to the top, nominal steps far from the bottom, the last few divided
// evenly, no movement at the bottom, and the step within the tolerance above it that used to divide by zero.
TEST_F(ZStepdown, NominalNextHeightTable) {
  struct Case {
    const char* name;
    bool first;
    double z0, lo, hi, stepdown;
    int even;
    double tolerance;
    double next;
    bool lastStep;
  };
  const Case cases[] = {
      {"first step goes to the top whatever the stepdown", true, 3, 0, 10, 4, 3, 0, 10, false},
      {"first step on a range of no height is the last", true, 3, 5, 5, 4, 3, 0, 5, true},
      {"2.5 steps above with three even steps: a third", false, 2.5, 0, 10, 1, 3, 1e-9, 2.5 * 2 / 3, false},
      {"2.5 steps above with two even steps: nominal", false, 2.5, 0, 10, 1, 2, 1e-9, 1.5, false},
      {"far above: nominal", false, 9, 0, 10, 2, 1, 0, 7, false},
      {"at the bottom: no movement", false, 0, 0, 10, 1, 0, 0, 0, false},
      {"at the bottom, even steps 3: no movement", false, 0, 0, 10, 1, 3, 0, 0, false},
      {"one step left with no even steps: to the bottom", false, 0.7, 0, 10, 1, 0, 0, 0, true},
      {"within the tolerance above the bottom: to the bottom", false, 0.004, 0, 10, 1, 2, 0.01, 0, true},
      {"within the tolerance above, no even steps", false, 0.004, 0, 10, 1, 0, 0.01, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MakePlainState();
    CZLevelParameters& p = state->parameters;
    p.PosZLo = k.lo;
    p.PosZHi = k.hi;
    p.Stepdown = k.stepdown;
    p.StepDownEvenLastSteps = k.even;
    state->inflexionTolerance = k.tolerance;
    state->inflexionOn = false;
    CZLevel& level = First();
    level.z = level.zCopy = k.z0;
    level.firstLevel = k.first;
    level.lastStep = !k.lastStep;
    Step();
    EXPECT_NEAR(level.z, k.next, 1e-12);
    EXPECT_EQ(level.zCopy, level.z);
    EXPECT_EQ(level.lastStep, k.lastStep);
    EXPECT_FALSE(level.firstLevel);
  }
}

TEST_F(ZStepdown, AStepdownThatIsNotPositiveIsRefused) {
  for (const double stepdown : {0.0, -1.0, std::nan("")}) {
    MakePlainState();
    state->parameters.Stepdown = stepdown;
    First().firstLevel = false;
    First().z = 5;
    try {
      Step();
      ADD_FAILURE() << stepdown;
    } catch (const CException& e) {
      CString text;
      e.GetMessageText(text);
      EXPECT_NE(text.Find(u"Generic algorithm failure."), -1);
    }
  }
}

// A fixed step fills the level at the new height less the tool thickness and logs it; the box gets the step's
// height band.
TEST_F(ZStepdown, FixedStepFillsAtTheToolTipAndLogs) {
  MakeState(Block(-5, 5, -5, 5, 4), CCutterShape(1, 0), 10, 0.5f);
  CZLevelParameters& p = state->parameters;
  p.PosZLo = 0;
  p.PosZHi = 10;
  p.Stepdown = 3;
  p.ToolThicknessZ = 0.5;
  p.ToolHolderThickness = 2;
  p.StepDownEvenLastSteps = 0;
  p.AdaptiveStepdown = true;  // no results yet: the first level is never stepped adaptively
  p.AdaptiveStepDownMin = 0.1;
  PlaceLevel(6);
  Step();
  CZLevel& level = First();
  EXPECT_DOUBLE_EQ(level.z, 3);
  EXPECT_DOUBLE_EQ(level.zLevel, 2.5);
  // The block stands above the tip: its region grown by the radius covers the fibre through its middle.
  const CWeaveFibreSet& x = level.families[0];
  const CWeaveFibre& middle = x[x.NearestFibre(0)];
  ASSERT_EQ(middle.intervals.size(), 1u);
  EXPECT_NEAR(middle.intervals[0].lo, -6, 1e-5);
  EXPECT_NEAR(middle.intervals[0].hi, 6, 1e-5);
  EXPECT_FLOAT_EQ(level.box.zmin, 2.5f);
  EXPECT_FLOAT_EQ(level.box.zmax, 8.0f);  // 6 + cutter height 0 + holder 2
  EXPECT_EQ(LinesStartingWith(u"non-adaptive Stepdown 3 to 3").size(), 1u);
}

// With inflexion on, a nominal height on a flat moves up to keep the scanner margin from it; with the last
// step it keeps the bottom tolerance instead.
TEST_F(ZStepdown, InflexionKeepsTheMarginFromAStepsFlats) {
  struct Case {
    const char* name;
    double z0, lo, flat;
    bool lastStep;
  };
  const Case cases[] = {{"nominal step onto the flat", 9, 0, 5, false},
                        {"last step onto the flat at the bottom", 5.5, 5, 5, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A stepped block: a wide flat at 5 and a narrow top at 8.
    std::vector<Triangle> part = Block(-6, 6, -6, 6, 5);
    const std::vector<Triangle> top = Block(-2, 2, -2, 2, 8);
    part.insert(part.end(), top.begin(), top.end());
    MakeState(part, CCutterShape(1, 0), 10, 0.5f);
    CZLevelParameters& p = state->parameters;
    p.PosZLo = k.lo;
    p.PosZHi = 10;
    p.Stepdown = 4;
    p.StepDownEvenLastSteps = 0;
    p.StepDownInflexionGradient = 0.1;
    state->SetStepdownTolerances(0.2, 0.01, 0.003, false);
    ASSERT_DOUBLE_EQ(state->inflexionTolerance, 0.04);
    ASSERT_TRUE(state->inflexionOn);
    PlaceLevel(k.z0);
    Step();
    const double keep = k.lastStep ? state->bottomTolerance : state->scannerMargin;
    EXPECT_EQ(First().lastStep, k.lastStep);
    // The flats of the part lie at 5 and 8 (brute force: the tops of the two blocks).
    for (const double flat : {5.0, 8.0}) EXPECT_GE(std::fabs(First().z - flat), keep - 1e-9);
    EXPECT_GT(First().z, k.flat);
    EXPECT_LE(First().z, k.flat + 2 * state->inflexionTolerance);
  }
}

// The adaptive step on a dome under a flat cutter: the region at tip height h is the disc of radius
// R + sqrt(rho^2 - h^2). The level goes down to where that radius exceeds the one a minimal step down by the
// allowed difference.
class ZStepdownAdaptive : public ZStepdown {
protected:
  static constexpr double rho = 20, R = 3, z0 = 15, minStep = 0.5, spacing = 0.2;
  static double Radius(double h) { return R + std::sqrt(rho * rho - h * h); }

  void MakeDome(double diff, double stepdown) {
    MakeState(Hemisphere(rho, 24, 48), CCutterShape(R, 0), 26, float(spacing));
    CZLevelParameters& p = state->parameters;
    p.PosZLo = 0;
    p.PosZHi = 25;
    p.Stepdown = stepdown;
    p.StepDownEvenLastSteps = 0;
    p.AdaptiveStepdown = true;
    p.AdaptiveStepDownMin = minStep;
    p.AdaptiveStepDownPrecision = 0.01;
    p.AdaptiveStepDownDiff = diff;
    PlaceLevel(z0);
    First().results.emplace_back();
    First().lastStep = true;
  }
};

TEST_F(ZStepdownAdaptive, BisectionEndsWhereTheRegionGrowsByTheAllowedDifference) {
  const double diff = 2;
  MakeDome(diff, 10);
  Step();
  const CZLevel& level = First();
  const double a = z0 - minStep;
  // The closed-form depth: sqrt(rho^2 - h^2) = sqrt(rho^2 - a^2) + diff.
  const double grown = std::sqrt(rho * rho - a * a) + diff;
  const double expected = std::sqrt(rho * rho - grown * grown);
  EXPECT_LT(level.z, a);
  EXPECT_GT(level.z, 5.0);
  // Within the precision (times the slope of the radius there) and a weave spacing or two of radius.
  const double slope = expected / grown;
  EXPECT_NEAR(Radius(level.z) - Radius(a), diff, 2 * spacing + slope * 0.01);
  EXPECT_EQ(level.zCopy, level.z);
  EXPECT_FALSE(level.lastStep);
  EXPECT_DOUBLE_EQ(level.zLevel, level.z);
  // The level's region is the one at its new height: the fibre through the centre spans the disc.
  const CWeaveFibreSet& x = level.families[0];
  const CWeaveFibre& middle = x[x.NearestFibre(0)];
  ASSERT_EQ(middle.intervals.size(), 1u);
  EXPECT_NEAR(middle.intervals[0].hi, Radius(level.z), 0.1);
  EXPECT_TRUE(LinesStartingWith(u"Stepdown").empty());
}

TEST_F(ZStepdownAdaptive, FullStepStandsWhenItDeviatesLittle) {
  MakeDome(100, 3);
  Step();
  EXPECT_DOUBLE_EQ(First().z, 12);
  EXPECT_TRUE(First().lastStep == false);
  EXPECT_EQ(LinesStartingWith(u"Normal Stepin: ").size(), 1u);
}

TEST_F(ZStepdownAdaptive, EveryHeightDeviatingEndsOneMinimalStepDown) {
  MakeDome(1e-4, 10);
  Step();
  EXPECT_DOUBLE_EQ(First().z, z0 - minStep);
  EXPECT_FALSE(First().lastStep);
  const CWeaveFibreSet& x = First().families[0];
  EXPECT_NEAR(x[x.NearestFibre(0)].intervals.at(0).hi, Radius(z0 - minStep), 0.1);
}

TEST_F(ZStepdownAdaptive, AStepNoLargerThanTheMinimalOneIsFixed) {
  MakeDome(1e-4, minStep);
  Step();
  EXPECT_DOUBLE_EQ(First().z, z0 - minStep);
  EXPECT_EQ(LinesStartingWith(u"non-adaptive Stepdown ").size(), 1u);
}

// The level chosen and the work estimate: the smallest pocket first (earliest on ties), in stock-shaft mode the
// highest level (latest on ties).
TEST_F(ZStepdown, PlanStepdownsChoosesTheLevelAndEstimatesTheRest) {
  struct Case {
    const char* name;
    bool shaft;
    std::vector<float> gaps;
    std::vector<double> heights;
    int chosen;
  };
  const Case cases[] = {
      {"smallest gap", false, {3, 1, 2}, {5, 5, 5}, 1},
      {"smallest gap, earlier on ties", false, {2, 1, 1}, {5, 5, 5}, 1},
      {"highest level in stock-shaft mode", true, {0, 0, 0}, {4, 6, 5}, 1},
      {"highest level, later on ties", true, {0, 0, 0}, {6, 6, 5}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MakePlainState();
    CZLevelParameters& p = state->parameters;
    p.PosZLo = 0;
    p.PosZHi = 10;
    p.Stepdown = 1;
    state->stockShaftMode = k.shaft;
    state->shaftLevel = -100;  // no put-back sets asked for
    const CZLevel base = First();
    state->levels.clear();
    for (size_t i = 0; i < k.gaps.size(); ++i) {
      CZLevel& level = state->levels.emplace_back(base);
      level.gapMeasure = k.gaps[i];
      level.z = level.zCopy = k.heights[i];
      level.firstLevel = false;
      level.weight = 0.25f * float(i + 1);
      level.fraction = 0.5f;
    }
    state->currentLevel = state->levels.end();
    CProgressScope silent = CProgressScope::ConstructSilent();
    const float rest = state->PlanStepdowns(silent);
    const int chosen = static_cast<int>(std::distance(state->levels.begin(), state->currentLevel));
    EXPECT_EQ(chosen, k.chosen);
    const CZLevel& c = *state->currentLevel;
    EXPECT_DOUBLE_EQ(c.z, k.heights[size_t(k.chosen)] - 1);
    EXPECT_FLOAT_EQ(c.fraction, float(c.z / 10));
    float others = 0;
    int i = 0;
    for (const CZLevel& level : state->levels)
      if (i++ != chosen) others += level.fraction * level.weight;
    EXPECT_FLOAT_EQ(rest, others + c.fraction * c.weight);
    EXPECT_EQ(c.pocketEmpty.size(), c.groups.size());
  }
}

TEST_F(ZStepdown, FractionOnARangeOfNoHeightIsZero) {
  MakePlainState();
  state->parameters.PosZLo = state->parameters.PosZHi = 5;
  CProgressScope silent = CProgressScope::ConstructSilent();
  const float rest = state->PlanStepdowns(silent);
  EXPECT_EQ(First().z, 5);
  EXPECT_TRUE(First().lastStep);
  EXPECT_EQ(First().fraction, 0.0f);
  EXPECT_EQ(rest, 0.0f);
}

TEST_F(ZStepdown, StockShaftWithASingleLevelSetBuildsNothing) {
  MakePlainState();
  state->stockShaftMode = true;
  state->shaftLevel = 20;
  state->levelSets.emplace_back(new EvaToolBoxTotalProfileArea(nullptr, CEntityKey(), 0));
  CProgressScope silent = CProgressScope::ConstructSilent();
  EXPECT_FALSE(state->AddStockShaftSet(10, silent));
  EXPECT_EQ(state->shaftLevel, 20);
  EXPECT_TRUE(state->shaftSets.empty());
}

// Put-back sets over several cut levels. Each level set is a mill toolpath of one closed square at its level's
// height; the set built keeps clear of what the used levels cut: each used square widened by the ball's radius
// at its depth below the top of the band, plus the negative thickness. Brute force: every loop point lies on
// the border of that union, so loops surround exactly the used squares.
class ZStockPutBack : public ZStepdown {
public:
  static constexpr double kBall = 2.0;
  static constexpr double kNegativeThickness = 0.25;

protected:
  struct Square {
    double cx, cy, half;
    double Distance(const CVector2d& p) const {
      const double dx = std::max(std::fabs(p.x - cx) - half, 0.0), dy = std::max(std::fabs(p.y - cy) - half, 0.0);
      return std::hypot(dx, dy);
    }
  };

  void SetUp() override {
    ZStepdown::SetUp();
    RegisterToolpathClasses();
    MakeState(Block(40, 41, 40, 41, 1), CCutterShape(kBall, kBall), 50, 1);
    state->stockShaftMode = true;
    state->shaftBase = 3;
    state->shaftLevel = 20;
    state->parameters.AreaClearStockNegativeThickness = kNegativeThickness;
    state->profileBuilder.Setup(ToolpathBuilderParameters{}, 0, 1e-6);
    // The plan's own set: the machining window, whose outside counts as stock.
    window_ = MakeSet({0, 0, 45}, 0);
    state->toolBoxSet = window_.get();
  }

  std::unique_ptr<EvaToolBoxTotalProfileArea> MakeSet(const Square& s, double z) {
    ToolpathBuilder builder;
    builder.Setup(ToolpathBuilderParameters{}, 0, 1e-6);
    const CVector3d corners[4] = {{s.cx - s.half, s.cy - s.half, z}, {s.cx + s.half, s.cy - s.half, z},
                                  {s.cx + s.half, s.cy + s.half, z}, {s.cx - s.half, s.cy + s.half, z}};
    builder.AddPoint(corners[0], true, 25, false);
    for (int k = 1; k <= 4; ++k) builder.AddLine(corners[k % 4], true, 0);
    builder.EndProfile();
    EntityList frags(false);
    CEntityKey key;
    builder.StoreToolpath(key, db.get(), frags, ToolpathType::Mill, nullptr, 0);
    EntityList keys(false);
    keys.Add(key);
    auto set = CreateToolBoxTotalProfileArea(db.get(), keys, z, false);
    set->BuildBoxes(db.get(), true, -1.0f, 1.0f);
    return set;
  }

  void AddLevel(const Square& s, double z) {
    state->levelSets.emplace_back();
    state->levelSets.back().Assign(MakeSet(s, z).release());
  }

  // The loop points of the put-back set built last, with the heights of its frags.
  std::vector<CVector2d> LoopPoints(std::vector<double>& heights) {
    std::vector<CVector2d> points;
    auto* set = dynamic_cast<EvaToolBoxFrags*>(state->shaftSets.back().get());
    EXPECT_NE(set, nullptr);
    if (!set) return points;
    for (const auto& frag : set->frags) {
      const auto* f = dynamic_cast<const ToolpathToolBoxFrag*>(frag.get());
      if (!f) continue;
      WorkMsArray store;
      WorkGridC polyline;
      f->Evaluator().AppendToGeometry(store, polyline);
      for (int k = 0; k < store.Count(); ++k) {
        const CVector3f q = store.Get(k);
        points.push_back({q.x, q.y});
        heights.push_back(q.z);
      }
    }
    return points;
  }

  std::unique_ptr<EvaToolBoxTotalProfileArea> window_;
};

// The ball's radius at height h above its tip: sqrt(R^2 - (R - h)^2) up to the equator, R above it.
double BallRadiusAt(double h) {
  const double R = ZStockPutBack::kBall;
  return h >= R ? R : std::sqrt(R * R - (R - h) * (R - h));
}

TEST_F(ZStockPutBack, PairsWithinTheBandWidenTheirLowerLevelWhileTheWideningGrows) {
  // lim 7, top 10. Pairs: (11, 8.5) has a level above the band; (8.5, 9) depth 1 widens the 9 square; (9, 7.5)
  // depth 2.5 widens more, so the 7.5 square joins; (7.5, 9.5) depth 0.5 widens less and is passed over;
  // (9.5, 12) leaves the band.
  const Square aboveBand{0, 25, 4}, afterAbove{0, -25, 4}, mid{0, 0, 6}, low{22, 0, 3}, passed{-25, 0, 4},
      high{25, 25, 4};
  AddLevel(aboveBand, 11);
  AddLevel(afterAbove, 8.5);
  AddLevel(mid, 9);
  AddLevel(low, 7.5);
  AddLevel(passed, 9.5);
  AddLevel(high, 12);
  CProgressScope silent = CProgressScope::ConstructSilent();
  ASSERT_TRUE(state->AddStockShaftSet(7, silent));
  EXPECT_EQ(state->shaftLevel, 7);
  ASSERT_EQ(state->shaftSets.size(), 1u);
  std::vector<double> heights;
  const std::vector<CVector2d> points = LoopPoints(heights);
  ASSERT_FALSE(points.empty());
  for (const double z : heights) EXPECT_NEAR(z, 7 + 3 - kNegativeThickness, 1e-5);
  const double oMid = BallRadiusAt(1.0) + kNegativeThickness, oLow = BallRadiusAt(2.5) + kNegativeThickness;
  int nearMid = 0, nearLow = 0;
  for (const CVector2d& p : points) {
    const double fMid = mid.Distance(p) - oMid, fLow = low.Distance(p) - oLow;
    // On the border of the union of the two widened squares: on one border and inside neither.
    EXPECT_LT(std::fabs(std::min(fMid, fLow)), 2e-3) << p.x << ", " << p.y;
    nearMid += std::fabs(fMid) < 2e-3;
    nearLow += std::fabs(fLow) < 2e-3;
  }
  EXPECT_GT(nearMid, 40);
  EXPECT_GT(nearLow, 20);
}

// The box around the inner gaps: the stretches between the first and the last interval of fibres with two.
TEST(ZLevelBox, SetBoxAroundGapsCoversTheInnerGapsOnly) {
  CWeave weave = zlevel_testing::SquareWeave(10, 1, CCutterShape(1, 0));
  const CBox3f before = weave.box;
  // One interval per fibre: no inner gap, the box stays.
  weave.families[0][3].AddInterval(CWeaveInterval::Plain(-5, 5));
  weave.families[1][4].AddInterval(CWeaveInterval::Plain(-5, 5));
  weave.SetBoxAroundGaps(0.5f);
  EXPECT_EQ(weave.box, before);
  // A gap on an X fibre gives both ranges: Y from the gap, X from the fibre.
  weave.families[0][3].AddInterval(CWeaveInterval::Plain(7, 8));
  weave.SetBoxAroundGaps(0.5f);
  const float x3 = weave.families[0][3].coordinate, y4 = weave.families[1][4].coordinate;
  EXPECT_EQ(weave.box.count, 6);
  EXPECT_FLOAT_EQ(weave.box.xmin, x3 - 0.5f);
  EXPECT_FLOAT_EQ(weave.box.xmax, x3 + 0.5f);
  EXPECT_FLOAT_EQ(weave.box.ymin, 4.5f);
  EXPECT_FLOAT_EQ(weave.box.ymax, 7.5f);
  // And a gap on a Y fibre widens them: X from its gap, Y from its coordinate.
  weave.families[1][4].AddInterval(CWeaveInterval::Plain(-9, -8));
  weave.SetBoxAroundGaps(0.5f);
  EXPECT_EQ(weave.box.count, 6);
  EXPECT_FLOAT_EQ(weave.box.xmin, std::min(-8.0f, x3) - 0.5f);
  EXPECT_FLOAT_EQ(weave.box.xmax, std::max(-5.0f, x3) + 0.5f);
  EXPECT_FLOAT_EQ(weave.box.ymin, std::min(5.0f, y4) - 0.5f);
  EXPECT_FLOAT_EQ(weave.box.ymax, std::max(7.0f, y4) + 0.5f);
  EXPECT_EQ(weave.box.zmin, 10000.0f);
  EXPECT_EQ(weave.box.zmax, 10000.0f);
}

// A frame with two windows: two pockets, each with fresh pocket state.
TEST_F(ZStepdown, LoopGroupsGiveOnePocketStatePerGroup) {
  std::vector<Triangle> part;
  for (const auto& bar : {Block(-8, -6, -8, 8, 5), Block(-1, 1, -8, 8, 5), Block(6, 8, -8, 8, 5),
                          Block(-8, 8, 6, 8, 5), Block(-8, 8, -8, -6, 5)})
    part.insert(part.end(), bar.begin(), bar.end());
  MakeState(part, CCutterShape(0.5, 0), 10, 0.25f);
  PlaceLevel(3);
  CZLevel& level = First();
  level.pocketResults.resize(5);
  level.anyPocketFailed = true;
  CProgressScope silent = CProgressScope::ConstructSilent();
  level.BuildLoopGroups(nullptr, nullptr, false, silent);
  EXPECT_EQ(level.groups.size(), 2u);
  EXPECT_EQ(level.pocketResults.size(), 2u);
  EXPECT_EQ(level.pocketEmpty, std::vector<bool>(2, false));
  EXPECT_EQ(level.pocketFailed, std::vector<bool>(2, false));
  EXPECT_FALSE(level.anyPocketFailed);
  EXPECT_TRUE(level.ambiguous.empty());
}

}  // namespace
