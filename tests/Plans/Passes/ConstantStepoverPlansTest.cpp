// The constant-stepover plan entities: inputs and catalogue defaults by type, the records behind their class
// versions (version 1 boundary plans driven by their constraint boundaries), and the outputs.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Database/EntityFactory.h"
#include "tests/Plans/MemoryArchive.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Passes/ConstantStepoverPlans.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

class ConstantStepoverPlansTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterPlanFramework(); }
};

std::unique_ptr<CPlanBase> Create(std::int32_t type) {
  return std::unique_ptr<CPlanBase>(dynamic_cast<CPlanBase*>(CreateEntityObject(type)));
}

CString DefaultOf(const CPlanBase& plan, ParameterId id) { return plan.FindParameter(id).defaultExpression; }

TEST_F(ConstantStepoverPlansTest, EachTypeDeclaresItsInputsAndDefaults) {
  struct Case {
    std::int32_t type;
    std::vector<ParameterId> inputs;
    const char16_t* limit;
    const char16_t* count;
    const char16_t* trim;
    bool tolerance3D;
  };
  const Case cases[] = {
      {5132,
       {ParameterId::DriveBoundaries, ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces, ParameterId::MachiningPassesIn},
       u"false", u"0", u"DriveBoundaries() != ConstraintBoundaries()", false},
      {5133, {ParameterId::ConstraintBoundaries, ParameterId::MachiningPassesIn, ParameterId::ProtectedSurfaces, ParameterId::WppDriver}, u"true", u"5",
       u"true", false},
      {5189, {ParameterId::DriveBoundaries, ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces}, u"false", u"0",
       u"DriveBoundaries() != ConstraintBoundaries()", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::unique_ptr<CPlanBase> plan = Create(c.type);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->GetTypeNumber(), c.type);
    ASSERT_EQ(plan->Inputs().size(), c.inputs.size());
    for (std::size_t i = 0; i < c.inputs.size(); ++i) EXPECT_EQ(plan->Inputs()[i].id, c.inputs[i]);
    EXPECT_EQ(DefaultOf(*plan, ParameterId::MachConstLimitOffsets), CString(c.limit));
    EXPECT_EQ(DefaultOf(*plan, ParameterId::MachConstNumberOfOffsets), CString(c.count));
    // A negative count of offsets is refused, not taken as no limit.
    EXPECT_EQ(plan->FindParameter(ParameterId::MachConstNumberOfOffsets).validationExpression,
              CString(u"DDV_MinInt(MachConstNumberOfOffsets(), 0)"));
    EXPECT_EQ(DefaultOf(*plan, ParameterId::EnableTrimToBoundaries), CString(c.trim));
    EXPECT_EQ(DefaultOf(*plan, ParameterId::MachBoundaryArcTolerance), CString(u"0.005"));
    EXPECT_EQ(plan->HasParameter(ParameterId::Mach3DBoundaryTolerance), c.tolerance3D);
  }
  // The passes plan machines the surfaces of the plan that made its passes.
  EXPECT_EQ(DefaultOf(*Create(5133), ParameterId::Surfaces), CString(u"EvaluateE(MachiningPassesIn(), 6831)"));
}

std::int32_t VersionOf(const PlanMemoryArchive& archive) {
  std::int32_t version = 0;
  std::memcpy(&version, archive.bytes.data(), 4);
  return version;
}

// A record whose class version is changed to `version`, read back into a fresh plan of the type.
std::unique_ptr<CPlanBase> ReadAsVersion(const CPlanBase& written, std::int32_t version) {
  PlanMemoryArchive archive;
  written.Write(archive);
  std::memcpy(archive.data.data(), &version, 4);
  archive.StartReading();
  std::unique_ptr<CPlanBase> read = Create(written.GetTypeNumber());
  read->Read(archive);
  return read;
}

TEST_F(ConstantStepoverPlansTest, RecordVersionsWrittenAndRead) {
  struct Case {
    std::int32_t type;
    std::int32_t written;
    std::vector<std::int32_t> refused;
  };
  const Case cases[] = {{5133, 1, {0, 2}}, {5132, 2, {0, 3}}, {5189, 2, {0, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::unique_ptr<CPlanBase> plan = Create(c.type);
    PlanMemoryArchive archive;
    plan->Write(archive);
    EXPECT_EQ(VersionOf(archive), c.written);
    for (const std::int32_t version : c.refused) {
      try {
        ReadAsVersion(*plan, version);
        ADD_FAILURE() << "read version " << version;
      } catch (const CEntityArchiveException& e) {
        EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion)) << version;
      }
    }
  }
}

// Version 1 boundary plans had no drive boundaries: they are driven by their constraint boundaries; version 2
// keeps its own.
TEST_F(ConstantStepoverPlansTest, Version1BoundaryPlansAreDrivenByTheirConstraintBoundaries) {
  for (const std::int32_t type : {5132, 5189}) {
    SCOPED_TRACE(type);
    const std::unique_ptr<CPlanBase> plan = Create(type);
    plan->SetInputKey(ParameterId::ConstraintBoundaries, CEntityKey(41));
    plan->SetInputKey(ParameterId::DriveBoundaries, CEntityKey(17));
    EXPECT_EQ(ReadAsVersion(*plan, 1)->GetInputKey(ParameterId::DriveBoundaries), CEntityKey(41));
    EXPECT_EQ(ReadAsVersion(*plan, 2)->GetInputKey(ParameterId::DriveBoundaries), CEntityKey(17));
  }
}

// The passes plan keeps a changed surfaces expression through its record; the default one is not stored.
TEST_F(ConstantStepoverPlansTest, PassesPlanKeepsItsSurfacesExpression) {
  const std::unique_ptr<CPlanBase> plain = Create(5133);
  const std::unique_ptr<CPlanBase> changed = Create(5133);
  ASSERT_TRUE(changed->SetDefaultExpression(ParameterId::Surfaces, u"EvaluateE(ConstraintBoundaries(), 6831)"));
  PlanMemoryArchive a, b;
  plain->Write(a);
  changed->Write(b);
  EXPECT_GT(b.data.size(), a.data.size());
  EXPECT_EQ(DefaultOf(*ReadAsVersion(*changed, 1), ParameterId::Surfaces),
            CString(u"EvaluateE(ConstraintBoundaries(), 6831)"));
  EXPECT_EQ(DefaultOf(*ReadAsVersion(*plain, 1), ParameterId::Surfaces),
            CString(u"EvaluateE(MachiningPassesIn(), 6831)"));
}

}  // namespace
