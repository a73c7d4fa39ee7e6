// Top-surface selection on small synthetic models: what builds on what, trimmed surfaces, hidden and
// dependent entities, levels, subfigure instances and meshes.

#include <vector>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// A surface of any reader family: the facts it carries are what its reader reports.
class CFakeSurface : public CEntityBase {
public:
  explicit CFakeSurface(std::int32_t type) : CEntityBase(type) {}
  CTopSurfaceFacts facts;
};

constexpr std::int32_t kBSpline = 128, kOffset = 140, kTrimmed = 144, kSubfigure = 408, kTmTrimmed = 1100,
                       kTmPlane = 1004, kStl = 5034, kTriangulated = 5045, kVdaSurface = 8114, kCurve = 110;

using Keys = std::vector<CEntityKey>;

EntityList ListOf(const Keys& keys) {
  EntityList list;
  for (CEntityKey key : keys) list.Append(key);
  return list;
}

CTopSurfaceFacts Facts(std::int32_t dependency, std::int32_t blankStatus, const Keys& referenced = {},
                       const Keys& members = {}) {
  CTopSurfaceFacts facts;
  facts.dependency = dependency;
  facts.blankStatus = blankStatus;
  facts.referenced = ListOf(referenced);
  facts.members = ListOf(members);
  return facts;
}

CTopSurfaceFacts InvisibleFacts() {
  CTopSurfaceFacts facts = Facts(1, 0);
  facts.visible = false;
  return facts;
}

CTopSurfaceFacts SourcedFacts(CEntityKey source) {
  CTopSurfaceFacts facts;
  facts.sourceKey = source;
  return facts;
}

class DetectTopSurfacesTest : public PlanDatabaseTest {
protected:
  DetectTopSurfacesTest() {
    RegisterDetectTopSurfacesPlan();
    for (std::int32_t type : {kBSpline, kOffset, kTrimmed, kSubfigure, kTmTrimmed, kTmPlane, kStl, kTriangulated,
                              kVdaSurface, kCurve}) {
      RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CFakeSurface(t); });
      RegisterTopSurfaceFactReader(type, [](const CEntityBase& entity, CTopSurfaceFacts& facts) {
        facts = dynamic_cast<const CFakeSurface&>(entity).facts;
      });
    }
    loader = Create(kBarePlanType);
    Edit(loader, [&](CPlanBase& p) { p.AddOutput(ParameterId::Geometry, CollectionType::Entity); });
  }

  CEntityKey Surface(std::int32_t type, const CTopSurfaceFacts& facts = CTopSurfaceFacts(), std::int32_t level = 0) {
    const CEntityKey key = Create(type);
    Edit<CEntityBase>(key, [&](CEntityBase& e) { dynamic_cast<CFakeSurface&>(e).facts = facts; });
    if (level != 0) {
      CEntityAttributesHolderW attributes(&db, key, true);
      if (attributes) attributes->SetLevel(level);
    }
    return key;
  }

  // Runs the plan over `members` (in that order) and returns its selection.
  std::vector<CEntityKey> Select(const std::vector<CEntityKey>& members, bool hidden = false, bool dependent = false,
                                 const CString& levels = u"[i: ]") {
    CEntityKey geometry;
    {
      CEntityHolderR<CPlanBase> p(&db, loader, true);
      geometry = p->GetOutputKey(ParameterId::Geometry);
    }
    Edit<CEntityBase>(geometry, [&](CEntityBase& e) {
      auto& collection = dynamic_cast<CEntityCollection&>(e);
      collection.Clear();
      for (CEntityKey key : members) collection.Add(key);
    });
    const CEntityKey plan = Create(CDetectTopSurfacesPlan::kTypeNumber);
    const CEntityKey helper = Create(kBarePlanType);
    {
      EvaPlan helperEvaluator(&db, helper);
      Edit(plan, [&](CPlanBase& p) {
        EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
        p.SetInputKey(ParameterId::Entities, loader);
        p.SetDefaultExpression(ParameterId::IncludeHiddenGeometry, hidden ? u"true" : u"false");
        p.SetDefaultExpression(ParameterId::IncludePhysicallyDependentGeometry, dependent ? u"true" : u"false");
        p.SetDefaultExpression(ParameterId::IncludeGeometryLevels, levels);
      });
    }
    EXPECT_TRUE(CreatePlanEvaluator(&db, plan)->Run(nullptr));
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    CEntityHolderR<CEntityCollection> output(&db, p->GetOutputKey(ParameterId::Geometry), true);
    return output->members.Elements();
  }

  CEntityKey loader;
};

