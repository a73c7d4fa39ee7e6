// The hole detection plan: its declarations and validations, its record, the tolerances its evaluator reads,
// a run over a model without holes, and the output it writes: hole entities with their names and directions,
// collections per direction and kind, the composite collection last.

#include <gtest/gtest.h>

#include <cmath>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/TessCollection.h"
#include "HoleDatabaseTest.h"
#include "Plans/Drilling/DetectHolesPlan.h"
#include "Plans/Drilling/DrillingPlans.h"
#include "Runtime/Ids.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Holes/HoleData.h"
#include "tests/Plans/PlanTestSupport.h"
#include "tests/support/MemoryEntityArchive.h"

namespace {

using namespace plan_test;

class DetectHolesPlanTest : public HoleDatabaseTest {
protected:
  DetectHolesPlanTest() { RegisterDrillingPlans(); }

  // A plan with its outputs made, as the macro's CreatePlan leaves it.
  CEntityKey Plan(std::initializer_list<std::pair<ParameterId, const char16_t*>> values = {}) {
    // Making outputs needs an evaluator, but one over this plan would hold it for reading while
    // Edit wants it for writing. A bare helper plan supplies the evaluator instead.
    const CEntityKey plan = Create(CDetectHolesPlan::kTypeNumber);
    const CEntityKey helper = Create(kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) {
      EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
      // Setting a value only stores its text. An out-of-range one is accepted here and refused
      // later by Validate, which the tolerance test depends on.
      for (const auto& [id, text] : values) EXPECT_TRUE(p.SetDefaultExpression(id, text)) << id;
    });
    return plan;
  }

  // Reads the plan's output collection afresh, so call it after the evaluator has written.
  EntityList Output(CEntityKey plan) { return Members(OutputOf(plan, ParameterId::HoleData)); }
};

TEST_F(DetectHolesPlanTest, DeclaresItsInputTolerancesAndOutput) {
  const CEntityKey plan = Plan();
  EvaPlan evaluator(&db, plan);
  const CPlanParameter& check = evaluator.FindParameter(ParameterId::CheckHoleTypes);
  EXPECT_EQ(check.defaultExpression.ToUtf8(), "0");
  EXPECT_NE(check.validationExpression.ToUtf8().find("DDV_MinInt("), std::string::npos);
  EXPECT_EQ(check.enabledExpression.ToUtf8(), "true");
  EXPECT_EQ(evaluator.FindParameter(ParameterId::DetectHolesPointTolerance).quantityKind, QuantityKind::Length);
  EXPECT_EQ(evaluator.FindParameter(ParameterId::DetectHolesAngleTolerance).quantityKind, QuantityKind::Angle);
  // Both start at -1, a value neither default has, so a read that sets nothing cannot pass.
  double point = -1, angle = -1;
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::DetectHolesPointTolerance, point));
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::DetectHolesAngleTolerance, angle));
  EXPECT_EQ(point, 0.001);
  // In degrees, as entered; the evaluator's own tolerances hold the angle in radians.
  EXPECT_EQ(angle, 0.5);
  EXPECT_TRUE(evaluator.Validate());
  {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    const CEntityKey output = p->GetOutputKey(ParameterId::HoleData);
    ASSERT_FALSE(output.IsNull());
    EXPECT_EQ(db.GetEntityTypeNumber(output), CollectionType::Tess);
  }
}

TEST_F(DetectHolesPlanTest, TheAngleToleranceIsAtMostARightAngleAndThePointToleranceAnySign) {
  struct Case {
    ParameterId id;
    const char16_t* value;
    bool valid;
  };
  // Both ends of the angle range, 0 and 90, are valid. The point tolerance excludes zero alone,
  // and the hole type check excludes negative numbers.
  const Case cases[] = {{ParameterId::DetectHolesAngleTolerance, u"90", true},
                        {ParameterId::DetectHolesAngleTolerance, u"90.5", false},
                        {ParameterId::DetectHolesAngleTolerance, u"0", true},
                        {ParameterId::DetectHolesAngleTolerance, u"-0.5", false},
                        {ParameterId::DetectHolesPointTolerance, u"-0.01", true},
                        {ParameterId::DetectHolesPointTolerance, u"0", false},
                        {ParameterId::CheckHoleTypes, u"2", true},
                        {ParameterId::CheckHoleTypes, u"-1", false}};
  for (const Case& c : cases) {
    // Each case gets a new plan with the other values at their defaults, so a refusal comes from
    // the one value under test.
    EvaPlan evaluator(&db, Plan({{c.id, c.value}}));
    EXPECT_EQ(evaluator.Validate(), c.valid) << c.id << " " << CString(c.value).ToUtf8();
  }
  // The evaluator takes a negative point tolerance as entered, and its square.
  EvaDetectHolesPlan evaluator(&db, Plan({{ParameterId::DetectHolesPointTolerance, u"-0.01"}, {ParameterId::DetectHolesAngleTolerance, u"2"}}), nullptr);
  // The sign survives in the tolerance itself but not in the square: -0.01 gives 0.0001. Code that
  // compares squared distances therefore sees no difference between -0.01 and 0.01.
  EXPECT_EQ(evaluator.Tolerances().point, -0.01);
  EXPECT_DOUBLE_EQ(evaluator.Tolerances().pointSquared, 1e-4);
  EXPECT_DOUBLE_EQ(evaluator.Tolerances().angle, DegreesToRadians(2));
  EXPECT_TRUE(evaluator.WorkPlane().IsNull());
}

