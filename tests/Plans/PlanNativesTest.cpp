// System functions that parameter expressions call on other plans: the Evaluate family on absent plans and
// parameters, and the over-thickness of trimming against a stock model.

#include <gtest/gtest.h>

#include "Database/EntityCollection.h"
#include "Plans/EvaPlan.h"
#include "PlanTestSupport.h"

namespace {

using namespace plan_test;

constexpr std::int32_t kSurfaces = 6831, kProtectedSurfaces = 7288;
constexpr std::int32_t kMachiningPassesIn = 7088, kThicknessZ = 7456, kThicknessXY = 7457;

// Stands for a stock model plan: the plan whose passes it was computed from.
class CStockPlan : public CPlanBase {
public:
  CStockPlan() : CPlanBase(kBarePlanType) { AddInput(kMachiningPassesIn, 0); }
};

// Stands for one member of those passes: its two thicknesses.
class CThicknessPlan : public CSourcedPlan {
public:
  CThicknessPlan() : CSourcedPlan(kSelectType) {
    AddRealParameter(kThicknessZ, QuantityKind::Length, 0);
    AddRealParameter(kThicknessXY, QuantityKind::Length, 0);
  }
};

class PlanNativesTest : public PlanDatabaseTest {
protected:
  PlanNativesTest() {
    RegisterEntityClass(kBarePlanType, [](std::int32_t) -> CEntityBase* { return new CStockPlan(); });
    RegisterEntityClass(kSelectType, [](std::int32_t) -> CEntityBase* { return new CThicknessPlan(); });
  }

  // The value of `expression` as the raster plan's real parameter `id`.
  double RealOf(EvaPlan& evaluator, std::int32_t id, const CString& expression) {
    EXPECT_TRUE(evaluator.OverrideParameter(id, expression)) << expression.ToUtf8();
    double value = -12345;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << expression.ToUtf8();
    return value;
  }

  // A stock plan over passes whose members have these (z, xy) thicknesses.
  CEntityKey StockOver(const std::vector<std::pair<const char16_t*, const char16_t*>>& thicknesses) {
    const CEntityKey passes = Create(kEditedPassesType), stock = Create(kBarePlanType);
    EntityList members;
    for (const auto& thickness : thicknesses) {
      const CEntityKey member = Create(kSelectType);
      Edit(member, [&](CPlanBase& p) {
        p.SetDefaultExpression(kThicknessZ, thickness.first);
        p.SetDefaultExpression(kThicknessXY, thickness.second);
      });
      members.Append(member);
    }
    Edit(passes, [&](CPlanBase& p) { ASSERT_TRUE(p.AddOutput(6832, CollectionType::Entity)); });
    Edit(passes, [&](CPlanBase& p) {
      Edit<CEntityCollection>(p.GetOutputKeyAt(0), [&](CEntityCollection& c) { c.AddAll(members); });
    });
    Edit(stock, [&](CPlanBase& p) { p.SetInputKey(kMachiningPassesIn, passes); });
    return stock;
  }
};

TEST_F(PlanNativesTest, AbsentPlansAndParametersGiveEmptyValues) {
  const CEntityKey raster = Create(5124), other = Create(kEditedPassesType);
  Edit(raster, [&](CPlanBase& p) { p.SetInputKey(kSurfaces, other); });
  EvaPlan evaluator(&db, raster);
  // ConstraintBoundaries names no plan; Surfaces names one that declares none of these ids.
  for (const char16_t* source : {u"ConstraintBoundaries()", u"Surfaces()"}) {
    const CString s(source);
    EXPECT_EQ(RealOf(evaluator, 6845, u"EvaluateR(" + s + u", 6845)"), 0.0) << s.ToUtf8();
    EXPECT_EQ(RealOf(evaluator, 6845, u"EvaluateA(" + s + u", 6833) + 1"), 1.0) << s.ToUtf8();
    EXPECT_EQ(RealOf(evaluator, 6845, u"EvaluateI(" + s + u", 7263) + 2"), 2.0) << s.ToUtf8();
    EXPECT_EQ(RealOf(evaluator, 6845, u"EvaluateB(" + s + u", 7617) ? 1 : 3"), 3.0) << s.ToUtf8();
    EXPECT_EQ(RealOf(evaluator, 6845, u"IsNullKey(EvaluateE(" + s + u", 6831)) ? 4 : 0"), 4.0) << s.ToUtf8();
    EXPECT_TRUE(evaluator.OverrideParameter(7618, u"EvaluateS(" + s + u", 7618) + \"x\""));
    EXPECT_EQ(evaluator.GetStringParameter(7618), CString(u"x"));
    EXPECT_TRUE(evaluator.OverrideParameter(6968, u"EvaluateRL(" + s + u", 6968)"));
    RealList holder;
    holder.Append(1);
    EXPECT_TRUE(evaluator.GetListParameter(6968, holder));
    EXPECT_TRUE(holder.IsEmpty());
  }
  EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front().ToUtf8();
}

TEST_F(PlanNativesTest, OverThicknessAgainstAStockModel) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char16_t*, const char16_t*>> members;
    const char16_t* call;  // arguments after the three ids
    double value;
  };
  const Case cases[] = {
      {"the thinner of a member's two is its thickness", {{u"0.2", u"0.3"}}, u"1, 0.5, 0.01, 0", 0.81},
      {"never below the default", {{u"0.2", u"0.3"}}, u"1, 0.5, 0.01, 1", 1},
      {"passes as thin as the stock's give the default", {{u"0.2", u"0.3"}}, u"0.2, 0.2, 0.01, -0.3", -0.3},
      {"the thinnest member counts", {{u"0.2", u"0.3"}, {u"0.5", u"0.1"}}, u"0.5, 1, 0.01, 0", 0.91},
      {"no member: the default", {}, u"1, 0.5, 0.01, -0.3", -0.3},
  };
  for (const Case& c : cases) {
    const CEntityKey raster = Create(5124), stock = StockOver(c.members);
    Edit(raster, [&](CPlanBase& p) { p.SetInputKey(kProtectedSurfaces, stock); });
    EvaPlan evaluator(&db, raster);
    EXPECT_NEAR(RealOf(evaluator, 6993, u"TrimToSurfOverThickness(ProtectedSurfaces(),7088,7456,7457," + CString(c.call) + u")"),
                c.value, 1e-12)
        << c.what;
  }
  // Only a stock model plan is asked; anything else, or no plan, gives the default.
  const CEntityKey raster = Create(5124), notStock = Create(kEditedPassesType);
  for (const CEntityKey protectedPlan : {notStock, CEntityKey()}) {
    Edit(raster, [&](CPlanBase& p) { p.SetInputKey(kProtectedSurfaces, protectedPlan); });
    EvaPlan evaluator(&db, raster);
    double value = 0;
    ASSERT_TRUE(evaluator.GetParameter(6993, value));
    EXPECT_EQ(value, -0.3);
  }
  EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front().ToUtf8();
}

}  // namespace
