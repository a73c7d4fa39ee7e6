// Drilling data made by macros in a drilling data plan's output: whole records only, the values as given,
// the label of the plan's instance and the datum's number, and the plans, lists and records the functions
// refuse.

#include "SystemFunctionTestSupport.h"

#include "Database/CollectionTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"
#include "SystemFunctions/DrillingDataLabel.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Holes/DrillingData.h"

namespace {

using namespace collection_testing;

// Each test makes its plans with DataPlan, fills them through a freshly compiled macro and reads
// the result back from the plan's output collection with Data.
class DrillingDataNativesTest : public SystemFunctionTest, public CollectionTestBase {
protected:
  void SetUp() override {
    RegisterPlanFramework();
    // Type 5141 is registered as a plain plan base, for the plan that has no drilling data output
    // at all.
    RegisterEntityClass(5141, [](std::int32_t t) -> CEntityBase* { return new CPlanBase(t); });
    SystemFunctionTest::SetUp();
  }

  // The holder creates the plan and fills in the key, which starts out null. Another outputType
  // hangs a collection of the wrong type under the drilling data id, which the functions must
  // refuse.
  CEntityKey DataPlan(std::int32_t outputType = CollectionType::DrillingData) {
    CEntityKey key;
    CEntityHolderW<CPlanBase> plan(database.get(), key, CDrillingDataPlan::kTypeNumber);
    // This instance number is the first number in the labels, the 1 in "CP1-3".
    EXPECT_TRUE(plan->SetDefaultExpression(ParameterId::PlanInstance, u"1"));
    EXPECT_TRUE(plan->AddOutput(ParameterId::DrillingData, outputType, true));
    return key;
  }

  // Calls the function on the plan with the reals.
  void Call(const char* function, CEntityKey plan, const std::string& reals) {
    // The values are written into the macro text, so each call replaces the program with a new f.
    // An empty string leaves the literal as [r: ], a real list without values.
    ASSERT_TRUE(Recompile(std::string("void f(entityList k) { ") + function + "(k, [r: " + reals + "]); }",
                          database.get()))
        << Log();
    CMacroList keys = EntityKeys({plan});
    ASSERT_TRUE(Program().CallFunction(u"f", nullptr, {&keys})) << Log();
  }

