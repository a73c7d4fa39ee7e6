// The waterline plus parallel pencil passes plan: its entity (inputs, own settings, record, output, dialog) and
// the near-pass test its contacts are filtered by, over hand-made pencil passes: the reach of two corner
// radii, inside a pass, at one pass's end, where two passes meet, no passes, and the plans it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "../MachiningBaseRegistration.h"
#include "../MemoryArchive.h"
#include "../MillFragFixture.h"
#include "../PlanTestSupport.h"
#include "Database/TessBoundaryCollection.h"
#include "Plans/AreaDetection/AreaDetectionPlans.h"
#include "Plans/AreaDetection/AreaDetectionRegistration.h"
#include "Plans/AreaDetection/NearPencilPasses.h"
#include "UI/PlanDialogBase.h"
#include "Plans/Passes/PencilPassesPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;
constexpr std::int32_t kPlanType = CWaterlinePlusParallelPencilPassesPlan::kTypeNumber;

class NearPencilPassesTest : public PlanDatabaseTest {
protected:
  NearPencilPassesTest() {
    RegisterMachiningBaseClasses();
    RegisterPencilPassesPlan();
    RegisterAreaDetectionPlans();
  }
  // A pencil passes plan whose passes collection holds the polylines.
  CEntityKey PencilPlan(const std::vector<std::vector<CVector3d>>& passes) {
    const CEntityKey plan = CreatePlanWithOutputs(CPencilPassesPlan::kTypeNumber, [](CPlanBase&) {});
    CEntityKey collection;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      collection = p->GetOutputKey(ParameterId::MachiningPasses);
    }
    Edit<CMachiningPassesCollection>(collection, [&](CMachiningPassesCollection& c) {
      for (const auto& points : passes) c.Add(MillFrag(db, points));
    });
    return plan;
  }
  bool Near(const CEntityKey& plan, double r, double R, const CVector3d& p) {
    return CNearPencilPasses(&db, PencilPassKeys(&db, plan), NearPencilPassReach(r, R), 0).Near(p);
  }
};

TEST_F(NearPencilPassesTest, ReachOfTwoCornerRadii) {
  EXPECT_DOUBLE_EQ(NearPencilPassReach(3.0, 10.0), 7.0 * std::sqrt(109.0) / 10.0);
  // No reach where the reference is not larger, nor for a flat reference.
  EXPECT_EQ(NearPencilPassReach(3.0, 3.0), 0.0);
  EXPECT_LT(NearPencilPassReach(3.0, 2.0), 0.0);
  EXPECT_EQ(NearPencilPassReach(3.0, 0.0), 0.0);
}

