// A CATIA v5 part through `entry` with the stand-in CAD library configured: the loader reads the part's face
// (a plane at height 5 bounded in its parameter space by a 40 x 20 rectangle), the top-surface and tessellation
// plans take it, and the Bounding Box plan streams the box of the rectangle on the plane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Formats/GAXO/Properties/GAXOFileProperties.h"
#include "Geometry/Coordinates.h"
#include "KernelDatabaseTest.h"
#include "tests/Formats/GAXO/Import/StandInToolkit.h"
#include "tests/Formats/GAXO/Import/ToolkitRecordBuilder.h"

namespace {

using namespace toolkit_testing;

std::vector<CVector3d> boundary;
std::vector<std::string> statuses;

void Collect(int code, void* payload) {
  if (code == ENTRY_CODE_BOUNDARY_POINT) {
    double v[3];
    std::memcpy(v, payload, sizeof v);
    boundary.emplace_back(v[0], v[1], v[2]);
  } else if (code == CallbackCode::Status) {
    statuses.push_back(StatusFields(payload));
  }
}

TEST(ToolkitFormatsThroughEntry, BoundingBoxOfALoadedCATIAv5FaceIsItsTrimmedPlane) {
  TempFolder folder;
  StandIn standIn;
  RecordBuilder b;
  int part = 0, transform = 0;
  standIn.Part(&part, &transform, {{17}});
  // Lengths in millimetres: without a header the library gives a length conversion of 0.
  ToolkitHeaderRecord header{};
  header.lengthConversion = 1;
  standIn.Item("lire_header_catiav5", 0, header);
  TkCurveBoundedSurface* face = b.Face(b.Plane({0, 0, 5}));
  standIn.Boundaries(face->basisSurface, b.Loop({{0, 0}, {40, 0}, {40, 20}, {0, 20}}));
  standIn.Item("lire_entite_catiav5", 17, *face);

  const std::string file = folder.Write("part.CATPart", "opaque").string();
  const std::string macro =
      "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + file + "\\\"\"], false);\n"
      "entity ekPlan1 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], false);\n"
      "entity ekPlan2 = CreatePlan(5156, [s: \"Geometry\"], [e: ekPlan1], [s: ], [s: ], false);\n"
      "entity ekPlan3 = CreatePlan(5157, [s: \"Surfaces\"], [e: ekPlan2], [s: ], [s: ], false);\n"
      "return [e: ekPlan3];\n}\n";
  const auto path = folder.Write("load.mco", macro).string();
  const std::u16string wide(path.begin(), path.end());
  boundary.clear();
  statuses.clear();
  testing::internal::CaptureStderr();
  entry(wide.c_str(), Collect);
  const std::string log = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(statuses.empty()) << statuses.front() << "\n" << log;
  ASSERT_FALSE(boundary.empty()) << log;
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (const CVector3d& p : boundary) {
    const double c[2] = {p.x, p.y};
    for (int i = 0; i < 2; ++i) lo[i] = std::min(lo[i], c[i]), hi[i] = std::max(hi[i], c[i]);
  }
  const double expectedLo[2] = {0, 0}, expectedHi[2] = {40, 20};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(lo[i], expectedLo[i], 1e-6) << i;
    EXPECT_NEAR(hi[i], expectedHi[i], 1e-6) << i;
  }
  EXPECT_EQ(standIn.Calls("fin_traitement_catiav5r"), 1);
}

}  // namespace
