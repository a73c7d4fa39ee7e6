// Stock left by an earlier horizontal pass, given to the machining model as a toolpath fragment among the
// collection's members: a plate at z 0 and a closed square pass at z 5 over it. The drops over the model land on
// the terrace inside the pass and on its edge within the cutter's reach, the plate elsewhere; the weave at a
// level below the terrace is blocked over the terrace grown by the cutter's radius.

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/BoxSetTestSupport.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/ToolpathTestSupport.h"
#include "Machining/Weave/Weave.h"
#include "Runtime/ThreadDatabase.h"

namespace {

using toolpath_testing::Subpath;
using toolpath_testing::V;

constexpr double kTerrace = 5.0, kHalf = 5.0, kRadius = 3.0;

class HorizStockAttachment : public toolpath_testing::ToolpathTest {
protected:
  void SetUp() override {
    ToolpathTest::SetUp();
    RegisterCollectionClasses();
    RegisterTriangulatedSurfaceEvaluators();
    SetThreadDatabase(db.get());
  }
  void TearDown() override { SetThreadDatabase(nullptr); }

  // The plate, and with `stock` the pass's frags, in one surface collection; its machining model built.
  std::unique_ptr<EvaBoxSet> Model(bool stock) {
    CEntityKey plate;
    {
      CEntityHolderW<CTriangulatedSurface> s(db.get(), plate, TriangulatedSurfaceType::Plain);
      boxset_testing::FillTriangles(*s.get(), {{{{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}}},
                                               {{{-20, -20, 0}, {20, 20, 0}, {-20, 20, 0}}}});
    }
    CEntityKey collection;
    {
      CEntityHolderW<CTessSurfaceCollection> c(db.get(), collection, CollectionType::Surface);
      c->Add(plate);
      if (stock) {
        const Subpath square{{V(-kHalf, -kHalf, kTerrace), V(kHalf, -kHalf, kTerrace), V(kHalf, kHalf, kTerrace),
                              V(-kHalf, kHalf, kTerrace), V(-kHalf, -kHalf, kTerrace)},
                             true};
        const EntityList frags = CutIntoFrags(MakeToolpath({square}));
        for (int i = 0; i < frags.GetCount(); ++i) c->Add(frags[i]);
      }
    }
    auto set = std::make_unique<EvaBoxSet>(db.get(), collection, CQuaternion(), 0);
    set->Prepare();
    CProgressScope silent = CProgressScope::ConstructSilent();
    set->BuildEdgeTables(false, silent);
    set->Grid().facetListFlag = true;
    set->Grid().cutter = CCutterShape(kRadius, kRadius);
    set->floorHeight = -10.0f;
    const float xr[2] = {-20, 20}, yr[2] = {-20, 20}, zr[2] = {-100, 100};
    set->Build(xr, yr, 4, zr, 1, false, silent);
    return set;
  }
};

double DropAt(EvaBoxSet& set, double x, double y, const CCutterShape& cutter) {
  CDropCutterQuery query(x, y, -10, cutter);
  DropCutterOnBoxSet(query, set);
  return query.z;
}

TEST_F(HorizStockAttachment, DropsLandOnTheStockThatThePassLeft) {
  auto set = Model(true);
  ASSERT_NE(set->AttachedStock(), nullptr);
  EXPECT_EQ(set->AreaCount(), 1) << "the frags are stock, no areas";
  const CCutterShape ball(kRadius, kRadius);
  struct Case {
    const char* name;
    double x, y, z;
  };
  // Beside the terrace the ball rests on its edge: its centre kRadius from the edge's nearest point.
  const double beside = kHalf + 1.0;
  const Case cases[] = {
      {"on the terrace", 1, 2, kTerrace},
      {"on the terrace by its edge", kHalf - 0.5, 0, kTerrace},
      {"on the edge, beside the terrace", beside, 0, kTerrace + std::sqrt(kRadius * kRadius - 1.0) - kRadius},
      {"on the plate, out of the edge's reach", kHalf + kRadius + 0.5, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_NEAR(DropAt(*set, k.x, k.y, ball), k.z, 1e-4);
  }
  // Without the pass the same drops land on the plate.
  auto bare = Model(false);
  EXPECT_EQ(bare->AttachedStock(), nullptr);
  EXPECT_NEAR(DropAt(*bare, 1, 2, ball), 0.0, 1e-6);
}

TEST_F(HorizStockAttachment, TheWeaveBelowTheTerraceIsBlockedOverIt) {
  auto set = Model(true);
  CWeave weave;
  weave.families[0].LayoutFibres({-15, 15}, 0.5f, {-15, 15}, 0);
  weave.families[1].LayoutFibres({-15, 15}, 0.5f, {-15, 15}, 1);
  weave.cutter = CCutterShape(kRadius, 0);
  weave.box = CBox3f(CVector3f(-15, -15, -1e6f), CVector3f(15, 15, 1e6f));
  CProgressScope silent = CProgressScope::ConstructSilent();
  weave.SetZLevelAndAddSurfaces(2.0, *set, silent, 1);
  // Along the fibre through the terrace's middle the flat cutter is blocked within its radius of the terrace.
  for (const CWeaveFibreSet& family : weave.families) {
    const CWeaveFibre* middle = nullptr;
    for (int i = 0; i < family.count; ++i)
      if (family[i].coordinate == 0.0f) middle = &family[i];
    ASSERT_NE(middle, nullptr);
    EXPECT_TRUE(middle->CoversPoint(0.0f));
    EXPECT_TRUE(middle->CoversPoint(float(kHalf + kRadius - 0.1)));
    EXPECT_FALSE(middle->CoversPoint(float(kHalf + kRadius + 0.1)));
    EXPECT_FALSE(middle->CoversPoint(-14.0f));
  }
}

}  // namespace
