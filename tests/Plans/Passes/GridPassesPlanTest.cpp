// The grid passes frame over the evaluator-base fixture: raster, radial, spiral and boundary runs store one
// mill toolpath per group, numbered in order, with the fragment adjacency the linker reads. (The heights are
// checked against brute force in the archive test, on a whole kernel run.)

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/Plans/MachiningBaseFixture.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/SystemQueries.h"
#include "Runtime/TimerCategory.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

using PairList = std::vector<CFragAdjacency::PassPair>;

constexpr int kRasterPlanType = 5124;

class GridPassesPlanTest : public MachiningBaseTest {
protected:
  GridPassesPlanTest() {
    RegisterGridPassesPlanEntities();
  }

  CEntityKey Plan(std::int32_t type) {
    const CEntityKey plan = MachiningPlan(type);
    for (ParameterId id :
         {ParameterId::EnableTrimToSurfaces, ParameterId::EnableTrimToBoundaries, ParameterId::ShaftProfileEnable})
      Set(plan, id, u"false");
    Set(plan, ParameterId::ToolCutterDiameter, u"6");
    Set(plan, ParameterId::ToolCornerRadius, u"3");
    return plan;
  }

  template <class Evaluator>
  void Run(Evaluator& eva) {
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    EXPECT_TRUE(eva.Execute(&progress));
  }

  // Mill toolpaths numbered by their place in the output.
  void ExpectNumberedMillToolpaths(const EntityList& toolpaths) {
    for (int i = 0; i < toolpaths.GetCount(); ++i) {
      const CEntityHolderR<CTessToolpath> toolpath(&db, toolpaths[i], true);
      EXPECT_EQ(toolpath->GetTypeNumber(), 5076);
      EXPECT_EQ(toolpath->toolpathValue, i);
      EXPECT_GT(toolpath->points.Count(), 1);
    }
  }

  CEntityKey plan;
};

TEST_F(GridPassesPlanTest, RasterRunStoresOneNumberedToolpathPerLineOnTheModel) {
  plan = Plan(5124);
  Set(plan, ParameterId::MachStepover, u"10");
  EvaRasterPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  // The boundary is 50 deep across the lines: 6 lines 10 apart, the two on its edges cut away in its band.
  ASSERT_EQ(eva.outputPasses.GetCount(), 4);
  PairList expected;
  for (int k = 0; k < 4; ++k) {
    expected.push_back({k, k == 0 ? -1 : k - 1});
    expected.push_back({-1, k});
  }
  {
    const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
    EXPECT_EQ(adjacency->pairs, expected);
  }
  ExpectNumberedMillToolpaths(eva.outputPasses);
  // Lines run towards -X inside the boundary's X extent [10, 90].
  const CEntityHolderR<CTessToolpath> first(&db, eva.outputPasses[0], true);
  EXPECT_NEAR(first->points.Get(0).x, 90.0f, 1e-3);
  EXPECT_NEAR(first->points.Get(first->points.Count() - 1).x, 10.0f, 1e-3);
  EXPECT_NEAR(first->points.Get(0).y, 30.0f, 1e-3);
}

// The grid pass plans do not declare the weave resolution that the trimmer's set-up reads: they trim with its
// default and run to the end.
TEST_F(GridPassesPlanTest, TrimmingToSurfacesRunsWithoutAWeaveResolutionOfItsOwn) {
  plan = Plan(5124);
  Set(plan, ParameterId::EnableTrimToSurfaces, u"true");
  Set(plan, ParameterId::TrimToSurfaceSimultanious, u"true");
  EXPECT_EQ(FailureText([&] {
              EvaRasterPassesPlan eva(&db, plan, nullptr);
              CPlanProgress progress(nullptr, GetRootTimerCategory());
              EXPECT_TRUE(eva.Execute(&progress));
            }),
            CString(u"(no failure)"));
}

