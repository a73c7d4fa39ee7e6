// Fillet strips along a straight wall foot, a ball of radius 3 resting on the floor against the wall x = 0:
// the strip lies on the ball's quarter cylinder; its columns as the thinning tolerance keeps them; two rows
// for one facet; a path whose sections fold is cleared with the log line and makes no entity.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Geometry/Quaternion.h"
#include "Machining/Pencil/FilletPaths.h"
#include "Machining/Pencil/PencilBiTangentCriteria.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/Pencil/PencilNetModel.h"
#include "PencilNetFixtures.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "tests/Machining/ToolBoxFixtures.h"

namespace {

constexpr double kRadius = 3.0;

class FilletStripsTest : public ::testing::Test {
protected:
  FilletStripsTest() {
    RegisterTessGridSurfaceClasses();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    db.get()->SetLogSink(std::move(sink));
  }

  // The strips of one open path of links at the ys along the wall's foot, the pass along x = 3 under them.
  EntityList Strips(const std::vector<float>& ys, int facets, double thinTolerance) {
    const CCutterShape ball(kRadius, kRadius);
    for (const float y : ys) {
      CPencilPoint* a = &points.emplace_back(pencil_testing::PointWithNormal(ball, 3, y, 0, CVector3d(0, 0, 1)));
      CPencilPoint* b = &points.emplace_back(pencil_testing::PointWithNormal(ball, 3, y, 0, CVector3d(1, 0, 0)));
      chain.links.push_back({a, b, false, nullptr});
    }
    chain.startKey = 1, chain.endKey = 2;
    const CPencilBiTangentCriteria criteria(0.02, -1.0, 2.5, 0.35, 2.0, ball, -1.0, -1.0);
    std::vector<CPencilPath> paths(1);
    paths[0].Build(chain, kRadius, nullptr, 0.01, &criteria, ball, facets);
    paths_.AddChain({{3, -10, 0}, {3, 20, 0}});
    passes = paths_.MakeSet();
    passes->cutter = ball;
    return BuildFilletStrips(db.get(), paths, ball, facets, thinTolerance, CQuaternion(0, 0, 0, 1), *passes);
  }

  bool Logged(const char16_t* text) const {
    for (const auto& line : log.Lines())
      if (line.text.Find(text) >= 0) return true;
    return false;
  }

  testing_support::TestDatabase db;
  CLogLineCollector log;
  std::deque<CPencilPoint> points;
  CPencilChain chain;
  toolbox_test::RawPaths paths_;
  std::unique_ptr<ToolBoxSetRaw> passes;
};

TEST_F(FilletStripsTest, ColumnsRowsAndTheQuarterCylinder) {
  const std::vector<float> ys = {0, 1, 2, 3, 4, 5};
  const struct {
    const char* name;
    int facets;
    double thin;
    std::size_t columns;
  } cases[] = {
      {"a tolerance of 0 keeps every link", 6, 0.0, ys.size()},
      {"a straight strip within the tolerance keeps its ends", 6, 0.01, 2},
      {"a large tolerance keeps the ends", 6, 100.0, 2},
      {"one facet: two rows", 1, 0.0, ys.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    points.clear();
    chain.links.clear();
    const EntityList strips = Strips(ys, c.facets, c.thin);
    ASSERT_EQ(strips.GetCount(), 1);
    const CTypedDtbObjectPtrR<CTessUntrimmedSurface> strip(db.get(), strips[0], true);
    EXPECT_EQ(strip->GetTypeNumber(), TessGridSurfaceType::UnparametrizedQuad);
    ASSERT_EQ(strip->patches.size(), 1u);
    EXPECT_EQ(strip->patches[0].nu * strip->patches[0].nv, static_cast<int>(c.columns) * (c.facets + 1));
    EXPECT_EQ(strip->vertices.size(), c.columns * static_cast<std::size_t>(c.facets + 1));
    for (const CVector3f& p : strip->vertices) {
      EXPECT_NEAR(std::hypot(p.x - kRadius, p.z - kRadius), kRadius, 1e-3) << p.x << " " << p.y << " " << p.z;
      EXPECT_GE(p.x, -1e-4);
      EXPECT_GE(p.z, -1e-4);
    }
  }
  EXPECT_FALSE(Logged(u"Clearing folded fillet surface"));
}

}  // namespace
namespace {

// Run the other way with the same contact sides, every section turns clockwise against its neighbours: the fold
// tests drop them all, the strip is cleared with the log line and no entity is made.
TEST_F(FilletStripsTest, AStripFoldedEverywhereIsCleared) {
  const EntityList strips = Strips({5, 4, 3, 2, 1, 0}, 6, 0.0);
  EXPECT_EQ(strips.GetCount(), 0);
  EXPECT_TRUE(Logged(u"Clearing folded fillet surface"));
}

}  // namespace
