#pragma once
// Building a pocket's diagram as the build's benchmark does and reducing it to a digest of its dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "Machining/Voronoi/VoronoiDiagram.h"
#include "VoronoiDiagramDump.h"
#include "VoronoiFixtures.h"

namespace voronoi_test {

// The benchmark's settings; with `regions` the regions at a third of the deepest clearance are counted too.
inline uint64_t BuildDigest(const Pocket& pocket, bool regions = false) {
  VoronoiDiagram diagram(1e6, 1e-4, 1e-4);
  if (!diagram.BuildWithPerturbation(pocket.store, pocket.Views(), 0.0003)) return 0;
  if (regions) {
    double deepest = 0.0;
    for (const VoronoiVertex& v : diagram.vertices)
      if (v.kind != VoronoiKind::kRemoved) deepest = std::max(deepest, v.radius);
    diagram.CountRegions(deepest / 3.0);
  }
  return DumpDigest(diagram);
}

struct DigestCase {
  const char* name;
  std::function<Pocket()> make;
  uint64_t digest;
};

inline void ExpectDigest(const DigestCase& c) {
  const uint64_t h = BuildDigest(c.make());
  EXPECT_NE(h, 0u) << c.name << ": the build failed";
  EXPECT_EQ(h, c.digest) << c.name << std::hex << ": 0x" << h;
}

}  // namespace voronoi_test
