// The pencil passes plan: its entity (inputs, the pencil parameters, the version-1 record) and its run over a
// stand-in net of known chains on the evaluator-base fixture: the net's set-up from the plan's values, one mill
// toolpath per pass with its two open adjacency pairs, trimmed to the constraint boundary, the shaft profile
// after a run without chains, and the net this version has ending the plan by name.

#include <cstring>
#include <deque>
#include <memory>
#include <optional>

#include "Database/EntityFactory.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "tests/Plans/MachiningBaseFixture.h"
#include "tests/Plans/MemoryArchive.h"
#include "tests/Plans/PencilChainShapes.h"
#include "Plans/Passes/PencilPassesPlan.h"
#include "PlanFramework/PlanParameter.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/TimerCategory.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

constexpr std::int32_t kPencilType = 5135;

// A net whose chains are given as tool-tip positions. It records what the plan hands it, cuts each chain into
// two passes sharing the link at `splitAt`, and writes a pass as its points raised by the offset.
class StandInNet : public CPencilNet {
public:
  struct BuildCall {
    float cellSize, offset;
    CPencilNetPlan* plan;
    double overthickness, minHorizontalStep;
  };
  struct SplitCall {
    double maxVerticalStep, chordThreshold, minFragLength;
    bool flatCutter, splitAtSteps;
  };

  void Build(float cellSize, float offset, CPencilNetPlan* plan, double overthickness,
             double minHorizontalStep) override {
    built = BuildCall{cellSize, offset, plan, overthickness, minHorizontalStep};
  }
  bool Run(const CPencilBiTangentCriteria& k, const CStepCriteria* machining, CProgressScope&) override {
    criteria = &k;
    machiningCriteria = machining;
    AppendPencilChains(chainTips, root.chains, points_);
    return true;
  }
  void SplitChainIntoPasses(CPencilChain& chain, CPencilChainList& passes, double maxVerticalStep,
                            double chordThreshold, double minFragLength, bool flatCutter, bool splitAtSteps,
                            EvaBoxSet&) override {
    splits.push_back({maxVerticalStep, chordThreshold, minFragLength, flatCutter, splitAtSteps});
    const auto middle = std::next(chain.links.begin(), static_cast<std::ptrdiff_t>(splitAt));
    passes.emplace_back().links.assign(chain.links.begin(), std::next(middle));
    passes.emplace_back().links.assign(middle, chain.links.end());
  }
  void WritePass(ToolpathBuilder& builder, CPencilChain& pass, float dz, EvaBoxSet&, bool noChecks) override {
    offsets.push_back(dz);
    EXPECT_FALSE(noChecks);
    bool first = true;
    for (const CPencilChainLink& link : pass.links) {
      const CVector3d p(link.a->x, link.a->y, static_cast<double>(link.a->z) + dz);
      if (first) builder.AddPoint(p, true, 25, false);
      else builder.AddLineTo(p, true);
      first = false;
    }
    builder.EndProfile();
  }

  std::vector<std::vector<CVector3f>> chainTips;
  std::size_t splitAt = 1;
  std::optional<BuildCall> built;
  const CPencilBiTangentCriteria* criteria = nullptr;
  const CStepCriteria* machiningCriteria = nullptr;
  std::vector<SplitCall> splits;
  std::vector<float> offsets;

private:
  std::deque<CPencilPoint> points_;
};

class PencilPassesPlanTest : public MachiningBaseTest {
protected:
  PencilPassesPlanTest() {
    RegisterToolBoxFragEvaluators();
    RegisterPencilPassesPlan();
    NewPlan();
  }

  // A pencil plan with a ball of radius 3, nothing trimmed but to boundaries, no shaft profile.
  void NewPlan() {
    plan = MachiningPlan(kPencilType);
    for (ParameterId id :
         {ParameterId::EnableTrimToSurfaces, ParameterId::ShaftProfileEnable, ParameterId::EnableTrimToZRange})
      Set(plan, id, u"false");
    Set(plan, ParameterId::ToolCutterDiameter, u"6");
    Set(plan, ParameterId::ToolCornerRadius, u"3");
  }