TEST_F(DetectHolesPlanTest, RecordIsVersionOneOverThePlan) {
  const CEntityKey plan = Plan({{ParameterId::DetectHolesAngleTolerance, u"1.5"}});
  MemoryEntityArchive archive;
  {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    p->Write(archive);
  }
  MemoryEntityArchive reader = archive.Reader();
  CEntityKey version;
  // The version is the first thing in the record and is stored in the form of an entity key.
  ReadEntityKey(reader, version);
  EXPECT_EQ(version.Value(), 1);
  // A new reader starts at the beginning again, because Read expects to take the version itself.
  MemoryEntityArchive again = archive.Reader();
  CDetectHolesPlan copy;
  copy.Read(again);
  // Read must use up exactly what Write produced; a rest would shift whatever follows the plan in
  // a larger archive.
  EXPECT_TRUE(again.AtEnd());
  EXPECT_EQ(copy.FindParameter(ParameterId::DetectHolesAngleTolerance).defaultExpression.ToUtf8(), "1.5");
  // Changes the version and leaves the rest of the record intact, so the version is the one thing
  // wrong with it.
  archive.bytes[0] = 2;
  MemoryEntityArchive refused = archive.Reader();
  EXPECT_ANY_THROW(CDetectHolesPlan().Read(refused));
}

// The composite collection is written even when empty, while direction collections appear only for
// holes found. A reader can thus count on the last output being the composites.
TEST_F(DetectHolesPlanTest, AModelWithoutHolesGivesOnlyTheEmptyCompositeCollection) {
  for (const char16_t* check : {u"0", u"1", u"2"}) {
    const CEntityKey plan = Plan({{ParameterId::CheckHoleTypes, check}});
    EvaDetectHolesPlan evaluator(&db, plan, nullptr);
    EXPECT_TRUE(evaluator.Execute(nullptr));
    const EntityList output = Output(plan);
    ASSERT_EQ(output.GetCount(), 1) << CString(check).ToUtf8();
    EXPECT_EQ(db.GetEntityTypeNumber(output[0]), CollectionType::CompositeHoleData);
    EXPECT_EQ(NameOf(output[0]), "Composite Hole Data");
    EXPECT_TRUE(Members(output[0]).IsEmpty());
  }
}

TEST_F(DetectHolesPlanTest, HoleEntitiesAreNamedWithTheRunsInstanceAndOneCounter) {
  const CEntityKey plan = Plan();
  EvaDetectHolesPlan evaluator(&db, plan, nullptr);
  HoleDirectionStore directions;
  // Passed by reference and raised once per entity, whatever its kind, so plain and conical holes
  // share one number sequence: 0, 1, 2, ending at 3.
  std::int32_t counter = 0;
  const HoleCandidate straight =
      BuildHoleCandidate(&evaluator.Tolerances(), {}, false, {10, 20, 0}, {10, 20, 12}, 6, 6);
  // End diameters of 8 and 4 differ by more than the point tolerance of 0.001, so this becomes a
  // conical hole. Its depth is the distance between the points, 4, although z falls.
  const HoleCandidate cone = BuildHoleCandidate(&evaluator.Tolerances(), {}, false, {0, 0, 0}, {0, 0, -4}, 8, 4);
  // Diameters closer than the point tolerance make a plain hole.
  const HoleCandidate almost =
      BuildHoleCandidate(&evaluator.Tolerances(), {}, false, {5, 5, 0}, {5, 5, -3}, 6, 6.0005);
  // The axis is an argument of its own and need not match the candidate or have length 1: the
  // second call passes (0, 0, 2), and its entity stores (0, 0, 1).
  const CEntityKey first = evaluator.WriteHoleEntity(straight, {10, 20, 0}, {0, 0, 1}, false, counter, directions);
  const CEntityKey second = evaluator.WriteHoleEntity(cone, {0, 0, 0}, {0, 0, 2}, true, counter, directions);
  const CEntityKey third = evaluator.WriteHoleEntity(almost, {5, 5, 0}, {1, 0, 0}, true, counter, directions);
  EXPECT_EQ(counter, 3);
  // The next free instance is one past the run's, so all three holes came from a single instance.
  const std::int32_t instance = db.NextPlanInstance(CDetectHolesPlan::kTypeNumber) - 1;
  const std::string run = "HD" + std::to_string(instance) + "-";
  EXPECT_EQ(NameOf(first), run + "0 (10.000,  20.000,  0.000) dia = 6.000, dep = 12.000");
  EXPECT_EQ(NameOf(second), run + "1 (0.000,  0.000,  0.000) dia1 = 8.000, dia2 = 4.000, dep = 4.000");
  // The plain hole's name carries one diameter, the first: 6.000, with 6.0005 dropped.
  EXPECT_EQ(NameOf(third), run + "2 (5.000,  5.000,  0.000) dia = 6.000, dep = 3.000");
  EXPECT_EQ(db.GetEntityTypeNumber(first), CHoleData::kTypeNumber);
  EXPECT_EQ(db.GetEntityTypeNumber(second), CConicalHoleData::kTypeNumber);
  EXPECT_EQ(db.GetEntityTypeNumber(third), CHoleData::kTypeNumber);
  {
    const CEntityHolderR<CConicalHoleData> hole(&db, second, true);
    EXPECT_EQ(hole->GetAxis(), CVector3d(0, 0, 1));
    EXPECT_EQ(hole->GetBottomDiameter(), 4.0);
    EXPECT_TRUE(hole->IsThrough());
  }
  // The store keeps the axis as passed, length included, so the parallel (0, 0, 1) and (0, 0, 2)
  // are two entries.
  ASSERT_EQ(directions.size(), 3u);
  EXPECT_EQ(directions.count({0, 0, 1}), 1u);
  EXPECT_EQ(directions.count({0, 0, 2}), 1u);
  EXPECT_EQ(directions.count({1, 0, 0}), 1u);
}

