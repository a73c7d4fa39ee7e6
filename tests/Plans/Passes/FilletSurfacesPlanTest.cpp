// The fillet surfaces plan over the evaluator-base fixture (a cone on a plate, the rectangle (10, 20) -
// (90, 70) as the constraint boundaries): its entity, record and Tessellations output; a run through a net of
// known chains (the net set up and run with the plan's values, one mill toolpath per chain in a passes
// collection that is no output, the surfaces the net builds along them in Tessellations); and the net of
// this version, whose surfaces along the cone's foot stay outside the part.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "tests/Plans/MachiningBaseFixture.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "tests/Plans/MemoryArchive.h"
#include "tests/Plans/PencilChainShapes.h"
#include "Plans/Passes/FilletSurfacesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/TimerCategory.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

constexpr std::int32_t kFilletType = CFilletSurfacesPlan::kTypeNumber;

// What the plan handed the net.
struct NetCalls {
  std::optional<float> cellSize, offset;
  CPencilNetPlan* plan = nullptr;
  double overthickness = 99.0, minHorizontalStep = 99.0;
  float runFrom = -1.0f, runTo = -1.0f;
  std::optional<CPencilBiTangentCriteria> criteria;
  const CStepCriteria* machiningCriteria = nullptr;
  std::vector<float> chainDz;
  bool filleted = false;
  int facetCount = 0;
  double interiorEpsilon = 0.0, thinTolerance = 0.0, thickness = -1.0, bulge = 0.0;
  const ToolBoxSet* boundaries = nullptr;
  CBox3f passesBox;
  std::size_t passFrags = 0;
};

// A net whose chains are given as polylines; each chain is written as one profile through its points, and
// one triangle per chain stands for the fillet surface along it.
class ChainNet : public CPencilNet {
public:
  ChainNet(CEntityDatabase* database, std::vector<std::vector<CVector3f>> shapes, NetCalls& calls)
      : database_(database), shapes_(std::move(shapes)), calls_(calls) {}

  void Build(float cellSize, float offset, CPencilNetPlan* plan, double overthickness,
             double minHorizontalStep) override {
    calls_.cellSize = cellSize, calls_.offset = offset, calls_.plan = plan;
    calls_.overthickness = overthickness, calls_.minHorizontalStep = minHorizontalStep;
  }

  bool Run(const CPencilBiTangentCriteria& criteria, const CStepCriteria* machiningCriteria,
           CProgressScope& progress) override {
    calls_.runFrom = progress.From(), calls_.runTo = progress.To();
    calls_.criteria.emplace(criteria);
    calls_.machiningCriteria = machiningCriteria;
    AppendPencilChains(shapes_, root.chains, points_);
    return true;
  }

  void AddChainToBuilder(ToolpathBuilder& builder, CPencilChain& chain, float dz, int, int) override {
    calls_.chainDz.push_back(dz);
    bool first = true;
    for (const CPencilChainLink& link : chain.links) {
      const CVector3d p(link.a->x, link.a->y, link.a->z + dz);
      if (first) builder.AddPoint(p, true, 0, false);
      else builder.AddLineTo(p, true);
      first = false;
    }
    builder.EndProfile();
  }

  EntityList BuildFilletSurfaces(CEntityDatabase* database, ToolBoxSet* boundaries, int facetCount,
                                 double interiorEpsilon, const CPencilBiTangentCriteria* criteria,
                                 double thinTolerance, const CQuaternion&, double thickness, double flatBulgeFactor,
                                 ToolBoxSet& passes) override {
    EXPECT_EQ(database, database_);
    EXPECT_EQ(criteria, nullptr);
    calls_.filleted = true;
    calls_.boundaries = boundaries;
    calls_.facetCount = facetCount;
    calls_.interiorEpsilon = interiorEpsilon, calls_.thinTolerance = thinTolerance;
    calls_.thickness = thickness, calls_.bulge = flatBulgeFactor;
    calls_.passesBox = passes.box;
    calls_.passFrags = dynamic_cast<EvaToolBoxFrags&>(passes).frags.size();
    EntityList surfaces(false);
    for (std::size_t i = 0; i < root.chains.size(); ++i) {
      CEntityKey key;
      CEntityHolderW<CTriangulatedSurface> s(database, key, TriangulatedSurfaceType::Plain);
      tess_testing::FillPlate(*s, 1, 1.0f);
      surfaces.Add(key);
    }
    return surfaces;
  }

private:
  CEntityDatabase* database_;
  std::vector<std::vector<CVector3f>> shapes_;
  std::deque<CPencilPoint> points_;
  NetCalls& calls_;
};

