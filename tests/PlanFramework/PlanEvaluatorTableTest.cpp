// Which evaluator each factory makes for an entity type: the plan factory refuses a type without a class
// (message 9, then the holder's 8015), the display factory reports what a placeholder stands for, and the
// computation and drawing forms of one collection type are different classes.

#include "Database/NullEntity.h"
#include "Machining/BoxSets/EvaDrawSurfaceCollection.h"
#include "tests/Plans/MachiningBaseFixture.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Tessellation/Evaluators/DrawingCollections.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

class PlanEvaluatorTable : public MachiningBaseTest {
protected:
  bool LoggedText(const CString& text) const {
    for (const auto& line : log.Lines())
      if (line.text.Find(text) >= 0) return true;
    return false;
  }
};

TEST_F(PlanEvaluatorTable, TypesWithoutAClassAreLoggedAndRefused) {
  constexpr std::int32_t kUnclassedType = 7391;
  RegisterEntityClass(kUnclassedType, [](std::int32_t t) -> CEntityBase* { return new CBarePlan(t); });
  // A catalogue plan type that no class serves (the grid linking plan); a type other tests may give a class,
  // such as one stored under another type's number, would make the outcome depend on the test order.
  constexpr std::int32_t kClasslessPlanType = 5147;
  if (!HasRegisteredEntityClass(kClasslessPlanType))
    RegisterEntityClass(kClasslessPlanType, [](std::int32_t t) -> CEntityBase* { return new CBarePlan(t); });
  for (const std::int32_t type : {kClasslessPlanType, kUnclassedType}) {
    SCOPED_TRACE(type);
    const CEntityKey plan = Create(type);
    std::unique_ptr<EvaPlan> made = CreatePlanEvaluator(&db, plan);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(LoggedText(FormatResourceString(MessageId::CannotCreateEvaluatorForUnknown, type)));
    EvaluatorHolder<EvaPlan> holder;
    EXPECT_NE(FailureText([&] {
                holder.Assign(made.release());
              }).Find(LoadResourceString(MessageId::EntityWrongTypeInEvaluator)),
              -1);
  }
}

TEST_F(PlanEvaluatorTable, DisplayPlaceholderReportsTheTypeItStandsFor) {
  CEntityKey key;
  {
    CEntityHolderW<CNullEntity> placeholder(&db, key, 0);
    placeholder->SetRepresentedType(5087);
  }
  EXPECT_EQ(CreateDisplayEvaluator(&db, key, 13, 13, 0), nullptr);
  EXPECT_TRUE(LoggedText(FormatResourceString(MessageId::CannotCreateEvaluatorForUnknown, 5087)));
  EXPECT_EQ(CreateTessEvaluator(&db, key, CQuaternion(0, 0, 0, 1), 0), nullptr);
  EXPECT_TRUE(LoggedText(FormatResourceString(MessageId::CannotCreateEvaluatorForUnknown, 0)));
}

TEST_F(PlanEvaluatorTable, CollectionFormsDifferBetweenTheTables) {
  RegisterSurfaceCollectionEvaluators();
  RegisterDrawingCollectionEvaluators();
  const CEntityKey collection = Collection(CollectionType::Surface, {surface});
  std::unique_ptr<EvaBase> machining(CreateTessEvaluator(&db, collection, CQuaternion(0, 0, 0, 1), 0));
  std::unique_ptr<EvaBase> display(CreateDisplayEvaluator(&db, collection, 13, 13, 0));
  EXPECT_NE(dynamic_cast<EvaBoxSet*>(machining.get()), nullptr);
  EXPECT_EQ(dynamic_cast<EvaDrawSurfaceCollection*>(machining.get()), nullptr);
  EXPECT_NE(dynamic_cast<EvaDrawSurfaceCollection*>(display.get()), nullptr);

  const CEntityKey curves = Collection(CollectionType::Tess, {});
  std::unique_ptr<EvaBase> drawn(CreateDisplayEvaluator(&db, curves, 4, 4, 0));
  EXPECT_NE(dynamic_cast<EvaDrawCurveCollection*>(drawn.get()), nullptr);
  // The drawing collection gave its read access back: a writer gets in at once.
  CTypedDtbObjectPtrW<CEntityCollection> writer(&db, curves, false);
  EXPECT_TRUE(writer);
}

}  // namespace
}  // namespace machining_base_test
