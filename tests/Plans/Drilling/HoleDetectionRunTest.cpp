// Hole detection over a loaded IGES plate: whole, split, stepped and drill-pointed holes through the surface
// tessellation, with and without the combination into composite holes, checked against the plate as built.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/TessCollection.h"
#include "HoleDatabaseTest.h"
#include "HolePlate.h"
#include "Formats/IGES/IGESFile.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Drilling/DetectHolesPlan.h"
#include "Plans/Drilling/DrillingPlans.h"
#include "Plans/Drilling/HoleRecognition.h"
#include "Evaluator/CylinderConeRecognition.h"
#include "Tessellation/Entities/TessBase.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Holes/HoleData.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;
constexpr double kPi = std::numbers::pi;

struct Hole {
  CVector3d top, axis;
  double diameter, depth;
  bool through, conical;
};

class HoleDetectionRunTest : public HoleDatabaseTest {
protected:
  HoleDetectionRunTest() {
    RegisterIGESGeometryClasses();
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
    RegisterDetectTopSurfacesPlan();
    RegisterDrillingPlans();
    RegisterTriangulatedSurfaceEvaluators();
    // The collections measure their members in other frames as the kernel has them do.
    InstallToolpathMemberServices();
  }

  // Loads the plate, selects its surfaces as the top surfaces, tessellates them and runs the detection; the
  // keys of its output collections.
  EntityList Detect(const hole_plate::Plate& plate, const char16_t* checkTypes, const char16_t* workplane = u"[r: ]") {
    const CString path = CString::FromUtf8((folder.path() / "plate.igs").string());
    {
      std::FILE* out = std::fopen(path.ToUtf8().c_str(), "w");
      const std::string text = plate.file.Text();
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
    CIGESFile reader(path);
    EXPECT_TRUE(reader.IsIGESFile());
    reader.SetCollectErrors(true);
    EntityList loaded(false);
    CProgressScope silent = CProgressScope::ConstructSilent();
    EXPECT_TRUE(LoadIGESFile(reader, db, loaded, silent));
    for (const auto& message : reader.Messages()) ADD_FAILURE() << message->Text().ToUtf8();
    const CEntityKey helper = Create(kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    const CEntityKey top = Create(CDetectTopSurfacesPlan::kTypeNumber);
    Edit(top, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(helperEvaluator)); });
    Edit<CEntityBase>(OutputOf(top, ParameterId::Geometry), [&](CEntityBase& e) {
      for (const CEntityKey& key : loaded) {
        const std::int32_t type = db.GetEntityTypeNumber(key);
        if (type == 128 || type == 120) dynamic_cast<CEntityCollection&>(e).Add(key);
      }
    });
    const CEntityKey tessellation = Create(CSurfaceTessellationPlan::kTypeNumber);
    Edit(tessellation, [&](CPlanBase& p) {
      EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
      p.SetInputKey(ParameterId::Geometry, top);
      EXPECT_TRUE(p.SetDefaultExpression(ParameterId::Workplane, workplane));
    });
    EXPECT_TRUE(CreatePlanEvaluator(&db, tessellation)->Run(nullptr));
    tessellations = OutputOf(tessellation, ParameterId::Tessellations);
    const CEntityKey detect = Create(CDetectHolesPlan::kTypeNumber);
    Edit(detect, [&](CPlanBase& p) {
      EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
      p.SetInputKey(ParameterId::Surfaces, tessellation);
      EXPECT_TRUE(p.SetDefaultExpression(ParameterId::CheckHoleTypes, checkTypes));
    });
    EXPECT_TRUE(CreatePlanEvaluator(&db, detect)->Run(nullptr));
    return Members(OutputOf(detect, ParameterId::HoleData));
  }

  CEntityKey tessellations;  // of the last run

  std::vector<Hole> HolesOf(CEntityKey collection) {
    std::vector<Hole> holes;
    for (const CEntityKey& key : Members(collection)) {
      const CTypedDtbObjectPtrR<CHoleData> hole(&db, key, true);
      holes.push_back({hole->GetTopCentre(), hole->GetAxis(), hole->GetDiameter(), hole->GetDepth(), hole->IsThrough(),
                       db.GetEntityTypeNumber(key) == CConicalHoleData::kTypeNumber});
    }
    return holes;
  }
};

void ExpectNear(const CVector3d& p, const CVector3d& q, double tolerance) {
  EXPECT_NEAR(p.x, q.x, tolerance);
  EXPECT_NEAR(p.y, q.y, tolerance);
  EXPECT_NEAR(p.z, q.z, tolerance);
}