// More passes or points than the machine can hold are refused before any is laid out, naming the parameter,
// its value and the count; the limit follows the machine's memory.
TEST_F(GridPassesPlanTest, LayoutsLargerThanTheMachineHoldsAreRefusedUpFront) {
  const auto previous = SetMemoryBudgetFunction([]() -> std::uint64_t { return 1ull << 30; });
  const struct {
    const char* name;
    std::int32_t type;
    std::vector<std::pair<ParameterId, const char16_t*>> values;
    const char* starts;
    const char* ends;
  } cases[] = {
      {"raster", 5124, {{ParameterId::MachStepover, u"0.00001"}}, "MachStepover 0.00001 would make ",
       " passes: more than the 1048576 this machine can hold. Nothing was computed."},
      {"raster drops", 5124, {{ParameterId::MaxHorizontalStepChange, u"0.000001"}}, "MaxHorizontalStepChange 0.000001 would make ",
       " cutter drops: more than the 2147483648 this plan takes on any machine. Nothing was computed."},
      {"radial", 5143, {{ParameterId::MachStepover, u"0.0001"}, {ParameterId::RadialFarRad, u"1000000"}}, "MachStepover 0.0001 would make ",
       " passes: more than the 1048576 this machine can hold. Nothing was computed."},
      // Passes few enough, but crowding the focus with their points.
      {"radial points", 5143,
       {{ParameterId::MachStepover, u"0.003"}, {ParameterId::RadialFarRad, u"50"}, {ParameterId::MaxHorizontalStepChange, u"0.5"}},
       "MachStepover 0.003 would make ",
       " points: more than the 4194304 this machine can hold. Nothing was computed."},
      {"radial drops", 5143, {{ParameterId::MaxHorizontalStepChange, u"0.000001"}, {ParameterId::RadialFarRad, u"100"}}, "MaxHorizontalStepChange 0.000001 would make ",
       " cutter drops: more than the 2147483648 this plan takes on any machine. Nothing was computed."},
      {"spiral turns", 5144, {{ParameterId::MachStepover, u"0.0001"}, {ParameterId::RadialFarRad, u"1000000"}},
       "MachStepover 0.0001 would make ", " points: more than the 4194304 this machine can hold."},
      {"spiral tolerance", 5144, {{ParameterId::SpiralLinearisationTolerance, u"0.00001"}, {ParameterId::RadialFarRad, u"1000"}},
       "SpiralLinearisationTolerance 0.00001 would make ", " points: more than the 4194304 this machine can hold."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plan = Plan(c.type);
    for (const auto& [id, value] : c.values) Set(plan, id, value);
    const std::string text = FailureText([&] {
                               if (c.type == 5124) {
                                 EvaRasterPassesPlan eva(&db, plan, nullptr);
                                 Run(eva);
                               } else if (c.type == 5143) {
                                 EvaRadialPassesPlan eva(&db, plan, nullptr);
                                 Run(eva);
                               } else {
                                 EvaSpiralPassesPlan eva(&db, plan, nullptr);
                                 Run(eva);
                               }
                             }).ToUtf8();
    EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text;
    EXPECT_NE(text.find(c.ends), std::string::npos) << text;
  }
  SetMemoryBudgetFunction(previous);
}

// A refusal says whose limit the layout passes, the plan's own (which no memory lifts) or this machine's, and the
// least stepover or step that would pass. The boundary is 50 deep across the raster lines and 80 along them, and
// a line keeps a point every longest step of 0.5 (161 points).
TEST_F(GridPassesPlanTest, ARefusalNamesWhoseLimitItIsAndTheValueThatWouldPass) {
  const struct {
    const char* name;
    std::uint64_t budget;
    ParameterId id;
    const char16_t* value;
    const char* text;
  } cases[] = {
      // 500,001 lines of 161 points; 2^24 points make 104,206 lines, 50 / 104,205 apart.
      {"points", 1ull << 40, ParameterId::MachStepover, u"0.0001",
       "MachStepover 0.0001 would make 80500161 points: more than the 16777216 this plan takes on any machine. "
       "Nothing was computed. MachStepover 0.00048 or more would pass."},
      // 2^23 lines at the most, 50 / (2^23 - 1) apart.
      {"passes", 1ull << 40, ParameterId::MachStepover, u"0.000001",
       "MachStepover 0.000001 would make 50000001 passes: more than the 8388608 this plan takes on any machine. "
       "Nothing was computed. MachStepover 0.000006 or more would pass."},
      // A gigabyte holds 4,194,304 points of 256 bytes: 26,051 lines, 50 / 26,050 apart.
      {"points in this machine", 1ull << 30, ParameterId::MachStepover, u"0.0001",
       "MachStepover 0.0001 would make 80500161 points: more than the 4194304 this machine can hold. "
       "Nothing was computed. MachStepover 0.00192 or more would pass."},
      // 2^31 drops at the most over 51 lines of 80: a drop every 0.0000019 at the finest, shown to the micron.
      {"drops", 1ull << 40, ParameterId::MaxHorizontalStepChange, u"0.000001",
       "MaxHorizontalStepChange 0.000001 would make 4080000051 cutter drops: more than the 2147483648 this plan "
       "takes on any machine. Nothing was computed. MaxHorizontalStepChange 0.000002 or more would pass."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    static std::uint64_t budget;
    budget = c.budget;
    const auto previous = SetMemoryBudgetFunction([] { return budget; });
    plan = Plan(kRasterPlanType);
    Set(plan, ParameterId::MaxHorizontalStepChange, u"0.5");
    if (c.id == ParameterId::MaxHorizontalStepChange) Set(plan, ParameterId::MachStepover, u"1");
    Set(plan, c.id, c.value);
    const std::string text = FailureText([&] {
                               EvaRasterPassesPlan eva(&db, plan, nullptr);
                               Run(eva);
                             }).ToUtf8();
    SetMemoryBudgetFunction(previous);
    EXPECT_EQ(text, c.text);
  }
}

// A model whose cells do not fit the memory at any width is refused before any pass is made, naming the plan,
// the region, what the widest attempt needed and what it was given; without its cells the passes would ignore it.
// The plate is dense enough (80,000 facets) that its lists outgrow a quarter of a budget its points fit in.
TEST_F(GridPassesPlanTest, AModelThatFitsAtNoCellWidthIsRefusedWithItsSize) {
  CEntityKey dense;
  {
    CEntityHolderW<CTriangulatedSurface> s(&db, dense, TriangulatedSurfaceType::Plain);
    tess_testing::FillPlate(*s, 200, kSize);
    for (CVector3f& p : s->points) p.z = BumpHeight(p.x, p.y);
    s->RecomputeBoxes();
  }
  surfacePlan =
      PlanWithOutput(kSurfacePlanType, ParameterId::Tessellations, Collection(CollectionType::Surface, {dense}));
  const auto previous = SetMemoryBudgetFunction([]() -> std::uint64_t { return 400000; });
  plan = Plan(kRasterPlanType);
  Set(plan, ParameterId::MachStepover, u"10");
  const std::string text = FailureText([&] {
                             EvaRasterPassesPlan eva(&db, plan, nullptr);
                             Run(eva);
                           }).ToUtf8();
  SetMemoryBudgetFunction(previous);
  EXPECT_EQ(text.rfind("Plan 5124 Raster Passes Plan: the machining model over its ", 0), 0u) << text;
  EXPECT_NE(text.find(" mm, more than the 0.1 MB it may take of this machine's memory. A smaller boundary or "
                      "fewer surfaces would make it fit; nothing was computed."),
            std::string::npos)
      << text;
}

TEST_F(GridPassesPlanTest, RadialRunLinksTheLastGroupToTheFirst) {
  plan = Plan(5143);
  Set(plan, ParameterId::MachStepover, u"20");
  Set(plan, ParameterId::RadialFocalPointX, u"50");
  Set(plan, ParameterId::RadialFocalPointY, u"45");
  Set(plan, ParameterId::RadialFarRad, u"20");
  EvaRadialPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  const int n = eva.outputPasses.GetCount();
  ASSERT_GT(n, 2);
  const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
  ASSERT_FALSE(adjacency->pairs.empty());
  EXPECT_EQ(adjacency->pairs[0], (CFragAdjacency::PassPair{0, n - 1}));
  EXPECT_EQ(adjacency->pairs[2], (CFragAdjacency::PassPair{1, 0}));
  ExpectNumberedMillToolpaths(eva.outputPasses);
}

TEST_F(GridPassesPlanTest, RadialPartialFanIsLinkedRoundAsWell) {
  plan = Plan(5143);
  Set(plan, ParameterId::MachStepover, u"10");
  Set(plan, ParameterId::RadialFocalPointX, u"50");
  Set(plan, ParameterId::RadialFocalPointY, u"45");
  Set(plan, ParameterId::RadialFarRad, u"20");
  Set(plan, ParameterId::RadialEndAngle, u"90");
  EvaRadialPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  const int n = eva.outputPasses.GetCount();
  ASSERT_GT(n, 1);
  const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
  EXPECT_EQ(adjacency->pairs[0], (CFragAdjacency::PassPair{0, n - 1}));
}

TEST_F(GridPassesPlanTest, SpiralRunStoresOneToolpathPerTurnOnTheModel) {
  plan = Plan(5144);
  Set(plan, ParameterId::MachStepover, u"8");
  Set(plan, ParameterId::RadialFocalPointX, u"50");
  Set(plan, ParameterId::RadialFocalPointY, u"45");
  Set(plan, ParameterId::RadialFarRad, u"20");
  EvaSpiralPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  EXPECT_GE(eva.outputPasses.GetCount(), 3);
  ExpectNumberedMillToolpaths(eva.outputPasses);
}

TEST_F(GridPassesPlanTest, BoundaryPassesFollowEachDriveBoundaryUnlinked) {
  plan = Plan(5138);
  Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::DriveBoundaries, constraintPlan); });
  EvaBoundaryPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  ASSERT_EQ(eva.outputPasses.GetCount(), 1);
  const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
  EXPECT_EQ(adjacency->pairs, (PairList{{0, -1}, {-1, 0}}));
  ExpectNumberedMillToolpaths(eva.outputPasses);
  // The closed boundary returns to its first point.
  const CEntityHolderR<CTessToolpath> toolpath(&db, eva.outputPasses[0], true);
  ASSERT_EQ(toolpath->polylines.size(), 1u);
  const GridC& loop = toolpath->polylines[0];
  const CVector3f a = toolpath->points.Get(GridVal::Index(loop.GetVertex(0)));
  const CVector3f b = toolpath->points.Get(GridVal::Index(loop.GetVertex(loop.count - 1)));
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