  // Runs the plan over a stand-in net; the net stays readable through `net`.
  std::unique_ptr<EvaPencilPassesPlan> Run(std::unique_ptr<StandInNet> stand) {
    net = stand.get();
    auto eva = std::make_unique<EvaPencilPassesPlan>(&db, plan, nullptr, std::move(stand));
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    EXPECT_TRUE(eva->Execute(&progress));
    return eva;
  }

  std::vector<CFragAdjacency::PassPair> Pairs(const EvaPencilPassesPlan& eva) {
    const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
    return adjacency->pairs;
  }

  EntityList PrimaryOutput() {
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKeyAt(0);
    }
    const CEntityHolderR<CMachiningPassesCollection> collection(&db, output, true);
    return collection->members;
  }

  CEntityKey plan;
  StandInNet* net = nullptr;
};

TEST_F(PencilPassesPlanTest, EntityDeclaresItsInputsPencilParametersAndRecord) {
  const std::unique_ptr<CPlanBase> entity(dynamic_cast<CPlanBase*>(CreateEntityObject(kPencilType)));
  ASSERT_TRUE(dynamic_cast<CPencilPassesPlan*>(entity.get()));
  ASSERT_EQ(entity->Inputs().size(), 3u);
  EXPECT_EQ(entity->Inputs()[0].id, ParameterId::ConstraintBoundaries);
  EXPECT_EQ(entity->Inputs()[1].id, ParameterId::Surfaces);
  EXPECT_EQ(entity->Inputs()[2].id, ParameterId::ProtectedSurfaces);
  const struct {
    ParameterId id;
    const char16_t* defaultExpression;
    const char16_t* validation;
  } parameters[] = {
      {ParameterId::PencilCellResolution, u"min(2.5, ToolShaftRadius() * 2)", u"DDV_MinDistanceEx(%1, 0)"},
      {ParameterId::PencilBigCellResolution, u"PencilCellResolution() * 7.0", u"DDV_MinDistanceEx(%1, 0)"},
      {ParameterId::PencilBiTangentMaxNormalChange, u"20", u"DDV_MinRealEx(%1, 0) && DDV_MaxReal(%1, 180)"},
      {ParameterId::PencilBiTangentMaxContactPointChordChange, u"2.0 * sin(PencilBiTangentMaxNormalChange() / 2)", u"DDV_MinMaxReal(%1, 0.0, 2.0)"},
      {ParameterId::PencilBiTangentMaxNormalChangeThreshold, u"PencilBiTangentMaxNormalChange() + 5.0", u"DDV_MinMaxReal(%1, 0, 180)"},
      {ParameterId::PencilBiTangentMaxContactPointChordChangeThreshold, u"2.0 * sin(PencilBiTangentMaxNormalChangeThreshold() / 2)",
       u"DDV_MinMaxReal(%1, 0.0, 2.0)"},
      {ParameterId::PencilBiTangentMinHorizontalChange, u"StepMinHorizontalChange()", u"DDV_MinDistanceEx(%1, 0)"},
      {ParameterId::PencilBiTangentMaxVerticalStepforward, u"((ToolCornerRadius() + ToolThicknessZ()) == 0.0) ? 0.5 : 2.0",
       u"DDV_MinDistanceEx(%1, 0)"},
      {ParameterId::PencilOverthickness, u"0", u"DDV_MinDistance(%1, 0)"},
      {ParameterId::MinFragLength, u"0.1", u"DDV_MinDistance(%1, 0)"},
      {ParameterId::EnableTrimToBoundaries, u"true", nullptr},
      {ParameterId::EnableTrimToZRange, u"true", nullptr},
      {ParameterId::EnableTrimToSurfaces, u"!IsNullKey(ProtectedSurfaces())", nullptr},
      {ParameterId::TrimToSurfaceSimultanious, u"true", nullptr},
  };
  for (const auto& p : parameters) {
    SCOPED_TRACE(p.id);
    ASSERT_TRUE(entity->HasParameter(p.id));
    EXPECT_EQ(entity->FindParameter(p.id).defaultExpression, CString(p.defaultExpression));
    if (p.validation) {
      CString call = LoadResourceString(p.id);
      call += u"()";
      EXPECT_EQ(entity->FindParameter(p.id).validationExpression, SubstituteValidationFormat(p.validation, call));
    }
  }

  PlanMemoryArchive archive;
  entity->Write(archive);
  std::int32_t version = 0;
  std::memcpy(&version, archive.data.data(), 4);
  EXPECT_EQ(version, 1);
  archive.StartReading();
  CPencilPassesPlan read;
  read.Read(archive);
  version = 2;
  std::memcpy(archive.data.data(), &version, 4);
  archive.StartReading();
  try {
    read.Read(archive);
    ADD_FAILURE() << "a version 2 record was read";
  } catch (const CEntityArchiveException& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
  }
}

