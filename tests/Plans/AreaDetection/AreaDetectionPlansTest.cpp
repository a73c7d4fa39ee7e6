// The four area-detection plan entities: their inputs in order, their strategy texts and slope defaults, their
// record (class version 1 before the machining plan's; anything else refused with 8012), their one output and
// their dialogs' pages.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../MemoryArchive.h"
#include "../PlanTestSupport.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Plans/AreaDetection/AreaDetectionPlans.h"
#include "Plans/AreaDetection/AreaDetectionRegistration.h"
#include "UI/PlanDialogBase.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// What one plan type is expected to declare. The texts are parameter expressions rather than
// values: a strategy therefore carries its own inner quotes, and the angle is the text 30, not a
// number. Inputs and pages are compared in order.
struct PlanCase {
  std::int32_t type;
  std::vector<ParameterId> inputs;
  const char16_t* strategy;
  const char16_t* contactAngleHi;
  std::vector<std::int32_t> pages;
};

const PlanCase kPlans[] = {
    {5130, {ParameterId::ConstraintBoundaries, ParameterId::Surfaces}, u"\"Shallow Areas\"", u"30", {7249, 7022, 6968, 7023}},
    {5136, {ParameterId::ConstraintBoundaries, ParameterId::MachiningPassesIn, ParameterId::Surfaces}, u"\"Rest Areas\"", u"90",
     {7249, 6709, 6968, 7081}},
    {5170, {ParameterId::ConstraintBoundaries, ParameterId::Surfaces}, u"\"Theoretical Rest Areas\"", u"90", {7249, 7026, 6968, 7081}},
    {5172, {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces}, u"\"Cutter Contact Areas\"", u"80",
     {7249, 6704, 6968, 7023}},
};

class AreaDetectionPlansTest : public PlanDatabaseTest {
protected:
  // Runs before each test body, since both CreateEntityObject and Create are given these type
  // numbers.
  AreaDetectionPlansTest() { RegisterAreaDetectionPlans(); }
};

TEST_F(AreaDetectionPlansTest, DeclareInputsDefaultsRecordAndOutput) {
  for (const PlanCase& c : kPlans) {
    // Adds the type number to each failure message, as all the rows share the same checks.
    SCOPED_TRACE(c.type);
    // The cast gives null for an object of another class, which the assertion below catches before
    // the plan is used.
    const std::unique_ptr<CPlanBase> plan(dynamic_cast<CPlanBase*>(CreateEntityObject(c.type)));
    ASSERT_TRUE(dynamic_cast<CAreaDetectionPlan*>(plan.get()));
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // count.
    ASSERT_EQ(plan->Inputs().size(), c.inputs.size());
    for (std::size_t i = 0; i < c.inputs.size(); ++i) EXPECT_EQ(plan->Inputs()[i].id, c.inputs[i]);
    EXPECT_EQ(plan->FindParameter(ParameterId::Strategy).defaultExpression, CString(c.strategy));
    EXPECT_EQ(plan->FindParameter(ParameterId::ContactAngleHi).defaultExpression, CString(c.contactAngleHi));

    // Gives the record a value of the plan's own to look for after reading.
    plan->SetDefaultExpression(ParameterId::MinDiameter, u"2.5");
    PlanMemoryArchive archive;
    plan->Write(archive);
    std::int32_t version = 0;
    std::memcpy(&version, archive.data.data(), 4);
    EXPECT_EQ(version, 1);
    archive.StartReading();
    // A second object of the same type, so that nothing set on the written plan can reach the
    // checks except through the archive.
    const std::unique_ptr<CPlanBase> read(dynamic_cast<CPlanBase*>(CreateEntityObject(c.type)));
    read->Read(archive);
    EXPECT_EQ(read->FindParameter(ParameterId::MinDiameter).defaultExpression, CString(u"2.5"));
    // The numbers on either side of the valid 1. The older one is refused with the same message id
    // as the newer one.
    for (const std::int32_t bad : {0, 2}) {
      // Overwrites just the leading version word, then reads from the start again; the plan read
      // into is reused, as its contents no longer matter.
      std::memcpy(archive.data.data(), &bad, 4);
      archive.StartReading();
      try {
        read->Read(archive);
        ADD_FAILURE() << "version " << bad << " was read";
      } catch (const CEntityArchiveException& e) {
        EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
      }
    }

    // CreateOutputs takes an evaluator, and one made for a bare plan is enough for this output.
    EvaPlan helper(&db, Create(kBarePlanType));
    const CEntityKey key = Create(c.type);
    Edit(key, [&](CPlanBase& p) {
      // A failed assertion inside the lambda leaves only the lambda; the dialog checks after it
      // still run.
      ASSERT_TRUE(p.CreateOutputs(helper));
      ASSERT_EQ(p.Outputs().size(), 1u);
      EXPECT_EQ(p.Outputs()[0].id, ParameterId::Boundaries);
      EXPECT_EQ(db.GetEntityTypeNumber(p.GetOutputKey(ParameterId::Boundaries)), CollectionType::Boundary);
    });
    // The dialog is found through the database and key, so it is made for the stored plan whose
    // output was just created.
    const std::unique_ptr<CPlanBaseDlg> dialog = CreateRegisteredPlanDialog(&db, key);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->PageTemplates(), c.pages);
    EXPECT_EQ(dialog->Tabs().size(), 2u);
  }
}

}  // namespace