  // The returned vector is a copy of the member keys, so it stays valid after the collection is
  // closed. It keeps the collection's order, and the tests rely on that when they take data[2] as
  // the third datum.
  std::vector<CEntityKey> Data(CEntityKey plan) {
    CEntityKey output;
    {
      const CTypedDtbObjectPtrR<CPlanBase> p(database.get(), plan, true);
      output = p->GetOutputKey(ParameterId::DrillingData);
    }
    const CTypedDtbObjectPtrR<CDrillingDataCollection> c(database.get(), output, true);
    return {c->members.begin(), c->members.end()};
  }
};

TEST_F(DrillingDataNativesTest, CompleteRecordsBecomeData) {
  struct Case {
    const char* function;
    const char* reals;
    std::size_t made;
  };
  // The plain form takes 3 values a datum and the new format 9, so 6 and 18 values both make 2
  // data. An empty list is accepted and makes none, and a direction of (0, 0, -1) is as good as
  // one pointing up.
  const Case cases[] = {
      {"AddDrillingDataToPlan", "1, 2, 3, 4, 5, 6", 2},
      {"AddDrillingDataToPlan", "", 0},
      {"AddNewFormatDrillingDataToPlan", "1, 2, 3, 0, 0, 1, 5, 6, 3, 4, 5, 6, 0, 1, 0, 2, 8, 0", 2},
      {"AddNewFormatDrillingDataToPlan", "1, 2, 3, 0, 0, -1, 5, 6, 3", 1},
  };
  for (const Case& c : cases) {
    // Every case gets its own plan, since data are appended to the output and the counts would
    // otherwise add up.
    const CEntityKey plan = DataPlan();
    Call(c.function, plan, c.reals);
    EXPECT_EQ(Data(plan).size(), c.made) << c.function << " " << c.reals;
  }
}

// A list short of a whole record would shift every later value into another field, and a record with no
// direction says nothing of which way the hole runs: both are refused, and no datum of the list is made.
TEST_F(DrillingDataNativesTest, ListsOfPartRecordsAndRecordsWithoutADirectionAreRefused) {
  struct Case {
    const char* function;
    const char* reals;
    const char* said;
  };
  // The last list has 18 values and passes the count check, but its second record has a zero
  // direction. The first record is complete, yet it must not be added either, so the records have
  // to be checked before anything is made.
  const Case cases[] = {
      {"AddDrillingDataToPlan", "1, 2, 3, 4, 5, 6, 7",
       "AddDrillingDataToPlan: 7 values do not make whole positions of 3 (x, y, z): no drilling data were added."},
      {"AddDrillingDataToPlan", "1, 2", "AddDrillingDataToPlan: 2 values do not make whole positions of 3"},
      {"AddNewFormatDrillingDataToPlan", "1, 2, 3, 0, 0, 1, 5, 6",
       "AddNewFormatDrillingDataToPlan: 8 values do not make whole records of 9 (the top point x, y, z"},
      {"AddNewFormatDrillingDataToPlan", "1, 2, 3, 0, 0, 1, 5, 6, 3, 4, 5, 6, 0, 1, 0, 2, 8, 0, 1",
       "AddNewFormatDrillingDataToPlan: 19 values do not make whole records of 9"},
      {"AddNewFormatDrillingDataToPlan", "1, 2, 3, 0, 0, 1, 5, 6, 3, 4.5, 5, 6, 0, 0, 0, 2, 8, 0",
       "AddNewFormatDrillingDataToPlan: record 2, at (4.5, 5, 6), has the direction (0, 0, 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + c.reals);
    const CEntityKey plan = DataPlan();
    ASSERT_TRUE(Recompile(std::string("void f(entityList k) { ") + c.function + "(k, [r: " + c.reals + "]); }",
                          database.get()))
        << Log();
    CMacroList keys = EntityKeys({plan});
    ExpectCallRefused(u"f", CMacroType::Void, {&keys});
    // The expected texts are the beginnings of longer messages, so they are searched for in the
    // log and not compared whole.
    EXPECT_NE(Log().find(c.said), std::string::npos) << Log();
    EXPECT_TRUE(Data(plan).empty());
  }
}

TEST_F(DrillingDataNativesTest, RecordsKeepTheirValuesAndLabels) {
  const CEntityKey plan = DataPlan();
  // Both calls go to the same plan: the first makes data 1 to 3 from nine values, and the second
  // adds a fourth behind them.
  Call("AddDrillingDataToPlan", plan, "0, 0, 0, 1, 1, 1, 10, 20, 0");
  Call("AddNewFormatDrillingDataToPlan", plan, "1.25, 2, 3, 0, 0, 1, 5, 6, 3");
  const auto data = Data(plan);
  // The size is asserted, not just expected, because data[2] and data[3] are read below.
  ASSERT_EQ(data.size(), 4u);
  {
    const CTypedDtbObjectPtrR<CDrillingData> third(database.get(), data[2], true);
    EXPECT_EQ(third->GetPosition(), CVector3f(10, 20, 0));
    // The plain form gives only positions, so direction and depth stay zero. The zero direction
    // that the new format refuses is therefore a valid state of a stored datum.
    EXPECT_EQ(third->GetDirection(), CVector3f(0, 0, 0));
    EXPECT_EQ(third->GetDepth(), 0.0);
    const CTypedDtbObjectPtrR<CDrillingData> fourth(database.get(), data[3], true);
    EXPECT_EQ(fourth->GetDirection(), CVector3f(0, 0, 1));
    // The last three values of a record are depth, diameter and bottom diameter, in that order: 5,
    // 6, 3.
    EXPECT_EQ(fourth->GetDepth(), 5.0);
    EXPECT_EQ(fourth->GetDiameter(), 6.0);
    EXPECT_EQ(fourth->GetBottomDiameter(), 3.0);
    EXPECT_TRUE(database->IsEntityChanged(data[3]));
  }
  const auto label = [&](CEntityKey key) {
    CEntityAttributesHolderR attributes(database.get(), key, true);
    return attributes->GetName().ToUtf8();
  };
  // The second number counts through the whole collection and not through one call: the single
  // record of the second call is number 4.
  EXPECT_EQ(label(data[2]), "CP1-3 (10,  20,  0)");
  EXPECT_EQ(label(data[3]), "CP1-4 (1.25,  2,  3)");
}

TEST_F(DrillingDataNativesTest, PlansWithoutADrillingDataCollectionAreRefused) {
  CEntityKey bare;
  { CEntityHolderW<CPlanBase> plan(database.get(), bare, 5141); }
  const CEntityKey wrong = DataPlan(CollectionType::Entity);
  // A plan without the output fails like a null key, with 8018, and an output of another entity
  // type fails with 8026.
  for (const auto& [plan, error] : {std::pair{bare, 8018}, std::pair{wrong, 8026}}) {
    for (const char* function : {"AddDrillingDataToPlan", "AddNewFormatDrillingDataToPlan"}) {
      // Three values are a whole position but only part of a new format record. Both functions
      // still give the archive error, so the plan's collection is opened before the values are
      // counted.
      ASSERT_TRUE(Recompile(std::string("void f(entityList k) { ") + function + "(k, [r: 1, 2, 3]); }",
                            database.get()));
      CMacroList keys = EntityKeys({plan});
      EXPECT_EQ(ArchiveErrorOf([&] { static_cast<void>(Program().CallFunction(u"f", nullptr, {&keys})); }), error)
          << function;
    }
  }
}

// The label supplies both numbers that the message starts with, so the three coordinates land in their own
// places; coordinates keep up to 3 decimals in millimetres, zeros and a bare separator dropped.
TEST(DrillingDataLabelText, NumbersThenCoordinates) {
  struct Case {
    std::int32_t instance, point;
    float x, y, z;
    const char* label;
  };
  // The last case covers rounding: 0.12345 is cut to 0.123, 99.9996 rounds up to 100 without a
  // separator, and -0.0004 rounds to 0 and loses its sign. Two spaces follow each comma.
  const Case cases[] = {
      {1, 1, 0, 0, 0, "CP1-1 (0,  0,  0)"},
      {3, 12, 1.5f, -2.25f, 10, "CP3-12 (1.5,  -2.25,  10)"},
      {2, 7, 0.12345f, 99.9996f, -0.0004f, "CP2-7 (0.123,  100,  0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DrillingDataLabel(c.instance, c.point, c.x, c.y, c.z).ToUtf8(), c.label);
}

}  // namespace
