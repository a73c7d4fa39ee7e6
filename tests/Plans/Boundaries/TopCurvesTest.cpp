// Detect top curves on IGES files the test writes: a composite curve hides its segments, blanked and
// physically dependent curves follow the switches, the level list filters, an empty input gives an empty
// output; ToolMaker curves follow their visible flag and exchange-toolkit curves their blank and dependency
// status, and the surfaces and composites of both remove what they are built from. Convert p-curves gathers the boundary curves behind trimmed tessellations and skips the rest.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/Formats/IGES/IGESWriter.h"
#include "../DatabasePlanTestSupport.h"
#include "BoundaryPlanFixture.h"
#include "Database/EntityCollection.h"
#include "Database/GeometryBase.h"
#include "Formats/GAXO/Entities/GAXOCurves.h"
#include "Formats/GAXO/Entities/GAXOSurfaces.h"
#include "Plans/Boundaries/DetectTopCurvesPlan.h"
#include "Plans/Loading/DatabaseLoaderPlan.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Tessellation/Entities/TessBase.h"
#include "Formats/ToolMaker/Entities/TMAxisEntities.h"
#include "Formats/ToolMaker/Entities/TMTrimmedSurface.h"
#include "Runtime/Ids.h"

namespace {

using namespace boundary_test;

// The parameter text repeats the type number, so both have to agree. The status is four pairs of
// digits: the first pair is the blank status (01 is blanked), the second the dependency (01
// physical, 02 logical, 00 independent).
iges_testing::Entity Curve(int type, const std::string& parameters, const std::string& status = "00000000",
                           int level = 0) {
  iges_testing::Entity entity{{}, parameters};
  entity.directory.type = type;
  entity.directory.status = status;
  entity.directory.level = level;
  return entity;
}

// Goes the whole way from a file: Load writes it and runs the real loader, then Selected runs the
// detection over the loader's output. A second Load in one test would overwrite the first file, as
// the name is fixed.
class TopCurvesTest : public BoundaryPlanTest {
protected:
  // The loaded entities by directory order, and the loader.
  CEntityKey Load(const std::vector<iges_testing::Entity>& entities) {
    iges_testing::File file;
    file.global = iges_testing::GlobalSection();
    file.entities = entities;
    const auto path = folder / "curves.igs";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader opens it. Binary mode keeps line ends as written, which matters for a
    // format of fixed-width records.
    std::ofstream(path, std::ios::binary) << file.Text();
    const CEntityKey loader = plan_test::MakeLoader(db, plan_test::Quoted(path));
    EvaDatabaseLoaderPlan evaluator(&db, loader);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(evaluator.Run(nullptr));
    return loader;
  }
  // The selected entities' IGES types, in output order.
  std::vector<int> Selected(CEntityKey loader, const std::vector<std::pair<ParameterId, CString>>& settings = {}) {
    // A new plan per call, so one loader can be queried several times without settings carrying
    // over from one query to the next.
    const CEntityKey plan = MakePlan(CDetectTopCurvesPlan::kTypeNumber, ParameterId::Entities, loader);
    Set(plan, settings);
    EXPECT_TRUE(Run(plan));
    std::vector<int> types;
    for (CEntityKey key : plan_test::MembersOf(db, OutputOf(plan))) types.push_back(db.GetEntityTypeNumber(key));
    return types;
  }
};

TEST_F(TopCurvesTest, CompositeCurveHidesItsSegments) {
  // IGES refers to an entity by its line in the directory, and an entity takes two lines there:
  // the first is 1, the second 3, the third 5. "102,2,1,3;" therefore joins two segments, the
  // first and second line. The fourth entity belongs to nothing and stays.
  const CEntityKey loader = Load({Curve(110, "110,0.,0.,0.,1.,0.,0.;"), Curve(110, "110,1.,0.,0.,1.,1.,0.;"),
                                  Curve(102, "102,2,1,3;"), Curve(110, "110,5.,5.,0.,6.,5.,0.;")});
  std::vector<int> types = Selected(loader);
  // Sorted because the test is about which curves remain, not about their order.
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<int>{102, 110}));
}

