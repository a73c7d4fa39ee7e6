// The feeds of the surface walk for the weave, the pick ray, the VRML writer and flat-level detection, each with a
// recording consumer: which units are offered and which operations reach it; and the flat-level collector's
// levels and bands against the triangles and edges computed here.

#include <gtest/gtest.h>

#include <algorithm>

#include "Machining/BoxSets/SurfaceFeeds.h"
#include "Machining/AreaOffset/ZLevelScanner.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Tessellation/Evaluators/RawSurfaceEvaluator.h"
#include "tests/Machining/BoxSetTestSupport.h"

using namespace boxset_testing;

namespace {

class RecordingWeave : public CWeaveFeedTarget {
public:
  explicit RecordingWeave(CBox3f box) : box_(box) {}
  const CBox3f& WeaveBox() const override { return box_; }
  void AddTriangle(const CVector3f& a, const CVector3f&, const CVector3f&) override { xs.push_back(a.x); }
  std::vector<float> xs;

private:
  CBox3f box_;
};

class RecordingStatus : public CProgressStatus {
public:
  bool IsStopRequested() override { return false; }
  void SetPercent(int percent, bool) noexcept override { percents.push_back(percent); }
  std::vector<int> percents;
};

struct RecordingRay {
  bool Accept(const CBox3f& box) { return box.count != 0; }
  void OnVertex(const CVector3f&, int) { ++vertices; }
  void OnTriangle(const CVector3f&, const CVector3f&, const CVector3f&, int, int) { ++triangles; }
  void OnEdge(const CVector3f&, const CVector3f&, bool, int) { ++edges; }
  void OnElementEdge(const CAreaEdge&) { ++elementEdges; }
  void OnElementFacet(const CAreaEdgeView&) { ++facets; }
  bool edgesOnly = false;
  int vertices = 0, triangles = 0, edges = 0, elementEdges = 0, facets = 0;
};

struct RecordingWriter {
  void OnTriangle(const CVector3f&, const CVector3f&, const CVector3f&, int, int) { calls += "T"; }
  void BreakStrip() { calls += "B"; }
  void OnStockColour(const CVector3f& a, const CVector3f&, const CVector3f&, int colour) {
    calls += "S";
    stockColours.push_back(colour);
    stockFirstCorners.push_back(a);
  }
  std::string calls;
  std::vector<int> stockColours;
  std::vector<CVector3f> stockFirstCorners;
};

// One cut cell over 2 x 2 nodes, its stock keeping no piece lists: the two ears of its ring carry their own
// points, the first with a plain piece word, the second with the cut-pair flag (bit 15).
class OneCutCellStock : public CStockModelFeedSource {
public:
  OneCutCellStock() {
    for (CStockNode& n : nodes_) n.flags = 5;
    box_.AddPoint({0, 0, 0});
    box_.AddPoint({1, 1, 1});
  }
  int NodeColumns() const override { return 2; }
  int NodeRows() const override { return 2; }
  const std::vector<std::int32_t>& BlockBoundsX() const override { return bounds_; }
  const std::vector<std::int32_t>& BlockBoundsY() const override { return bounds_; }
  const CBox3f& BlockBox(int, int) const override { return box_; }
  const CStockNode& Node(int i, int j) const override { return nodes_[static_cast<std::size_t>(i + 2 * j)]; }
  const CVector3f* StockVertices() const override { return corners_; }
  std::int32_t NodeVertex(int i, int j) const override { return i + 2 * j; }
  const float* CellZRange(int, int) const override { return nullptr; }
  const CBox3f& StockSurfaceBox() const override { return box_; }
  const CQuaternion& OwnRotation() const override { return rotation_; }
  std::uint8_t PolygonFlag() const override { return 0; }
  bool KeepsPieceLists() const override { return false; }
  std::span<const std::uint16_t> CellPieceWords(int, int) const override { return {}; }
  const std::vector<CStockPolygonRecord>& CutRecords() const override { return noCuts_; }
  int CellCutStart(int, int) const override { return 0; }
  std::span<const CStockExplicitTriangle> CellExplicitTriangles(int, int) const override { return {}; }
  CStockCellNeighbourhood GetStockCellNeighbourhood(int, int) const override {
    CStockCellNeighbourhood n;
    for (int k = 0; k < 4; ++k) n.corners[k] = &nodes_[static_cast<std::size_t>(k)];
    n.sideCut[0] = true;
    return n;
  }
  std::vector<CStockPolygonRecord> BuildStockCellPolygon(const CStockCellNeighbourhood&, std::uint8_t) const override {
    return Ring();
  }
  CStockCellPieces BuildStockCellPieces(const CStockCellNeighbourhood&, std::uint8_t) const override {
    return {Ring(), {0x0000, 0x8002}, {}, {}};
  }
  int AddStockCutPoint(std::vector<CStockPolygonRecord>&, int, int, const std::vector<CStockPolygonRecord>&,
                       int k) const override {
    return k + 2;
  }

private:
  // The corners counter-clockwise: (0, 0), (1, 0), (1, 1), (0, 1).
  std::vector<CStockPolygonRecord> Ring() const {
    std::vector<CStockPolygonRecord> ring;
    for (const int k : {0, 1, 3, 2}) {
      CStockPolygonRecord r;
      r.position = corners_[k];
      r.flags = nodes_[static_cast<std::size_t>(k)].flags;
      r.tableIndex = k;
      r.next = static_cast<std::int32_t>((ring.size() + 1) % 4);
      ring.push_back(r);
    }
    return ring;
  }
  CStockNode nodes_[4];
  CVector3f corners_[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  std::vector<std::int32_t> bounds_ = {0, 1};
  CBox3f box_;
  CQuaternion rotation_;
  std::vector<CStockPolygonRecord> noCuts_;
};

CBox3f Box(float x0, float x1, float y0, float y1, float z0, float z1) {
  CBox3f b;
  b.AddPoint({x0, y0, z0});
  b.AddPoint({x1, y1, z1});
  return b;
}

class SurfaceFeedsTest : public BoxSetFixture {
protected:
  void SetUp() override {
    BoxSetFixture::SetUp();
    RegisterRawSurfaceClasses();
    RegisterRawSurfaceEvaluators();
  }
  CEntityKey PlateAt(float x, int n = 2, float z = 0) {
    return Surface([&](CTriangulatedSurface& s) {
      tess_testing::FillPlate(s, n, 10);
      for (CVector3f& p : s.points) p.x += x, p.z = z;
      s.RecomputeBoxes();
    });
  }
  CEntityKey Soup(std::vector<CVector3f> points) {
    CEntityKey key;
    CEntityHolderW<CTessRawSurface> s(db.get(), key, RawSurfaceType::Raw);
    s->vertices = std::move(points);
    s->UpdateBoxes();
    return key;
  }
};

}  // namespace

TEST_F(SurfaceFeedsTest, WeaveTakesTheTrianglesOfMembersThatMeetItsBoxAndReportsEachMember) {
  // Two plates of eight triangles, one far off; a soup is fed without any box test of its own.
  const CEntityKey key =
      Collection({PlateAt(0), PlateAt(500), Soup({{600, 0, 0}, {601, 0, 0}, {600, 1, 0}}), PlateAt(5)});
  auto set = Model(key);
  RecordingWeave weave(Box(-1, 12, -1, 12, -1, 1));
  CTimerCategory category{CTimerCategory::kPrimaryNameId};
  RecordingStatus status;
  {
    CProgressScope progress(&status, category);
    FeedWeaveCollection(weave, *set, progress);
    ASSERT_GE(status.percents.size(), 4u);
    EXPECT_EQ(std::vector<int>(status.percents.end() - 4, status.percents.end()), (std::vector<int>{0, 25, 50, 75}));
  }
  EXPECT_EQ(weave.xs.size(), 16u);
  EXPECT_TRUE(std::all_of(weave.xs.begin(), weave.xs.end(), [](float x) { return x < 20; }));
  // All members outside: nothing.
  RecordingWeave elsewhere(Box(1000, 1001, 0, 1, 0, 1));
  CProgressScope silent = CProgressScope::ConstructSilent();
  FeedWeaveCollection(elsewhere, *set, silent);
  EXPECT_TRUE(elsewhere.xs.empty());
  // A soup passes its own box test in the collection only by meeting the weave.
  RecordingWeave onSoup(Box(599, 602, -1, 2, -1, 1));
  FeedWeaveCollection(onSoup, *set, silent);
  EXPECT_EQ(onSoup.xs.size(), 1u);
}

TEST_F(SurfaceFeedsTest, PickOffersVerticesEdgesAndFacetsByDrawModeAndEdgeTable) {
  const CEntityKey key = Collection({PlateAt(0)});
  struct Case {
    int drawType;
    bool edgeTable;
    int vertices, triangles, edges, elementEdges, facets;
  };
  // The 2 x 2 plate: 9 vertices visited 12 times strip by strip, 8 triangles, 18 strip edges; its edge table has
  // 16 records and 8 facets.
  const Case cases[] = {
      {1, false, 12, 8, 18, 0, 0},
      {14, false, 0, 0, 18, 0, 0},
      {15, false, 0, 0, 18, 0, 0},
      {1, true, 12, 0, 0, 16, 8},
      {14, true, 0, 0, 0, 16, 0},
  };
  for (const Case& c : cases) {
    EvaSurfaceCollection collection(db.get(), key, CQuaternion(), 0);
    collection.Prepare();
    CProgressScope silent = CProgressScope::ConstructSilent();
    if (c.edgeTable) collection.BuildEdgeTables(false, silent);
    RecordingRay ray;
    FeedPickCollection(ray, collection, c.drawType);
    EXPECT_EQ(ray.edgesOnly, c.drawType == 14 || c.drawType == 15);
    EXPECT_EQ(ray.vertices, c.vertices) << c.drawType << " " << c.edgeTable;
    EXPECT_EQ(ray.triangles, c.triangles) << c.drawType << " " << c.edgeTable;
    EXPECT_EQ(ray.edges, c.edges) << c.drawType << " " << c.edgeTable;
    EXPECT_EQ(ray.elementEdges, c.elementEdges) << c.drawType << " " << c.edgeTable;
    EXPECT_EQ(ray.facets, c.facets) << c.drawType << " " << c.edgeTable;
  }
}

// Only the pieces flagged as cut pairs reach the writer's stock colour hook; the other feeds still see every
// piece as a triangle.
TEST(VRMLFeed, StockPiecesWithTheirOwnPointsReachTheColourHookOnlyWhenFlagged) {
  const OneCutCellStock stock;
  RecordingWriter writer;
  feeding::CVRMLFeed<RecordingWriter> vrml(writer);
  FeedStockModel(vrml, stock, false);
  EXPECT_EQ(writer.calls, "SB");
  EXPECT_EQ(writer.stockColours, std::vector<int>{5});
  ASSERT_EQ(writer.stockFirstCorners.size(), 1u);
  EXPECT_EQ(writer.stockFirstCorners[0], (CVector3f{1, 1, 0}));  // the ear (1, 1) (0, 1) (0, 0)
  RecordingRay ray;
  feeding::CPickFeed<RecordingRay> pick(ray);
  FeedStockModel(pick, stock, false);
  EXPECT_EQ(ray.triangles, 2);
}

TEST_F(SurfaceFeedsTest, VRMLFeedWritesTrianglesAndStripBreaksOnly) {
  auto set = Model(Collection({PlateAt(0), Soup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}})}));
  RecordingWriter plate, soup;
  FeedVRMLSurface(plate, set->Area(0));
  FeedVRMLSurface(soup, set->Area(1));
  EXPECT_EQ(plate.calls, "TTTTBTTTTB");
  EXPECT_EQ(soup.calls, "TB");
}

