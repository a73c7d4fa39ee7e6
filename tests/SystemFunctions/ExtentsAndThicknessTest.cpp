// What macros measure of existing results: extents in a rotary frame given in degrees, the stored boxes of
// tessellated collections, and the over-thickness a stock model plan keeps above what its passes left.

#include "SystemFunctionTestSupport.h"

#include <numbers>

#include "Database/CollectionTestSupport.h"
#include "Database/TessCollection.h"
#include "Geometry/RotaryAngles.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanParameter.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

using namespace collection_testing;

// The macros take degrees, while the geometry functions that supply the expected values take
// radians.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr std::int32_t kStockModelPlan = 5141, k2DStockModelPlan = 5211, kPassesPlan = 5173;

// Builds the small collections and plans to be measured and calls the macros on them. Expected
// boxes are rendered by Corners in the same form as a macro's point list, so that the two compare
// as strings.
class MeasuringTest : public SystemFunctionTest, public CollectionTestBase {
protected:
  void SetUp() override {
    // All three types share one plain plan class, so any difference in how the functions treat
    // them comes from the type number alone.
    for (std::int32_t type : {kStockModelPlan, k2DStockModelPlan, kPassesPlan})
      RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CPlanBase(t); });
    SystemFunctionTest::SetUp();
    // The box macro sets both corners to (7, 7, 7) before the call, so a corner that
    // GetBoundingBox left alone or merely extended would show in the result.
    ASSERT_TRUE(CompileOn("pointList extents(entity k, real a, real b) { return GetExtents(k, a, b); } "
                          "pointList extentsEx(entityList k, real a, real b, real c) { return GetExtentsEx(k, a, b, c); } "
                          "pointList box(entityList k) { point lo; point hi; lo = MakePoint(7, 7, 7); hi = lo; "
                          "  GetBoundingBox(k, lo, hi); pointList both; both += lo; both += hi; return both; } "
                          "real trim(entity k, real z, real xy, real tolerance, real fallback) { "
                          "  return TrimToSurfOverThickness(k, 6841, 7456, 7457, z, xy, tolerance, fallback); }", database.get()))
        << Log();
  }

  CEntityKey Make(std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(database->CreateEntity(type, key));
    return key;
  }

  // A tessellation collection holding points.
  CEntityKey Tessellation(std::vector<CVector3f> points) {
    const CEntityKey key = Make(CollectionType::Tess);
    CEntityHolderW<CTessCollection> collection(database.get(), key, true);
    // Without points the collection gets no member at all, which gives the empty box that several
    // tests need.
    if (!points.empty()) collection->Add(MakePoints(*database, std::move(points)));
    return key;
  }

  // The output must exist already; the plan only refers to it. It is the one output added here,
  // and the extents functions take it as the plan's first.
  CEntityKey PlanWithOutput(std::int32_t type, CEntityKey output) {
    const CEntityKey key = Make(type);
    CEntityHolderW<CPlanBase> plan(database.get(), key, true);
    plan->AddExistingOutput(ParameterId::Surfaces, output);
    return key;
  }

  // An exception becomes a test failure that carries the function's name and the log, and the list
  // is returned as it stands. Tests that expect an error therefore call the program directly.
  CMacroList Call(const char16_t* function, std::initializer_list<CMacroList*> arguments, int base) {
    CMacroList result(base, false);
    try {
      EXPECT_TRUE(Program().CallFunction(function, &result, arguments)) << Log();
    } catch (...) {
      ADD_FAILURE() << CString(function).ToUtf8() << "\n" << Log();
    }
    return result;
  }
  // Arguments are passed as pointers to lists, so even a single real needs a named list that
  // outlives the call.
  static CMacroList Real(double value) {
    CMacroList list(CMacroType::Real, false);
    list.AddReal(value);
    return list;
  }
  static std::string Corners(const CBox3f& box) {
    CMacroList list(CMacroType::Point, false);
    list.AddPoint(box.xmin, box.ymin, box.zmin);
    list.AddPoint(box.xmax, box.ymax, box.zmax);
    return Render(list);
  }
  // The expected extents come from the collection's own box in the rotated frame, so the tests
  // check the angles handed over and not the box computation itself.
  CBox3f InFrame(CEntityKey key, const CRotationAngles& frame) {
    const CTypedDtbObjectPtrR<CTessCollection> collection(database.get(), key, true);
    return collection->GetBoxInFrame(frame.a, frame.b, frame.c);
  }
};

