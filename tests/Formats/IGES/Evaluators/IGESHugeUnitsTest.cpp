// An IGES part whose unit flag makes it huge (bicubic plates of 100 x 60 with an 8 high bump, in kilometres)
// is refused by the tessellation plan before any surface is triangulated, with the triangles it would need;
// the same part in millimetres tessellates.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/Plans/PlanTestSupport.h"
#include "Database/EntityCollection.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "IGESCurveFile.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "IGESNurbsPart.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/SystemQueries.h"
#include "Tessellation/TessellationClasses.h"
#include "Runtime/Ids.h"

namespace {

class IGESHugeUnitsTest : public plan_test::PlanDatabaseTest {
protected:
  IGESHugeUnitsTest() {
    RegisterIGESGeometryClasses();
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
    previousBudget_ = SetMemoryBudgetFunction([]() -> std::uint64_t { return 1ull << 32; });
  }
  ~IGESHugeUnitsTest() override { SetMemoryBudgetFunction(previousBudget_); }

  // The plates in the unit of `flag` (named `unit`), loaded.
  std::vector<CEntityKey> LoadPlates(int flag, const std::string& unit, int plates) {
    iges_testing::File file;
    file.global = iges_testing::GlobalSection(flag);
    const std::string named = "," + std::to_string(flag) + ",2HMM,";
    file.global.replace(file.global.find(named), named.size(),
                        "," + std::to_string(flag) + "," + std::to_string(unit.size()) + "H" + unit + ",");
    for (int k = 0; k < plates; ++k)
      file.entities.push_back(iges_testing::Curve(128, iges_testing::nurbs_part::PlateRecord(10.0 * k)));
    const std::string path = (folder.path() / (unit + ".igs")).string();
    std::ofstream(path, std::ios::binary) << file.Text();
    CIGESFile reader(CString::FromUtf8(path));
    EXPECT_TRUE(reader.IsIGESFile());
    EntityList keys(false);
    CProgressScope progress = CProgressScope::ConstructSilent();
    EXPECT_TRUE(LoadIGESFile(reader, db, keys, progress));
    std::vector<CEntityKey> surfaces;
    for (int k = 0; k < plates; ++k) surfaces.push_back(reader.KeyOfPointer(2 * k + 1));
    return surfaces;
  }

  // The failure text of tessellating the members; "(tessellated)" with the result count when it succeeds.
  std::string Tessellate(const std::vector<CEntityKey>& members) {
    const CEntityKey source = Create(plan_test::kBarePlanType);
    Edit(source, [&](CPlanBase& p) { p.AddOutput(ParameterId::Geometry, CollectionType::Entity); });
    CEntityKey geometry;
    {
      CEntityHolderR<CPlanBase> p(&db, source, true);
      geometry = p->GetOutputKey(ParameterId::Geometry);
    }
    Edit<CEntityBase>(geometry, [&](CEntityBase& e) {
      for (const CEntityKey key : members) dynamic_cast<CEntityCollection&>(e).Add(key);
    });
    const CEntityKey plan = Create(CSurfaceTessellationPlan::kTypeNumber);
    const CEntityKey helper = Create(plan_test::kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) {
      EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
      p.SetInputKey(ParameterId::Geometry, source);
    });
    try {
      if (!CreatePlanEvaluator(&db, plan)->Run(nullptr)) return "(failed)";
    } catch (const CException& e) {
      return e.Text().ToUtf8();
    }
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    CEntityHolderR<CEntityCollection> results(&db, p->GetOutputKey(ParameterId::Tessellations), true);
    return "(tessellated " + std::to_string(results->members.GetCount()) + ")";
  }

private:
  MemoryBudgetFunction previousBudget_ = nullptr;
};

TEST_F(IGESHugeUnitsTest, APartMadeHugeByItsUnitsIsRefusedWithTheTrianglesItNeeds) {
  constexpr int kPlates = 8;
  EXPECT_EQ(Tessellate(LoadPlates(2, "MM", kPlates)), "(tessellated 8)");
  // The 8 km bump bends each sampled step so much that chords within 0.02 mm need 15,000 x 15,000 cells.
  EXPECT_EQ(Tessellate(LoadPlates(7, "KM", 1)),
            "Tolerance 0.02 would make 450000000 triangles: more than the 10737418 this machine can hold. "
            "Nothing was computed.");
  EXPECT_EQ(Tessellate(LoadPlates(7, "KM", kPlates)),
            "Tolerance 0.02 would make 3600000000 triangles: more than the 10737418 this machine can hold. "
            "Nothing was computed.");
}

}  // namespace
