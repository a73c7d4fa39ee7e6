// The machining box set over random height-field meshes: every cell's vertex, edge, facet and offset-facet list
// against the mesh clipped cell by cell, the sort orders, top heights and skip spans recomputed by brute force;
// the memory budget's attempts and log lines; the query stamp's wrap; the build split over threads.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/SystemQueries.h"
#include "tests/Machining/BoxSetTestSupport.h"

using namespace boxset_testing;

namespace {

class LogLines : public CLogLineReceiver {
public:
  void ReceiveLogLine(int severity, CString line) override {
    if (!line.IsEmpty() && line[line.GetLength() - 1] == u'\n') line = line.Left(line.GetLength() - 1);
    const CString prefix = LoadResourceString(GetLogSeverityPrefixId(severity));
    if (line.Left(prefix.GetLength()) == prefix) line = line.Mid(prefix.GetLength());
    lines.emplace_back(severity, line.ToUtf8());
  }
  std::vector<std::pair<int, std::string>> lines;
};

class EvaBoxSetTest : public BoxSetFixture, public ::testing::WithParamInterface<bool> {
protected:
  CQuaternion Rotation() const { return GetParam() ? CQuaternion(CRotationAngles(0.0, 0.0, 0.4)) : CQuaternion(); }
};

CVector3d D(const CVector3f& v) { return ToVector3d(v); }

struct CellRect {
  double x0, x1, y0, y1;
};

CellRect RectOf(const BoxSetGrid& g, int i, int j) {
  return {g.xBounds[static_cast<std::size_t>(i)], g.xBounds[static_cast<std::size_t>(i) + 1],
          g.yBounds[static_cast<std::size_t>(j)], g.yBounds[static_cast<std::size_t>(j) + 1]};
}

// Entries of one list by record, each with its height.
std::multimap<const CAreaEdge*, float> ByRecord(std::span<const CBoxCellEntry> entries) {
  std::multimap<const CAreaEdge*, float> m;
  for (const CBoxCellEntry& e : entries) m.emplace(e.record, e.height);
  return m;
}

void ExpectSortedHighestFirst(std::span<const CBoxCellEntry> entries) {
  for (std::size_t k = 1; k < entries.size(); ++k) EXPECT_GE(entries[k - 1].height, entries[k].height);
}

}  // namespace

