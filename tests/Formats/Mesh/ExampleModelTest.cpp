// The bundled example part loads as one closed, outward-facing surface.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Database/DatabaseTestSupport.h"
#include "Formats/Mesh/STLFile.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "support/TempFolder.h"

namespace {

CString ExamplePath() {
  // The examples folder sits beside tests/ at the top of the source tree.
  const std::filesystem::path top = TestDataFolder().parent_path().parent_path();
  return CString::FromUtf8((top / "examples" / "stepped_block.stl").string());
}

TEST(ExampleModel, SteppedBlockIsWatertightAndEnclosesItsVolume) {
  RegisterRawSurfaceClasses();
  testing_support::TestDatabase db;
  CSTLFile file(ExamplePath());
  ASSERT_TRUE(file.IsBinarySTLFile());
  CProgressScope progress = CProgressScope::ConstructSilent();
  ASSERT_TRUE(file.ReadBinary(progress));

  // Outward facets give a positive volume: the two boxes of the block and a little under a half sphere.
  const auto& soup = file.PlainSoup();
  double volume = 0;
  for (std::size_t i = 0; i + 2 < soup.size(); i += 3) {
    const CVector3f &a = soup[i].point, &b = soup[i + 1].point, &c = soup[i + 2].point;
    volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
  }
  const double expected = 100.0 * 60 * 20 + 60.0 * 60 * 20 + 2.0 / 3.0 * M_PI * 15 * 15 * 15;
  EXPECT_NEAR(volume, expected, 0.01 * expected);

  const std::size_t corners = soup.size();

  EntityList keys(false);
  ASSERT_TRUE(file.Load(db.get(), keys, progress));
  ASSERT_EQ(keys.GetCount(), 1);
  CTypedDtbObjectPtrR<CTessStereoLithographySurface> surface(db.get(), keys[0], true);
  // Every edge is run once in each direction, and the cleaning had nothing to set apart.
  std::map<std::pair<int, int>, int> directed;
  int triangles = 0;
  for (const CTessStrip& strip : surface->strips) {
    ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
      ++triangles;
      ++directed[{a, b}], ++directed[{b, c}], ++directed[{c, a}];
    });
  }
  EXPECT_EQ(static_cast<std::size_t>(triangles) * 3, corners);
  EXPECT_LE(triangles, 3000);
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u);
  }
}

}  // namespace