TEST_F(TopCurvesTest, SwitchesDecideOnBlankedAndDependentCurves) {
  // Blanked, physically dependent and logically dependent, in that order. By default just the
  // third passes, and each switch adds one more. As the three share type 110, the checks below
  // count them.
  const CEntityKey loader = Load({Curve(110, "110,0.,0.,0.,1.,0.,0.;", "01000000"),
                                  Curve(110, "110,1.,0.,0.,1.,1.,0.;", "00010000"),
                                  Curve(110, "110,2.,0.,0.,2.,1.,0.;", "00020000")});
  EXPECT_EQ(Selected(loader), (std::vector<int>{110}));
  EXPECT_EQ(Selected(loader, {{ParameterId::IncludeHiddenGeometry, u"true"}}), (std::vector<int>{110, 110}));
  EXPECT_EQ(Selected(loader, {{ParameterId::IncludePhysicallyDependentGeometry, u"true"}}),
            (std::vector<int>{110, 110}));
}

TEST_F(TopCurvesTest, BlankedCompositeIsNotSelectedAndLeavesItsSegments) {
  // The composite's one segment is the line at directory entry 1. Were the blanked composite still
  // to remove it, the result would be empty.
  const CEntityKey loader =
      Load({Curve(110, "110,0.,0.,0.,1.,0.,0.;"), Curve(102, "102,1,1;", "01000000")});
  // An IGES entity that fails its test contributes nothing, not even the keys it is built from.
  EXPECT_EQ(Selected(loader), (std::vector<int>{110}));
}

TEST_F(TopCurvesTest, LevelListFiltersAndEmptyInputGivesEmptyOutput) {
  const CEntityKey loader = Load({Curve(110, "110,0.,0.,0.,1.,0.,0.;", "00000000", 3),
                                  Curve(110, "110,1.,0.,0.,1.,1.,0.;", "00000000", 4)});
  EXPECT_EQ(Selected(loader, {{ParameterId::IncludeGeometryLevels, u"[i: 3]"}}), (std::vector<int>{110}));
  // A loader that has not run has an empty Geometry collection.
  EXPECT_TRUE(Selected(plan_test::MakeLoader(db, u"\"none.igs\"")).empty());
}

