// The shaft profile plan as an entity: it stands in for its source plan (its type, all outputs but the first
// shared), takes the source's geometry through its default expressions and reads back its own record.

#include <gtest/gtest.h>

#include "../MemoryArchive.h"
#include "Database/EntityFactory.h"
#include "Plans/Utility/ShaftProfilePlan.h"
#include "Plans/Utility/UtilityPlanDialogs.h"
#include "Runtime/Exceptions.h"
#include "UtilityPlanFixture.h"

namespace {

using namespace utility_test;

constexpr std::int32_t kA = 6806, kB = 6829, kC = 6831;

TEST_F(UtilityPlanTest, ShaftProfileSharesAllButTheFirstOutputAndReportsTheSourcesType) {
  const CEntityKey source = Create(plan_test::kBarePlanType);
  Edit(source, [&](CPlanBase& p) {
    EXPECT_TRUE(p.AddOutput(kA, CollectionType::Entity, true));
    EXPECT_TRUE(p.AddOutput(kB, CollectionType::Entity));
    EXPECT_TRUE(p.AddOutput(kC, CollectionType::Entity));
  });
  const CEntityKey plan = CreateLikeMacro(CShaftProfilePlan::kTypeNumber, {{u"SourcePlan", source}}, {});
  EXPECT_NE(OutputOf(plan, kA), OutputOf(source, kA));
  EXPECT_EQ(db.GetEntityTypeNumber(OutputOf(plan, kA)), CollectionType::Entity);
  EXPECT_EQ(OutputOf(plan, kB), OutputOf(source, kB));
  EXPECT_EQ(OutputOf(plan, kC), OutputOf(source, kC));
  CEntityHolderR<CPlanBase> p(&db, plan, true);
  EXPECT_TRUE(p->Outputs()[0].flag);
  EXPECT_EQ(p->GetPlanType(), plan_test::kBarePlanType);
  EXPECT_EQ(p->FindParameter(6831).defaultExpression, CString(u"EvaluateE(SourcePlan(), 6831)"));
  EXPECT_EQ(p->FindParameter(6977).defaultExpression, CString(u"EvaluateE(SourcePlan(), 6977)"));
  EXPECT_EQ(p->FindParameter(7288).defaultExpression, CString(u"EvaluateE(SourcePlan(), 7288)"));
  // The catalogue's entries for this type: the profile on, trimming to surfaces refused.
  EXPECT_EQ(p->FindParameter(7327).defaultExpression, CString(u"true"));
  EXPECT_EQ(p->FindParameter(6990).validationExpression, CString(u"EnableTrimToSurfaces() == false"));
}

TEST_F(UtilityPlanTest, ShaftProfileRecordReadsBackAndRefusesVersionTwo) {
  const CEntityKey plan = Create(CShaftProfilePlan::kTypeNumber);
  PlanMemoryArchive archive;
  {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    p->Write(archive);
  }
  std::unique_ptr<CEntityBase> fresh(CreateEntityObject(CShaftProfilePlan::kTypeNumber));
  MemoryEntityArchive reader(archive.data, &db);
  fresh->Read(reader);
  EXPECT_TRUE(reader.AtEnd());
  const std::int32_t two = 2;
  std::memcpy(archive.data.data(), &two, 4);
  MemoryEntityArchive bad(archive.data, &db);
  std::unique_ptr<CEntityBase> refused(CreateEntityObject(CShaftProfilePlan::kTypeNumber));
  EXPECT_THROW(refused->Read(bad), CException);
}

}  // namespace