TEST_P(EvaBoxSetTest, CellListsEqualTheMeshClippedCellByCell) {
  const CEntityKey a = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 16, 0, 60, 3, 15); });
  const CEntityKey b = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 9, 20, 50, 4, 25); });
  auto set = Model(Collection({a, b}), Rotation());
  set->Grid().facetListFlag = true;
  set->Grid().cutter = CCutterShape(3.0, 1.0);
  set->floorHeight = -50;
  Build(*set, -10, 70, -10, 75, 2.0f, 6.5f);
  ASSERT_TRUE(set->Built());
  const BoxSetGrid& g = set->Grid();
  ASSERT_GT(g.columns, 5);
  const double tolerance = 1e-4;

  for (int j = 0; j < g.rows; ++j)
    for (int i = 0; i < g.columns; ++i) {
      const std::int64_t cell = g.CellOf(i, j);
      const CellRect r = RectOf(g, i, j);
      std::set<const CVector3f*> vertices;
      // Elements that only touch the cell's boundary may or may not be listed: the grid gives a boundary to the
      // cell above it.
      std::multimap<const CAreaEdge*, double> edges, facets, offsets, touching;
      const double e9 = 1e-9;
      const auto meets = [&](auto measure, const CAreaEdge* record, std::multimap<const CAreaEdge*, double>& into) {
        const double h = measure(r.x0, r.x1, r.y0, r.y1);
        if (std::isnan(h)) return;
        if (std::isnan(measure(r.x0 + e9, r.x1 - e9, r.y0 + e9, r.y1 - e9)))
          touching.emplace(record, h);
        else
          into.emplace(record, h);
      };
      for (int k = 0; k < set->AreaCount(); ++k) {
        const EvaTessArea& area = *set->Area(k);
        for (std::size_t v = 0; v < area.VertexCount(); ++v) {
          const CVector3f& p = area.Vertices()[v];
          if (CellByScan(g.xBounds, p.x) == i && CellByScan(g.yBounds, p.y) == j) vertices.insert(&p);
        }
        for (std::size_t e = 0; e < area.Edges().size(); ++e) {
          const CAreaEdge& record = area.Edges()[e];
          meets([&](double x0, double x1, double y0, double y1) {
            return SegmentMaxInRect(D(*record.lo), D(*record.hi), x0, x1, y0, y1);
          }, &record, edges);
          CAreaEdgeWalker w;
          w.Init(record);
          if (!w.second || !(w.a < w.c)) continue;
          const CVector3d p0 = D(*w.a), p1 = D(*w.b), p2 = D(*w.c);
          meets([&](double x0, double x1, double y0, double y1) { return TriangleMaxInRect(p0, p1, p2, x0, x1, y0, y1); },
                &record, facets);
          // The offset facet: the facet moved to the corner centre for its upward normal.
          const bool down = area.EdgeFlags()[e] & AreaEdgeFlag::FacesDown;
          const CVector3d q1 = down ? p2 : p1, q2 = down ? p1 : p2;
          const CVector3d n = CrossProduct(q1 - p0, q2 - p0);
          if (n.z == 0) continue;
          const CVector3d d = g.cutter.ContactOffsetForNormal(n);
          meets([&](double x0, double x1, double y0, double y1) {
            return TriangleMaxInRect(p0 + d, q1 + d, q2 + d, x0, x1, y0, y1);
          }, &record, offsets);
        }
      }
      // Vertices: the cell's own, each once, highest first and by address among equals.
      const auto listed = set->CellVertices(cell);
      EXPECT_EQ(std::set<const CVector3f*>(listed.begin(), listed.end()), vertices) << "cell " << i << " " << j;
      EXPECT_EQ(listed.size(), vertices.size());
      for (std::size_t k = 1; k < listed.size(); ++k)
        EXPECT_TRUE(listed[k - 1]->z > listed[k]->z || (listed[k - 1]->z == listed[k]->z && listed[k - 1] < listed[k]));
      // Edges and facets: every element that meets the cell, once, at its highest point over the cell.
      const auto compare = [&](std::span<const CBoxCellEntry> got, const std::multimap<const CAreaEdge*, double>& want,
                               const char* what) {
        ExpectSortedHighestFirst(got);
        const auto have = ByRecord(got);
        EXPECT_GE(have.size(), want.size()) << what << " in cell " << i << " " << j;
        EXPECT_LE(have.size(), want.size() + touching.size()) << what << " in cell " << i << " " << j;
        for (const auto& [record, h] : want) {
          const auto found = have.find(record);
          if (found == have.end()) {
            ADD_FAILURE() << what << " missing from cell " << i << " " << j << " rect " << r.x0 << " " << r.x1 << " "
                          << r.y0 << " " << r.y1 << " lo " << record->lo->x << " " << record->lo->y << " hi "
                          << record->hi->x << " " << record->hi->y << " h " << h;
            continue;
          }
          EXPECT_NEAR(found->second, h, tolerance) << what << " height in cell " << i << " " << j;
        }
      };
      compare(set->CellEdges(cell), edges, "edge");
      compare(set->CellFacets(cell), facets, "facet");
      // Offset facets also reach the cells within the margin; those that meet the offset facet are exact.
      const auto haveOffsets = ByRecord(set->CellOffsetFacets(cell));
      for (const auto& [record, h] : offsets) {
        const auto found = haveOffsets.find(record);
        ASSERT_NE(found, haveOffsets.end()) << "offset facet missing from cell " << i << " " << j;
        EXPECT_NEAR(found->second, h, tolerance);
      }
      EXPECT_LE(haveOffsets.size(), offsets.size() + 40) << "cell " << i << " " << j;
      // Top height: the highest vertex (or the floor), raised by the first facet and edge.
      float top = listed.empty() ? set->floorHeight : listed.front()->z;
      if (!set->CellFacets(cell).empty()) top = std::max(top, set->CellFacets(cell).front().height);
      if (!set->CellEdges(cell).empty()) top = std::max(top, set->CellEdges(cell).front().height);
      EXPECT_EQ(set->TopHeight(cell), top);
    }

  set->ComputeSkipSpans(10.0f);
  EXPECT_EQ(set->SkipMargin(), 10.0f);
  const auto span = [&](int i, int j, int di, int dj) {
    const double limit = double(set->TopHeight(g.CellOf(i, j))) + 10.0;
    for (int d = 1;; ++d) {
      const int x = i + d * di, y = j + d * dj;
      if (x < 0 || y < 0 || x >= g.columns || y >= g.rows || set->TopHeight(g.CellOf(x, y)) > limit) return d;
    }
  };
  for (int j = 0; j < g.rows; ++j)
    for (int i = 0; i < g.columns; ++i) {
      const auto& s = set->SkipSpan(g.CellOf(i, j));
      EXPECT_EQ(s[0], span(i, j, 1, 0)) << i << " " << j;
      EXPECT_EQ(s[1], span(i, j, -1, 0)) << i << " " << j;
      EXPECT_EQ(s[2], span(i, j, 0, 1)) << i << " " << j;
      EXPECT_EQ(s[3], span(i, j, 0, -1)) << i << " " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, EvaBoxSetTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rotated" : "Unrotated"; });

TEST_F(BoxSetFixture, SkipSpansOfASingleColumnGridAreOneAcross) {
  const CEntityKey a = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 6, 0, 10, 5, 30); });
  auto set = Model(Collection({a}));
  set->ComputeSkipSpans(10.0f);  // not built: nothing
  EXPECT_FALSE(set->HasSkipSpans());
  Build(*set, 0, 10, 0, 10, 0.5f, 20.0f);
  ASSERT_TRUE(set->Built());
  ASSERT_EQ(set->Grid().columns, 1);
  set->ComputeSkipSpans(0.0f);
  for (std::int64_t c = 0; c < set->Grid().cellCount; ++c) {
    EXPECT_EQ(set->SkipSpan(c)[0], 1);
    EXPECT_EQ(set->SkipSpan(c)[1], 1);
  }
}