TEST_F(MeasuringTest, ExtentsTakeTheirAnglesInDegrees) {
  const CEntityKey part = Tessellation({{1, 2, 3}, {-1, 0, 5}, {4, -3, 1}});
  struct Case {
    double a, b, c;
  };
  // The last case uses three different angles that are not zero, so angles passed in the wrong
  // order would give another box.
  const Case cases[] = {{0, 0, 0}, {0, 0, 90}, {30, 0, 0}, {15, 40, 65}};
  for (const Case& c : cases) {
    CMacroList keys = EntityKeys({part}), a = Real(c.a), b = Real(c.b), angleC = Real(c.c);
    const CRotationAngles frame(c.a * kDegree, c.b * kDegree, c.c * kDegree);
    EXPECT_EQ(Render(Call(u"extentsEx", {&keys, &a, &b, &angleC}, CMacroType::Point)), Corners(InFrame(part, frame)))
        << c.a << " " << c.b << " " << c.c;
  }
  // The one-key form takes A and B of a head and completes the third angle.
  CMacroList key = EntityKeys({part}), a = Real(30), b = Real(45);
  EXPECT_EQ(Render(Call(u"extents", {&key, &a, &b}, CMacroType::Point)),
            Corners(InFrame(part, RotationAnglesFromHeadAngles(30 * kDegree, 45 * kDegree, 0))));
  // A quarter turn about Z swaps the extents of X and Y (up to sign), which 90 radians would not.
  CMacroList quarter = Real(90), zero = Real(0);
  const CMacroList turned = Call(u"extentsEx", {&key, &zero, &zero, &quarter}, CMacroType::Point);
  // The list stores the low corner in values 0 to 2 and the high corner in 3 to 5, so these
  // differences are widths. The points run from -1 to 4 in x and from -3 to 2 in y, which makes
  // both widths 5.
  EXPECT_NEAR(turned.GetReal(3) - turned.GetReal(0), 5.0, 1e-5);
  EXPECT_NEAR(turned.GetReal(4) - turned.GetReal(1), 5.0, 1e-5);
}

TEST_F(MeasuringTest, PlanCollectionsStandForTheFirstOutputsOfTheirPlans) {
  const CEntityKey left = Tessellation({{-2, 0, 0}}), right = Tessellation({{3, 1, 2}});
  const CEntityKey plans = Make(CollectionType::Plan);
  {
    CEntityHolderW<CEntityCollection> c(database.get(), plans, true);
    c->Add(PlanWithOutput(kPassesPlan, left));
    c->Add(PlanWithOutput(kPassesPlan, right));
  }
  CMacroList keys = EntityKeys({plans}), zero = Real(0);
  // The key names a collection of plans, not a tessellation. The function goes through each member
  // plan to its output and joins the boxes: (-2, 0, 0) and (3, 1, 2) are the corners of the union.
  EXPECT_EQ(Render(Call(u"extents", {&keys, &zero, &zero}, CMacroType::Point)), "(-2 0 0),(3 1 2)");
  // Member plans whose outputs hold nothing, a null key and an empty list all give the origin twice.
  const CEntityKey empty = Make(CollectionType::Plan);
  {
    CEntityHolderW<CEntityCollection> c(database.get(), empty, true);
    c->Add(PlanWithOutput(kPassesPlan, Tessellation({})));
  }
  // A null key is an accepted input here, unlike in GetBoundingBox, which fails on it with 8018.
  for (CEntityKey key : {empty, CEntityKey()}) {
    CMacroList list = EntityKeys({key});
    EXPECT_EQ(Render(Call(u"extents", {&list, &zero, &zero}, CMacroType::Point)), "(0 0 0),(0 0 0)") << key.Value();
  }
  CMacroList none = EntityKeys({});
  EXPECT_EQ(Render(Call(u"extentsEx", {&none, &zero, &zero, &zero}, CMacroType::Point)), "(0 0 0),(0 0 0)");
}

TEST_F(MeasuringTest, BoundingBoxOfStoredBoxes) {
  const CEntityKey a = Tessellation({{1, 2, 3}}), b = Tessellation({{-1, 5, 0}}), empty = Tessellation({});
  // The empty collection stands between the others to show that it is skipped. Counted as a point
  // at the origin, it would pull the lowest y from 2 down to 0.
  CMacroList keys = EntityKeys({a, empty, b});
  // The out-parameters hold only the corners afterwards, whatever they held before.
  EXPECT_EQ(Render(Call(u"box", {&keys}, CMacroType::Point)), "(-1 2 0),(1 5 3)");

  struct Refused {
    const char* name;
    std::vector<CEntityKey> keys;
    int error;  // 0: the run-time error
  };
  // There is no box to return when no key has one, and that is a run-time error of the macro. Keys
  // that cannot be opened as tessellations give archive errors instead, even when a good key comes
  // first.
  const Refused refused[] = {
      {"no key", {}, 0},
      {"only empty boxes", {empty, empty}, 0},
      {"a null key", {a, CEntityKey()}, 8018},
      {"no tessellation", {Make(CollectionType::Entity)}, 8026},
  };
  for (const Refused& r : refused) {
    CMacroList list = EntityKeys(r.keys);
    CMacroList result(CMacroType::Point, false);
    // The two kinds of failure reach the caller differently: one as a macro exception, the other
    // as an archive error whose number is compared.
    if (r.error == 0)
      EXPECT_THROW(static_cast<void>(Program().CallFunction(u"box", &result, {&list})), CMacroRuntimeException)
          << r.name;
    else
      EXPECT_EQ(ArchiveErrorOf([&] { static_cast<void>(Program().CallFunction(u"box", &result, {&list})); }), r.error)
          << r.name;
  }
}

