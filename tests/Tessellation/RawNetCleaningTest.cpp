// Cleaning a vertex soup into an indexed net: merging, dropped facets, orientation and the facets kept apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "Runtime/Exceptions.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"
#include "Tessellation/RawSurfaces/RawNetCleaning.h"

namespace {

using Triangle = std::array<int, 3>;

// The same cyclic order, started at its smallest vertex.
Triangle Canonical(Triangle t) {
  while (t[0] > t[1] || t[0] > t[2]) t = {t[1], t[2], t[0]};
  return t;
}

class RawNetCleaningTest : public ::testing::Test {
protected:
  RawNetCleaningTest() {
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    database.SetLogSink(std::move(sink));
  }

  void AddFacet(CVector3f a, CVector3f b, CVector3f c) {
    for (const CVector3f& p : {a, b, c}) records.push_back({p, 0});
  }

  CRawCleaningCounts Clean() {
    CRawCleaningCounts counts = CleanRawTriangles(vertices, strip, records.data(), records.data() + records.size());
    ForEachStripTriangle(strip, [&](int, int a, int b, int c) { triangles.push_back(Canonical({a, b, c})); });
    return counts;
  }

  int Warnings() const {
    int n = 0;
    for (const auto& line : log.Lines())
      if (line.text.ToUtf8().find("Non combinatoric edge found!!!") != std::string::npos) ++n;
    return n;
  }

  CLogLineCollector log;
  CThreadDatabaseBase database;
  CThreadDatabaseScope scope{&database};
  std::vector<CRawVertexRecord> records;
  std::vector<CVector3f> vertices;
  CTessStrip strip;
  std::vector<Triangle> triangles;
};

TEST_F(RawNetCleaningTest, NeighbourListingTheSharedEdgeTheSameWayIsFlipped) {
  AddFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  AddFacet({0, 0, 0}, {1, 0, 0}, {1, 1, 0});
  const CRawCleaningCounts counts = Clean();
  // Distinct points in ascending (x, y, z): (0,0,0) 0, (0,1,0) 1, (1,0,0) 2, (1,1,0) 3.
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices[1], (CVector3f{0, 1, 0}));
  std::sort(triangles.begin(), triangles.end());
  EXPECT_EQ(triangles, (std::vector<Triangle>{{0, 2, 1}, {0, 3, 2}}));
  EXPECT_EQ(counts.exceptional, 0);
  EXPECT_EQ(counts.triangles, 2);
}

// The third facet's one neighbour is the flipped second, listed the way the third is: it is flipped as well.
TEST_F(RawNetCleaningTest, AFacetFollowsAFlippedNeighbour) {
  AddFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  AddFacet({0, 0, 0}, {1, 0, 0}, {1, 1, 0});
  AddFacet({1, 1, 0}, {1, 0, 0}, {2, 0, 0});
  const CRawCleaningCounts counts = Clean();
  // (0,0,0) 0, (0,1,0) 1, (1,0,0) 2, (1,1,0) 3, (2,0,0) 4.
  ASSERT_EQ(vertices.size(), 5u);
  std::sort(triangles.begin(), triangles.end());
  EXPECT_EQ(triangles, (std::vector<Triangle>{{0, 2, 1}, {0, 3, 2}, {2, 3, 4}}));
  EXPECT_EQ(counts.exceptional, 0);
}

TEST_F(RawNetCleaningTest, RepeatedAndDegenerateFacetsAreDropped) {
  for (int i = 0; i < 3; ++i) AddFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  AddFacet({5, 5, 5}, {5, 5, 5}, {5, 5, 5});
  const CRawCleaningCounts counts = Clean();
  EXPECT_EQ(counts.duplicate, 2);
  EXPECT_EQ(counts.degenerate, 1);
  EXPECT_EQ(triangles.size(), 1u);
  // The dropped facet's point stays in the vertex list, once.
  EXPECT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices.back(), (CVector3f{5, 5, 5}));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text.ToUtf8(),
            "information: Degenerate triangles: 1  Duplicate triangles: 2  Exceptional triangles: 0 out of "
            "nTriangles: 4\n");
  EXPECT_EQ(lines[0].text.ToUtf8().rfind("information: Raw bytes: 144    new bytes: ", 0), 0u);
}