class FilletSurfacesPlanTest : public MachiningBaseTest {
protected:
  FilletSurfacesPlanTest() { RegisterFilletSurfacesPlan(); }

  // A 6 mm ball.
  CEntityKey Plan() {
    const CEntityKey plan = MachiningPlan(kFilletType, ParameterId::Tessellations, CollectionType::Surface);
    Set(plan, ParameterId::ToolCutterDiameter, u"6");
    Set(plan, ParameterId::ToolCornerRadius, u"3");
    return plan;
  }

  CEntityKey Tessellations(CEntityKey plan) {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKey(ParameterId::Tessellations);
  }

  // A timed run, so that its stages take their ranges.
  void Run(EvaFilletSurfacesPlan& eva) {
    static CTimerCategory category(kFilletType);
    CPlanProgress progress(nullptr, category);
    EXPECT_TRUE(eva.Execute(&progress));
  }

  NetCalls calls;
};

TEST_F(FilletSurfacesPlanTest, DeclaresItsInputsRecordAndOutput) {
  const std::unique_ptr<CPlanBase> plan(dynamic_cast<CPlanBase*>(CreateEntityObject(kFilletType)));
  ASSERT_TRUE(dynamic_cast<CFilletSurfacesPlan*>(plan.get()));
  ASSERT_EQ(plan->Inputs().size(), 2u);
  EXPECT_EQ(plan->Inputs()[0].id, ParameterId::ConstraintBoundaries);
  EXPECT_EQ(plan->Inputs()[1].id, ParameterId::Surfaces);
  for (ParameterId id :
       {ParameterId::PencilBigCellResolution, ParameterId::PencilCellResolution,
        ParameterId::PencilBiTangentMaxVerticalStepforward, ParameterId::PencilBiTangentMaxContactPointChordChange,
        ParameterId::PencilBiTangentMinHorizontalChange, ParameterId::FlatBulgeFac, ParameterId::FilletThinTol,
        ParameterId::FilletEpsilonInterior, ParameterId::FilletNumberOfFacets})
    EXPECT_TRUE(plan->HasParameter(id)) << id;

  // Class version 1 before the machining plan's record; another version is refused.
  plan->SetDefaultExpression(ParameterId::FilletNumberOfFacets, u"12");
  PlanMemoryArchive archive;
  plan->Write(archive);
  std::int32_t version = 0;
  std::memcpy(&version, archive.data.data(), 4);
  EXPECT_EQ(version, 1);
  archive.StartReading();
  CFilletSurfacesPlan read;
  read.Read(archive);
  EXPECT_EQ(read.FindParameter(ParameterId::FilletNumberOfFacets).defaultExpression, CString(u"12"));
  version = 2;
  std::memcpy(archive.data.data(), &version, 4);
  archive.StartReading();
  try {
    read.Read(archive);
    ADD_FAILURE() << "a version 2 record was read";
  } catch (const CEntityArchiveException& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
  }

  EvaPlan helper(&db, Create(kBarePlanType));
  const CEntityKey key = Create(kFilletType);
  Edit(key, [&](CPlanBase& p) {
    ASSERT_TRUE(p.CreateOutputs(helper));
    ASSERT_EQ(p.Outputs().size(), 1u);
    EXPECT_EQ(p.Outputs()[0].id, ParameterId::Tessellations);
    EXPECT_EQ(db.GetEntityTypeNumber(p.GetOutputKey(ParameterId::Tessellations)), CollectionType::Surface);
  });
}