TEST_F(DetectTopSurfacesTest, SurfacesThatOthersBuildOnAreLeftOut) {
  const CEntityKey base = Surface(kBSpline);
  const CEntityKey trimmed = Surface(kTrimmed, Facts(0, 0, {base}));
  const CEntityKey offsetBase = Surface(kBSpline);
  const CEntityKey offset = Surface(kOffset, Facts(0, 0, {offsetBase}));
  // A trimmed surface stays selected even when another entity builds on it.
  const CEntityKey tmTrimmed = Surface(kTmTrimmed, Facts(0, 0, {trimmed}));
  const CEntityKey curve = Surface(kCurve);
  const CEntityKey vda = Surface(kVdaSurface);
  // Plain surfaces first, then bounded ones, each ascending and once.
  EXPECT_EQ(Select({trimmed, base, offset, offsetBase, tmTrimmed, curve, vda, offset}),
            (Keys{offset, vda, trimmed, tmTrimmed}));
  EXPECT_TRUE(Select({}).empty());
}

struct StatusCase {
  CTopSurfaceFacts facts;
  bool hidden;
  bool dependent;
  bool selected;
};

TEST_F(DetectTopSurfacesTest, HiddenAndDependentFilters) {
  const StatusCase cases[] = {
      {Facts(0, 0), false, false, true},
      {Facts(0, 1), false, false, false},
      {Facts(0, 1), true, false, true},
      {Facts(1, 0), false, false, false},
      {Facts(3, 0), false, false, false},
      {Facts(1, 0), false, true, true},
      {Facts(2, 0), false, false, true},
  };
  for (const StatusCase& c : cases) {
    const CEntityKey key = Surface(kBSpline, c.facts);
    EXPECT_EQ(Select({key}, c.hidden, c.dependent).size(), c.selected ? 1u : 0u)
        << c.facts.blankStatus << " " << c.facts.dependency << " " << c.hidden << c.dependent;
  }
  // A hidden trimmed surface hides its base as well: the base is still built on.
  const CEntityKey base = Surface(kBSpline);
  const CEntityKey trimmed = Surface(kTrimmed, Facts(0, 1, {base}));
  EXPECT_TRUE(Select({base, trimmed}).empty());
  // ToolMaker entities have only their visible flag.
  const CEntityKey invisible = Surface(kTmPlane, InvisibleFacts());
  EXPECT_TRUE(Select({invisible}).empty());
  EXPECT_EQ(Select({invisible}, true), (Keys{invisible}));
}

TEST_F(DetectTopSurfacesTest, MeshesLevelsAndSubfigures) {
  // A mesh read from a file is selected; a triangulation of a CAD surface is not.
  const CEntityKey cad = Surface(kBSpline);
  const CEntityKey stl = Surface(kStl);
  const CEntityKey triangulated = Surface(kTriangulated, SourcedFacts(cad));
  EXPECT_EQ(Select({stl, triangulated}), (Keys{stl}));

  const CEntityKey onThree = Surface(kBSpline, Facts(0, 0), 3);
  const CEntityKey onFive = Surface(kBSpline, Facts(0, 0), 5);
  EXPECT_EQ(Select({onThree, onFive}, false, false, u"[i: 3]"), (Keys{onThree}));
  EXPECT_EQ(Select({onThree, onFive}), (Keys{onThree, onFive}));

  // Members of an instance count as dependent parts of it; without the dependent flag they are reached
  // through the instance, with it the instance is skipped.
  const CEntityKey member = Surface(kBSpline, Facts(1, 0));
  const CEntityKey hiddenMember = Surface(kBSpline, Facts(1, 1));
  const CEntityKey instance = Surface(kSubfigure, Facts(0, 0, {}, {member, hiddenMember}));
  EXPECT_EQ(Select({instance}), (Keys{member}));
  EXPECT_TRUE(Select({instance}, false, true).empty());
  const CEntityKey hiddenInstance = Surface(kSubfigure, Facts(0, 1, {}, {member}));
  EXPECT_TRUE(Select({hiddenInstance}).empty());
}

}  // namespace