TEST_F(RawNetCleaningTest, ExtraFacetsOnOneEdgeGetVerticesOfTheirOwn) {
  for (float z : {1.0f, 2.0f, 3.0f, 4.0f}) AddFacet({0, 0, 0}, {1, 0, 0}, {0.5f, 1, z});
  const CRawCleaningCounts counts = Clean();
  EXPECT_EQ(counts.exceptional, 2);
  EXPECT_EQ(Warnings(), 2);
  EXPECT_EQ(vertices.size(), 6u + 6u);
  EXPECT_EQ(triangles.size(), 4u);
  // The copies repeat the facets' points in their file order.
  EXPECT_EQ(vertices[6], (CVector3f{0, 0, 0}));
  EXPECT_EQ(vertices[7], (CVector3f{1, 0, 0}));
}

TEST_F(RawNetCleaningTest, PointsOneBitApartStaySeparate) {
  const float nudged = std::nextafter(1.0f, 2.0f);
  AddFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  AddFacet({0, 0, 0}, {nudged, 0, 0}, {0, -1, 0});
  Clean();
  EXPECT_EQ(vertices.size(), 5u);
}

TEST_F(RawNetCleaningTest, IsolatedFacetsKeepEveryVertex) {
  for (int i = 0; i < 1000; ++i) {
    const float x = static_cast<float>(3 * i);
    AddFacet({x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0});
  }
  const CRawCleaningCounts counts = Clean();
  EXPECT_EQ(vertices.size(), 3000u);
  EXPECT_EQ(triangles.size(), 1000u);
  EXPECT_EQ(counts.degenerate + counts.duplicate + counts.exceptional, 0);
}

TEST_F(RawNetCleaningTest, AClosedSurfaceComesOutConsistentlyOriented) {
  // A tetrahedron with two facets listed the wrong way round: the cleaning turns them to agree with the first.
  const CVector3f a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{0, 0, 1};
  AddFacet(a, c, b);
  AddFacet(a, b, d);
  AddFacet(b, d, c);  // reversed
  AddFacet(a, c, d);  // reversed
  const CRawCleaningCounts counts = Clean();
  EXPECT_EQ(counts.exceptional, 0);
  ASSERT_EQ(triangles.size(), 4u);
  // Every edge is run once in each direction.
  std::set<std::pair<int, int>> directed;
  for (const Triangle& t : triangles)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(directed.insert({t[k], t[(k + 1) % 3]}).second);
  for (const auto& [from, to] : directed) EXPECT_TRUE(directed.count({to, from}));
}

TEST_F(RawNetCleaningTest, EmptySoupGivesNothingButTheCounts) {
  const CRawCleaningCounts counts = Clean();
  EXPECT_TRUE(vertices.empty());
  EXPECT_TRUE(strip.words.empty());
  EXPECT_EQ(counts.triangles, 0);
  EXPECT_EQ(log.Lines().size(), 2u);
}

// Counts the checks of a run and asks it to stop at the n-th.
class StopAtCheck : public CProgressStatus {
public:
  explicit StopAtCheck(int n) : n(n) {}
  bool IsStopRequested() override { return ++checks == n; }
  void SetPercent(int, bool) noexcept override {}
  int n;
  int checks = 0;
};

TEST_F(RawNetCleaningTest, StopRequestsAreCheckedPerPassAndPerBlockNotPerFacet) {
  static CTimerCategory category{CTimerCategory::kPrimaryNameId};
  // One connected sheet of 100000 facets, so orienting it is one long walk.
  for (int i = 0; i < 50000; ++i) {
    const auto x = static_cast<float>(i);
    AddFacet({x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0});
    AddFacet({x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0});
  }
  const std::vector<CRawVertexRecord> soup = records;
  StopAtCheck never(-1);
  {
    CProgressScope root(&never, category);
    CleanRawTriangles(vertices, strip, records.data(), records.data() + records.size(), &root);
  }
  EXPECT_GT(never.checks, 16);
  EXPECT_LT(never.checks, 40);

  // The last check of all still stops the run.
  StopAtCheck last(never.checks);
  records = soup;
  vertices.clear();
  strip = CTessStrip();
  CProgressScope root(&last, category);
  EXPECT_THROW(CleanRawTriangles(vertices, strip, records.data(), records.data() + records.size(), &root),
               CPlanTerminationException);
}

}  // namespace
