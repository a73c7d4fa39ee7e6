// Evaluators of one plan type share its compiled table: each compiles only the texts its plan holds of its
// own, and every plan keeps its own values, those its other parameters read included, on every thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "PlanFramework/EvaPlan.h"
#include "Runtime/Ids.h"
#include "Runtime/ThreadDatabase.h"
#include "tests/Plans/PlanTestSupport.h"

namespace {

using namespace plan_test;

class SharedPlanTableTest : public PlanDatabaseTest {
protected:
  // A bare plan whose strategy, which its label reads, is `strategy` (the type's own when empty).
  CEntityKey PlanWithStrategy(const CString& strategy) {
    const CEntityKey key = Create(kBarePlanType);
    if (!strategy.IsEmpty())
      Edit(key, [&](CPlanBase& plan) { plan.SetDefaultExpression(ParameterId::Strategy, strategy); });
    return key;
  }
  // The texts the evaluator of `key` compiled.
  long long TextsCompiledFor(CEntityKey key) {
    const long long before = CompiledParameterTexts();
    EvaPlan evaluator(&db, key);
    return CompiledParameterTexts() - before;
  }
};

TEST_F(SharedPlanTableTest, ALaterEvaluatorCompilesOnlyItsPlansOwnTexts) {
  const CEntityKey first = PlanWithStrategy(u""), second = PlanWithStrategy(u"");
  const CEntityKey own = PlanWithStrategy(u"\"Mine\"");
  TextsCompiledFor(first);
  EXPECT_EQ(TextsCompiledFor(second), 0);
  // The value's declaration and its definition.
  EXPECT_EQ(TextsCompiledFor(own), 2);
  EXPECT_EQ(log.Count(), 0u);
}

TEST_F(SharedPlanTableTest, EachPlanKeepsItsOwnValuesAndWhatReadsThem) {
  const struct {
    const char16_t* strategy;
    const char16_t* label;
  } cases[] = {{u"", u"Stock Model 0"}, {u"\"Mine\"", u"Mine 0"}, {u"\"Other\" + \"s\"", u"Others 0"}, {u"", u"Stock Model 0"}};
  std::vector<CEntityKey> keys;
  for (const auto& c : cases) keys.push_back(PlanWithStrategy(c.strategy));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EvaPlan evaluator(&db, keys[i]);
    EXPECT_EQ(evaluator.GetStringParameter(ParameterId::DefaultEntityLabel), CString(cases[i].label)) << i;
    EXPECT_TRUE(evaluator.Validate()) << i;
  }
}

TEST_F(SharedPlanTableTest, AnOwnValidationFailsItsPlanOnly) {
  const CEntityKey failing = Create(kBarePlanType), passing = Create(kBarePlanType);
  Edit(failing, [](CPlanBase& plan) { plan.FindParameter(ParameterId::PlanInstance).validationExpression = u"PlanInstance() > 3"; });
  EvaPlan bad(&db, failing, static_cast<const CPlanRecord*>(nullptr));
  EvaPlan good(&db, passing, static_cast<const CPlanRecord*>(nullptr));
  EXPECT_FALSE(bad.Validate());
  EXPECT_TRUE(good.Validate());
}

// Plan workers make evaluators of one type at once, each of its own plan.
TEST_F(SharedPlanTableTest, EvaluatorsOnManyThreadsKeepTheirPlansValues) {
  std::vector<CEntityKey> keys;
  for (int t = 0; t < 8; ++t) keys.push_back(PlanWithStrategy(t % 2 ? CString::FromUtf8("\"Plan" + std::to_string(t) + "\"") : CString()));
  std::atomic<int> correct{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      SetThreadDatabase(&db);
      const CString expected = t % 2 ? CString::FromUtf8("Plan" + std::to_string(t) + " 0") : CString(u"Stock Model 0");
      for (int i = 0; i < 10; ++i) {
        EvaPlan evaluator(&db, keys[static_cast<std::size_t>(t)]);
        if (evaluator.GetStringParameter(ParameterId::DefaultEntityLabel) == expected) ++correct;
      }
      SetThreadDatabase(nullptr);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(correct.load(), 80);
}

}  // namespace