// A model made in the database as a ToolMaker or exchange-toolkit reader leaves it, fed to the plan through a
// loader stand-in: the keys it selects.
class TopCurvesOfReadersTest : public TopCurvesTest {
protected:
  CEntityKey TmLine(bool visible) {
    const CEntityKey key = Create(TMLine::kTypeNumber);
    Edit<TMLine>(key, [&](TMLine& line) { line.visible = visible; });
    return key;
  }
  // T is named by the caller and supplies the type number; fill then changes the new entity in
  // place. Fields it leaves alone keep the defaults of T.
  template <class T, class Fill>
  CEntityKey Toolkit(Fill fill) {
    const CEntityKey key = Create(T::kTypeNumber);
    Edit<T>(key, fill);
    return key;
  }
  // The defaults give a shown, independent line. A dependency of 1 is physical and 2 logical, as
  // in IGES.
  CEntityKey ToolkitLine(std::int32_t blank = 0, std::int32_t dependency = 0) {
    return Toolkit<CGAXOLine>([&](CGAXOLine& line) {
      line.blankStatus = blank;
      line.subordinateStatus = dependency;
    });
  }
  // Skips files and readers: a bare plan gets a ready collection as its Geometry output, and the
  // detect plan takes that plan as its input. Keys are returned instead of types, since these
  // tests have to tell apart curves of the same type.
  std::vector<CEntityKey> SelectedKeys(const std::vector<CEntityKey>& model,
                                       const std::vector<std::pair<ParameterId, CString>>& settings = {}) {
    const CEntityKey loader = Create(plan_test::kBarePlanType);
    EntityList members(false);
    for (CEntityKey key : model) members.Append(key);
    const CEntityKey geometry = plan_test::MakeCollection(db, members);
    Edit(loader, [&](CPlanBase& p) { p.AddExistingOutput(ParameterId::Geometry, geometry); });
    const CEntityKey plan = MakePlan(CDetectTopCurvesPlan::kTypeNumber, ParameterId::Entities, loader);
    Set(plan, settings);
    EXPECT_TRUE(Run(plan));
    // Key order replaces output order, so expected lists have to pass through Sorted as well.
    std::vector<CEntityKey> keys = plan_test::MembersOf(db, OutputOf(plan)).Elements();
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  static std::vector<CEntityKey> Sorted(std::vector<CEntityKey> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
  }
};

TEST_F(TopCurvesOfReadersTest, ToolMakerCurvesFollowTheirVisibleFlag) {
  const CEntityKey shown = TmLine(true), hidden = TmLine(false);
  EXPECT_EQ(SelectedKeys({shown, hidden}), Sorted({shown}));
  EXPECT_EQ(SelectedKeys({shown, hidden}, {{ParameterId::IncludeHiddenGeometry, u"true"}}), Sorted({shown, hidden}));
}

TEST_F(TopCurvesOfReadersTest, ToolMakerTrimmedSurfaceRemovesItsBoundaryWhateverItsOwnFlag) {
  const CEntityKey boundary = TmLine(true), free = TmLine(true);
  const CEntityKey surface = Create(TMTrimmedSurface::kTypeNumber);
  Edit<TMTrimmedSurface>(surface, [&](TMTrimmedSurface& s) {
    // Hidden on purpose: the surface's own flag must not decide whether its boundary counts as a
    // free curve.
    s.visible = false;
    s.boundary = boundary;
  });
  EXPECT_EQ(SelectedKeys({boundary, free, surface}), Sorted({free}));
}

TEST_F(TopCurvesOfReadersTest, ToolkitCurvesFollowBlankAndDependencyStatus) {
  const CEntityKey shown = ToolkitLine(), blanked = ToolkitLine(1), dependent = ToolkitLine(0, 1),
                   logical = ToolkitLine(0, 2);
  // The logically dependent line stays without any switch; a status of 1 is what excludes a curve
  // here.
  EXPECT_EQ(SelectedKeys({shown, blanked, dependent, logical}), Sorted({shown, logical}));
  EXPECT_EQ(SelectedKeys({shown, blanked}, {{ParameterId::IncludeHiddenGeometry, u"true"}}), Sorted({shown, blanked}));
  EXPECT_EQ(SelectedKeys({shown, dependent}, {{ParameterId::IncludePhysicallyDependentGeometry, u"true"}}),
            Sorted({shown, dependent}));
}

TEST_F(TopCurvesOfReadersTest, BlankedToolkitCompositeIsNotSelectedButStillRemovesItsSegments) {
  const CEntityKey first = ToolkitLine(), second = ToolkitLine();
  // A segment entity stands between composite and line. Removal has to follow composite, segment
  // and parentCurve, or the two lines would be selected as free curves.
  const auto segment = [&](CEntityKey parent) {
    return Toolkit<CGAXOCompositeCurveSegment>([&](CGAXOCompositeCurveSegment& s) { s.parentCurve = parent; });
  };
  const CEntityKey s1 = segment(first), s2 = segment(second);
  const CEntityKey composite =
      Toolkit<CGAXOCompositeCurve>([&](CGAXOCompositeCurve& c) {
        c.segments = {s1, s2};
        c.blankStatus = 1;
      });
  const CEntityKey circle = Toolkit<CGAXOCircle>([](CGAXOCircle&) {});
  // Differs from the IGES case above: a blanked toolkit composite still takes its segments and
  // their lines out, which leaves the circle alone.
  EXPECT_EQ(SelectedKeys({first, second, s1, s2, composite, circle}), Sorted({circle}));
  // Shown, the composite stands for all of them.
  Edit<CGAXOCompositeCurve>(composite, [](CGAXOCompositeCurve& c) { c.blankStatus = 0; });
  EXPECT_EQ(SelectedKeys({first, second, s1, s2, composite, circle}), Sorted({composite, circle}));
}

TEST_F(TopCurvesOfReadersTest, ToolkitBoundedSurfaceRemovesItsBoundariesAndIsNeverSelected) {
  const CEntityKey edge = ToolkitLine(), free = ToolkitLine();
  const CEntityKey face = Toolkit<CGAXOCurveBoundedSurface>([&](CGAXOCurveBoundedSurface& f) {
    f.blankStatus = 1;
    // The count is a field separate from the list, so both are set to describe one boundary.
    f.boundaries = {edge};
    f.boundaryCount = 1;
  });
  EXPECT_EQ(SelectedKeys({edge, free, face}), Sorted({free}));
}

// A CAD surface standing in for a bounded surface: its boundary curves are what the plan gathers.
class CBoundedStandIn : public CGeometryBase {
public:
  // The number has to match the one the test registers and passes to Create.
  CBoundedStandIn() : CGeometryBase(7312) {}
  // Appends in list order, which the test relies on when it compares the gathered curves unsorted.
  void AddBoundaryKeys(EntityList& keys) const override {
    for (CEntityKey key : curves) keys.Append(key);
  }
  // Set through Edit and not archived by this class, so the list lasts as long as the object stays
  // in memory.
  std::vector<CEntityKey> curves;
};

TEST_F(TopCurvesTest, PCurvesComeFromTheSurfacesBehindTrimmedTessellations) {
  // Has to come before Create(7312), as the factory builds the object from its type number.
  RegisterEntityClass(7312, [](std::int32_t) -> CEntityBase* { return new CBoundedStandIn(); });
  const CEntityKey c1 = Create(110), c2 = Create(110), c3 = Create(110);
  const CEntityKey surfaceA = Create(7312), surfaceB = Create(7312);
  Edit<CBoundedStandIn>(surfaceA, [&](CBoundedStandIn& s) { s.curves = {c1, c2}; });
  Edit<CBoundedStandIn>(surfaceB, [&](CBoundedStandIn& s) { s.curves = {c3}; });
  // The link the plan follows: from the tessellation through sourceKey to the CAD surface, and
  // from there to its boundary keys.
  const auto tessellation = [&](std::int32_t type, CEntityKey source) {
    const CEntityKey key = Create(type);
    Edit<CTessGeometryBase>(key, [&](CTessGeometryBase& t) { t.sourceKey = source; });
    return key;
  };
  // 5045 over A, a filled (untrimmed) and a raw one skipped, 5032 over B.
  const CEntityKey input = plan_test::MakeCollection(
      db, plan_test::Keys({tessellation(5045, surfaceA), Create(5030), Create(5038), tessellation(5032, surfaceB)}));
  const CEntityKey source = Create(plan_test::kBarePlanType);
  Edit(source, [&](CPlanBase& p) { p.AddExistingOutput(ParameterId::Tessellations, input); });
  const CEntityKey plan = MakePlan(CConvertPCurveToTopCurvePlan::kTypeNumber, ParameterId::Tessellations, source);
  ASSERT_TRUE(Run(plan));
  // Not sorted, so the order counts too: the curves of A, then the curve of B, as their
  // tessellations stand in the input. The two skipped ones have no source either, which shows that
  // a missing source matters for trimmed types alone.
  EXPECT_EQ(plan_test::MembersOf(db, OutputOf(plan)).Elements(), (std::vector<CEntityKey>{c1, c2, c3}));

  // A trimmed tessellation without a source fails the run.
  const CEntityKey orphanInput = plan_test::MakeCollection(db, plan_test::Keys({Create(5045)}));
  const CEntityKey orphanSource = Create(plan_test::kBarePlanType);
  Edit(orphanSource, [&](CPlanBase& p) { p.AddExistingOutput(ParameterId::Tessellations, orphanInput); });
  // The error leaves Run as an exception; it is not reported through a false result.
  EXPECT_ANY_THROW(Run(MakePlan(CConvertPCurveToTopCurvePlan::kTypeNumber, ParameterId::Tessellations, orphanSource)));
}

}  // namespace
