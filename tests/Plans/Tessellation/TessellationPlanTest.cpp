// Tessellation plans: their outputs and default catalogue, their records, and the surface plan over meshes
// read from files (listed as they are) and over geometry it cannot yet triangulate (reported and skipped).

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/TessCollection.h"
#include "tests/Plans/MemoryArchive.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// The first two types stand for meshes that the plan hands on unchanged. kBSpline is reported and
// left out, and kPoint is left out without an error line.
constexpr std::int32_t kStl = 5034, kRaw = 5038, kBSpline = 128, kPoint = 116;

// Holds a type number and no shape data, which is enough because these tests depend only on how
// the plan treats each type.
class CFakeGeometry : public CEntityBase {
public:
  explicit CFakeGeometry(std::int32_t type) : CEntityBase(type) {}
};

class TessellationPlanTest : public PlanDatabaseTest {
protected:
  TessellationPlanTest() {
    RegisterTessellationPlans();
    // The geometry comes from the top-surface selection, as on every computation.
    RegisterDetectTopSurfacesPlan();
    // One factory serves all four types and passes on the number it was asked for, so each entity
    // keeps its own type.
    for (std::int32_t type : {kStl, kRaw, kBSpline, kPoint})
      RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CFakeGeometry(t); });
    source = Create(kBarePlanType);
    // The bare plan only has to own a Geometry collection. Tessellate fills it, and the plans
    // under test reach it by naming this plan as their input, not the collection itself.
    Edit(source, [&](CPlanBase& p) { p.AddOutput(ParameterId::Geometry, CollectionType::Entity); });
  }

  // Creates a plan of the given type with its output entities and links it to source.
  // CreateOutputs works through an evaluator of a separate bare plan while the new plan itself is
  // open for editing.
  CEntityKey PlanWithOutputs(std::int32_t type) {
    const CEntityKey plan = Create(type);
    const CEntityKey helper = Create(kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) {
      EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
      p.SetInputKey(ParameterId::Geometry, source);
    });
    return plan;
  }

  // Adds the members to source's collection, runs a new surface plan over it and returns the keys
  // in that plan's first output. Nothing is cleared beforehand, so call it once per test.
  std::vector<CEntityKey> Tessellate(const std::vector<CEntityKey>& members, bool succeeds = true) {
    CEntityKey geometry;
    {
      // The inner scope releases the source plan before the collection is edited and the evaluator
      // runs.
      CEntityHolderR<CPlanBase> p(&db, source, true);
      geometry = p->GetOutputKey(ParameterId::Geometry);
    }
    Edit<CEntityBase>(geometry, [&](CEntityBase& e) {
      for (CEntityKey key : members) dynamic_cast<CEntityCollection&>(e).Add(key);
    });
    const CEntityKey plan = PlanWithOutputs(CSurfaceTessellationPlan::kTypeNumber);
    // The output is read after a failed run too, so a caller can check that it stayed empty.
    EXPECT_EQ(CreatePlanEvaluator(&db, plan)->Run(nullptr), succeeds);
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    CEntityHolderR<CEntityCollection> output(&db, p->GetOutputKeyAt(0), true);
    return output->members.Elements();
  }

  CEntityKey source;
};

TEST_F(TessellationPlanTest, OutputsOfEachKind) {
  const CEntityKey surface = PlanWithOutputs(CSurfaceTessellationPlan::kTypeNumber);
  const CEntityKey curve = PlanWithOutputs(CCurveTessellationPlan::kTypeNumber);
  CEntityHolderR<CPlanBase> s(&db, surface, true);
  // Only the position of Tessellations is fixed here, because Tessellate reads the output at index
  // 0. The other two are looked up by identifier.
  ASSERT_EQ(s->Outputs().size(), 3u);
  EXPECT_EQ(s->Outputs()[0].id, ParameterId::Tessellations);
  EXPECT_EQ(db.GetEntityTypeNumber(s->GetOutputKey(ParameterId::Tessellations)), CollectionType::Surface);
  EXPECT_EQ(db.GetEntityTypeNumber(s->GetOutputKey(ParameterId::BrokenSurfaces)), CollectionType::Surface);
  EXPECT_EQ(db.GetEntityTypeNumber(s->GetOutputKey(ParameterId::DatumPoints)), CollectionType::Tess);
  CEntityHolderR<CPlanBase> c(&db, curve, true);
  ASSERT_EQ(c->Outputs().size(), 1u);
  EXPECT_EQ(db.GetEntityTypeNumber(c->GetOutputKeyAt(0)), CollectionType::Tess);
}