// A part without concave corners: the net is set up and run with the plan's values, finds no chain, the
// passes collection stays empty, "pencil chains 0" is logged and nothing is added to Tessellations.
TEST_F(FilletSurfacesPlanTest, ANetWithoutChainsMakesNoSurface) {
  const CEntityKey plan = Plan();
  EvaFilletSurfacesPlan eva(&db, plan, nullptr, std::make_unique<ChainNet>(&db, std::vector<std::vector<CVector3f>>{}, calls));
  Run(eva);

  // PencilBigCellResolution is 7 x PencilCellResolution, min(2.5, 2 x shaft radius 3).
  ASSERT_TRUE(calls.cellSize.has_value());
  EXPECT_FLOAT_EQ(*calls.cellSize, 17.5f);
  EXPECT_EQ(*calls.offset, 0.0f);
  EXPECT_EQ(calls.plan, &eva);
  EXPECT_EQ(calls.overthickness, 0.0);
  EXPECT_EQ(calls.minHorizontalStep, -1.0);
  // The net runs in the main stage, which follows the set-up at 0.1, up to 0.9 of it.
  EXPECT_FLOAT_EQ(calls.runFrom, 0.1f);
  EXPECT_FLOAT_EQ(calls.runTo, 0.1f + 0.9f * 0.9f);
  ASSERT_TRUE(calls.criteria.has_value());
  EXPECT_EQ(calls.criteria->machTolerance, -1.0);
  EXPECT_EQ(calls.criteria->maxHorizontalChange, 2.5);
  EXPECT_EQ(calls.criteria->maxVerticalChange, 2.0);
  EXPECT_EQ(calls.criteria->cosFlatAngle, -1.0);
  EXPECT_EQ(&calls.criteria->Cutter(), &eva.secondCutter);
  EXPECT_EQ(calls.machiningCriteria, &*eva.stepCriteria);
  EXPECT_EQ(eva.secondCutter.radius, 3.0);

  const CEntityKey passes = eva.PassesCollection();
  ASSERT_FALSE(passes.IsNull());
  EXPECT_EQ(db.GetEntityTypeNumber(passes), CollectionType::MachiningPasses);
  {
    const CEntityHolderR<CMachiningPassesCollection> collection(&db, passes, true);
    EXPECT_TRUE(collection->members.IsEmpty());
    // The tool record of the plan's cutter, without axial thickness.
    EXPECT_EQ(collection->toolData.cornerRadius, 3.0);
    EXPECT_EQ(collection->toolData.cutterDiameter, 6.0);
    EXPECT_EQ(collection->toolData.shaftRadius, 3.0);
    EXPECT_EQ(collection->toolData.thicknessZ, 0.0);
  }
  EXPECT_TRUE(calls.filleted);
  EXPECT_EQ(calls.passFrags, 0u);
  const CEntityHolderR<CEntityCollection> output(&db, Tessellations(plan), true);
  EXPECT_TRUE(output->members.IsEmpty());
  bool logged = false;
  for (const auto& line : log.Lines()) logged |= line.text.Find(u"pencil chains 0") >= 0;
  EXPECT_TRUE(logged);
}

// Two chains: one mill toolpath each, through the chain's points, in the passes collection (no output of the
// plan); the net's fillet surfaces get the plan's fillet values and the box set over those toolpaths, and
// what they make is the plan's Tessellations.
TEST_F(FilletSurfacesPlanTest, EachChainBecomesAToolpathAndItsSurfacesTheOutput) {
  const std::vector<std::vector<CVector3f>> shapes{{{20, 30, 1}, {40, 30, 1}, {40, 50, 2}},
                                                   {{60, 40, 0.5f}, {80, 40, 0.5f}}};
  const CEntityKey plan = Plan();
  EvaFilletSurfacesPlan eva(&db, plan, nullptr, std::make_unique<ChainNet>(&db, shapes, calls));
  Run(eva);

  EXPECT_EQ(calls.chainDz, (std::vector<float>{0.0f, 0.0f}));
  EntityList frags;
  {
    const CEntityHolderR<CMachiningPassesCollection> collection(&db, eva.PassesCollection(), true);
    frags = collection->members;
  }
  ASSERT_EQ(frags.GetCount(), 2);
  CEntityKey toolpaths[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CEntityHolderR<CToolpathFrag> frag(&db, frags[i], true);
    toolpaths[i] = frag->sourceKey;
    const CEntityHolderR<CTessToolpath> toolpath(&db, frag->sourceKey, true);
    EXPECT_EQ(toolpath->GetTypeNumber(), 5076);
    EXPECT_EQ(toolpath->toolpathValue, 1000);
  }
  EXPECT_NE(toolpaths[0], toolpaths[1]);
  // Each toolpath holds the points of one chain.
  for (const CEntityKey& key : toolpaths) {
    const CEntityHolderR<CTessToolpath> toolpath(&db, key, true);
    std::vector<CVector3f> points;
    for (int i = 0; i < toolpath->points.Count(); ++i) points.push_back(toolpath->points.Get(i));
    bool matched = false;
    for (const std::vector<CVector3f>& shape : shapes) {
      bool all = true;
      for (const CVector3f& p : shape) {
        bool found = false;
        for (const CVector3f& q : points) found |= std::hypot(p.x - q.x, p.y - q.y) < 1e-4 && std::fabs(p.z - q.z) < 1e-4;
        all &= found;
      }
      matched |= all;
    }
    EXPECT_TRUE(matched);
  }

  ASSERT_TRUE(calls.filleted);
  EXPECT_EQ(calls.boundaries, eva.boundaryEvaluator);
  EXPECT_EQ(calls.facetCount, 20);
  EXPECT_EQ(calls.interiorEpsilon, 0.1);
  EXPECT_EQ(calls.thinTolerance, 0.01);
  EXPECT_EQ(calls.thickness, 0.0);
  EXPECT_EQ(calls.bulge, 0.01);
  EXPECT_EQ(calls.passFrags, 2u);
  EXPECT_NEAR(calls.passesBox.xmin, 20.0f, 1e-4);
  EXPECT_NEAR(calls.passesBox.xmax, 80.0f, 1e-4);
  EXPECT_NEAR(calls.passesBox.zmax, 2.0f, 1e-4);

  const CEntityHolderR<CEntityCollection> output(&db, Tessellations(plan), true);
  EXPECT_EQ(output->members.GetCount(), 2);
  {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    for (const CPlanLink& link : p->Outputs()) EXPECT_NE(link.key, eva.PassesCollection());
  }
  bool logged = false;
  for (const auto& line : log.Lines()) logged |= line.text.Find(u"pencil chains 2") >= 0;
  EXPECT_TRUE(logged);
}

