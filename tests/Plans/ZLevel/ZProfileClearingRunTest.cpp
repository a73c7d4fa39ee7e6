// Whole runs of the clearing z-level plans on a block with two dumbbell pockets (two chambers joined by a
// narrower channel): the region splits into the two pockets below the block's top, and inside each pocket the
// offsets pass the channel's bottleneck.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/TimerCategory.h"
#include "tests/Plans/ZProfileFixture.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

// A height field of square cells: flat tops, and vertical walls wherever neighbouring cells differ.
struct HeightField {
  double x0, y0, cell;
  std::vector<std::vector<double>> h;  // h[j][i]: row j (y), column i (x)

  std::vector<drop_oracle::Triangle> Triangles() const {
    std::vector<drop_oracle::Triangle> out;
    const auto quad = [&](CVector3f a, CVector3f b, CVector3f c, CVector3f d) {
      out.push_back({{a, b, c}});
      out.push_back({{a, c, d}});
    };
    const int ny = static_cast<int>(h.size()), nx = static_cast<int>(h[0].size());
    const auto X = [&](int i) { return static_cast<float>(x0 + i * cell); };
    const auto Y = [&](int j) { return static_cast<float>(y0 + j * cell); };
    const auto H = [&](int i, int j) { return i < 0 || j < 0 || i >= nx || j >= ny ? 0.0f : float(h[size_t(j)][size_t(i)]); };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const float z = H(i, j);
        quad({X(i), Y(j), z}, {X(i + 1), Y(j), z}, {X(i + 1), Y(j + 1), z}, {X(i), Y(j + 1), z});
        // Walls on the cell's right and top sides, and on the field's outer sides.
        const auto wall = [&](CVector3f a, CVector3f b, float za, float zb) {
          if (za == zb) return;
          quad({a.x, a.y, za}, {b.x, b.y, za}, {b.x, b.y, zb}, {a.x, a.y, zb});
        };
        wall({X(i + 1), Y(j), 0}, {X(i + 1), Y(j + 1), 0}, z, H(i + 1, j));
        wall({X(i), Y(j + 1), 0}, {X(i + 1), Y(j + 1), 0}, z, H(i, j + 1));
        if (i == 0) wall({X(0), Y(j), 0}, {X(0), Y(j + 1), 0}, z, 0.0f);
        if (j == 0) wall({X(i), Y(0), 0}, {X(i + 1), Y(0), 0}, z, 0.0f);
      }
    return out;
  }
};

// A block from (-10, 0) to (110, 90), 20 high, over the fixture's boundary rectangle (10, 20)-(90, 70); two
// pockets sunk to 5, each two 20 x 15 chambers (y 25..40 and 50..65) joined by a 10 wide channel.
HeightField DumbbellBlock() {
  HeightField f{-10.0, 0.0, 5.0, {}};
  f.h.assign(18, std::vector<double>(24, 20.0));
  for (const double left : {15.0, 55.0})
    for (int j = 0; j < 18; ++j)
      for (int i = 0; i < 24; ++i) {
        const double x = f.x0 + (i + 0.5) * f.cell, y = f.y0 + (j + 0.5) * f.cell;
        const bool chamber = x > left && x < left + 20 && ((y > 25 && y < 40) || (y > 50 && y < 65));
        const bool channel = x > left + 5 && x < left + 15 && y > 40 && y < 50;
        if (chamber || channel) f.h[size_t(j)][size_t(i)] = 5.0;
      }
  return f;
}

class ZProfileClearingRun : public ZProfileTest {
protected:
  ZProfileClearingRun() : triangles(DumbbellBlock().Triangles()) { UseModel(triangles); }

  struct Run {
    bool result = false;
    std::vector<CFragAdjacency::PassPair> pairs;
    EntityList passes;
    double resolution = 0.0;  // of the run's weaves
  };

  Run Execute(const CEntityKey& plan) {
    const std::unique_ptr<EvaPlan> eva = CreatePlanEvaluator(&db, plan, nullptr);
    auto* zprofile = dynamic_cast<EvaZProfilePlan*>(eva.get());
    EXPECT_NE(zprofile, nullptr);
    Run run;
    CProgressScope silent = CProgressScope::ConstructSilent();
    run.result = zprofile->RunLevels(silent);
    run.pairs = zprofile->fragAdjacency->pairs;
    run.passes = zprofile->outputPasses;
    run.resolution = zprofile->stack.parameters.MachWeaveResolution;
    return run;
  }

  size_t LinesHolding(const char16_t* text) const {
    const CString t(text);
    const auto lines = log.Lines();
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.text.Find(t) != -1; }));
  }

  std::vector<drop_oracle::Triangle> triangles;
};

