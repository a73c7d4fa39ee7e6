#pragma once
// What a cleaning run leaves in a raw surface entity, read back so that runs on different thread counts can be
// compared byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/RawSurfaces/RawSurface.h"

namespace raw_surface_test {

struct SurfaceContents {
  std::vector<CVector3f> vertices;
  std::vector<std::vector<std::uint32_t>> strips;
  // The entity's box, then each strip's.
  std::vector<CBox3f> boxes;
  std::string name;
  // 0 when the surface has no colour.
  std::int32_t colourNumber = 0;
};

// Opening the entity as `Surface` checks its class too.
template <class Surface = CTessRawSurface>
SurfaceContents ReadSurfaceContents(CEntityDatabase* db, CEntityKey key) {
  CTypedDtbObjectPtrR<Surface> surface(db, key, true);
  SurfaceContents contents;
  contents.vertices = surface->vertices;
  for (const CTessStrip& strip : surface->strips) contents.strips.push_back(strip.words);
  contents.boxes.push_back(surface->box);
  for (const CTessStrip& strip : surface->strips) contents.boxes.push_back(strip.box);
  CEntityAttributesHolderR attributes(*surface, true);
  contents.name = attributes->GetName().ToUtf8();
  if (CEntityKey colourKey = attributes->GetColourAt(0); !colourKey.IsNull()) {
    CEntityAttributesHolderR colour(db, colourKey, true);
    contents.colourNumber = colour->GetNumber();
  }
  return contents;
}

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

inline void ExpectSameSurfaces(const std::vector<SurfaceContents>& many, const std::vector<SurfaceContents>& one) {
  ASSERT_EQ(many.size(), one.size());
  for (std::size_t s = 0; s < one.size(); ++s) {
    SCOPED_TRACE(s);
    EXPECT_TRUE(SameBytes(many[s].vertices, one[s].vertices));
    EXPECT_TRUE(SameBytes(many[s].boxes, one[s].boxes));
    EXPECT_EQ(many[s].strips, one[s].strips);
    EXPECT_EQ(many[s].name, one[s].name);
    EXPECT_EQ(many[s].colourNumber, one[s].colourNumber);
  }
}

}  // namespace raw_surface_test