// The net is set up from the plan's values: with an overthickness the pencil cutter grows by it and the net
// keeps the plan's minimum horizontal change; without one it is the plan's cutter and the change is off.
TEST_F(PencilPassesPlanTest, NetIsSetUpFromThePlansValues) {
  Set(plan, ParameterId::PencilCellResolution, u"2");
  Set(plan, ParameterId::StepMinHorizontalChange, u"0.05");
  Set(plan, ParameterId::PencilBiTangentMaxContactPointChordChange, u"0.3");
  Set(plan, ParameterId::PencilBiTangentMaxContactPointChordChangeThreshold, u"0.4");
  Set(plan, ParameterId::MinFragLength, u"0.7");
  const struct {
    const char16_t* corner;
    const char16_t* overthickness;
    double radius, cornerRadius;
    double minHorizontalStep;
    double maxVerticalStep;  // the catalogue's default: 0.5 only for a flat cutter without thickness
    bool flat;
  } cases[] = {
      {u"3", u"0", 3.0, 3.0, -1.0, 2.0, false},
      {u"3", u"0.5", 3.5, 3.5, 0.05, 2.0, false},
      {u"0", u"0", 3.0, 0.0, -1.0, 0.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CString(c.corner).ToUtf8() << " " << CString(c.overthickness).ToUtf8());
    Set(plan, ParameterId::ToolCornerRadius, c.corner);
    Set(plan, ParameterId::PencilOverthickness, c.overthickness);
    auto stand = std::make_unique<StandInNet>();
    stand->chainTips = {{{20, 45, 0}, {30, 45, 0}, {40, 45, 0}}};
    const std::unique_ptr<EvaPencilPassesPlan> eva = Run(std::move(stand));

    ASSERT_TRUE(net->built);
    EXPECT_EQ(net->built->cellSize, 14.0f);
    EXPECT_EQ(net->built->offset, 0.0f);
    EXPECT_EQ(net->built->plan, eva.get());
    EXPECT_EQ(net->built->overthickness, c.radius - 3.0);
    EXPECT_EQ(net->built->minHorizontalStep, c.minHorizontalStep);
    EXPECT_EQ(eva->zeroOverthickness, c.radius == 3.0);
    EXPECT_DOUBLE_EQ(eva->pencilCutter.radius, c.radius);
    EXPECT_DOUBLE_EQ(eva->pencilCutter.cornerRadius, c.cornerRadius);

    // The subdivision limits: the bi-tangent values, no tolerance, the pencil cutter; the plan's own criteria
    // beside them.
    ASSERT_EQ(net->criteria, &*eva->pencilCriteria);
    const CPencilBiTangentCriteria& k = *net->criteria;
    EXPECT_EQ(k.minHorizontalChange, 0.05);
    EXPECT_EQ(k.machTolerance, -1.0);
    EXPECT_EQ(k.maxHorizontalChange, 2.0);
    EXPECT_EQ(k.contactChordChange, 0.3);
    EXPECT_EQ(k.maxVerticalChange, c.maxVerticalStep);
    EXPECT_EQ(&k.Cutter(), &eva->pencilCutter);
    EXPECT_EQ(k.cosFlatAngle, -1.0);
    EXPECT_EQ(net->machiningCriteria, &*eva->stepCriteria);

    ASSERT_EQ(net->splits.size(), 1u);
    const StandInNet::SplitCall& s = net->splits[0];
    EXPECT_EQ(s.maxVerticalStep, c.maxVerticalStep);
    EXPECT_EQ(s.chordThreshold, 0.4);
    EXPECT_EQ(s.minFragLength, 0.7);
    EXPECT_EQ(s.flatCutter, c.flat);
    EXPECT_EQ(s.splitAtSteps, c.radius != 3.0);
  }
}