TEST_F(SurfaceFeedsTest, ZLevelScannerFeedClipsToItsWindowAndLeavesSteepAndEmptyMembersOut) {
  // A flat plate at z 3, a soup with one gentle and one steep triangle, and a horizontal plate far outside.
  const CVector3f g0{20, 0, 1}, g1{30, 0, 2}, g2{20, 10, 1};  // rises 1 over 10: sine about 0.0995
  const CVector3f s0{40, 0, 0}, s1{41, 0, 10}, s2{40, 1, 0};  // steep
  const CEntityKey key = Collection({PlateAt(0, 2, 3), Soup({g0, g1, g2, s0, s1, s2}), PlateAt(500, 1, 7)});
  auto set = Model(key);
  const auto levels = [](const CZLevelScanner& s) { return std::vector<double>(s.levels.begin(), s.levels.end()); };
  const auto ranges = [](const CZLevelScanner& s) { return std::vector<CInterval>(s.ranges.begin(), s.ranges.end()); };
  {
    CZLevelScanner scanner(-5, 50, -5, 15, {-10, 10}, 0.0, 0.0, 0.2, true, false);
    FeedZLevelScanner(scanner, *set);
    EXPECT_EQ(levels(scanner), (std::vector<double>{-10.0, 3.0, 10.0}));
    // The gentle triangle gives its range and the plate its height; the steep one is left out.
    EXPECT_EQ(ranges(scanner), (std::vector<CInterval>{{-10, -10}, {1, 2}, {3, 3}, {10, 10}}));
  }
  {
    // A lower window: the plate at 3 misses it, the range is clipped to its top.
    CZLevelScanner clipped(-5, 50, -5, 15, {0, 1.5}, 0.0, 0.0, 0.2, true, false);
    FeedZLevelScanner(clipped, *set);
    EXPECT_EQ(levels(clipped), (std::vector<double>{0.0, 1.5}));
    const std::vector<CInterval> found = ranges(clipped);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const CInterval& r) { return r.lo == 1.0 && r.hi == 1.5; }));
  }
  {
    // Weighted mode weighs the gentle triangle's range by half its normal's length.
    CZLevelScanner weighted(-5, 50, -5, 15, {-10, 10}, 0.0, -1.0, 0.2, true, false);
    FeedZLevelScanner(weighted, *set);
    const std::vector<CInterval> found = ranges(weighted);
    const auto gentle = std::find(found.begin(), found.end(), CInterval(1, 2));
    ASSERT_NE(gentle, found.end());
    const CVector3d n = CrossProduct(ToVector3d(g1) - ToVector3d(g0), ToVector3d(g2) - ToVector3d(g0));
    EXPECT_DOUBLE_EQ(weighted.levels[static_cast<size_t>(gentle - found.begin())], 0.5 * std::sqrt(n.Dot(n)));
  }
  // Members with empty boxes are not fed at all: only the window's ends.
  CZLevelScanner none(-5, 50, -5, 15, {-10, 10}, 0.0, 0.0, 0.2, false, false);
  EvaSurfaceCollection empty(db.get(), Collection({Soup({})}), CQuaternion(), 0);
  FeedZLevelScanner(none, empty);
  EXPECT_EQ(levels(none), (std::vector<double>{-10.0, 10.0}));
}

