// The grid pass plan entities: inputs and catalogue by type, the plunge roughing plan as a raster plan, the
// record behind class version 1, and the machining passes output.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Database/EntityFactory.h"
#include "tests/Plans/MemoryArchive.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

class GridPassesPlanEntitiesTest : public ::testing::Test {
protected:
  // Runs before each test body, so the type numbers passed to Create are registered by the time it
  // asks the factory for them.
  void SetUp() override {
    RegisterPlanFramework();
    RegisterGridPassesPlanEntities();
  }
};

// The caller owns the result. The cast yields null when the factory's object is not a plan, so a
// test has to check the pointer before using it.
std::unique_ptr<CPlanBase> Create(std::int32_t type) {
  return std::unique_ptr<CPlanBase>(dynamic_cast<CPlanBase*>(CreateEntityObject(type)));
}

TEST_F(GridPassesPlanEntitiesTest, EachTypeDeclaresItsInputsAndParameters) {
  struct Case {
    std::int32_t type;
    std::vector<ParameterId> inputs;
    ParameterId ownParameter;
  };
  // Inputs are listed in the order the plan declares them, because the loop below compares them by
  // index: for 5171 the trim boundaries must come second, between the constraint and the drive
  // boundaries.
  const Case cases[] = {
      {5124, {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces}, ParameterId::RasterAngle},
      {5144, {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces}, ParameterId::SpiralClockwise},
      {5143, {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces}, ParameterId::RadialStartAngle},
      {5138,
       {ParameterId::ConstraintBoundaries, ParameterId::DriveBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces},
       ParameterId::BoundaryLinearisationTolerance},
      {5171,
       {ParameterId::ConstraintBoundaries, ParameterId::TrimBoundaries, ParameterId::DriveBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces},
       ParameterId::SpiralLinearisationTolerance},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<CPlanBase> plan = Create(c.type);
    ASSERT_TRUE(plan) << c.type;
    EXPECT_EQ(plan->GetTypeNumber(), c.type);
    // Stops the test on a differing count, since the next loop indexes the plan's inputs by the
    // expected size.
    ASSERT_EQ(plan->Inputs().size(), c.inputs.size()) << c.type;
    for (std::size_t i = 0; i < c.inputs.size(); ++i) EXPECT_EQ(plan->Inputs()[i].id, c.inputs[i]) << c.type;
    EXPECT_TRUE(plan->HasParameter(c.ownParameter)) << c.type;
    EXPECT_TRUE(plan->HasParameter(ParameterId::JoinGaps)) << c.type;
  }
  const std::unique_ptr<CPlanBase> boundary = Create(5138);
  // Defaults are kept as expression text, so this compares spelling and not value: "0.010" would
  // fail.
  EXPECT_EQ(boundary->FindParameter(ParameterId::BoundaryLinearisationTolerance).defaultExpression, CString(u"0.01"));
}

TEST_F(GridPassesPlanEntitiesTest, PlungeRoughingPlanIsARasterPlan) {
  const std::unique_ptr<CPlanBase> plunge = Create(5145);
  ASSERT_TRUE(plunge);
  // The object made for 5145 reports the raster number, not the one it was created by.
  EXPECT_EQ(plunge->GetTypeNumber(), 5124);
  CRasterPassesPlan raster;
  ASSERT_EQ(plunge->Parameters().size(), raster.Parameters().size());
  // This walk visits the raster plan's parameters only; the equal counts above rule out extra ones
  // on the plunge plan.
  for (const auto& [id, parameter] : raster.Parameters())
    EXPECT_EQ(plunge->FindParameter(id).defaultExpression, parameter.defaultExpression) << id;

  // The edited angle has to survive being written by the plunge plan and read by a plain raster
  // plan, which shows that both share one record layout.
  plunge->SetDefaultExpression(ParameterId::RasterAngle, u"30");
  PlanMemoryArchive archive;
  plunge->Write(archive);
  archive.StartReading();
  CRasterPassesPlan read;
  read.Read(archive);
  EXPECT_EQ(read.FindParameter(ParameterId::RasterAngle).defaultExpression, CString(u"30"));
}

TEST_F(GridPassesPlanEntitiesTest, RecordsOfAnotherClassVersionAreRefused) {
  for (std::int32_t type : {5124, 5144, 5143, 5138, 5145, 5171}) {
    const std::unique_ptr<CPlanBase> plan = Create(type);
    PlanMemoryArchive archive;
    plan->Write(archive);
    std::int32_t version = 0;
    // The record opens with its class version in four bytes. Overwriting just those leaves the
    // rest as written, so the version alone can cause the refusal.
    std::memcpy(&version, archive.data.data(), 4);
    EXPECT_EQ(version, 1) << type;
    version = 2;
    std::memcpy(archive.data.data(), &version, 4);
    archive.StartReading();
    const std::unique_ptr<CPlanBase> read = Create(type);
    try {
      read->Read(archive);
      // Reached only when Read returns without throwing; the failure is recorded and the loop goes
      // on to the remaining types.
      ADD_FAILURE() << type << " read a version 2 record";
    } catch (const CEntityArchiveException& e) {
      EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion)) << type;
    }
  }
}

}  // namespace