TEST_F(HoleDetectionRunTest, CombinedRunListsThroughHolesBothWaysAndSteppedHolesAsComposites) {
  const EntityList output = Detect(hole_plate::DrilledPlate(), u"0");
  ASSERT_EQ(output.GetCount(), 3);
  // Downward axes first, then upward; each holds the ⌀8 hole and the split ⌀10 bore, narrower first.
  for (int group : {0, 1}) {
    SCOPED_TRACE(group);
    const std::vector<Hole> holes = HolesOf(output[group]);
    ASSERT_EQ(holes.size(), 2u);
    const double z = group == 0 ? 0 : 20;
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_TRUE(holes[i].through);
      EXPECT_FALSE(holes[i].conical);
      EXPECT_NEAR(holes[i].depth, 20, 1e-3);
      ExpectNear(holes[i].axis, {0, 0, group == 0 ? -1.0 : 1.0}, 1e-9);
    }
    EXPECT_NEAR(holes[0].diameter, 8, 1e-3);
    ExpectNear(holes[0].top, {8, 20, z}, 1e-3);
    EXPECT_NEAR(holes[1].diameter, 10, 1e-3);
    ExpectNear(holes[1].top, {53, 20, z}, 1e-3);
    EXPECT_EQ(NameOf(output[group]).rfind("Through Hole Data (2 holes)", 0), 0u) << NameOf(output[group]);
  }
  EXPECT_EQ(NameOf(output[2]), "Composite Hole Data");
  const EntityList composites = Members(output[2]);
  ASSERT_EQ(composites.GetCount(), 2);
  struct Section {
    CVector3d start, end;
    double diameter;
  };
  const double tip = 8 - 3 / std::tan(59 * kPi / 180);
  const struct {
    double x;
    std::vector<Section> sections;
  } expected[] = {{23, {{{23, 20, 20}, {23, 20, 8}, 6}, {{23, 20, 8}, {23, 20, tip}, 6}}},
                  {38, {{{38, 20, 20}, {38, 20, 15}, 12}, {{38, 20, 15}, {38, 20, 0}, 6}}}};
  for (const CEntityKey& key : composites) {
    const CTypedDtbObjectPtrR<CCompositeHoleData> hole(&db, key, true);
    const auto* built = std::abs(hole->GetFirstPoint().x - 23) < 1 ? &expected[0] : &expected[1];
    SCOPED_TRACE(built->x);
    ASSERT_EQ(hole->GetSectionCount(), static_cast<std::int32_t>(built->sections.size()));
    for (int i = 0; i < hole->GetSectionCount(); ++i) {
      ExpectNear(hole->GetPoint(2 * i), built->sections[i].start, 1e-3);
      ExpectNear(hole->GetPoint(2 * i + 1), built->sections[i].end, 1e-3);
      EXPECT_NEAR(hole->GetSectionDiameter(2 * i), built->sections[i].diameter, 1e-3);
    }
    EXPECT_EQ(NameOf(key).rfind("CH", 0), 0u) << NameOf(key);
  }
}

TEST_F(HoleDetectionRunTest, UncombinedRunTellsTheBlindHoleByItsFloor) {
  const EntityList output = Detect(hole_plate::DrilledPlate(), u"1");
  std::vector<Hole> blind;
  for (const CEntityKey& collection : output)
    if (NameOf(collection).rfind("Blind", 0) == 0)
      for (const Hole& h : HolesOf(collection)) blind.push_back(h);
  // The cylinder opens at the top face; the drill point's cone opens into the cylinder at z 8.
  ASSERT_EQ(blind.size(), 2u);
  const Hole& bore = blind[0].conical ? blind[1] : blind[0];
  const Hole& point = blind[0].conical ? blind[0] : blind[1];
  ExpectNear(bore.top, {23, 20, 20}, 1e-3);
  ExpectNear(bore.axis, {0, 0, 1}, 1e-9);
  EXPECT_NEAR(bore.top.z - bore.depth * bore.axis.z, 8, 1e-3);
  EXPECT_NEAR(bore.diameter, 6, 1e-3);
  ExpectNear(point.top, {23, 20, 8}, 1e-3);
  EXPECT_FALSE(bore.through);
}

// A ⌀4 hole through the plate from its bottom to its top, 7.28 apart sideways.
const CVector3d kTiltedBottom(30 - 3.64, 20, 0), kTiltedTop(30 + 3.64, 20, 20);
const double kTiltedLength = std::sqrt((kTiltedTop - kTiltedBottom).Dot(kTiltedTop - kTiltedBottom));
const CVector3d kTiltedAxis = (kTiltedTop - kTiltedBottom) / kTiltedLength;
hole_plate::Plate TiltedHolePlate() {
  hole_plate::Plate plate;
  plate.Face(20, {30}, 7);
  plate.Face(0, {30}, 7);
  plate.TiltedWall(kTiltedBottom, kTiltedTop, 2);
  return plate;
}

