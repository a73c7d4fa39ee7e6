// CAD surfaces machined through `entry`: a database of test surfaces (a dome, a plane patch and a plate with
// two round holes) is archived,
// and the main program's raster macro loads that archive, selects the top surfaces, tessellates them, boxes
// them and machines them. The streamed box is the surfaces' closed-form box, the run reports no skipped
// surface, and every cutting point lies at the height of a brute-force drop of the ball on a fine sampling of
// the exact surfaces (the holes left out), within the tessellation and step tolerances; none rides over a hole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Formats/GAXO/GAXOGeometryClasses.h"
#include "KernelDatabaseTest.h"
#include "Plans/Loading/DatabaseArchiverPlan.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "tests/Machining/DropCutterOracle.h"
#include "tests/Plans/CadTestSurfaces.h"

namespace {

using namespace cad_testing;

constexpr double kBall = 3.0;
constexpr double kTolerance = 0.02;      // the tessellation plan's default
constexpr double kStepTolerance = 0.02;  // the raster plan's default StepMachTolerance

struct Collected {
  std::vector<CVector3d> boundary;
  struct Point {
    CVector3d p;
    std::int32_t feed;
  };
  std::vector<Point> points;
  std::vector<int> statuses;
};
Collected collected;

void Collect(int code, void* payload) {
  double v[3];
  if (code == ENTRY_CODE_BOUNDARY_POINT) {
    std::memcpy(v, payload, sizeof v);
    collected.boundary.emplace_back(v[0], v[1], v[2]);
  } else if (code == CallbackCode::Point) {
    PointPayload point;
    std::memcpy(&point, payload, sizeof point);
    collected.points.push_back({CVector3d(point.x, point.y, point.z), point.feedType});
  } else if (code == CallbackCode::Status) {
    StatusPayload status;
    std::memcpy(&status, payload, sizeof status);
    collected.statuses.push_back(status.status * 1000 + status.value);
  }
}

struct PlacedPatch {
  PatchShape shape;
  const char16_t* name;
};

std::vector<PlacedPatch> Model() { return {{Dome(0, 0, 40, 0, 15), u"Dome"}, {PlanePatch(50, 0, 30, 20, 2), u"Plane"}}; }

// The trimmed plate: x 0..40, y 50..90 at height 1, two round holes given in its (u, v).
constexpr double kPlateX = 0, kPlateY = 50, kPlateSize = 40, kPlateZ = 1;
const std::vector<std::pair<CVector2d, double>> kHoles = {{{0.3, 0.5}, 0.12}, {{0.7, 0.4}, 0.15}};

// The ball's tip height over the plate in closed form: it rests at the plate's height on material, and over
// a hole or beyond an edge on the nearest material point within its radius.
std::optional<double> PlateDrop(double x, double y) {
  double distance = 0;
  const double dx = std::max({kPlateX - x, 0.0, x - (kPlateX + kPlateSize)});
  const double dy = std::max({kPlateY - y, 0.0, y - (kPlateY + kPlateSize)});
  if (dx > 0 || dy > 0) {
    distance = std::hypot(dx, dy);
  } else {
    for (const auto& [centre, radius] : kHoles) {
      const double rho = std::hypot(x - (kPlateX + centre.x * kPlateSize), y - (kPlateY + centre.y * kPlateSize));
      if (rho < radius * kPlateSize) distance = radius * kPlateSize - rho;
    }
  }
  if (distance > kBall) return std::nullopt;
  return kPlateZ - kBall + std::sqrt(kBall * kBall - distance * distance);
}

bool InHole(double x, double y, double margin) {
  for (const auto& [centre, radius] : kHoles)
    if (std::hypot(x - (kPlateX + centre.x * kPlateSize), y - (kPlateY + centre.y * kPlateSize)) <
        radius * kPlateSize - margin)
      return true;
  return false;
}

// Each untrimmed patch as 120 x 120 cells of two triangles.
std::vector<drop_oracle::Triangle> ExactSampling(const std::vector<PlacedPatch>& model) {
  std::vector<drop_oracle::Triangle> out;
  constexpr int n = 120;
  for (const PlacedPatch& patch : model)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        auto P = [&](int a, int b) {
          const CVector3d p = patch.shape.Exact(static_cast<double>(a) / n, static_cast<double>(b) / n);
          return CVector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        };
        out.push_back(drop_oracle::Triangle{{P(i, j), P(i + 1, j), P(i + 1, j + 1)}});
        out.push_back(drop_oracle::Triangle{{P(i, j), P(i + 1, j + 1), P(i, j + 1)}});
      }
  return out;
}