// The height of the model at (x, y): the highest triangle over it.
double ModelHeight(const std::vector<drop_oracle::Triangle>& triangles, double x, double y) {
  double best = -1e30;
  for (const drop_oracle::Triangle& t : triangles) {
    const CVector3f& a = t.p[0];
    const CVector3f& b = t.p[1];
    const CVector3f& c = t.p[2];
    const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (d == 0.0) continue;
    const double l0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
    const double l1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
    const double l2 = 1.0 - l0 - l1;
    if (l0 < -1e-9 || l1 < -1e-9 || l2 < -1e-9) continue;
    best = std::max(best, l0 * a.z + l1 * b.z + l2 * c.z);
  }
  return best;
}

// The plan evaluator of the type is this plan's; the net finds the concave ring where the cone meets the
// plate, and the plan puts grid surfaces along it into its output. The surfaces lie on the cutter swept along
// the pencil passes, whose moves follow the pencil cutter's heights round the ring; the toolpath builder then
// thins the passes within the plan's curve tolerance, by which the surfaces may reach into the part.
TEST_F(FilletSurfacesPlanTest, ThisVersionsNetFilletsTheConesFoot) {
  const struct {
    const char16_t* thinning;
    double reach;
  } cases[] = {{nullptr, 0.002}, {u"0", 1e-4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reach);
    const CEntityKey plan = Plan();
    if (c.thinning) Set(plan, ParameterId::ThinCurveTolerance, c.thinning);
    const std::unique_ptr<EvaPlan> eva = CreatePlanEvaluator(&db, plan, nullptr);
    ASSERT_TRUE(dynamic_cast<EvaFilletSurfacesPlan*>(eva.get()));
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    EXPECT_TRUE(eva->Execute(&progress));
    const std::vector<drop_oracle::Triangle> triangles = Triangles();
    const CEntityHolderR<CEntityCollection> output(&db, Tessellations(plan), true);
    ASSERT_GT(output->members.GetCount(), 0);
    for (int m = 0; m < output->members.GetCount(); ++m) {
      const CEntityHolderR<CTessUntrimmedSurface> surface(&db, output->members[m], true);
      const std::int32_t type = surface->GetTypeNumber();
      EXPECT_TRUE(type == TessGridSurfaceType::UnparametrizedQuad || type == TessGridSurfaceType::UnparametrizedTria);
      ASSERT_EQ(surface->patches.size(), 1u);
      for (const CVector3f& p : surface->vertices) {
        if (p.x < 0 || p.x > kSize || p.y < 0 || p.y > kSize) continue;
        EXPECT_GE(p.z, ModelHeight(triangles, p.x, p.y) - c.reach) << p.x << " " << p.y;
      }
    }
  }
}