TEST_F(PencilPassesPlanTest, NoChainsLogsZeroStoresNothingAndStillRunsTheShaftProfile) {
  Set(plan, ParameterId::ShaftProfileEnable, u"true");
  EXPECT_TRUE(ToolDataOf(plan).shaftProfile.Elements().empty());
  const std::unique_ptr<EvaPencilPassesPlan> eva = Run(std::make_unique<StandInNet>());
  bool logged = false;
  for (const auto& line : log.Lines()) logged = logged || line.text.Find(u"pencil chains 0") >= 0;
  EXPECT_TRUE(logged);
  EXPECT_EQ(eva->outputPasses.GetCount(), 0);
  EXPECT_TRUE(Pairs(*eva).empty());
  EXPECT_EQ(PrimaryOutput().GetCount(), 0);
  EXPECT_TRUE(net->splits.empty());
  // The shaft profile is written into the output's tool data even without passes.
  EXPECT_FALSE(ToolDataOf(plan).shaftProfile.Elements().empty());
}

// One chain across the part at y = 45 from x = 0 to 100, cut into two passes at x = 50: two mill toolpaths
// numbered 0 and 1, each with its two open pairs, their points raised by the thickness; the passes kept
// are exactly the parts inside the constraint rectangle [10, 90] x [20, 70] when trimming to boundaries, and
// the whole chain when not.
TEST_F(PencilPassesPlanTest, OneChainOfTwoPassesStoresTwoMillToolpathsTrimmedToTheBoundary) {
  for (const bool trim : {true, false}) {
    SCOPED_TRACE(trim);
    NewPlan();
    Set(plan, ParameterId::ToolThicknessZ, u"0.25");
    Set(plan, ParameterId::TrimBoundaryThickness, u"0");
    Set(plan, ParameterId::JoinGaps, u"0");
    Set(plan, ParameterId::EnableTrimToBoundaries, trim ? u"true" : u"false");
    auto stand = std::make_unique<StandInNet>();
    std::vector<CVector3f> tips;
    for (int i = 0; i <= 20; ++i) tips.emplace_back(5.0f * i, 45.0f, BumpHeight(5.0f * i, 45.0f));
    stand->chainTips = {tips};
    stand->splitAt = 10;
    const std::unique_ptr<EvaPencilPassesPlan> eva = Run(std::move(stand));

    EXPECT_EQ(net->offsets, (std::vector<float>{0.25f, 0.25f}));
    ASSERT_EQ(eva->outputPasses.GetCount(), 2);
    EXPECT_EQ(Pairs(*eva), (std::vector<CFragAdjacency::PassPair>{{0, -1}, {-1, 0}, {1, -1}, {-1, 1}}));
    for (int i = 0; i < 2; ++i) {
      const CEntityHolderR<CTessToolpath> toolpath(&db, eva->outputPasses[i], true);
      EXPECT_EQ(toolpath->GetTypeNumber(), 5076);
      EXPECT_EQ(toolpath->toolpathValue, i);
      ASSERT_GT(toolpath->points.Count(), 1);
      for (int k = 0; k < toolpath->points.Count(); ++k) {
        const CVector3f p = toolpath->points.Get(k);
        EXPECT_GE(p.x, 50.0f * i - 1e-4f);
        EXPECT_LE(p.x, 50.0f * (i + 1) + 1e-4f);
        EXPECT_EQ(p.y, 45.0f);
        EXPECT_NEAR(p.z, BumpHeight(p.x, 45.0f) + 0.25f, 1e-5) << p.x;
      }
    }

    // Along the chain's line, a place is machined exactly when it lies in the kept range.
    std::vector<std::pair<double, double>> spans;
    for (const CEntityKey& key : PrimaryOutput()) {
      const CEntityHolderR<CToolpathFrag> frag(&db, key, true);
      const CVector3d a = frag->GetStartPoint(), b = frag->GetEndPoint();
      EXPECT_NEAR(a.y, 45.0, 1e-6);
      EXPECT_NEAR(b.y, 45.0, 1e-6);
      spans.emplace_back(std::min(a.x, b.x), std::max(a.x, b.x));
    }
    const double lo = trim ? 10.0 : 0.0, hi = trim ? 90.0 : 100.0;
    for (double x = -2.0; x <= 102.0; x += 0.37) {
      if (std::fabs(x - lo) < 1e-3 || std::fabs(x - hi) < 1e-3) continue;
      bool covered = false;
      for (const auto& [from, to] : spans) covered = covered || (x >= from - 1e-6 && x <= to + 1e-6);
      EXPECT_EQ(covered, x > lo && x < hi) << x;
    }
  }
}