// The triangles whose xy box comes within the ball's radius of each 2 mm cell, so that each drop visits only
// its neighbourhood.
class TriangleBuckets {
public:
  explicit TriangleBuckets(const std::vector<drop_oracle::Triangle>& triangles) {
    for (const drop_oracle::Triangle& t : triangles) {
      float x0 = t.p[0].x, x1 = x0, y0 = t.p[0].y, y1 = y0;
      for (const CVector3f& p : t.p) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      for (int i = Cell(x0 - kBall); i <= Cell(x1 + kBall); ++i)
        for (int j = Cell(y0 - kBall); j <= Cell(y1 + kBall); ++j) cells_[{i, j}].push_back(t);
    }
  }
  std::optional<double> Drop(double x, double y) const {
    const auto found = cells_.find({Cell(x), Cell(y)});
    if (found == cells_.end()) return std::nullopt;
    return drop_oracle::Drop(drop_oracle::Cutter{kBall, kBall}, x, y, found->second);
  }

private:
  static int Cell(double c) { return static_cast<int>(std::floor(c / 2.0)); }
  std::map<std::pair<int, int>, std::vector<drop_oracle::Triangle>> cells_;
};

class CadSurfacesMachining : public KernelDatabaseTest {
protected:
  CadSurfacesMachining() { RegisterTestSurfaceClasses(); }
  // The test surfaces took toolkit numbers; the tests after these read the toolkit's own entities.
  ~CadSurfacesMachining() override { InstallGAXOGeometryClasses(); }