namespace {
std::uint64_t TinyBudget() { return 1000; }
}  // namespace

TEST_F(BoxSetFixture, TooSmallABudgetGrowsTheCellsUntilTheyPassTheRegionAndWarnsOnce) {
  auto sink = std::make_unique<CLogSink>();
  LogLines log;
  sink->AttachReceiver(&log);
  db->SetLogSink(std::move(sink));
  const CEntityKey a = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 8, 0, 100, 6, 5); });
  auto set = Model(Collection({a}));
  const MemoryBudgetFunction previous = SetMemoryBudgetFunction(&TinyBudget);
  Build(*set, 0, 100, 0, 100, 2.0f, 1.0f);
  SetMemoryBudgetFunction(previous);
  db->SetLogSink(nullptr);
  EXPECT_FALSE(set->Built());
  // Widths 1, 2.5, 6.25, 15.625, 39.0625, 97.65625; the next, 244.14, exceeds the 104 of the region.
  std::vector<std::string> expected;
  for (const char* width : {"1", "2.5", "6.25", "15.625", "39.0625", "97.65625"}) {
    expected.push_back(std::string("Box width is ") + width);
    expected.push_back("");  // the requirement, checked below
    expected.push_back("Maximum Box memory available: 0.001 MB");
  }
  expected.push_back("No box set was created ");
  ASSERT_EQ(log.lines.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    if (expected[k].empty()) {
      EXPECT_EQ(log.lines[k].second.rfind("Box memory requirement too large ", 0), 0u) << log.lines[k].second;
      EXPECT_EQ(log.lines[k].second.substr(log.lines[k].second.size() - 3), " MB");
      continue;
    }
    EXPECT_EQ(log.lines[k].second, expected[k]);
    EXPECT_EQ(log.lines[k].first, k + 1 == expected.size() ? LogSeverity::Warning : LogSeverity::Information);
  }
}

TEST_F(BoxSetFixture, AFittingBuildLogsItsMemoryAndCountsAndItsEstimateCoversTheFill) {
  auto sink = std::make_unique<CLogSink>();
  LogLines log;
  sink->AttachReceiver(&log);
  db->SetLogSink(std::move(sink));
  const CEntityKey a = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 12, 0, 40, 8, 5); });
  auto set = Model(Collection({a}));
  set->Grid().facetListFlag = true;
  set->Grid().cutter = CCutterShape(2.0, 2.0);
  Build(*set, 0, 40, 0, 40, 1.0f, 3.0f);
  db->SetLogSink(nullptr);
  ASSERT_TRUE(set->Built());
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0].second, "Box width is 3");
  EXPECT_EQ(log.lines[1].second.rfind("Box memory to be used ", 0), 0u);
  // The estimate never falls below what the fill holds.
  const double estimateMB = std::stod(log.lines[1].second.substr(22));
  EXPECT_GE(estimateMB * 1e6 * (1 + 1e-6), double(set->AllocatedBytes()));
  const EvaTessArea& area = *set->Area(0);
  std::size_t facets = 0;
  for (const CAreaEdge& e : area.Edges()) {
    CAreaEdgeWalker w;
    w.Init(e);
    facets += w.second && w.a < w.c;
  }
  EXPECT_EQ(facets, 12u * 12u * 2u);
  EXPECT_EQ(log.lines[3].second, "total Edge count " + std::to_string(area.Edges().size()) + " total Triangle count " +
                                     std::to_string(facets));
  // A second build changes nothing.
  const std::uint64_t bytes = set->AllocatedBytes();
  Build(*set, 0, 40, 0, 40, 1.0f, 3.0f);
  EXPECT_EQ(set->AllocatedBytes(), bytes);
}

