// The edge table of every surface kind, built from the triangles the surface feeding walk hands over, against
// a table built here from the surfaces' triangles decoded by hand: the same edges in address order, the same
// links to the next side of each adjacent triangle, and the same facing-down marks.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

#include "Database/DatabaseTestSupport.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTessGridSurface.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Tessellation/Evaluators/RawSurfaceEvaluator.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/GridSurfaceFixtures.h"
#include "tests/Tessellation/MeshFixtures.h"

using namespace tess_testing;
using testing_support::TestDatabase;

namespace {

using Tri = std::array<int, 3>;

// Plain decoding of strip words: independent triples, alternating strips, fans.
void DecodeStrip(const CTessStrip& strip, std::vector<Tri>& out) {
  // The corners gathered for the primitive in progress; the kind that opened it decides how they
  // become triangles when it is flushed.
  std::vector<int> prim;
  int kind = 0;
  const auto flush = [&] {
    const int n = static_cast<int>(prim.size());
    // A trailing group of fewer than three corners gives no triangle.
    if (kind == 1 || kind == 4)
      for (int t = 0; t + 2 < n; t += 3) out.push_back({prim[t], prim[t + 1], prim[t + 2]});
    // Each odd step swaps its first two corners so that the winding stays the same along the
    // strip: corners 0, 1, 3, 2 give (0, 1, 3) and then (3, 1, 2).
    if (kind == 2)
      for (int k = 2; k < n; ++k)
        out.push_back(k % 2 == 0 ? Tri{prim[k - 2], prim[k - 1], prim[k]} : Tri{prim[k - 1], prim[k - 2], prim[k]});
    if (kind == 3)
      for (int k = 2; k < n; ++k) out.push_back({prim[0], prim[k - 1], prim[k]});
    prim.clear();
  };
  for (std::uint32_t w : strip.words) {
    // A nonzero top byte opens a new primitive, and this same word also carries its first corner.
    // Words ahead of the first such byte are gathered under kind 0, for which flush emits nothing.
    if (w >> 24) {
      flush();
      kind = static_cast<int>(w >> 24);
    }
    prim.push_back(static_cast<int>(w & 0xFFFFFF));
  }
  // No word marks the end of the last primitive, so it has to be flushed here.
  flush();
}

void DecodePatch(const CTessGridPatch& patch, std::vector<Tri>& out) {
  const auto at = [&](int i, int j) { return static_cast<int>(patch.words[i + j * patch.nu] & 0xFFFFFF); };
  for (int c = 0; c + 1 < patch.nu; ++c)
    for (int r = 0; r + 1 < patch.nv; ++r) {
      // A cell's state sits in the top four bits of its lower-left word; only state 4 yields
      // triangles here.
      if ((patch.words[c + r * patch.nu] >> 28) != 4) continue;
      const int ll = at(c, r), lr = at(c + 1, r), ul = at(c, r + 1), ur = at(c + 1, r + 1);
      // The shape of the patch picks the diagonal: ul-lr when nv is less than nu, otherwise ll-ur,
      // which includes square patches. Both branches wind the same way.
      if (patch.nv < patch.nu) {
        out.push_back({ll, ul, lr});
        out.push_back({lr, ul, ur});
      } else {
        out.push_back({lr, ll, ur});
        out.push_back({ur, ll, ul});
      }
    }
}

// The expected table of a manifold set of triangles over `v`: edges by vertex address pair, each linked to the
// next side of the triangle that runs along it forward (lo to hi) and of the one that runs back.
void ExpectTable(const EvaTessArea& area, const std::vector<Tri>& triangles) {
  // Positions come from the evaluator, not from the stored surface, so the facing marks below are
  // worked out in the evaluator's own frame.
  const CVector3f* v = area.Vertices();
  ASSERT_NE(v, nullptr);
  struct Expected {
    std::pair<int, int> forwardNext{-1, -1}, reverseNext{-1, -1};
    bool facesDown = false;
  };
  // Ordered by index pair, which equals address order because all vertices lie in one array. The
  // comparison below relies on this to step through both tables together.
  std::map<std::pair<int, int>, Expected> table;
  const auto key = [](int a, int b) { return std::pair{std::min(a, b), std::max(a, b)}; };
  for (const Tri& t : triangles)
    for (int s = 0; s < 3; ++s) {
      // Triangle (3, 1, 2) runs 3-1 backward, so edge (1, 3) gets reverse link (1, 2); it runs 1-2
      // forward, so edge (1, 2) gets forward link (2, 3).
      const int from = t[s], to = t[(s + 1) % 3], third = t[(s + 2) % 3];
      Expected& e = table[key(from, to)];
      const std::pair<int, int> next = key(to, third);
      if (from < to) {
        e.forwardNext = next;
        const CVector3d a = ToVector3d(v[from]), b = ToVector3d(v[to]), c = ToVector3d(v[third]);
        // Only the forward triangle sets the mark. An edge with just a reverse triangle keeps
        // false, and so does a vertical triangle, whose z is zero.
        e.facesDown = CrossProduct(b - a, c - a).z < 0.0;
      } else {
        e.reverseNext = next;
      }
    }
  const auto index = [&](const CVector3f* p) { return static_cast<int>(p - v); };
  // A null link becomes (-1, -1), the same value an unset link has in the expected table.
  const auto pairOf = [&](const CAreaEdge* e) { return e ? std::pair{index(e->lo), index(e->hi)} : std::pair{-1, -1}; };
  // A fatal check, since the loop below indexes Edges() by the position in the expected table.
  ASSERT_EQ(area.Edges().size(), table.size());
  std::size_t i = 0;
  for (const auto& [pair, e] : table) {
    const CAreaEdge& edge = area.Edges()[i];
    EXPECT_EQ(std::pair(index(edge.lo), index(edge.hi)), pair) << "edge " << i;
    EXPECT_EQ(pairOf(edge.nextOnForward), e.forwardNext) << "edge " << i;
    EXPECT_EQ(pairOf(edge.nextOnReverse), e.reverseNext) << "edge " << i;
    EXPECT_EQ((area.EdgeFlags()[i] & AreaEdgeFlag::FacesDown) != 0, e.facesDown) << "edge " << i;
    EXPECT_EQ(edge.area, &area);
    ++i;
  }
}

// Runs every case twice, with the parameter choosing between an identity and a general rotation.
// Surfaces are written to the database first and then read back through an evaluator built on
// their key.
class EdgeTableFeedTest : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterRawSurfaceClasses();
  }
  CQuaternion Rotation() const { return GetParam() ? CQuaternion(CRotationAngles(0.3, -0.2, 1.1)) : CQuaternion(); }

  template <class Eva>
  std::unique_ptr<Eva> Built(const CEntityKey& key) {
    auto eva = std::make_unique<Eva>(db.get(), key, Rotation(), 0);
    eva->Prepare();
    eva->BuildEdgeTable();
    return eva;
  }

  CNurbsSurface bump = BumpSurface();
  TestDatabase db;
};

}  // namespace