// The probes are dropped in frames turned to the axis.
TEST_F(HoleDetectionRunTest, TiltedThroughHoleOpensAtBothFaces) {
  const EntityList output = Detect(TiltedHolePlate(), u"0");
  ASSERT_EQ(output.GetCount(), 3);
  const CVector3d axis = kTiltedAxis;
  for (int group : {0, 1}) {
    SCOPED_TRACE(group);
    const std::vector<Hole> holes = HolesOf(output[group]);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_TRUE(holes[0].through);
    EXPECT_NEAR(holes[0].diameter, 4, 1e-3);
    ExpectNear(holes[0].top, group == 0 ? kTiltedBottom : kTiltedTop, 1e-3);
    ExpectNear(holes[0].axis, group == 0 ? -axis : axis, 1e-6);
  }
}

// In the tessellation's work plane (turned 90° about x, then moved 5 along x) the plate's vertical through
// holes run along y: the holes are found and reported in the work plane's coordinates, as the tessellations
// the probes meet lie there.
TEST_F(HoleDetectionRunTest, HolesAreReportedInTheTessellationsWorkPlane) {
  const EntityList output = Detect(hole_plate::DrilledPlate(), u"0", u"[r: 0, 1, 0, 0, 90, 1, 5, 0, 0, 0]");
  ASSERT_EQ(output.GetCount(), 3);
  for (int group : {0, 1}) {
    SCOPED_TRACE(group);
    const std::vector<Hole> holes = HolesOf(output[group]);
    ASSERT_EQ(holes.size(), 2u);
    // (x, y, z) goes to (x + 5, -z, y): the top face z 20 to y -20, the bottom face to y 0.
    const double y = group == 0 ? -20 : 0;
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_TRUE(holes[i].through);
      ExpectNear(holes[i].axis, {0, group == 0 ? -1.0 : 1.0, 0}, 1e-9);
      EXPECT_NEAR(holes[i].depth, 20, 1e-3);
    }
    ExpectNear(holes[0].top, {13, y, 20}, 1e-3);
    ExpectNear(holes[1].top, {58, y, 20}, 1e-3);
  }
  ASSERT_EQ(Members(output[2]).GetCount(), 2);
}

// A trimmed surface's axis is cut to where its tessellation lies along the axis (the tilted wall's, 0 to 20
// high), the diameters read off at the new ends, the wider end first.
TEST_F(HoleDetectionRunTest, TrimmedSurfaceAxisIsClippedToItsTessellation) {
  Detect(TiltedHolePlate(), u"0");
  CEntityKey wall, tessellated;
  for (const CEntityKey& key : Members(tessellations)) {
    const CTypedDtbObjectPtrR<CTessGeometryBase> t(&db, key, true);
    if (db.GetEntityTypeNumber(t->sourceKey) == 120) wall = t->sourceKey, tessellated = key;
  }
  ASSERT_FALSE(wall.IsNull());
  const CVector3d axis = kTiltedAxis;
  const double length = kTiltedLength;
  const CVector3d below = kTiltedBottom - axis * 5, above = kTiltedTop + axis * 5;
  // Diameters linear along the given segment, 10 mm beyond the wall in all.
  const auto at = [&](double d0, double d1, double s) { return d0 + (d1 - d0) * s / (length + 10); };
  const struct {
    CVector3d p0, p1;
    double d0, d1;
    CVector3d first;
    double wide, narrow;
  } cases[] = {
      {below, above, 8, 4, kTiltedBottom, at(8, 4, 5), at(8, 4, length + 5)},
      {above, below, 4, 8, kTiltedBottom, at(4, 8, length + 5), at(4, 8, 5)},
      {below, above, 4, 4, kTiltedBottom, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d0);
    CCylinderConeResult answer;
    answer.axis.p0 = c.p0, answer.axis.p1 = c.p1, answer.diameter1 = c.d0, answer.diameter2 = c.d1;
    ClipAxisToTessellation(&db, tessellations, wall, answer);
    ExpectNear(answer.axis.p0, c.first, 1e-3);
    ExpectNear(answer.axis.p1, c.first == kTiltedBottom ? kTiltedTop : kTiltedBottom, 1e-3);
    EXPECT_NEAR(answer.diameter1, c.wide, 1e-3);
    EXPECT_NEAR(answer.diameter2, c.narrow, 1e-3);
  }
  // A surface with no tessellation keeps its answer.
  CCylinderConeResult untouched;
  untouched.axis.p0 = below, untouched.axis.p1 = above, untouched.diameter1 = untouched.diameter2 = 4;
  ClipAxisToTessellation(&db, tessellations, tessellated, untouched);
  ExpectNear(untouched.axis.p0, below, 0);
  ExpectNear(untouched.axis.p1, above, 0);
}