// A ceiling below what the requested cells need widens them as a short budget does, and the set then built
// stays under it with its skip spans.
TEST_F(BoxSetFixture, ACeilingWidensTheCellsUntilTheModelFitsUnderIt) {
  const CEntityKey a = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 30, 0, 40, 8, 5); });
  const auto build = [&](std::uint64_t ceiling) {
    auto set = Model(Collection({a}));
    set->Grid().facetListFlag = true;
    set->Grid().cutter = CCutterShape(2.0, 2.0);
    set->memoryCeiling = ceiling;
    Build(*set, 0, 40, 0, 40, 1.0f, 0.2f);
    set->ComputeSkipSpans(10.0f);
    return set;
  };
  const auto free = build(0);
  ASSERT_TRUE(free->Built());
  EXPECT_EQ(free->LastAttempt().width, 0.2f);
  const std::uint64_t need = free->LastAttempt().need;
  const std::uint64_t spans = sizeof(std::array<std::int32_t, 4>) * std::uint64_t(free->Grid().cellCount);
  EXPECT_GE(need, free->AllocatedBytes() + spans);
  const auto capped = build(need - 1);
  ASSERT_TRUE(capped->Built());
  EXPECT_EQ(capped->LastAttempt().width, 0.5f);
  EXPECT_EQ(capped->LastAttempt().limit, need - 1);
  EXPECT_LE(capped->AllocatedBytes() + sizeof(std::array<std::int32_t, 4>) * std::uint64_t(capped->Grid().cellCount),
            need - 1);
}

TEST_F(BoxSetFixture, TheStampThatWouldReachTwoToThe28RestartsAtOneAndClearsEveryMark) {
  const CEntityKey a = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 4, 0, 10, 9, 5); });
  auto set = Model(Collection({a}));
  EvaTessArea& area = *set->Area(0);
  ASSERT_GT(area.Edges().size(), 2u);
  EXPECT_EQ(set->QueryStamp(), 1);
  set->NextQueryStamp();
  EXPECT_EQ(set->QueryStamp(), 2);
  const std::uint32_t flags0 = area.EdgeWord(0) & 0xF0000000u;
  area.EdgeWord(0) = flags0 | 0x0FFFFFFEu;
  area.EdgeWord(1) = (area.EdgeWord(1) & 0xF0000000u) | 0x00000123u;
  set->SetQueryStamp(0x0FFFFFFE);
  set->NextQueryStamp();
  EXPECT_EQ(set->QueryStamp(), 0x0FFFFFFF);
  EXPECT_EQ(area.EdgeWord(0), flags0 | 0x0FFFFFFEu);
  set->NextQueryStamp();
  EXPECT_EQ(set->QueryStamp(), 1);
  EXPECT_EQ(area.EdgeWord(0), flags0);
  EXPECT_EQ(area.EdgeWord(1) & 0x0FFFFFFFu, 0u);
}

