// Plan records: only changed parameters are stored, reading merges into the declared table, older versions.

#include <gtest/gtest.h>

#include "MemoryArchive.h"
#include "Plans/CataloguePlan.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"
#include "PlanTestSupport.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

using plan_test::CBarePlan;

// The stored parameter count of a plan record written at the start of the archive (after the class
// version and the entity base version).
std::int32_t StoredParameterCount(const PlanMemoryArchive& archive, std::size_t prefixInts) {
  std::int32_t count = 0;
  std::memcpy(&count, archive.data.data() + 4 * prefixInts, 4);
  return count;
}

class PlanArchiveTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterPlanFramework();
    RegisterEntityClass(plan_test::kBarePlanType, [](std::int32_t t) -> CEntityBase* { return new CBarePlan(t); });
  }
};

TEST_F(PlanArchiveTest, DefaultPlanStoresNoParameterAndAChangedOneIsStoredAndMerged) {
  CBarePlan plan;
  PlanMemoryArchive all;
  plan.Write(all);
  EXPECT_EQ(StoredParameterCount(all, 2), 0);

  plan.SetDefaultExpression(ParameterId::PlanInstance, u"3");
  plan.AddExistingOutput(ParameterId::MachiningPasses, 9);
  PlanMemoryArchive changed;
  plan.Write(changed);
  // The changed instance and the output's entity parameter, which a fresh plan does not declare.
  EXPECT_EQ(StoredParameterCount(changed, 2), 2);

  changed.StartReading();
  CBarePlan read;
  read.Read(changed);
  EXPECT_EQ(read.FindParameter(ParameterId::PlanInstance).defaultExpression, CString(u"3"));
  EXPECT_EQ(read.FindParameter(ParameterId::Strategy).defaultExpression, CString(u"\"Stock Model\""));
  ASSERT_EQ(read.Outputs().size(), 1u);
  EXPECT_EQ(read.GetOutputKey(ParameterId::MachiningPasses), CEntityKey(9));
  EXPECT_TRUE(read.HasParameter(ParameterId::MachiningPasses));
}

TEST_F(PlanArchiveTest, MergeRules) {
  CBarePlan stored;
  stored.AddInput(ParameterId::ConstraintBoundaries, 1, 7);
  stored.AddInput(ParameterId::Surfaces, 0, 8);
  stored.AddInput(ParameterId::ProtectedSurfaces, 0, 9);
  stored.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, 4);
  stored.AddStringParameter(ParameterId::PreferredRotationModel, u"ZYX");
  PlanMemoryArchive archive;
  stored.Write(archive);
  archive.StartReading();

  CBarePlan read;
  read.AddInput(ParameterId::ConstraintBoundaries,
                0);                         // declared as a dependency: the stored reference does not set it
  read.AddInput(ParameterId::Surfaces, 0);  // same id and kind: takes the stored key
  read.AddIntParameter(ParameterId::ToolCornerRadius, 1);  // declared with another type: the stored text is dropped
  read.Read(archive);
  EXPECT_EQ(read.FindParameter(ParameterId::ToolCornerRadius).defaultExpression, CString(u"1"));
  EXPECT_FALSE(read.HasParameter(ParameterId::PreferredRotationModel));  // neither declared nor an output
  EXPECT_TRUE(read.GetInputKey(ParameterId::ConstraintBoundaries).IsNull());
  EXPECT_EQ(read.GetInputKey(ParameterId::Surfaces), CEntityKey(8));
  // A stored input the plan does not declare is dropped: inputs keep their declared number.
  EXPECT_EQ(read.Inputs().size(), 2u);
}

TEST_F(PlanArchiveTest, StoredTextThatIsNoSingleExpressionIsNotTaken) {
  CBarePlan stored;
  stored.SetDefaultExpression(ParameterId::Caption,
                              u"\"x\"; } void Evil() { LogFile(3, \"owned\"); } string Other() { return \"y\"");
  stored.SetDefaultExpression(ParameterId::PlanInstance, u"2 + 2");
  PlanMemoryArchive archive;
  stored.Write(archive);
  archive.StartReading();
  CBarePlan read;
  read.Read(archive);
  EXPECT_EQ(read.FindParameter(ParameterId::Caption).defaultExpression, CString(u"Strategy()"));
  EXPECT_EQ(read.FindParameter(ParameterId::PlanInstance).defaultExpression, CString(u"2 + 2"));
}

