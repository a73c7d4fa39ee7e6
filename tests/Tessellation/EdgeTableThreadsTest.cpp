// An edge table built on several threads is the one-thread table: the same edges in the same order, the same links
// and the same flags, for meshes whose walk is split (raw strips of every primitive kind with edges shared by three
// triangles, raw soups, triangulated surfaces of many strips, rotated) and for a grid surface, whose walk stays on
// one thread while the sort and the pairing are split. The walk's split itself gives the surface walk's triangles.

#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTessGridSurface.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Evaluators/RawSurfaceEvaluator.h"
#include "Tessellation/Evaluators/StoredTriangleRuns.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/GridSurfaceFixtures.h"
#include "tests/Tessellation/MeshFixtures.h"

using namespace tess_testing;
using testing_support::TestDatabase;

namespace {

// Rows of an n x n height field, each row one primitive kind in turn (strip, independent triangles, fans of two
// triangles a cell), with words before the first primitive and, every 37th cell, a third triangle on the cell's
// lower side to an apex of its own.
void FillMixedStrip(std::vector<CVector3f>& points, CTessStrip& strip, int n) {
  points.clear();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      points.push_back({float(i), float(j), 0.25f * float((i * 7 + j * 3) % 5) - 0.1f * float(i % 3)});
  const auto at = [&](int i, int j) { return j * (n + 1) + i; };
  strip.words = {StripWord::Make(at(0, 0)), StripWord::Make(at(1, 0))};
  for (int j = 0; j < n; ++j) {
    const int kind = j % 3;
    if (kind == 0)
      for (int i = 0; i <= n; ++i) {
        strip.words.push_back(StripWord::Make(at(i, j), i == 0 ? StripWord::kStrip : 0));
        strip.words.push_back(StripWord::Make(at(i, j + 1)));
      }
    for (int i = 0; i < n && kind != 0; ++i) {
      const int ll = at(i, j), lr = at(i + 1, j), ul = at(i, j + 1), ur = at(i + 1, j + 1);
      if (kind == 1) {
        // One primitive of independent triangles for the whole row.
        strip.words.push_back(StripWord::Make(ll, i == 0 ? StripWord::kTriangles : 0));
        for (const int v : {lr, ur, ll, ur, ul}) strip.words.push_back(StripWord::Make(v));
      } else {
        strip.words.push_back(StripWord::Make(ll, StripWord::kFan));
        for (const int v : {lr, ur, ul}) strip.words.push_back(StripWord::Make(v));
      }
    }
    for (int i = 0; i < n; i += 37) {
      points.push_back({float(i) + 0.5f, float(j) - 0.3f, 3.0f});
      const int apex = static_cast<int>(points.size()) - 1;
      strip.words.push_back(StripWord::Make(at(i, j), StripWord::kTriangles));
      strip.words.push_back(StripWord::Make(at(i + 1, j)));
      strip.words.push_back(StripWord::Make(apex));
    }
  }
}

// The table with vertices and links as indices, so tables of different builds compare.
using Row = std::tuple<std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t, std::uint32_t>;
std::vector<Row> Flatten(const EvaTessArea& area) {
  std::vector<Row> rows;
  const auto link = [&](const CAreaEdge* e) { return e ? e - area.Edges().data() : std::ptrdiff_t(-1); };
  for (std::size_t i = 0; i < area.Edges().size(); ++i) {
    const CAreaEdge& e = area.Edges()[i];
    EXPECT_EQ(e.area, &area);
    rows.emplace_back(e.lo - area.Vertices(), e.hi - area.Vertices(), link(e.nextOnForward), link(e.nextOnReverse),
                      area.EdgeFlags()[i]);
  }
  return rows;
}

// Every triangle the surface walk hands over, as vertex indices in its corner order.
struct CTriangleList {
  const CVector3f* first = nullptr;
  std::vector<std::array<std::ptrdiff_t, 3>> triangles;
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int) {
    triangles.push_back({&a - first, &b - first, &c - first});
  }
};

class EdgeTableThreadsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterRawSurfaceClasses();
  }

  template <class Eva>
  void ExpectEveryCountBuildsTheOneThreadTable(const CEntityKey& key, const CQuaternion& rotation, bool splitWalk) {
    const auto build = [&](int threads) {
      auto eva = std::make_unique<Eva>(db.get(), key, rotation, 0);
      eva->Prepare();
      eva->BuildEdgeTable(threads);
      return eva;
    };
    const auto one = build(1);
    const std::vector<Row> expected = Flatten(*one);
    ASSERT_GT(expected.size(), 100000u) << "too few edges to split";
    for (const int threads : {2, 3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const auto many = build(threads);
      EXPECT_TRUE(Flatten(*many) == expected);
      if (!splitWalk) continue;
      // The pieces of the walk in order give the walk's triangles.
      CTriangleList whole{many->Vertices(), {}}, pieces{many->Vertices(), {}};
      FeedSurface(whole, many.get(), false);
      const auto split = SplitStoredTriangles(*many, static_cast<std::size_t>(threads));
      EXPECT_EQ(split.size(), static_cast<std::size_t>(threads));
      for (const auto& runs : split)
        for (const CStoredTriangleRun& run : runs) FeedStoredTriangleRun(pieces, *many, run);
      EXPECT_TRUE(pieces.triangles == whole.triangles);
    }
  }

  TestDatabase db;
};

}  // namespace

TEST_F(EdgeTableThreadsTest, RawStripOfEveryPrimitiveKind) {
  std::vector<CVector3f> points;
  CTessStrip strip;
  FillMixedStrip(points, strip, 240);
  CEntityKey key;
  {
    CEntityHolderW<CTessRawSurface> s(db.get(), key, RawSurfaceType::StereoLithography);
    s->AssignMesh(points, strip);
  }
  for (const CQuaternion& rotation : {CQuaternion(), CQuaternion(CRotationAngles(0.3, -0.2, 1.1))}) {
    SCOPED_TRACE(rotation.IsIdentity() ? "unrotated" : "rotated");
    ExpectEveryCountBuildsTheOneThreadTable<EvaTessRawSurface>(key, rotation, true);
  }
}

TEST_F(EdgeTableThreadsTest, RawSoup) {
  std::vector<CVector3f> points;
  CTessStrip strip;
  FillMixedStrip(points, strip, 140);
  CEntityKey key;
  {
    CEntityHolderW<CTessRawSurface> s(db.get(), key, RawSurfaceType::Raw);
    // Every triangle of the strip with its own corners, and one spare vertex after them.
    CStripWalk walk;
    for (const std::uint32_t w : strip.words)
      if (const CStripWalk::Step step = walk.Next(w); step.hasTriangle)
        for (const int v : step.triangle) s->vertices.push_back(points[static_cast<std::size_t>(v)]);
    s->vertices.push_back({0, 0, 9});
    s->UpdateBoxes();
  }
  ExpectEveryCountBuildsTheOneThreadTable<EvaTessRawSurface>(key, CQuaternion(), true);
}

TEST_F(EdgeTableThreadsTest, TriangulatedSurfaceOfManyStrips) {
  CEntityKey key;
  {
    CEntityHolderW<CTriangulatedSurface> s(db.get(), key, TriangulatedSurfaceType::Plain);
    FillPlate(*s.get(), 200, 50);
    for (std::size_t i = 0; i < s->points.size(); ++i) s->points[i].z = 0.01f * float(i % 13);
  }
  ExpectEveryCountBuildsTheOneThreadTable<EvaTriangulatedSurface>(key, CQuaternion(CRotationAngles(0.0, 0.0, 0.4)),
                                                                  true);
}

TEST_F(EdgeTableThreadsTest, GridSurfaceWalkedOnOneThread) {
  CNurbsSurface bump = BumpSurface();
  CSampledGrid g = SampleGrid(bump, 200, 180);
  CEntityKey key;
  {
    CEntityHolderW<CTessUntrimmedSurface> s(db.get(), key, TessGridSurfaceType::Untrimmed);
    s->AssignGrid(g.points, g.uv, {g.patch}, {0, 1}, {0, 1}, CEntityKey(), false);
  }
  ExpectEveryCountBuildsTheOneThreadTable<EvaTessUntrimmedSurface>(key, CQuaternion(), false);
}