// Random holes, each alone in a plate 120 x 120 x 20: through and blind cylinders and through cones, tilted up
// to 60° in any azimuth, diameters 1 to 30, their walls built from either end. What is reported is what the
// construction gives: one hole from each open end (a through cone only from its wide end), its top on that
// face, its axis pointing out, its depth along the axis, through or blind; nothing else.
TEST_F(HoleDetectionRunTest, RandomTiltedHolesAreReportedAsBuilt) {
  constexpr double kSize = 120, kAngleTolerance = 0.5 * kPi / 180, kPointTolerance = 1e-3;
  std::mt19937 random(77);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 24; ++trial) {
    enum { ThroughCylinder, BlindCylinder, ThroughCone } const kind = static_cast<decltype(ThroughCylinder)>(trial % 3);
    const double tilt = 60 * kPi / 180 * unit(random), azimuth = 2 * kPi * unit(random);
    const CVector3d up(std::sin(tilt) * std::cos(azimuth), std::sin(tilt) * std::sin(azimuth), std::cos(tilt));
    const double run = 20 / std::cos(tilt);
    const CVector3d top = CVector3d(kSize / 2, kSize / 2, 20) + CVector3d(up.x, up.y, 0) * (run / 2);
    const double depth = kind == BlindCylinder ? run * (0.3 + 0.5 * unit(random)) : run;
    const CVector3d bottom = top - up * depth;
    const double rTop = (1 + 29 * unit(random)) / 2;
    double rBottom = rTop;
    if (kind == ThroughCone) {
      do rBottom = (1 + 29 * unit(random)) / 2;
      while (std::fabs(rBottom - rTop) < 0.5);
    }
    const bool fromTop = unit(random) < 0.5;
    SCOPED_TRACE(testing::Message() << "trial " << trial << " tilt " << tilt * 180 / kPi << " radii " << rTop << ", "
                                    << rBottom << (fromTop ? " from the top" : " from the bottom"));

    hole_plate::Plate plate;
    const double window = std::max(rTop, rBottom) / std::cos(tilt) + 1;
    plate.WindowedFace(20, kSize, top.x, top.y, window);
    if (kind == BlindCylinder) {
      plate.Patch(0, 0, kSize, kSize, 0);
      // The floor: a square across the axis.
      const CVector3d n1 = hole_plate::Plate::Normal(up), n2 = CrossProduct(up, n1), h1 = n1 * (rTop + 1),
                      h2 = n2 * (rTop + 1);
      plate.Patch(bottom - h1 - h2, bottom + h1 - h2, bottom - h1 + h2, bottom + h1 + h2);
    } else {
      plate.WindowedFace(0, kSize, bottom.x, bottom.y, window);
    }
    if (fromTop)
      plate.Revolved(top, bottom, rTop, rBottom);
    else
      plate.Revolved(bottom, top, rBottom, rTop);

    struct Expected {
      CVector3d top, axis;
      double diameter;
      bool through;
    };
    std::vector<Expected> expected;
    if (kind != ThroughCone || rTop > rBottom) expected.push_back({top, up, 2 * rTop, kind != BlindCylinder});
    if (kind == ThroughCylinder || (kind == ThroughCone && rBottom > rTop)) expected.push_back({bottom, -up, 2 * rBottom, true});

    const EntityList output = Detect(plate, u"0");
    ASSERT_GE(output.GetCount(), 1);
    EXPECT_TRUE(Members(output[output.GetCount() - 1]).IsEmpty());
    std::vector<Hole> reported;
    for (int i = 0; i + 1 < output.GetCount(); ++i)
      for (const Hole& h : HolesOf(output[i])) reported.push_back(h);
    ASSERT_EQ(reported.size(), expected.size());
    for (const Expected& e : expected) {
      const auto match = std::find_if(reported.begin(), reported.end(), [&](const Hole& h) {
        const CVector3d off = h.top - e.top;
        return std::sqrt(off.Dot(off)) <= kPointTolerance &&
               std::acos(std::min(1.0, h.axis.Dot(e.axis))) <= kAngleTolerance;
      });
      ASSERT_NE(match, reported.end()) << "no hole at " << e.top.x << " " << e.top.y << " " << e.top.z;
      EXPECT_NEAR(match->depth, depth, kPointTolerance);
      EXPECT_NEAR(match->diameter, e.diameter, kPointTolerance);
      EXPECT_EQ(match->through, e.through);
      EXPECT_EQ(match->conical, kind == ThroughCone);
    }
  }
}

}  // namespace
