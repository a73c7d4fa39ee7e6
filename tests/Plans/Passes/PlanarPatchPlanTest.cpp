// The planar patch plan: its input, parameters, record and Geometry output; an empty boundary collection
// completes with nothing made, and boundaries to patch end the plan naming the builder it needs.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Database/EntityFactory.h"
#include "tests/Plans/MachiningBaseFixture.h"
#include "tests/Plans/MemoryArchive.h"
#include "Plans/Passes/PlanarPatchPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

using namespace machining_base_test;

// Runs the planar patch plan's evaluator on an empty boundary collection, on boundaries to patch
// and on a null key, and checks the plan object's declared defaults and stored record. PatchPlan
// builds the plan under test by linking a boundary plan as its input and adding the Geometry
// output, whose collection is read back after a successful run. Failing runs are judged by the
// text that FailureText returns.
class PlanarPatchPlanTest : public MachiningBaseTest {
protected:
  PlanarPatchPlanTest() { RegisterPlanarPatchPlan(); }

  CEntityKey PatchPlan(CEntityKey boundaryPlan) {
    const CEntityKey plan = Create(CPlanarPatchPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::ConstraintBoundaries, boundaryPlan);
      EXPECT_TRUE(p.AddOutput(ParameterId::Geometry, CollectionType::Entity));
    });
    return plan;
  }
};

TEST_F(PlanarPatchPlanTest, EmptyBoundariesMakeNothing) {
  const CEntityKey empty =
      PlanWithOutput(kBarePlanType, ParameterId::Boundaries, Collection(CollectionType::Boundary, {}));
  const CEntityKey plan = PatchPlan(empty);
  EvaPlanarPatchPlan evaluator(&db, plan, nullptr);
  EXPECT_TRUE(evaluator.Execute(nullptr));
  CEntityKey geometry;
  {
    // The holder lives only in this block, so the plan is released before the output collection is
    // opened through the key copied out of it.
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    geometry = p->GetOutputKey(ParameterId::Geometry);
  }
  const CEntityHolderR<CEntityCollection> output(&db, geometry, true);
  EXPECT_TRUE(output->members.IsEmpty());
}

TEST_F(PlanarPatchPlanTest, BoundariesToPatchNameTheMissingBuilder) {
  EvaPlanarPatchPlan evaluator(&db, PatchPlan(constraintPlan), nullptr);
  EXPECT_NE(FailureText([&] { evaluator.Execute(nullptr); }).Find(u"BuildPlanarPatches"), -1);
}

TEST_F(PlanarPatchPlanTest, NoBoundaryPlanIsARecordError) {
  EvaPlanarPatchPlan evaluator(&db, PatchPlan(CEntityKey()), nullptr);
  // Text other than this passes, so the test requires a failure but leaves its wording open.
  EXPECT_NE(FailureText([&] { evaluator.Execute(nullptr); }), CString(u"(no failure)"));
}

TEST_F(PlanarPatchPlanTest, DeclarationsAndRecord) {
  const std::unique_ptr<CPlanBase> plan(dynamic_cast<CPlanBase*>(CreateEntityObject(CPlanarPatchPlan::kTypeNumber)));
  ASSERT_TRUE(plan);
  // Asserted first because the next line indexes element 0.
  ASSERT_EQ(plan->Inputs().size(), 1u);
  EXPECT_EQ(plan->Inputs()[0].id, ParameterId::ConstraintBoundaries);
  EXPECT_EQ(plan->FindParameter(ParameterId::ToolARotation).defaultExpression,
            CString(u"EvaluateA(ekConstraintBoundaries, 6833)"));
  EXPECT_EQ(plan->FindParameter(ParameterId::PlanarPatchZHeight).defaultExpression, CString(u"0"));
  EXPECT_EQ(plan->FindParameter(ParameterId::ArcLinearisationTolerance).defaultExpression, CString(u"0.02"));
  PlanMemoryArchive archive;
  plan->Write(archive);
  std::int32_t version = 2;
  // The version number is the first four bytes of the record. Overwriting it with 2 after Write
  // and before StartReading makes a freshly written record look newer than the plan can read.
  std::memcpy(archive.data.data(), &version, 4);
  archive.StartReading();
  CPlanarPatchPlan read;
  try {
    read.Read(archive);
    // Reached only when Read returns normally; without it, a wrongly accepted record would go
    // unnoticed.
    ADD_FAILURE() << "a version 2 record was read";
  } catch (const CEntityArchiveException& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
  }
}

}  // namespace
