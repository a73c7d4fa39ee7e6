#include "Tessellation/RawNetCleaning.h"

#include <algorithm>
#include <array>
#include <bit>

#include "Geometry/TriangleStripEncoder.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"

namespace {

enum FacetState : std::int32_t {
  kDegenerate = 0,
  kDuplicate = 1,
  kUnvisited = 2,
  kKept = 3,
  kFlipped = 4,
  kConflicting = 5,
  kNonManifold = 6,
};

struct CRawTriangle {
  std::array<std::int32_t, 3> v{-1, -1, -1};
  std::array<std::int32_t, 3> sorted{-1, -1, -1};
  std::int32_t state = kDegenerate;
  std::array<std::int32_t, 3> neighbour{-1, -1, -1};
  // Set when both facets run through the shared edge in the same direction, so their orientations disagree.
  std::array<bool, 3> sameDirection{false, false, false};

  void Link(std::int32_t other, bool same) {
    for (int k = 0; k < 3; ++k) {
      if (neighbour[k] < 0) {
        neighbour[k] = other;
        sameDirection[k] = same;
        return;
      }
    }
  }
};

struct CRawEdge {
  std::uint64_t vertices;  // lo in the high half, hi in the low half
  std::int32_t triangle;
  bool reversed;
};

// A total order on floats that agrees with < on numbers, puts -0 with +0 and gives NaNs a place, so sorting
// can never meet an inconsistent comparison.
std::uint32_t OrderKey(float value) {
  if (value == 0.0f) return 0x80000000u;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

bool SamePoint(const CVector3f& a, const CVector3f& b) {
  return OrderKey(a.x) == OrderKey(b.x) && OrderKey(a.y) == OrderKey(b.y) && OrderKey(a.z) == OrderKey(b.z);
}

bool PointBefore(const CRawVertexRecord& a, const CRawVertexRecord& b) {
  const std::uint32_t ax = OrderKey(a.point.x), bx = OrderKey(b.point.x);
  if (ax != bx) return ax < bx;
  const std::uint32_t ay = OrderKey(a.point.y), by = OrderKey(b.point.y);
  if (ay != by) return ay < by;
  return OrderKey(a.point.z) < OrderKey(b.point.z);
}

std::uint64_t EdgeKey(std::int32_t lo, std::int32_t hi) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(lo)) << 32) | static_cast<std::uint32_t>(hi);
}

}  // namespace