  CEntityKey ArchivedPlate() {
    const CEntityKey base = Create(kPatchType);
    {
      CEntityHolderW<CTestPatch> entity(&db, base, true);
      entity->shape = PlanePatch(kPlateX, kPlateY, kPlateSize, kPlateSize, kPlateZ);
    }
    auto loop = [&](const CVector2d& centre, double radius, std::vector<CVector2d> corners) {
      const CEntityKey key = Create(kLoopType);
      CEntityHolderW<CTestLoop> entity(&db, key, true);
      entity->surface = base, entity->centre = centre, entity->radius = radius, entity->corners = std::move(corners);
      return key;
    };
    const CEntityKey face = Create(kTrimmedType);
    const CEntityKey outer = loop({}, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    std::vector<CEntityKey> inner;
    for (const auto& [centre, radius] : kHoles) inner.push_back(loop(centre, radius, {}));
    {
      CEntityHolderW<CTestTrimmed> entity(&db, face, true);
      entity->base = base, entity->outer = outer, entity->inner = inner;
    }
    CEntityAttributesHolderW attributes(&db, face, true);
    attributes->SetName(u"Plate");
    return face;
  }

  std::string ArchiveModel() {
    EntityList members;
    for (const PlacedPatch& patch : Model()) {
      const CEntityKey key = Create(kPatchType);
      {
        CEntityHolderW<CTestPatch> entity(&db, key, true);
        entity->shape = patch.shape;
      }
      CEntityAttributesHolderW attributes(&db, key, true);
      attributes->SetName(patch.name);
      members.Append(key);
    }
    members.Append(ArchivedPlate());
    const CEntityKey collection = Create(5106);
    {
      CEntityHolderW<CEntityCollection> c(&db, collection, true);
      c->AddAll(members);
    }
    const std::string path = (folder.path() / "surfaces.kra").string();
    const CEntityKey archiver = Create(CDatabaseArchiverPlan::kTypeNumber);
    {
      CEntityHolderW<CDatabaseArchiverPlan> plan(&db, archiver, true);
      plan->SetInputKey(ParameterId::Entities, collection);
      plan->SetDefaultExpression(ParameterId::FileName, CString::FromUtf8("\"" + path + "\""));
    }
    EvaDatabaseArchiverPlan evaluator(&db, archiver);
    EXPECT_TRUE(evaluator.Run(nullptr));
    return path;
  }

  std::string log;

  // Returns the plan `returned` (a run streams one plan).
  void RunMacro(const std::string& archive, const std::string& returned) {
    const std::string macro =
        "// KESTRUM v5.0.14\nentityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
        "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + archive + "\\\"\"], false);\n"
        "entity ekPlan1 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], false);\n"
        "entity ekPlan2 = CreatePlan(5156, [s: \"Geometry\"], [e: ekPlan1], [s: ], [s: ], false);\n"
        "entity ekPlan3 = CreatePlan(5157, [s: \"Surfaces\"], [e: ekPlan2], [s: ], [s: ], false);\n"
        "entity ekPlan4 = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], "
        "[s: \"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"ContactAngleLo\", \"ContactAngleHi\", \"RasterAngle\", "
        "\"MachStepover\", \"PosContactOnly\", \"ToolBodyLength\", \"ToolFluteLength\", \"ToolShankDiameter\", "
        "\"ToolCutterDiameter\", \"ToolThickness\"], [s: \"3.0000\", \"-1.0000\", \"60.0000\", \"0.0000\", "
        "\"90.0000\", \"0\", \"2.0000\", \"false\", \"100\", \"55\", \"6.0000\", \"6.0000\", \"0.0000\"], false);\n"
        "entity ekPlan5 = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekPlan4], [s: \"LinkSafeZ\", "
        "\"LinkZClearance\", \"LinkVerticalLeadInRadius\", \"LinkRetractStyle\", \"LinkRampHeightOffset\", "
        "\"LinkDirectionStyle\"], [s: \"60.0000\", \"60.0000\", \"3.0000\", \"2\", \"60.0000\", \"1\"], false);\n"
        "return [e: " + returned + "];\n}\n";
    const std::filesystem::path path = folder.path() / "temp_Raster.mco";
    std::ofstream(path) << macro;
    const std::string narrow = path.string();
    const std::u16string wide(narrow.begin(), narrow.end());
    collected = Collected();
    testing::internal::CaptureStderr();
    entry(wide.c_str(), Collect);
    log = testing::internal::GetCapturedStderr();
  }
};

TEST_F(CadSurfacesMachining, RasterMacroBoxesAndMachinesTheSurfaces) {
  const std::string archive = ArchiveModel();
  SetThreadDatabase(nullptr);
  RunMacro(archive, "ekPlan3");
  EXPECT_TRUE(collected.statuses.empty()) << "the run reported status " << collected.statuses.front() << "\n" << log;
  EXPECT_EQ(log.find("Attempt to tessellate invalid entity"), std::string::npos) << log;
  EXPECT_EQ(log.find("Generic algorithm failure"), std::string::npos) << log;
  // The box: the closed forms of the dome, the plane patch and the plate span x 0..80, y 0..90.
  ASSERT_FALSE(collected.boundary.empty());
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (const CVector3d& p : collected.boundary) {
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  }
  EXPECT_NEAR(xmin, 0, kTolerance);
  EXPECT_NEAR(xmax, 80, kTolerance);
  EXPECT_NEAR(ymin, 0, kTolerance);
  EXPECT_NEAR(ymax, 90, kTolerance);

  RunMacro(archive, "ekPlan5");
  EXPECT_TRUE(collected.statuses.empty()) << "the run reported status " << collected.statuses.front() << "\n" << log;
  EXPECT_EQ(log.find("Attempt to tessellate invalid entity"), std::string::npos) << log;
  const TriangleBuckets exact(ExactSampling(Model()));
  int cutting = 0, onHoles = 0;
  double worstLow = 0, worstHigh = 0;
  for (const Collected::Point& point : collected.points) {
    if (point.feed < 1 || point.feed > 3) continue;
    // Where the ball fits through a hole, nothing holds it at the plate's height.
    if (point.feed == 2 && InHole(point.p.x, point.p.y, kBall + 0.1) && point.p.z > kPlateZ - 0.5) ++onHoles;
    std::optional<double> drop = exact.Drop(point.p.x, point.p.y);
    if (const std::optional<double> plate = PlateDrop(point.p.x, point.p.y)) drop = drop ? std::max(*drop, *plate) : plate;
    if (!drop) continue;
    // No gouge anywhere, and the passes themselves ride on the surfaces.
    worstLow = std::max(worstLow, *drop - point.p.z);
    if (point.feed == 2) {
      ++cutting;
      worstHigh = std::max(worstHigh, point.p.z - *drop);
    }
  }
  std::printf("%d cutting points, deepest %.5f below and highest %.5f above the exact drop\n", cutting, worstLow,
              worstHigh);
  EXPECT_GT(cutting, 100);
  EXPECT_EQ(onHoles, 0);
  EXPECT_LE(worstLow, kTolerance + kStepTolerance + 1e-3);
  EXPECT_LE(worstHigh, kTolerance + kStepTolerance + 1e-3);
}

}  // namespace