// The vertices of a polyline (arc centres left out) in plan, read from the toolpath's store.
std::vector<CVector3f> Vertices(const CTessToolpath& t, const GridC& polyline) {
  CGridCCursor cursor(polyline);
  std::vector<CVector3f> out;
  for (int k = 0; k < cursor.Count(); ++k)
    if (!GridVal::IsPlanarArcCentre(cursor.GetVertex(k))) out.push_back(t.points.Get(GridVal::Index(cursor.GetVertex(k))));
  return out;
}

// Winding number of the closed vertex ring about (x, y): non-zero inside.
int Winding(const std::vector<CVector3f>& ring, double x, double y) {
  int w = 0;
  for (size_t k = 0; k < ring.size(); ++k) {
    const CVector3f& a = ring[k];
    const CVector3f& b = ring[(k + 1) % ring.size()];
    const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
    if (a.y <= y && b.y > y && cross > 0) ++w;
    if (a.y > y && b.y <= y && cross < 0) --w;
  }
  return w;
}

struct StoredPass {
  std::int32_t type = 0;
  double z = 0.0;
  float refX = 0.0f, refY = 0.0f;
  std::vector<std::vector<CVector3f>> outlines;  // tag-30 passes
};

// Area clearance with adaptive stepdown: the region splits into the two pockets, every level of each pocket is
// stored under the level above, the bottleneck bridges name real vertices of real region polylines, and no
// pass point brings the tool into the block.
TEST_F(ZProfileClearingRun, TwoPocketsAreClearedLevelUnderLevel) {
  const CEntityKey plan = ZPlan(5173);
  Set(plan, ParameterId::AdaptiveStepdown, u"true");
  const Run run = Execute(plan);
  ASSERT_TRUE(run.result);
  EXPECT_GE(LinesHolding(u"Spawning weave into 2 parts"), 1u);
  EXPECT_EQ(LinesHolding(u"Failed to create Z profile"), 0u);

  // A flat tool a hair narrower than the cutter, dropped over every triangle, stays at or below each level.
  const drop_oracle::Cutter narrower{3.0 - 0.02, 0.0};
  std::vector<StoredPass> stored;
  int bridged = 0;
  for (int n = 0; n < run.passes.GetCount(); ++n) {
    SCOPED_TRACE(testing::Message() << "pass " << n);
    const CEntityHolderR<CTessToolpathHorizontalArea> t(&db, run.passes[n], true);
    StoredPass& s = stored.emplace_back();
    s.type = t->GetTypeNumber();
    s.z = t->points.offset;
    s.refX = t->levelValue1;
    s.refY = t->levelValue2;
    EXPECT_EQ(s.type, ToolpathType::AreaClear);
    EXPECT_EQ(t->toolpathValue, n);
    ASSERT_FALSE(t->polylines.empty());
    for (const GridC& polyline : t->polylines) {
      const std::vector<CVector3f> ring = Vertices(*t, polyline);
      if (polyline.tag == 30) s.outlines.push_back(ring);
      for (const CVector3f& p : ring) {
        EXPECT_NEAR(p.z, s.z, 1e-4);
        const auto drop = drop_oracle::Drop(narrower, p.x, p.y, triangles);
        ASSERT_TRUE(drop.has_value());
        EXPECT_LE(*drop, s.z + 1e-4) << p.x << ", " << p.y;
      }
    }
    EXPECT_FALSE(s.outlines.empty());
    const int polylines = static_cast<int>(t->polylines.size());
    for (const auto& [a, b] : t->subpathPairs) {
      EXPECT_TRUE(a >= 0 && a < polylines && b >= 0 && b < polylines) << a << ", " << b;
    }
    // The region is the pass's own or, once trimmed against the level above, that of the toolpath it names:
    // one region polyline per pass polyline, one connection list per region polyline, and every bottleneck
    // bridged by its two ends on real vertices.
    const CEntityKey regionKey = t->regionKey;
    const CEntityHolderR<CTessToolpathHorizontalArea> region(&db, regionKey.IsNull() ? run.passes[n] : regionKey, true);
    if (!regionKey.IsNull()) {
      EXPECT_TRUE(t->regionPolylines.empty());
      EXPECT_EQ(region->toolpathValue, n);
    }
    ASSERT_EQ(region->regionPolylines.size(), region->polylines.size());
    ASSERT_LE(region->pairLists.size(), region->regionPolylines.size());
    std::map<std::int32_t, int> ends;
    for (size_t k = 0; k < region->pairLists.size(); ++k)
      for (const auto& [id, position] : region->pairLists[k]) {
        ++ends[id];
        EXPECT_GE(position, 0);
        EXPECT_LT(position, region->regionPolylines[k].count) << "region polyline " << k;
      }
    for (const auto& [id, count] : ends) EXPECT_EQ(count, 2) << "bottleneck " << id;
    bridged += ends.empty() ? 0 : 1;
  }
  EXPECT_GT(bridged, 0);

  // Each pass below the first level has one parent: a pass of the level above whose outline holds its
  // reference point.
  std::vector<int> parents(stored.size(), 0);
  for (const auto& [child, parent] : run.pairs) {
    if (child < 0 || parent < 0) continue;
    ASSERT_LT(static_cast<size_t>(child), stored.size());
    ASSERT_LT(static_cast<size_t>(parent), stored.size());
    ++parents[static_cast<size_t>(child)];
    const StoredPass& c = stored[static_cast<size_t>(child)];
    const StoredPass& p = stored[static_cast<size_t>(parent)];
    EXPECT_GT(p.z, c.z) << child << " under " << parent;
    const bool inside = std::any_of(p.outlines.begin(), p.outlines.end(),
                                    [&](const auto& ring) { return Winding(ring, c.refX, c.refY) != 0; });
    EXPECT_TRUE(inside) << child << " at " << c.refX << ", " << c.refY << " under " << parent;
  }
  const double top = stored.front().z;
  std::set<bool> sides;
  for (size_t n = 0; n < stored.size(); ++n) {
    if (stored[n].z == top) {
      EXPECT_EQ(parents[n], 0) << n;
      continue;
    }
    EXPECT_EQ(parents[n], 1) << n;
    sides.insert(stored[n].refX > 50.0f);
  }
  // Below the block's top both pockets are cleared, each down to its floor.
  EXPECT_EQ(sides.size(), 2u);
  for (const bool right : {false, true}) {
    double lowest = 1e9;
    for (const StoredPass& s : stored)
      if (s.z < top && (s.refX > 50.0f) == right) lowest = std::min(lowest, s.z);
    EXPECT_NEAR(lowest, 5.0, 0.01) << (right ? "right" : "left");
  }
}