TEST_F(DetectHolesPlanTest, CollectionsGroupDirectionsToThreeDecimalsAndSortKinds) {
  const CEntityKey plan = Plan();
  EvaDetectHolesPlan evaluator(&db, plan, nullptr);
  HoleDirectionStore directions;
  std::int32_t counter = 0;
  const auto hole = [&](const CVector3d& axis, double diameter, double depth, bool through) {
    // The bottom lies against the axis: for (0, 0, 1) and depth 12 it is (0, 0, -12). The axis
    // thus points out of the hole, as in a detected one.
    const HoleCandidate c =
        BuildHoleCandidate(&evaluator.Tolerances(), {}, false, {0, 0, 0}, axis * -depth, diameter, diameter);
    return evaluator.WriteHoleEntity(c, {0, 0, 0}, axis, through, counter, directions);
  };
  // Up: two blind holes written deeper first, a through hole, and one 0.0004 off that shares their key.
  const CEntityKey deep = hole({0, 0, 1}, 6, 12, false);
  const CEntityKey shallow = hole({0, 0, 1}, 6, 5, false);
  const CEntityKey wide = hole({0.0004, 0, 1}, 10, 3, false);
  const CEntityKey through = hole({0, 0, 1}, 8, 20, true);
  // 0.001 apart in x: a direction of its own, after straight up (z ties after rounding, x decides).
  const CEntityKey tilted = hole({0.001, 0, 0.9999995}, 4, 2, true);
  // Down: the other end of the through hole.
  const CEntityKey down = hole({0, 0, -1}, 8, 20, true);
  EntityList composites;
  // Comes after all holes are written, because it groups what they left in the store and puts the
  // collections into the plan's output.
  evaluator.WriteHoleCollections(directions, composites);
  const EntityList output = Output(plan);
  // One for down, two for straight up, one for the tilted direction and the composites. Down and
  // tilted have no blind holes and get no empty blind collection.
  ASSERT_EQ(output.GetCount(), 5);
  const auto members = [&](int i) { return Members(output[i]); };
  // Down first (z ascending): its through collection.
  EXPECT_EQ(NameOf(output[0]), "Through Hole Data (1 holes) (0.000, 0.000, -1.000)");
  EXPECT_EQ(members(0)[0], down);
  // Straight up: blind (by diameter, then depth) before through.
  EXPECT_EQ(NameOf(output[1]), "Blind Hole Data (3 holes) (0.000, 0.000, 1.000)");
  // Sorted by (diameter, depth): (6, 5), (6, 12), (10, 3). The widest hole is the shallowest and
  // still comes last, so diameter decides before depth.
  const EntityList blind = members(1);
  ASSERT_EQ(blind.GetCount(), 3);
  EXPECT_EQ(blind[0], shallow);
  EXPECT_EQ(blind[1], deep);
  EXPECT_EQ(blind[2], wide);
  EXPECT_EQ(NameOf(output[2]), "Through Hole Data (1 holes) (0.000, 0.000, 1.000)");
  EXPECT_EQ(members(2)[0], through);
  // The name shows rounded values: z 0.9999995 prints as 1.000, and x 0.001 is what sets it apart
  // from straight up.
  EXPECT_EQ(NameOf(output[3]), "Through Hole Data (1 holes) (0.001, 0.000, 1.000)");
  EXPECT_EQ(members(3)[0], tilted);
  EXPECT_EQ(NameOf(output[4]), "Composite Hole Data");
  // Direction collections have the hole data type, blind or through; the name tells the two kinds
  // apart.
  EXPECT_EQ(db.GetEntityTypeNumber(output[2]), CollectionType::HoleData);
}

}  // namespace