namespace {

// A built set as plain numbers: per cell its vertices (area, index), its entries (area, record, height) in list
// order, its top height and skip spans, and the build's log lines.
struct CBuiltSet {
  std::vector<std::vector<std::pair<int, std::size_t>>> vertices;
  std::vector<std::vector<std::tuple<int, std::size_t, float>>> facets, offsets, edges;
  std::vector<float> tops;
  std::vector<std::array<std::int32_t, 4>> spans;
  std::vector<std::string> log;
  bool operator==(const CBuiltSet&) const = default;
};

CBuiltSet Flatten(const EvaBoxSet& set) {
  const auto areaOf = [&](const void* p, auto&& range) {
    for (int k = 0; k < set.AreaCount(); ++k)
      if (range(*set.Area(k), p)) return k;
    return -1;
  };
  const auto vertex = [&](const CVector3f* v) {
    const int k = areaOf(v, [](const EvaTessArea& a, const void* p) {
      return p >= a.Vertices() && p < a.Vertices() + a.VertexCount();
    });
    return std::pair<int, std::size_t>(k, k < 0 ? 0 : static_cast<std::size_t>(v - set.Area(k)->Vertices()));
  };
  const auto entries = [&](std::span<const CBoxCellEntry> list) {
    std::vector<std::tuple<int, std::size_t, float>> out;
    for (const CBoxCellEntry& e : list) {
      const int k = areaOf(e.record->area, [](const EvaTessArea& a, const void* p) { return p == &a; });
      out.emplace_back(k, e.record->area->EdgeIndex(e.record), e.height);
    }
    return out;
  };
  CBuiltSet flat;
  for (std::int64_t cell = 0; cell < set.Grid().cellCount; ++cell) {
    auto& v = flat.vertices.emplace_back();
    for (const CVector3f* p : set.CellVertices(cell)) v.push_back(vertex(p));
    flat.facets.push_back(entries(set.CellFacets(cell)));
    flat.offsets.push_back(entries(set.CellOffsetFacets(cell)));
    flat.edges.push_back(entries(set.CellEdges(cell)));
    flat.tops.push_back(set.TopHeight(cell));
    flat.spans.push_back(set.SkipSpan(cell));
  }
  return flat;
}

}  // namespace

// A build split into bands of grid rows on several threads, from edge tables built on as many: every cell lists
// the one thread's entries in the one thread's order, ties of height included (the flat plate gives many), with
// the same top heights, skip spans and logged counts, also where facets cross from one band into the next and
// under a rotation. A floor of two facets under the whole grid makes its piece of the records far heavier than
// the rest, and that piece is filled in bands of rows.
TEST_F(BoxSetFixture, EveryThreadCountBuildsTheOneThreadsSet) {
  const CEntityKey floor = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 1, -4, 68, 23, 0); });
  const CEntityKey a = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 160, 0, 60, 21, 6); });
  const CEntityKey b = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 20, 10, 30, 22, 0); });
  const CEntityKey collection = Collection({floor, a, b});
  for (const bool rotated : {false, true}) {
    SCOPED_TRACE(rotated ? "rotated" : "unrotated");
    const auto build = [&](int threads) {
      auto set = Model(collection, rotated ? CQuaternion(CRotationAngles(0.0, 0.0, 0.4)) : CQuaternion(), threads);
      set->buildThreads = threads;
      set->Grid().facetListFlag = true;
      set->Grid().cutter = CCutterShape(3.0, 1.0);
      set->floorHeight = -50;
      auto sink = std::make_unique<CLogSink>();
      LogLines log;
      sink->AttachReceiver(&log);
      db->SetLogSink(std::move(sink));
      Build(*set, -5, 65, -5, 65, 2.0f, 0.4f);
      db->SetLogSink(nullptr);
      set->ComputeSkipSpans(10.0f);
      CBuiltSet flat = Flatten(*set);
      for (const auto& line : log.lines) flat.log.push_back(line.second);
      return flat;
    };
    const CBuiltSet one = build(1);
    std::size_t ties = 0, facets = 0;
    for (const auto& cell : one.facets) {
      facets += cell.size();
      for (std::size_t k = 1; k < cell.size(); ++k) ties += std::get<2>(cell[k - 1]) == std::get<2>(cell[k]);
    }
    ASSERT_GT(one.tops.size(), 150u * 150u) << "too few rows to split";
    ASSERT_GT(facets, 10000u);
    ASSERT_GT(ties, 1000u) << "too few equal heights to tell the order";
    for (const int threads : {2, 3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const CBuiltSet many = build(threads);
      EXPECT_EQ(many.log, one.log);
      EXPECT_TRUE(many.vertices == one.vertices);
      EXPECT_TRUE(many.facets == one.facets);
      EXPECT_TRUE(many.offsets == one.offsets);
      EXPECT_TRUE(many.edges == one.edges);
      EXPECT_TRUE(many.tops == one.tops);
      EXPECT_TRUE(many.spans == one.spans);
    }
  }
}