CRawCleaningCounts CleanRawTriangles(std::vector<CVector3f>& vertices, CTessStrip& strip, CRawVertexRecord* first,
                                     CRawVertexRecord* end) {
  CRawCleaningCounts counts;
  const std::size_t recordCount = static_cast<std::size_t>(end - first);
  const std::size_t facetCount = recordCount / 3;
  counts.triangles = static_cast<std::int32_t>(facetCount);

  for (std::size_t i = 0; i < recordCount; ++i) first[i].slot = static_cast<std::int32_t>(i);
  std::sort(first, end, PointBefore);

  std::vector<CRawTriangle> triangles(facetCount);
  for (std::size_t i = 0; i < recordCount; ++i) {
    if (i == 0 || !SamePoint(first[i].point, first[i - 1].point)) vertices.push_back(first[i].point);
    const auto slot = static_cast<std::size_t>(first[i].slot);
    if (slot / 3 < facetCount) triangles[slot / 3].v[slot % 3] = static_cast<std::int32_t>(vertices.size() - 1);
  }

  for (CRawTriangle& t : triangles) {
    t.sorted = t.v;
    std::sort(t.sorted.begin(), t.sorted.end());
    if (t.v[0] == t.v[1] || t.v[0] == t.v[2] || t.v[1] == t.v[2]) {
      t.state = kDegenerate;
      ++counts.degenerate;
    } else {
      t.state = kUnvisited;
    }
  }

  {
    std::vector<std::int32_t> order(facetCount);
    for (std::size_t i = 0; i < facetCount; ++i) order[i] = static_cast<std::int32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
      return triangles[static_cast<std::size_t>(a)].sorted < triangles[static_cast<std::size_t>(b)].sorted;
    });
    for (std::size_t i = 1; i < facetCount; ++i) {
      CRawTriangle& later = triangles[static_cast<std::size_t>(order[i])];
      if (later.sorted == triangles[static_cast<std::size_t>(order[i - 1])].sorted) {
        later.state = kDuplicate;
        ++counts.duplicate;
      }
    }
  }

  std::vector<CRawEdge> edges;
  for (std::size_t f = 0; f < facetCount; ++f) {
    const CRawTriangle& t = triangles[f];
    if (t.state != kUnvisited) continue;
    for (int k = 0; k < 3; ++k) {
      const std::int32_t a = t.v[static_cast<std::size_t>(k)], b = t.v[static_cast<std::size_t>((k + 1) % 3)];
      edges.push_back({EdgeKey(std::min(a, b), std::max(a, b)), static_cast<std::int32_t>(f), a > b});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const CRawEdge& a, const CRawEdge& b) { return a.vertices < b.vertices; });
  for (std::size_t i = 0; i + 1 < edges.size();) {
    if (edges[i + 1].vertices != edges[i].vertices) {
      ++i;
      continue;
    }
    const bool same = edges[i].reversed == edges[i + 1].reversed;
    triangles[static_cast<std::size_t>(edges[i].triangle)].Link(edges[i + 1].triangle, same);
    triangles[static_cast<std::size_t>(edges[i + 1].triangle)].Link(edges[i].triangle, same);
    std::size_t j = i + 2;
    for (; j < edges.size() && edges[j].vertices == edges[i].vertices; ++j) {
      triangles[static_cast<std::size_t>(edges[j].triangle)].state = kNonManifold;
      CLogFilePtr(LogSeverity::Warning).AppendText(u"Non combinatoric edge found!!!");
    }
    i = j;
  }
  std::vector<CRawEdge>().swap(edges);

  std::vector<std::int32_t> stack;
  auto pushUnvisitedNeighbours = [&](const CRawTriangle& t) {
    for (std::int32_t n : t.neighbour)
      if (n >= 0 && triangles[static_cast<std::size_t>(n)].state == kUnvisited) stack.push_back(n);
  };
  for (CRawTriangle& seed : triangles) {
    if (seed.state != kUnvisited) continue;
    seed.state = kKept;
    pushUnvisitedNeighbours(seed);
    while (!stack.empty()) {
      CRawTriangle& t = triangles[static_cast<std::size_t>(stack.back())];
      stack.pop_back();
      if (t.state != kUnvisited) continue;
      bool keep = false, flip = false;
      for (int k = 0; k < 3; ++k) {
        const std::int32_t n = t.neighbour[static_cast<std::size_t>(k)];
        if (n < 0) continue;
        const std::int32_t state = triangles[static_cast<std::size_t>(n)].state;
        const bool same = t.sameDirection[static_cast<std::size_t>(k)];
        if (state == kKept) (same ? flip : keep) = true;
        else if (state == kFlipped) (same ? keep : flip) = true;
      }
      t.state = keep && !flip ? kKept : flip && !keep ? kFlipped : kConflicting;
      pushUnvisitedNeighbours(t);
    }
  }

  {
    TriangleStripEncoder encoder(&strip.words, true);
    for (const CRawTriangle& t : triangles) {
      const auto a = static_cast<std::uint32_t>(t.v[0]), b = static_cast<std::uint32_t>(t.v[1]),
                 c = static_cast<std::uint32_t>(t.v[2]);
      if (t.state == kKept) encoder.AddTriangle(a, b, c);
      else if (t.state == kFlipped) encoder.AddTriangle(a, c, b);
    }
    for (const CRawTriangle& t : triangles) {
      if (t.state != kConflicting && t.state != kNonManifold) continue;
      const auto e = static_cast<std::uint32_t>(vertices.size());
      encoder.AddTriangle(e, e + 1, e + 2);
      for (std::int32_t v : t.v) {
        const CVector3f copy = vertices[static_cast<std::size_t>(v)];
        vertices.push_back(copy);
      }
      ++counts.exceptional;
    }
    encoder.Flush();
  }

  CLogFilePtr(LogSeverity::Information)
      .AppendText(u"Raw bytes: ")
      .AppendUnsignedLong(static_cast<unsigned long long>(recordCount) * 12)
      .AppendText(u"    new bytes: ")
      .AppendUnsignedLong(static_cast<unsigned long long>(vertices.size()) * 12 + strip.words.size() * 4);
  CLogFilePtr(LogSeverity::Information)
      .AppendText(u"Degenerate triangles: ")
      .AppendInt(counts.degenerate)
      .AppendText(u"  Duplicate triangles: ")
      .AppendInt(counts.duplicate)
      .AppendText(u"  Exceptional triangles: ")
      .AppendInt(counts.exceptional)
      .AppendText(u" out of nTriangles: ")
      .AppendInt(counts.triangles);
  return counts;
}
