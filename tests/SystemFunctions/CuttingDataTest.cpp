// The cutting data of toolpath collections through compiled macros: what a collection with and without
// cutting data answers per parameter id, and the frag lengths summed per feed-rate index.

#include "SystemFunctionTestSupport.h"

#include "Database/CollectionTestSupport.h"
#include "Database/TessBoundaryCollection.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

using namespace collection_testing;

// Both collections live in the test database, and the compiled macros reach them by key.
// withoutData_ is created but not filled in SetUp, so it shows what a toolpath with default
// members answers.
class CuttingDataTest : public SystemFunctionTest, public CollectionTestBase {
protected:
  void SetUp() override {
    SystemFunctionTest::SetUp();
    // The wrappers take the parameter id as an argument, so this one compilation serves all the
    // cases. They are compiled on the test database because the keys passed to them must resolve
    // there.
    ASSERT_TRUE(CompileOn("int i(entity k, int id) { return GetCuttingParameterInt(k, id); } "
                          "real r(entity k, int id) { return GetCuttingParameterReal(k, id); } "
                          "realList rl(entity k, int id) { return GetCuttingParameterRealList(k, id); } "
                          "realList metrics(entity k) { return GetCuttingMetrics(k); }", database.get()))
        << Log();
    EXPECT_TRUE(database->CreateEntity(CollectionType::Toolpath, withData_));
    EXPECT_TRUE(database->CreateEntity(CollectionType::Toolpath, withoutData_));
    CEntityHolderW<CTessToolpathCollection> toolpath(database.get(), withData_, true);
    RealList feedrates;
    feedrates.Add(100);
    feedrates.Add(250);
    // The arguments are positional, and most values differ so that an answer points to its field:
    // id 6726 answers the 7, id 6730 the 1234.9 cut to 1234, and id 6776 the 1200.
    toolpath->cuttingData = CToolpathCuttingData(7, 0, 1234.9, 1, 2, 5000, 300, 400, 1200, feedrates);
    toolpath->toolData = CToolpathToolData(1, 10, 0, 2, 30, 12, 0, 50, 0.1, 0.2, 0.3, RealList(), 0.25, 0.5, 1);
  }

  // The base must match the return type of the named wrapper: Int for i, Real for both r and rl. A
  // list result renders with commas and an empty one as the empty string.
  std::string Ask(const char16_t* function, CEntityKey key, int id, int base) {
    CMacroList k(CMacroType::Entity, false), number(CMacroType::Int, false), result(base, false);
    k.AddEntity(key.Value());
    number.AddInt(id);
    EXPECT_TRUE(Program().CallFunction(function, &result, {&k, &number})) << Log();
    return Render(result);
  }

  CEntityKey Fragment(int index, double length) {
    return MakeEntity<CFragmentStandIn>(*database, kFragmentType, [&](CFragmentStandIn& f) {
      f.index = index;
      f.length = length;
    });
  }

  CEntityKey withData_, withoutData_;
};

TEST_F(CuttingDataTest, ParametersById) {
  struct Case {
    const char16_t* function;
    int id;
    int base;
    const char* withData;
    const char* withoutData;
  };
  // An id asked through a function of another type gives that type's empty value and no error:
  // 6743 is 5000 as a real, but 0 as an int and an empty list as a realList.
  const Case cases[] = {
      {u"i", 6726, CMacroType::Int, "7", "0"},
      // The spindle speed is truncated toward zero.
      {u"i", 6730, CMacroType::Int, "1234", "0"},
      {u"i", 6733, CMacroType::Int, "2", "0"},
      {u"i", 6743, CMacroType::Int, "0", "0"},
      {u"r", 6743, CMacroType::Real, "5000", "0"},
      {u"r", 6776, CMacroType::Real, "1200", "0"},
      {u"r", 7275, CMacroType::Real, "10", "0"},
      {u"r", 7457, CMacroType::Real, "0.25", "0"},
      {u"r", 6726, CMacroType::Real, "0", "0"},
      {u"rl", 6732, CMacroType::Real, "100,250", ""},
      {u"rl", 6743, CMacroType::Real, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(c.function, withData_, c.id, c.base), c.withData) << c.id;
    EXPECT_EQ(Ask(c.function, withoutData_, c.id, c.base), c.withoutData) << c.id;
  }
}

TEST_F(CuttingDataTest, MetricsSumTheFragLengthsPerIndex) {
  {
    CEntityHolderW<CTessToolpathCollection> toolpath(database.get(), withData_, true);
    // Index 3 comes first and the indices alternate, so the sums must be grouped and sorted: index
    // 1 gives 2 + 0.25 = 2.25 and index 3 gives 1.5 + 4 = 5.5. Index 2 has no frag and gets no
    // entry.
    for (const auto& [index, length] : std::vector<std::pair<int, double>>{{3, 1.5}, {1, 2}, {3, 4}, {1, 0.25}})
      toolpath->Add(Fragment(index, length));
  }
  // The result list is reused, so the empty answer expected for withoutData_ also shows that a
  // call replaces the values left by the one before.
  CMacroList k(CMacroType::Entity, false), result(CMacroType::Real, false);
  for (const auto& [key, expected] : {std::pair{withData_, "2.25,5.5"}, std::pair{withoutData_, ""}}) {
    k.Clear();
    k.AddEntity(key.Value());
    ASSERT_TRUE(Program().CallFunction(u"metrics", &result, {&k})) << Log();
    EXPECT_EQ(Render(result), expected);
  }
}

TEST_F(CuttingDataTest, KeysThatAreNoToolpathFail) {
  CEntityKey other;
  ASSERT_TRUE(database->CreateEntity(CollectionType::Entity, other));
  CMacroList k(CMacroType::Entity, false), number(CMacroType::Int, false), result(CMacroType::Int, false);
  number.AddInt(ToInt(ParameterId::ToolpathToolNumber));
  // A null key and a key of another entity type fail with different archive errors. Neither gives
  // the 0 that a toolpath without cutting data answers.
  for (const auto& [key, error] : {std::pair{CEntityKey(), 8018}, std::pair{other, 8026}}) {
    k.Clear();
    k.AddEntity(key.Value());
    EXPECT_EQ(ArchiveErrorOf([&] { static_cast<void>(Program().CallFunction(u"i", &result, {&k, &number})); }), error);
  }
}

}  // namespace