class OverThicknessTest : public MeasuringTest {
protected:
  // A stock model plan of `type` whose passes plan collects plans with these (z, xy) thicknesses.
  CEntityKey StockModel(std::int32_t type, const std::vector<std::pair<double, double>>& members) {
    // The function has to follow a chain: from the stock model plan through its source plan input
    // to the passes plan, from there to the output collection, and on to the thicknesses of each
    // member.
    const CEntityKey collection = Make(CollectionType::Plan);
    for (const auto& [z, xy] : members) {
      // Of a type whose defaults need no tool parameters.
      const CEntityKey member = Make(kStockModelPlan);
      {
        // The block closes the member before it is added to the collection.
        CEntityHolderW<CPlanBase> plan(database.get(), member, true);
        plan->AddRealParameter(ParameterId::ToolThicknessZ, QuantityKind::Length, z);
        plan->AddRealParameter(ParameterId::ToolThicknessXY, QuantityKind::Length, xy);
      }
      CEntityHolderW<CEntityCollection> c(database.get(), collection, true);
      c->Add(member);
    }
    const CEntityKey passes = PlanWithOutput(kPassesPlan, collection);
    const CEntityKey stock = Make(type);
    CEntityHolderW<CPlanBase> plan(database.get(), stock, true);
    plan->AddInput(ParameterId::SourcePlan, 0, passes);
    return stock;
  }
  double Trim(CEntityKey stock, double z, double xy, double tolerance, double fallback) {
    CMacroList key = EntityKeys({stock}), zArgument = Real(z), xyArgument = Real(xy), tol = Real(tolerance), def = Real(fallback);
    return Call(u"trim", {&key, &zArgument, &xyArgument, &tol, &def}, CMacroType::Real).GetReal(0);
  }
};

TEST_F(OverThicknessTest, LargerPassThicknessLessTheSmallestLeftPlusTolerance) {
  const CEntityKey one = StockModel(kStockModelPlan, {{0.2, 0.3}});
  const CEntityKey three = StockModel(k2DStockModelPlan, {{0.5, 0.4}, {0.2, 0.3}, {0.6, 0.1}});
  const CEntityKey none = StockModel(kStockModelPlan, {});
  // This plan has the passes type and no source plan input, so the function is expected to answer
  // the default for it.
  const CEntityKey otherType = PlanWithOutput(kPassesPlan, Make(CollectionType::Entity));
  struct Case {
    const char* name;
    CEntityKey stock;
    double z, xy, tolerance, fallback, expected;
  };
  // The result is max(z, xy) less the smallest thickness of any member, plus the tolerance, but at
  // least the default. The first case gives 1 - 0.2 + 0.01 = 0.81. For the three members the
  // smallest value is the 0.1 in xy of the last one, so 1 - 0.1 = 0.9. Without members, or without
  // a stock model plan, the default is returned as it is.
  const Case cases[] = {
      {"the member's z is its smaller thickness", one, 1, 0.5, 0.01, 0, 0.81},
      {"never below the default", one, 1, 0.5, 0.01, 1, 1},
      {"pass thickness equal to what is left", one, 0.2, 0.2, 0.01, 0.5, 0.5},
      {"the xy pass thickness when larger", one, 0.5, 1, 0, 0, 0.8},
      {"the smallest over the members", three, 1, 1, 0, 0, 0.9},
      {"no member", none, 1, 0.5, 0.01, 0.25, 0.25},
      {"not a stock model plan", otherType, 1, 0.5, 0.01, 0.25, 0.25},
      {"null plan", CEntityKey(), 1, 0.5, 0.01, 0.25, 0.25},
  };
  // Sums such as 1 - 0.2 + 0.01 are not exact in floating point, hence the small tolerance.
  for (const Case& c : cases) EXPECT_NEAR(Trim(c.stock, c.z, c.xy, c.tolerance, c.fallback), c.expected, 1e-12) << c.name;
}

TEST_F(OverThicknessTest, PassesInputThatIsNoPlanFails) {
  const CEntityKey stock = Make(kStockModelPlan);
  {
    CEntityHolderW<CPlanBase> plan(database.get(), stock, true);
    // The input is present but refers to an entity that is no plan. This is an error and not a
    // case for the default, which is kept for a missing plan or a passes plan without members. The
    // stock plan has to be of a stock model type, or its input would not be looked at.
    plan->AddInput(ParameterId::SourcePlan, 0, Make(CollectionType::Entity));
  }
  CMacroList key = EntityKeys({stock}), r = Real(1);
  CMacroList result(CMacroType::Real, false);
  EXPECT_EQ(ArchiveErrorOf([&] {
              static_cast<void>(Program().CallFunction(u"trim", &result, {&key, &r, &r, &r, &r}));
            }),
            8026);
}

}  // namespace