TEST_F(TessellationPlanTest, DerivedTolerancesFollowTolerance) {
  struct Case {
    const char16_t* tolerance;
    double curve, largeTriangle, maxCellSize;
  };
  // The curve tolerance is a third of the tolerance and the large triangle tolerance a quarter:
  // 0.02 gives 0.005. The cell size is not proportional: 0.001 gives 10, while 0.02 and 1.0 both
  // give 100.
  const Case cases[] = {{u"0.02", 0.02 / 3, 0.005, 100}, {u"0.001", 0.001 / 3, 0.00025, 10}, {u"1.0", 1.0 / 3, 0.25, 100}};
  for (const Case& c : cases) {
    const CEntityKey plan = Create(CSurfaceTessellationPlan::kTypeNumber);
    // Tolerance is the only parameter set, so the three values read below come from their default
    // expressions.
    Edit(plan, [&](CPlanBase& p) { p.SetDefaultExpression(ParameterId::Tolerance, c.tolerance); });
    EvaPlan evaluator(&db, plan);
    double value = 0;
    EXPECT_TRUE(evaluator.GetParameter(ParameterId::CurveTolerance, value));
    EXPECT_NEAR(value, c.curve, 1e-12);
    EXPECT_TRUE(evaluator.GetParameter(ParameterId::LargeTriangleTolerance, value));
    EXPECT_NEAR(value, c.largeTriangle, 1e-12);
    EXPECT_TRUE(evaluator.GetParameter(ParameterId::NewTessellationMaxCellSize, value));
    EXPECT_NEAR(value, c.maxCellSize, 1e-12);
  }
  // A second plan with nothing set shows the catalogue's own defaults.
  const CEntityKey plan = Create(CSurfaceTessellationPlan::kTypeNumber);
  EvaPlan evaluator(&db, plan);
  double ratio = 0;
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::NewTessellationMaxCellAspectRatio, ratio));
  EXPECT_NEAR(ratio, 57.2987, 1e-4);
  bool newPlan = false;
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::NewTessellationPlan, newPlan));
  EXPECT_TRUE(newPlan);
}

TEST_F(TessellationPlanTest, RecordRefusesOtherVersions) {
  // Each round writes a fresh record and alters one byte, so a refusal at offset 0 cannot hide a
  // missing one at offset 4.
  for (std::size_t at : {std::size_t{0}, std::size_t{4}}) {
    PlanMemoryArchive archive;
    CSurfaceTessellationPlan().Write(archive);
    archive.StartReading();
    archive.data[at] = 2;
    CSurfaceTessellationPlan read;
    EXPECT_THROW(read.Read(archive), CEntityArchiveException) << at;
  }
  PlanMemoryArchive archive;
  CCurveTessellationPlan().Write(archive);
  archive.StartReading();
  CCurveTessellationPlan read;
  // An unaltered record has to read back without an exception.
  EXPECT_NO_THROW(read.Read(archive));
}

TEST_F(TessellationPlanTest, MeshesPassThroughInOrder) {
  const CEntityKey first = Create(kStl), second = Create(kRaw), third = Create(kStl);
  const CEntityKey point = Create(kPoint);
  // The result follows the order in the collection, not the order of creation: third comes before
  // first. The null key and the point drop out, and neither leaves an error line.
  EXPECT_EQ(Tessellate({third, CEntityKey(), point, first, second}), (std::vector<CEntityKey>{third, first, second}));
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(TessellationPlanTest, UntriangulatedGeometryIsReportedAndSkipped) {
  const CEntityKey mesh = Create(kStl);
  const CEntityKey surface = Create(kBSpline);
  {
    // The report identifies the entity by its name, so the surface needs one for the search below.
    CEntityAttributesHolderW attributes(&db, surface, true);
    ASSERT_TRUE(attributes);
    attributes->SetName(u"Wing");
  }
  // The surface stands before the mesh, so the plan must carry on after reporting it. One
  // tessellated member is enough for the run to succeed.
  EXPECT_EQ(Tessellate({surface, mesh}), (std::vector<CEntityKey>{mesh}));
  bool reported = false;
  for (const auto& line : log.Lines())
    reported |= line.text.Find(u"Attempt to tessellate invalid entity: Wing") >= 0;
  EXPECT_TRUE(reported);
}

// A model of nothing but geometry the plan cannot triangulate would leave the passes an empty billet to cut.
TEST_F(TessellationPlanTest, NothingTessellatedFailsThePlan) {
  const CEntityKey surface = Create(kBSpline);
  // Both members are refused, so the run must return false. The 2 in the expected message is the
  // number of members given.
  EXPECT_TRUE(Tessellate({surface, Create(kBSpline)}, false).empty());
  bool reported = false;
  for (const auto& line : log.Lines())
    reported |= line.text.Find(u"None of the 2 surfaces given could be tessellated") >= 0;
  EXPECT_TRUE(reported);
}

}  // namespace