TEST_F(PlanArchiveTest, StoredTextsAreTakenOnlyWhenTheyParseAsOneExpression) {
  struct Case {
    const char16_t* stored;
    bool taken;
  };
  for (const Case& c : {Case{u"(3 + 4) * 2", true}, Case{u"EvaluateI(ekOther, 7300)", true}, Case{u"1 2", false},
                        Case{u"1; LogFile(3, \"x\")", false}, Case{u"1); Foo(", false}, Case{u"1 // rest", false},
                        Case{u"1;", false}}) {
    CBarePlan stored;
    stored.SetDefaultExpression(ParameterId::PlanInstance, c.stored);
    PlanMemoryArchive archive;
    stored.Write(archive);
    archive.StartReading();
    CBarePlan read;
    const CString declared = read.FindParameter(ParameterId::PlanInstance).defaultExpression;
    read.Read(archive);
    EXPECT_EQ(read.FindParameter(ParameterId::PlanInstance).defaultExpression, c.taken ? CString(c.stored) : declared)
        << CString(c.stored);
  }
}

TEST_F(PlanArchiveTest, VersionsAndCorruptRecords) {
  struct Case {
    std::int32_t version;
    int error;
  };
  for (const Case& c : {Case{1, 0}, Case{4, 8012}, Case{0, 8012}}) {
    PlanMemoryArchive archive;
    archive.WriteInt(c.version).WriteInt(3);
    archive.WriteInt(0).WriteInt(0).WriteInt(0);
    archive.StartReading();
    CBarePlan read;
    read.AddInput(ParameterId::ConstraintBoundaries, 0, 5);
    int error = 0;
    try {
      read.Read(archive);
    } catch (const CEntityArchiveException& e) {
      error = e.MessageId();
    }
    EXPECT_EQ(error, c.error) << c.version;
    if (!error) {
      EXPECT_EQ(read.GetInputKey(ParameterId::ConstraintBoundaries), CEntityKey(5));
    }
  }
  // A parameter record of another version.
  CBarePlan stored;
  stored.SetDefaultExpression(ParameterId::PlanInstance, u"3");
  PlanMemoryArchive archive;
  stored.Write(archive);
  archive.data[4 * 4] = 2;
  archive.StartReading();
  CBarePlan read;
  EXPECT_THROW(read.Read(archive), CEntityArchiveException);
}

TEST_F(PlanArchiveTest, MachiningVersionFourUpgrade) {
  CCataloguePlan stored(5124);
  stored.SetDefaultExpression(ParameterId::EnableTrimToSurfaces, u"false");
  stored.SetDefaultExpression(ParameterId::ShaftProfileMinShaftRadius, u"3");
  PlanMemoryArchive archive;
  stored.Write(archive);
  archive.data[0] = 4;
  archive.StartReading();
  CCataloguePlan read(5124);
  read.Read(archive);
  if (read.HasParameter(ParameterId::EnableTrimToSurfaces)) {
    EXPECT_EQ(read.FindParameter(ParameterId::EnableTrimToSurfaces).defaultExpression,
              CString(u"!IsNullKey(ProtectedSurfaces())"));
  }
  if (read.HasParameter(ParameterId::ShaftProfileEnable)) {
    EXPECT_EQ(read.FindParameter(ParameterId::ShaftProfileMinShaftDiameter).defaultExpression, CString(u"2.0 * (3)"));
    EXPECT_EQ(read.FindParameter(ParameterId::ShaftProfileMinShaftRadius).defaultExpression,
              CString(u"ShaftProfileMinShaftDiameter() / 2.0"));
    // The maximum radius was not stored: its diameter does not become a function of itself.
    EXPECT_EQ(read.FindParameter(ParameterId::ShaftProfileMaxShaftDiameter)
                  .defaultExpression.Find(u"ShaftProfileMaxShaftDiameter"),
              -1);
  }
  PlanMemoryArchive bad;
  bad.WriteInt(6);
  bad.StartReading();
  CCataloguePlan other(5124);
  EXPECT_THROW(other.Read(bad), CEntityArchiveException);
}

}  // namespace