TEST_P(EdgeTableFeedTest, GridPatchesWithAbsentCells) {
  // The two shapes reach both diagonal choices of DecodePatch: 6 x 4 has nv below nu, 4 x 6 does
  // not.
  for (auto [nu, nv] : {std::pair{6, 4}, std::pair{4, 6}}) {
    CSampledGrid g = SampleGrid(bump, nu, nv);
    // Two absent cells: one with the state of a cut cell, one cleared.
    g.patch.words[1 + 1 * nu] = GridWord::Make(GridWord::Index(g.patch.words[1 + nu]), 5);
    // The vertex index is kept and only the state changes, because neighbouring cells still use
    // this word as a corner. Cell (2, 2) exists in both shapes.
    g.patch.words[2 + 2 * nu] = GridWord::Make(GridWord::Index(g.patch.words[2 + 2 * nu]), 0);
    CEntityKey key;
    {
      // The inner block ends the write holder's life before an evaluator is built on the same key.
      CEntityHolderW<CTessUntrimmedSurface> s(db.get(), key, TessGridSurfaceType::Untrimmed);
      s->AssignGrid(g.points, g.uv, {g.patch}, {0, 1}, {0, 1}, CEntityKey(), false);
    }
    auto eva = Built<EvaTessUntrimmedSurface>(key);
    std::vector<Tri> triangles;
    DecodePatch(g.patch, triangles);
    ExpectTable(*eva, triangles);
  }
}

