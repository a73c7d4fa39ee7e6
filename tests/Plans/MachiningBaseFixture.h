#pragma once
// A machining plan over a small model for the evaluator-base tests: a bump on a square plate as the surface
// plan's tessellation, a rectangle boundary as the constraint plan's boundaries, and the plan itself with its
// passes output. The boundary collection's tool box stands in with one listed frag per member around the
// collection's box, which is all the bases read of it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Database/CollectionMemberServices.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "MachiningBaseRegistration.h"
#include "PlanTestSupport.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/TessellationClasses.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "tests/Machining/DropCutterOracle.h"
#include "tests/Machining/ToolBoxFixtures.h"
#include "tests/Tessellation/MeshFixtures.h"
#include "Runtime/Ids.h"

namespace machining_base_test {

using namespace plan_test;
using toolbox_test::ListedFrag;

// The evaluators under test: the bases with an empty run.
class TestMachiningPlan : public EvaMachiningBasePlan {
public:
  using EvaMachiningBasePlan::EvaMachiningBasePlan;
  bool Execute(CPlanProgress*) override { return true; }
};
class TestLocationPlan : public EvaMachLocBasePlan {
public:
  using EvaMachLocBasePlan::EvaMachLocBasePlan;
  bool Execute(CPlanProgress*) override { return true; }
};

inline EvaBase* MakeTestBoundaries(CEntityDatabase* database, const CEntityKey& key, const CQuaternion&, int depth) {
  auto* set = new EvaToolBoxBoundaries(database, key, depth);
  const CEntityHolderR<CTessBoundaryCollection> collection(database, key, true);
  set->box = collection->Box();
  for (int i = 0; i < collection->members.GetCount(); ++i) {
    auto frag = std::make_unique<ListedFrag>();
    const CBox3f& b = set->box;
    const CVector3d corners[5] = {{b.xmin, b.ymin, 0}, {b.xmax, b.ymin, 0}, {b.xmax, b.ymax, 0}, {b.xmin, b.ymax, 0},
                                  {b.xmin, b.ymin, 0}};
    for (int k = 0; k < 4; ++k) frag->moves.push_back(ListedFrag::Straight(corners[k], corners[k + 1]));
    frag->box = b;
    set->frags.push_back(std::move(frag));
  }
  return set;
}

// Height of the bump at (x, y): a cone of slope 1/2 and height 10 about (50, 50), on a flat plate at 0.
inline float BumpHeight(float x, float y) {
  const double r = std::hypot(x - 50.0, y - 50.0);
  return static_cast<float>(std::max(0.0, 10.0 - 0.5 * r));
}

class MachiningBaseTest : public PlanDatabaseTest {
protected:
  static constexpr int kCells = 20;
  static constexpr float kSize = 100.0f;

  MachiningBaseTest() {
    RegisterMachiningBaseClasses();
    RegisterTessEvaluator(CollectionType::Boundary, MakeTestBoundaries);
    RegisterEntityClass(kSurfacePlanType, [](std::int32_t t) -> CEntityBase* { return new CSourcedPlan(t); });
    surface = MakeSurface();
    surfacePlan =
        PlanWithOutput(kSurfacePlanType, ParameterId::Tessellations, Collection(CollectionType::Surface, {surface}));
    boundaryBox.AddPoint(CVector3f(10, 20, 0));
    boundaryBox.AddPoint(CVector3f(90, 70, 0));
    boundaries = Collection(CollectionType::Boundary, {BoundaryFromBox(&db, boundaryBox, false)});
    constraintPlan = PlanWithOutput(kBarePlanType, ParameterId::Boundaries, boundaries);
  }

  ~MachiningBaseTest() override { SetCollectionMemberServices(nullptr); }

  static constexpr std::int32_t kSurfacePlanType = kSelectType;

  CEntityKey MakeSurface() {
    CEntityKey key;
    CEntityHolderW<CTriangulatedSurface> s(&db, key, TriangulatedSurfaceType::Plain);
    tess_testing::FillPlate(*s, kCells, kSize);
    for (CVector3f& p : s->points) p.z = BumpHeight(p.x, p.y);
    s->RecomputeBoxes();
    return key;
  }

  // The plate's triangles as its strips hold them, for the drop oracle.
  std::vector<drop_oracle::Triangle> Triangles() {
    const CEntityHolderR<CTriangulatedSurface> s(&db, surface, true);
    std::vector<drop_oracle::Triangle> out;
    for (int j = 0; j < kCells; ++j)
      for (int i = 0; i < kCells; ++i) {
        const auto at = [&](int a, int b) { return s->points[static_cast<std::size_t>(b * (kCells + 1) + a)]; };
        out.push_back({{at(i, j), at(i, j + 1), at(i + 1, j)}});
        out.push_back({{at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)}});
      }
    return out;
  }

  CEntityKey Collection(std::int32_t type, std::initializer_list<CEntityKey> members) {
    CEntityKey key;
    CEntityHolderW<CEntityCollection> c(&db, key, type);
    for (const CEntityKey& m : members)
      if (!m.IsNull()) c->Add(m);
    return key;
  }

  CEntityKey PlanWithOutput(std::int32_t type, ParameterId output, CEntityKey key) {
    const CEntityKey plan = Create(type);
    Edit(plan, [&](CPlanBase& p) { p.AddExistingOutput(output, key); });
    return plan;
  }

  // A catalogue plan of the type on the model, with its passes output (or its boundaries output for the
  // boundary-making types).
  CEntityKey MachiningPlan(std::int32_t type, ParameterId output = ParameterId::MachiningPasses,
                           std::int32_t outputType = CollectionType::MachiningPasses) {
    const CEntityKey plan = Create(type);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Surfaces, surfacePlan);
      p.SetInputKey(ParameterId::ConstraintBoundaries, constraintPlan);
      EXPECT_TRUE(p.AddOutput(output, outputType));
    });
    return plan;
  }

  void Set(CEntityKey plan, ParameterId id, const CString& expression) {
    Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.SetDefaultExpression(id, expression)) << id; });
  }

  CToolpathToolData ToolDataOf(CEntityKey plan) {
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKeyAt(0);
    }
    const CEntityHolderR<CTessBoundaryCollection> c(&db, output, true);
    return c->toolData;
  }

  // Whether a log line holds the text of the string-table id.
  bool Logged(int id) const {
    const CString text = LoadResourceString(id);
    for (const auto& line : log.Lines())
      if (line.text.Find(text) >= 0) return true;
    return false;
  }

  CEntityKey surface, surfacePlan, boundaries, constraintPlan;
  CBox3f boundaryBox;
};

// The message text a plan abort or a located failure carries.
template <class F>
CString FailureText(F&& f) {
  try {
    f();
  } catch (const CException& e) {
    return e.Text();
  }
  return u"(no failure)";
}

}  // namespace machining_base_test
