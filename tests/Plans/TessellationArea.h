#pragma once
// CAD surfaces through the Surface Tessellation plan in a plan test's database, and the area of a tessellation
// result, whatever its kind: a triangulated surface's strips or a grid tessellation's present cells and trim strips.

#include <cmath>
#include <vector>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "PlanTestSupport.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Runtime/Ids.h"

namespace tess_area {

// Runs a Surface Tessellation plan over `members` (the tessellation plans registered, the plan test's bare plan
// type too), by the new triangulation or else by the net and its grid; the keys of its tessellations.
inline std::vector<CEntityKey> TessellateMembers(CEntityDatabase& db, const std::vector<CEntityKey>& members,
                                                 const char16_t* tolerance = nullptr, bool newTriangulation = true) {
  auto edit = [&](CEntityKey key, auto change) {
    CEntityBase* entity = db.AcquireEntity(key, AccessMode::Write, true);
    change(*entity);
    db.ReleaseEntity(key);
  };
  auto output = [&](CEntityKey plan, ParameterId id) {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKey(id);
  };
  CEntityKey source, plan, helper;
  EXPECT_TRUE(db.CreateEntity(plan_test::kBarePlanType, source));
  EXPECT_TRUE(db.CreateEntity(CSurfaceTessellationPlan::kTypeNumber, plan));
  EXPECT_TRUE(db.CreateEntity(plan_test::kBarePlanType, helper));
  edit(source,
       [](CEntityBase& e) { dynamic_cast<CPlanBase&>(e).AddOutput(ParameterId::Geometry, CollectionType::Entity); });
  edit(output(source, ParameterId::Geometry), [&](CEntityBase& e) {
    for (CEntityKey key : members) dynamic_cast<CEntityCollection&>(e).Add(key);
  });
  EvaPlan helperEvaluator(&db, helper);
  edit(plan, [&](CEntityBase& e) {
    auto& p = dynamic_cast<CPlanBase&>(e);
    EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
    p.SetInputKey(ParameterId::Geometry, source);
    if (tolerance) p.SetDefaultExpression(ParameterId::Tolerance, tolerance);
    if (!newTriangulation) p.SetDefaultExpression(ParameterId::NewTessellationPlan, u"false");
  });
  EXPECT_TRUE(CreatePlanEvaluator(&db, plan)->Run(nullptr));
  CEntityHolderR<CEntityCollection> results(&db, output(plan, ParameterId::Tessellations), true);
  return results->members.Elements();
}

// Negative for a key of another kind.
inline double TessellationArea(CEntityDatabase& db, CEntityKey key) {
  double area = 0;
  auto P = [](const CVector3f& p) { return CVector3d(p.x, p.y, p.z); };
  auto Add = [&](const CVector3d& a, const CVector3d& b, const CVector3d& c) {
    const CVector3d n = CrossProduct(b - a, c - a);
    area += 0.5 * std::sqrt(n.Dot(n));
  };
  const std::int32_t type = db.GetEntityTypeNumber(key);
  if (type == TriangulatedSurfaceType::Plain || type == TriangulatedSurfaceType::Bad) {
    CTypedDtbObjectPtrR<CTriangulatedSurface> s(&db, key, true);
    for (const CTessStrip& strip : s->strips)
      ForEachStripTriangle(strip, [&](int, int a, int b, int c) { Add(P(s->points[a]), P(s->points[b]), P(s->points[c])); });
    return area;
  }
  if (type == TessGridSurfaceType::Untrimmed || type == TessGridSurfaceType::Trimmed ||
      type == TessGridSurfaceType::BrokenTrimmed) {
    CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(&db, key, true);
    auto V = [&](std::uint32_t w) { return P(s->vertices[GridWord::Index(w)]); };
    // A trimmed grid keeps its whole cells and covers the cut ones with its strips.
    if (const auto* trimmed = dynamic_cast<const CTessTrimmedSurface*>(s.get()))
      for (const CTessStrip& strip : trimmed->trimStrips)
        ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
          Add(P(s->vertices[a]), P(s->vertices[b]), P(s->vertices[c]));
        });
    for (const CTessGridPatch& patch : s->patches)
      for (int i = 1; i < patch.nu; ++i)
        for (int k = 0; k + 1 < patch.nv; ++k) {
          if (!patch.HasCell(i - 1, k)) continue;
          const CVector3d ll = V(patch.Word(i - 1, k)), lr = V(patch.Word(i, k)), ur = V(patch.Word(i, k + 1)),
                          ul = V(patch.Word(i - 1, k + 1));
          Add(lr, ll, ur);
          Add(ul, ll, ur);
        }
    return area;
  }
  return -1;
}

}  // namespace tess_area