TEST_F(NearPencilPassesTest, PointsNearPassesAndTheirEnds) {
  // Two passes along y = 0 meeting at x = 10, and a lone one along y = 20 ending at x = 10.
  const CEntityKey meeting = PencilPlan({{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}});
  const CEntityKey lone = PencilPlan({{{0, 20, 0}, {10, 20, 0}}});
  const CEntityKey none = PencilPlan({});
  struct Case {
    const char* what;
    CEntityKey plan;
    double r, R;
    CVector3d p;
    bool near;
  } cases[] = {
      {"beside the inside of a pass", meeting, 3, 10, {5, 2, 1}, true},
      {"beyond the reach", meeting, 3, 10, {5, 8, 0}, false},
      {"past the end of one pass", lone, 3, 10, {12, 20, 0}, false},
      {"past the common end of two passes", meeting, 3, 10, {10, 3, 0}, true},
      {"reference as large as the target", meeting, 3, 3, {5, 0.1, 0}, false},
      {"flat reference", meeting, 3, 0, {5, 0.1, 0}, false},
      {"no passes", none, 3, 10, {5, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Near(c.plan, c.r, c.R, c.p), c.near) << c.what;
}

// The grid over the passes' moves decides as measuring every pass does: random open and closed passes, some of
// them meeting end to end, and random points, many of them close to a pass end or a pass's inside.
TEST_F(NearPencilPassesTest, TheGridDecidesAsMeasuringEveryPass) {
  std::mt19937 random(72);
  std::uniform_real_distribution<double> coordinate(0.0, 100.0), height(0.0, 10.0), step(-8.0, 8.0), jitter(-8.0, 8.0);
  std::vector<std::vector<CVector3d>> passes;
  std::vector<bool> closed;
  for (int k = 0; k < 60; ++k) {
    std::vector<CVector3d> points;
    // A third of the passes start where the previous one ends.
    if (k % 3 == 1) points.push_back(passes.back().back());
    else points.push_back({coordinate(random), coordinate(random), height(random)});
    for (int n = 1 + k % 5; n > 0; --n) {
      const CVector3d& a = points.back();
      points.push_back({a.x + step(random), a.y + step(random), a.z + 0.2 * step(random)});
    }
    passes.push_back(points);
    closed.push_back(k % 7 == 3);
  }
  const CEntityKey plan = CreatePlanWithOutputs(CPencilPassesPlan::kTypeNumber, [](CPlanBase&) {});
  CEntityKey collection;
  {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    collection = p->GetOutputKey(ParameterId::MachiningPasses);
  }
  Edit<CMachiningPassesCollection>(collection, [&](CMachiningPassesCollection& c) {
    for (std::size_t k = 0; k < passes.size(); ++k) c.Add(MillFrag(db, passes[k], closed[k]));
  });
  for (const double R : {4.0, 6.0, 12.0}) {
    const CNearPencilPasses near(&db, PencilPassKeys(&db, plan), NearPencilPassReach(3.0, R), 0);
    int nearCount = 0;
    for (int k = 0; k < 4000; ++k) {
      CVector3d p;
      if (k % 2 == 0) {
        p = {coordinate(random) * 1.2 - 10.0, coordinate(random) * 1.2 - 10.0, height(random)};
      } else {
        const std::vector<CVector3d>& pass = passes[static_cast<std::size_t>(k / 2) % passes.size()];
        const CVector3d& a = pass[static_cast<std::size_t>(k / 2) % pass.size()];
        p = {a.x + jitter(random), a.y + jitter(random), a.z + 0.3 * jitter(random)};
      }
      const bool indexed = near.Near(p);
      ASSERT_EQ(indexed, near.NearMeasuringEveryPass(p)) << "R " << R << " at " << p.x << " " << p.y << " " << p.z;
      nearCount += indexed;
    }
    // Both answers occur at every reach.
    EXPECT_GT(nearCount, 100) << R;
    EXPECT_LT(nearCount, 3900) << R;
  }
}

TEST_F(NearPencilPassesTest, RefusesWhatIsNoPencilPassesPlan) {
  const auto code = [&](const CEntityKey& plan) {
    try {
      PencilPassKeys(&db, plan);
    } catch (const CExceptionSourceLocation& e) {
      return e.MessageId();
    }
    return 0;
  };
  EXPECT_EQ(code(CEntityKey()), ToInt(MessageId::RecordNotOfExpectedType));
  EXPECT_EQ(code(Create(kBarePlanType)), ToInt(MessageId::RecordNotOfTheExpectedType));
  // A pencil passes plan before its outputs exist has no passes collection.
  EXPECT_EQ(code(Create(CPencilPassesPlan::kTypeNumber)), ToInt(MessageId::RecordNotOfTheExpectedType));
}

TEST_F(NearPencilPassesTest, PlanDeclaresItsInputsSettingsRecordOutputAndDialog) {
  const std::unique_ptr<CPlanBase> plan(dynamic_cast<CPlanBase*>(CreateEntityObject(kPlanType)));
  ASSERT_TRUE(dynamic_cast<CWaterlinePlusParallelPencilPassesPlan*>(plan.get()));
  const std::vector<ParameterId> inputs = {ParameterId::ConstraintBoundaries, ParameterId::Surfaces,
                                           ParameterId::MachiningPassesIn};
  ASSERT_EQ(plan->Inputs().size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(plan->Inputs()[i].id, inputs[i]);
  struct Setting {
    ParameterId id;
    const char16_t* value;
    const char16_t* validation;
  } settings[] = {
      {ParameterId::WppTransitionAngle, u"37.5", u"DDV_MinMaxReal(WppTransitionAngle(), 0, 90)"},
      {ParameterId::WppGeneralStepSize, u"0.5", u"DDV_MinRealEx(WppGeneralStepSize(), 0)"},
      {ParameterId::WppFinalStepSize, u"0.5", u"DDV_MinRealEx(WppFinalStepSize(), 0)"},
      {ParameterId::WppNumberOfSteps, u"5", u"DDV_MinInt(WppNumberOfSteps(), 1)"},
      {ParameterId::WppTransitionOverlap, u"5", u"DDV_MinMaxReal(WppTransitionOverlap(),0, 10)"},
      {ParameterId::WppHorizAreasReq, u"false", u"true"},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.id);
    ASSERT_TRUE(plan->HasParameter(s.id));
    EXPECT_EQ(plan->FindParameter(s.id).defaultExpression, CString(s.value));
    EXPECT_EQ(plan->FindParameter(s.id).validationExpression, CString(s.validation));
  }
  // The reference and target corner radii come from the machining catalogue.
  EXPECT_TRUE(plan->HasParameter(ParameterId::RestReferenceToolCornerRadius));
  EXPECT_TRUE(plan->HasParameter(ParameterId::ToolCornerRadius));

  plan->SetDefaultExpression(ParameterId::WppGeneralStepSize, u"0.25");
  PlanMemoryArchive archive;
  plan->Write(archive);
  archive.StartReading();
  const std::unique_ptr<CPlanBase> read(dynamic_cast<CPlanBase*>(CreateEntityObject(kPlanType)));
  read->Read(archive);
  EXPECT_EQ(read->FindParameter(ParameterId::WppGeneralStepSize).defaultExpression, CString(u"0.25"));

  EvaPlan helper(&db, Create(kBarePlanType));
  const CEntityKey key = Create(kPlanType);
  Edit(key, [&](CPlanBase& p) {
    ASSERT_TRUE(p.CreateOutputs(helper));
    ASSERT_EQ(p.Outputs().size(), 1u);
    EXPECT_EQ(p.Outputs()[0].id, ParameterId::Boundaries);
    EXPECT_EQ(db.GetEntityTypeNumber(p.GetOutputKey(ParameterId::Boundaries)), CollectionType::Boundary);
  });
  const std::unique_ptr<CPlanBaseDlg> dialog = CreateRegisteredPlanDialog(&db, key);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->PageTemplates(), (std::vector<std::int32_t>{7249, 7026, 7596}));
  EXPECT_EQ(dialog->Tabs().size(), 3u);
}

}  // namespace
