// A file of the size the main program writes for large parts: its facets are split into entities of at most
// 512000 facets, in file order.

#include <gtest/gtest.h>

#include "Database/DatabaseTestSupport.h"
#include "Formats/Mesh/STLFile.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "../STLBytes.h"

namespace {

TEST(LargeSTL, MillionsOfFacetsAreSplitIntoEntitiesOf512000) {
  RegisterRawSurfaceClasses();
  testing_support::TestDatabase db;
  std::vector<stl_testing::Facet> facets;
  facets.reserve(1200000);
  // Isolated facets, so each keeps its three vertices and the split shows in the vertex counts.
  for (int i = 0; i < 1200000; ++i) facets.push_back(stl_testing::UnitFacet(static_cast<float>(2 * i)));
  CSTLFile file(CString::FromUtf8(db.folder.Write("temp.stl", stl_testing::BinarySTL("temp", facets)).string()));
  EntityList keys(false);
  CProgressScope progress = CProgressScope::ConstructSilent();
  ASSERT_TRUE(file.Load(db.get(), keys, progress));
  ASSERT_EQ(keys.GetCount(), 3);
  const std::size_t expected[] = {3 * 512000, 3 * 512000, 3 * 176000};
  for (int i = 0; i < 3; ++i) {
    CTypedDtbObjectPtrR<CTessStereoLithographySurface> surface(db.get(), keys[i], true);
    EXPECT_EQ(surface->vertices.size(), expected[i]);
  }
}

}  // namespace
