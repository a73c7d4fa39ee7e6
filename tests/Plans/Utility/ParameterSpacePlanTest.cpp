// The parameter space plan on triangulations the test makes: grid triangulations forward their pieces, a
// plain triangulated surface gets its untrimmed surface and p-curves over the full triangulation that its
// tessellation plan made, and one that no tessellation plan lists adds nothing.

#include <gtest/gtest.h>

#include "Database/TessCollection.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Utility/ParameterSpacePlan.h"
#include "Runtime/Ids.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "UtilityPlanFixture.h"

namespace {

using namespace utility_test;

using Keys = std::vector<CEntityKey>;

// The helpers build triangulations by setting their links directly, so no surface is really
// tessellated and the keys can be compared one by one.
class ParameterSpacePlanTest : public UtilityPlanTest {
protected:
  // A plan whose first output lists `members`.
  CEntityKey GeometryPlan(const Keys& members) {
    const CEntityKey plan = Create(plan_test::kBarePlanType);
    Edit(plan, [](CPlanBase& p) { EXPECT_TRUE(p.AddOutput(ParameterId::Geometry, CollectionType::Tess)); });
    // Filled after Edit has added the output. An empty list still leaves the plan with a valid,
    // empty collection to connect.
    AddMembers(OutputOf(plan, ParameterId::Geometry), members);
    return plan;
  }
  void AddMembers(CEntityKey collection, const Keys& members) {
    CEntityHolderW<CEntityCollection> c(&db, collection, true);
    for (CEntityKey key : members) c->Add(key);
  }

  // The order of the fields matters: Sort fills this struct by position from the three outputs.
  struct Outputs {
    Keys pCurves, untrimmed, trimmed;
  };
  Outputs Sort(const Keys& members) {
    // Wraps the members in a geometry plan, since the plan under test takes a plan as its input
    // and not a list.
    const CEntityKey plan =
        CreateLikeMacro(CParameterSpacePlan::kTypeNumber, {{u"Geometry", GeometryPlan(members)}}, {});
    EXPECT_TRUE(Run(plan));
    return {Members(OutputOf(plan, ParameterId::TrimPCurves)), Members(OutputOf(plan, ParameterId::UntrimmedArea)),
            Members(OutputOf(plan, ParameterId::TrimmedArea))};
  }