TEST_P(EdgeTableFeedTest, TrimmedSurfaceFeedsItsPatchesAndItsStrips) {
  CSampledGrid g = SampleGrid(bump, 9, 9);
  const CTessStrip strip = TrimByLoop(g, MiddleSquare(0.3));
  CEntityKey key;
  {
    CEntityHolderW<CTessTrimmedSurface> s(db.get(), key, TessGridSurfaceType::Trimmed);
    s->Assign(g.points, g.uv, {g.patch}, {strip}, CEntityKey());
  }
  auto eva = Built<EvaTessTrimmedSurface>(key);
  std::vector<Tri> triangles;
  DecodePatch(g.patch, triangles);
  // Strip triangles join the patch's in one list, so an edge used by both is expected once, with a
  // link into each side.
  DecodeStrip(strip, triangles);
  ExpectTable(*eva, triangles);
}

TEST_P(EdgeTableFeedTest, RawSoupAndRawStrips) {
  const std::vector<CVector3f> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {2, 0, 1}, {2, 2, 0}, {0, 2, 3}};
  {
    CEntityKey key;
    {
      CEntityHolderW<CTessRawSurface> s(db.get(), key, RawSurfaceType::Raw);
      s->vertices = points;  // a soup of two triangles and one spare vertex
      s->UpdateBoxes();
    }
    auto eva = Built<EvaTessRawSurface>(key);
    // The triangles share no vertex, so all six edges have one link and one null. Edge (0, 2) is
    // run only backward, as 2-0, and so carries no facing-down mark.
    ExpectTable(*eva, {{0, 1, 2}, {3, 4, 5}});
  }
  CTessStrip strip;
  // A strip 0, 1, 3, 2, 6 followed by a fan 2, 1, 4, 5: five triangles and eleven edges. Edge (1,
  // 2) joins the two primitives, forward in (3, 1, 2) and backward in (2, 1, 4).
  strip.words = {StripWord::Make(0, 2), StripWord::Make(1), StripWord::Make(3), StripWord::Make(2),
                 StripWord::Make(6), StripWord::Make(2, 3), StripWord::Make(1), StripWord::Make(4),
                 StripWord::Make(5)};
  CEntityKey key;
  {
    CEntityHolderW<CTessRawSurface> s(db.get(), key, RawSurfaceType::StereoLithography);
    s->AssignMesh(points, strip);
  }
  auto eva = Built<EvaTessRawSurface>(key);
  std::vector<Tri> triangles;
  DecodeStrip(strip, triangles);
  ExpectTable(*eva, triangles);
}

TEST_P(EdgeTableFeedTest, TriangulatedSphereAndPlate) {
  for (int shape = 0; shape < 2; ++shape) {
    CEntityKey key;
    std::vector<CTessStrip> strips;
    {
      CEntityHolderW<CTriangulatedSurface> s(db.get(), key, TriangulatedSurfaceType::Plain);
      if (shape == 0)
        FillSphere(*s.get(), 10, 12, 6);
      else
        FillPlate(*s.get(), 4, 10);
      // Copied while the holder is open, as the expected triangles are decoded after it has
      // closed.
      strips = s->strips;
    }
    auto eva = Built<EvaTriangulatedSurface>(key);
    std::vector<Tri> triangles;
    // Each strip is decoded by its own call, so no primitive kind carries over from one strip to
    // the next.
    for (const CTessStrip& strip : strips) DecodeStrip(strip, triangles);
    ExpectTable(*eva, triangles);
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, EdgeTableFeedTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rotated" : "Unrotated"; });