// A plateau 10 high for x < 50 over a floor at 0, its wall at x = 50 vertical: along the foot of the wall every
// strip vertex within the boundaries lies on the quarter cylinder the ball of radius 3 leaves there, within the
// thinning and chord tolerances (the straight strip thins to its two end sections).
TEST_F(FilletSurfacesPlanTest, AStripAlongAWallsFootIsTheBallsQuarterCylinder) {
  {
    CEntityHolderW<CTriangulatedSurface> s(&db, surface, true);
    for (int j = 0; j <= kCells; ++j)
      for (int i = 0; i <= kCells; ++i) {
        CVector3f& p = s->points[static_cast<std::size_t>(j * (kCells + 1) + i)];
        p.x = 5.0f * static_cast<float>(i <= 10 ? i : i - 1);
        p.z = i <= 10 ? 10.0f : 0.0f;
      }
    s->RecomputeBoxes();
  }
  const CEntityKey plan = Plan();
  const std::unique_ptr<EvaPlan> eva = CreatePlanEvaluator(&db, plan, nullptr);
  CPlanProgress progress(nullptr, GetRootTimerCategory());
  EXPECT_TRUE(eva->Execute(&progress));
  const CEntityHolderR<CEntityCollection> output(&db, Tessellations(plan), true);
  int checked = 0;
  for (int m = 0; m < output->members.GetCount(); ++m) {
    const CEntityHolderR<CTessUntrimmedSurface> surface(&db, output->members[m], true);
    if (surface->GetTypeNumber() != TessGridSurfaceType::UnparametrizedQuad) continue;
    for (const CVector3f& p : surface->vertices) {
      if (p.y < 20.0f || p.y > 70.0f) continue;
      ++checked;
      EXPECT_NEAR(std::hypot(p.x - 53.0, p.z - 3.0), 3.0, 0.02) << p.x << " " << p.y << " " << p.z;
      EXPECT_GE(p.x, 50.0 - 1e-3);
      EXPECT_LE(p.z, 3.0 + 1e-3);
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace machining_base_test

namespace machining_base_test {
namespace {

// Floor at 0 for x > 50 and y > 50, a plateau 10 high elsewhere, its walls at x = 50 and y = 50 vertical: where
// the two walls meet the floor the ball of radius 3 rests against all three, and every vertex of the junction
// patches there lies on that ball's sphere about (53, 53, 3), within the thinning and chord tolerances; no
// fillet vertex lies inside the part.
TEST_F(FilletSurfacesPlanTest, APatchInABoxCornerIsTheBallsSphere) {
  {
    CEntityHolderW<CTriangulatedSurface> s(&db, surface, true);
    const auto wallAt = [](int i) { return 5.0f * static_cast<float>(i <= 10 ? i : i - 1); };
    for (int j = 0; j <= kCells; ++j)
      for (int i = 0; i <= kCells; ++i) {
        CVector3f& p = s->points[static_cast<std::size_t>(j * (kCells + 1) + i)];
        p.x = wallAt(i);
        p.y = wallAt(j);
        p.z = i <= 10 || j <= 10 ? 10.0f : 0.0f;
      }
    s->RecomputeBoxes();
  }
  // The plan's 20 facets, and one: a patch is then the 2 x 2 grid of its curves' end points.
  for (const int facets : {20, 1}) {
    SCOPED_TRACE(facets);
    const CEntityKey plan = Plan();
    Set(plan, ParameterId::FilletNumberOfFacets, IntToString(facets));
    const std::unique_ptr<EvaPlan> eva = CreatePlanEvaluator(&db, plan, nullptr);
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    EXPECT_TRUE(eva->Execute(&progress));
    const CEntityHolderR<CEntityCollection> output(&db, Tessellations(plan), true);
    int patchVertices = 0;
    for (int m = 0; m < output->members.GetCount(); ++m) {
      const CEntityHolderR<CTessUntrimmedSurface> surface(&db, output->members[m], true);
      const bool patch = surface->GetTypeNumber() == TessGridSurfaceType::UnparametrizedTria;
      if (patch) {
        EXPECT_EQ(surface->vertices.size(), static_cast<std::size_t>((facets + 1) * (facets + 1)));
      }
      for (const CVector3f& p : surface->vertices) {
        const bool floorSide = p.x >= 50.0f - 1e-4f && p.y >= 50.0f - 1e-4f;
        EXPECT_TRUE(floorSide || p.z >= 10.0f - 1e-4f) << p.x << " " << p.y << " " << p.z;
        EXPECT_GE(p.z, -1e-4) << p.x << " " << p.y;
        if (!patch) continue;
        ++patchVertices;
        EXPECT_NEAR(std::sqrt((p.x - 53.0) * (p.x - 53.0) + (p.y - 53.0) * (p.y - 53.0) + (p.z - 3.0) * (p.z - 3.0)),
                    3.0, 0.02)
            << p.x << " " << p.y << " " << p.z;
      }
    }
    EXPECT_GT(patchVertices, 0);
  }
}

}  // namespace
}  // namespace machining_base_test