  CEntityKey Triangulation(std::int32_t type, CEntityKey surface) {
    const CEntityKey key = Create(type);
    CEntityHolderW<CTriangulatedSurface> t(&db, key, true);
    // This link to the surface is what a plain triangulation and the full one of the same surface
    // have in common.
    t->sourceKey = surface;
    return key;
  }
  // The full triangulation `producer` made of `surface`.
  CEntityKey FullTriangulation(CEntityKey surface, CEntityKey producer, int loops, bool trimmed) {
    const CEntityKey key = Triangulation(TriangulatedSurfaceType::Full, surface);
    // Opened after Triangulation has returned and released its own write holder on the same
    // entity.
    CEntityHolderW<CFullTriangulatedSurface> f(&db, key, true);
    f->producerKey = producer;
    // The number of curve sets matters here and not their content, so they are left empty.
    f->trimCurveSets.resize(static_cast<std::size_t>(loops));
    f->isTrimmed = trimmed;
    return key;
  }
};

TEST_F(ParameterSpacePlanTest, GridTriangulationsForwardTheirPieces) {
  const struct {
    const char* name;
    bool exterior;
  } cases[] = {{"single p-curve null", false}, {"single p-curve set", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey net = Create(TessGridSurfaceType::Untrimmed), exterior = Create(CollectionType::Entity);
    const CEntityKey inner1 = Create(CollectionType::Entity), inner2 = Create(CollectionType::Entity);
    const CEntityKey trimmed = Create(TessGridSurfaceType::Trimmed);
    {
      CEntityHolderW<CTessTrimmedSurface> t(&db, trimmed, true);
      t->netKey = net;
      // In the first case the key stays null, and the plan must leave it out rather than list a
      // null p-curve.
      if (c.exterior) t->exteriorPCurveKey = exterior;
      t->interiorPCurveKeys = EntityList(false, {inner1, inner2});
    }
    // An untrimmed grid given directly counts as a finished area and goes to the trimmed output.
    // The net inside the trimmed surface has the same type but goes to the untrimmed one.
    const CEntityKey filled = Create(TessGridSurfaceType::Untrimmed);
    const Outputs out = Sort({filled, trimmed});
    // The exterior p-curve comes first, then the interior ones in their stored order.
    EXPECT_EQ(out.pCurves, (c.exterior ? Keys{exterior, inner1, inner2} : Keys{inner1, inner2}));
    EXPECT_EQ(out.untrimmed, Keys{net});
    EXPECT_EQ(out.trimmed, (Keys{filled, trimmed}));
  }
}

TEST_F(ParameterSpacePlanTest, TriangulatedSurfacesOfOneOwnerEachGetTheirPieces) {
  const CEntityKey s1 = Create(CollectionType::Entity), s2 = Create(CollectionType::Entity);
  const CEntityKey c1 = Triangulation(TriangulatedSurfaceType::Plain, s1);
  const CEntityKey c2 = Triangulation(TriangulatedSurfaceType::Plain, s2);
  // No tessellation plan lists this one, and no full triangulation exists for its surface.
  const CEntityKey orphan = Triangulation(TriangulatedSurfaceType::Plain, Create(CollectionType::Entity));
  // The owner is not run. Its output exists from creation, and the test fills it by hand.
  const CEntityKey owner =
      CreateLikeMacro(CSurfaceTessellationPlan::kTypeNumber, {{u"Geometry", GeometryPlan({})}}, {});
  CEntityKey ownerOutput;
  {
    CEntityHolderR<CPlanBase> p(&db, owner, true);
    // Checked before the output at position 0 is taken. The block then ends the read holder before
    // the collection is written.
    ASSERT_FALSE(p->Outputs().empty());
    ownerOutput = p->GetOutputKeyAt(0);
  }
  AddMembers(ownerOutput, {c1, c2});
  // Two trimming loops and the trimmed flag for the first; none and a clear flag for the second.
  const CEntityKey f1 = FullTriangulation(s1, owner, 2, true), f2 = FullTriangulation(s2, owner, 0, false);

  // The orphan stands between the others, so the test also shows that it does not end the walk
  // before c2.
  const Outputs out = Sort({c1, orphan, c2});
  // f2 has a clear trimmed flag, so it contributes an untrimmed piece but is not listed here.
  EXPECT_EQ(out.trimmed, Keys{f1});
  ASSERT_EQ(out.untrimmed.size(), 2u);
  ASSERT_EQ(out.pCurves.size(), 2u);
  const struct {
    CEntityKey piece, full, surface;
  } untrimmed[] = {{out.untrimmed[0], f1, s1}, {out.untrimmed[1], f2, s2}};
  for (const auto& u : untrimmed) {
    CEntityHolderR<CUntrimmedTriangulatedSurface> piece(&db, u.piece, true);
    // The piece points at the full triangulation, not at the plain one that was given as input.
    EXPECT_EQ(piece->sourceKey, u.full);
    EXPECT_EQ(piece->surfaceKey, u.surface);
  }
  // One p-curve per trimming loop of f1, numbered from 0; f2 has no loops and adds none.
  for (int j = 0; j < 2; ++j) {
    CEntityHolderR<CTriangulatedSurfacePCurve> pCurve(&db, out.pCurves[static_cast<std::size_t>(j)], true);
    EXPECT_EQ(pCurve->sourceKey, f1);
    EXPECT_EQ(pCurve->surfaceKey, s1);
    EXPECT_EQ(pCurve->curveSetIndex, j);
  }
}

TEST_F(ParameterSpacePlanTest, AnEmptyInputGivesThreeEmptyOutputs) {
  // The input plan is connected but its collection is empty, which must still be a successful run.
  const Outputs out = Sort({});
  EXPECT_TRUE(out.pCurves.empty() && out.untrimmed.empty() && out.trimmed.empty());
}

}  // namespace