TEST_F(SurfaceFeedsTest, ZLevelScannerSeesTrianglesAndOnlyWithoutTheSwitchPointsAndEdges) {
  const CVector3f g0{20, 0, 1}, g1{30, 0, 2}, g2{20, 10, 1};  // gentle
  auto set = Model(Collection({PlateAt(0, 2, 3), Soup({g0, g1, g2}), PlateAt(500, 1, 7)}));
  CZLevelScanner triangles(-5, 50, -5, 15, {-5, 5}, 0.0, 0.5, 0.2, true, false);
  FeedZLevelScanner(triangles, *set);
  // The window ends and the plate inside the window; the plate far away is not fed.
  EXPECT_EQ(std::vector<double>(triangles.levels.begin(), triangles.levels.end()),
            (std::vector<double>{-5.5, 3.0, 5.5}));
  EXPECT_EQ(std::vector<CInterval>(triangles.ranges.begin(), triangles.ranges.end()),
            (std::vector<CInterval>{{-5.5, -5.5}, {1, 2}, {3, 3}, {5.5, 5.5}}));
  CZLevelScanner all(-5, 50, -5, 15, {-5, 5}, 0.0, 0.5, 0.2, false, false);
  FeedZLevelScanner(all, *set);
  // Every vertex is a level too.
  EXPECT_EQ(std::vector<double>(all.levels.begin(), all.levels.end()),
            (std::vector<double>{-5.5, 1.0, 2.0, 3.0, 5.5}));
  EXPECT_FALSE(all.Accepts(CBox3f()));
}