// The real net lays its grid over the plan's boundaries, drops the plan's cutter at every crossing, bisects the
// borders, subdivides, chains and pairs; the plan cuts the chains into pieces and stores them as passes whose
// points stand where the plan's cutter rests.
TEST_F(PencilPassesPlanTest, TheNetsChainsBecomePassesAtTheCuttersRestingHeight) {
  EvaPencilPassesPlan eva(&db, plan, nullptr);
  EXPECT_EQ(FailureText([&] {
              CPlanProgress progress(nullptr, GetRootTimerCategory());
              eva.Execute(&progress);
            }),
            CString(u"(no failure)"));
  ASSERT_GT(eva.outputPasses.GetCount(), 0);
  for (int i = 0; i < eva.outputPasses.GetCount(); ++i) {
    const CEntityHolderR<CTessToolpath> toolpath(&db, eva.outputPasses[i], true);
    EXPECT_EQ(toolpath->GetTypeNumber(), 5076);
    ASSERT_GT(toolpath->points.Count(), 1);
    // The ends may be cut by the boundary trim; every point between is a drop of the plan's cutter.
    for (int k = 1; k + 1 < toolpath->points.Count(); ++k) {
      const CVector3f p = toolpath->points.Get(k);
      const CDropCutterQuery drop = eva.DropCutterAt(CVector2d(p.x, p.y));
      EXPECT_NEAR(p.z, drop.z + eva.GetThicknessZ(), 1e-4) << p.x << ", " << p.y;
    }
  }
  const CPencilNet& net = eva.Net();
  ASSERT_FALSE(net.gridCells.empty());
  // Corners and the shared points of the bisection and the subdivision are all the plan's own drops.
  int points = 0;
  for (const CPencilPoint* p = net.root.points; p; p = p->link, ++points) {
    const CDropCutterQuery drop = eva.DropCutterAt(CVector2d(p->x, p->y));
    EXPECT_EQ(p->z, static_cast<float>(drop.z)) << p->x << ", " << p->y;
  }
  int corners = 0;
  for (const CPencilGridCell& cell : net.gridCells) corners += cell.cell.corners[CPencilCell::kUpperRight] ? 1 : 0;
  EXPECT_EQ(corners, net.weave.families[0].count * net.weave.families[1].count);
  EXPECT_GE(points, corners);
  EXPECT_FALSE(net.Chains().empty());
  for (const CPencilGridCell& cell : net.gridCells) EXPECT_TRUE(cell.chains.empty());
}

}  // namespace
}  // namespace machining_base_test