TEST_F(GridPassesPlanTest, LayoutWithoutGroupsStoresNothing) {
  plan = Plan(5143);
  Set(plan, ParameterId::RadialFarRad, u"0");
  Set(plan, ParameterId::RadialFocalPointX, u"-500");
  EvaRadialPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  EXPECT_EQ(eva.outputPasses.GetCount(), 0);
  const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
  EXPECT_TRUE(adjacency->pairs.empty());
}

// The percents a run posts.
class RecordedProgress : public CProgressStatus {
public:
  bool IsStopRequested() override { return false; }
  void SetPercent(int percent, bool) noexcept override { percents.push_back(percent); }
  std::vector<int> percents;
};

// Three lines across the 50 deep boundary: the box set takes the first tenth of the main stage (0 to 0.9 of the
// run), and the groups the rest in equal thirds, ending at 36, 63 and 90 percent.
TEST_F(GridPassesPlanTest, ThreeGroupsShareTheMainStageInEqualThirds) {
  plan = Plan(5124);
  Set(plan, ParameterId::MachStepover, u"20");
  EvaRasterPassesPlan eva(&db, plan, nullptr);
  RecordedProgress status;
  std::vector<int> p;
  {
    static CTimerCategory category(kRasterPlanType);
    CPlanProgress progress(&status, category);
    EXPECT_TRUE(eva.Execute(&progress));
    p = status.percents;  // before the run's own scope reports its end
  }
  ASSERT_EQ(eva.outputPasses.GetCount(), 3);
  EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
  std::vector<int> marks(p.begin(), p.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  // From the box set's end on: each group's start, and the end of its storing stage a tenth into it.
  const std::vector<int> groups(std::find(marks.begin(), marks.end(), 9), marks.end());
  EXPECT_EQ(groups, (std::vector<int>{9, 11, 36, 38, 63, 65, 90})) << testing::PrintToString(marks);
}

// Every toolpath of a run as numbers: its value, then per polyline its vertex words and points.
std::vector<double> Fingerprint(CEntityDatabase& db, const EntityList& toolpaths) {
  std::vector<double> out;
  for (int i = 0; i < toolpaths.GetCount(); ++i) {
    const CEntityHolderR<CTessToolpath> toolpath(&db, toolpaths[i], true);
    out.push_back(toolpath->toolpathValue);
    for (const GridC& polyline : toolpath->polylines) {
      out.push_back(polyline.count);
      for (int k = 0; k < polyline.count; ++k) {
        const CGridVal word = polyline.GetVertex(k);
        const CVector3f q = toolpath->points.Get(GridVal::Index(word));
        out.insert(out.end(), {double(word), q.x, q.y, q.z});
      }
    }
  }
  return out;
}

// Later groups stepped ahead on other threads give the run of one thread: the same toolpaths, numbered and
// linked in the same order, whatever the number of threads.
TEST_F(GridPassesPlanTest, SteppingAheadOnThreadsStoresWhatOneThreadStores) {
  plan = Plan(5124);
  Set(plan, ParameterId::MachStepover, u"1.5");
  Set(plan, ParameterId::RasterAngle, u"30");
  std::vector<double> single;
  PairList singlePairs;
  for (const int threads : {1, 2, 3, 0}) {
    SCOPED_TRACE(threads);
    EvaRasterPassesPlan eva(&db, plan, nullptr);
    eva.SetSteppingThreads(threads);
    Run(eva);
    ASSERT_GT(eva.outputPasses.GetCount(), 20);
    EXPECT_GT(eva.Counters().refinementDrops, 0);  // the cone's apex and rim are refined
    std::vector<double> run = Fingerprint(db, eva.outputPasses);
    const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
    if (threads == 1) {
      single = std::move(run);
      singlePairs = adjacency->pairs;
      continue;
    }
    EXPECT_EQ(run, single);
    EXPECT_EQ(adjacency->pairs, singlePairs);
  }
}

}  // namespace
}  // namespace machining_base_test