// Core roughing clears the same pockets inside its own trim boundaries (the constraint rectangle grown by its
// trim offset, stored in its second output): every pass it hands on lies inside them and keeps the tool out of
// the block.
TEST_F(ZProfileClearingRun, CoreRoughingClearsInsideItsTrimBoundaries) {
  const CEntityKey plan = ZPlan(5216);
  Set(plan, ParameterId::AdaptiveStepdown, u"true");
  Set(plan, ParameterId::EnableTrimToBoundaries, u"true");
  Set(plan, ParameterId::CoreRoughingTrimOffset, u"2");  // CoreRoughingTrimOffset
  CEntityKey trimOutput, passesOutput;
  Edit(plan, [&](CPlanBase& p) {
    ASSERT_TRUE(p.AddOutput(ParameterId::CoreRoughingTrimBoundaries, CollectionType::Boundary));
    trimOutput = p.GetOutputKey(ParameterId::CoreRoughingTrimBoundaries);
    passesOutput = p.GetOutputKey(ParameterId::MachiningPasses);
  });
  const Run run = Execute(plan);
  ASSERT_TRUE(run.result);
  // Its region is wider than the block, so the ring round the block is a pocket of its own.
  EXPECT_GE(LinesHolding(u"Spawning weave into 3 parts"), 1u);
  {
    const CEntityHolderR<CTessBoundaryCollection> trim(&db, trimOutput, true);
    EXPECT_EQ(trim->members.GetCount(), 1);
  }
  const CEntityHolderR<CTessBoundaryCollection> passes(&db, passesOutput, true);
  ASSERT_GT(passes->members.GetCount(), 0);
  const Step rectangle{boundaryBox.xmin, boundaryBox.ymin, boundaryBox.xmax, boundaryBox.ymax, 0};
  const drop_oracle::Cutter narrower{3.0 - 0.02, 0.0};
  std::set<bool> sides;
  for (int k = 0; k < passes->members.GetCount(); ++k) {
    SCOPED_TRACE(testing::Message() << "frag " << k);
    EvaluatorHolder<EvaToolpathFrag> frag;
    frag.Assign(CreateTessEvaluator(&db, passes->members[k], CQuaternion(0, 0, 0, 1), 0));
    ToolpathMoveIterator walk;
    walk.Open(*frag, false);
    do {
      if (!walk.move.valid) continue;
      for (const CVector3d& p : {walk.move.start, walk.move.end}) {
        // The trim boundaries are traced on the weave: within its resolution of the offset rectangle.
        EXPECT_LE(DistanceToStep(rectangle, p.x, p.y), 2.0 + run.resolution) << p.x << ", " << p.y;
        const auto drop = drop_oracle::Drop(narrower, p.x, p.y, triangles);
        ASSERT_TRUE(drop.has_value());
        EXPECT_LE(*drop, p.z + 1e-4) << p.x << ", " << p.y << ", " << p.z;
        if (p.z < 19.0) sides.insert(p.x > 50.0);
      }
    } while (walk.Next());
  }
  EXPECT_EQ(sides.size(), 2u);
}

}  // namespace
}  // namespace machining_base_test
