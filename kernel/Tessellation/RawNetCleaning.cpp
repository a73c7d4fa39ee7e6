#include "Tessellation/RawNetCleaning.h"

#include <algorithm>
#include <cstddef>
#include <array>
#include <bit>

#include "Geometry/TriangleStripEncoder.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"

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

// Asks the run whether it is to go on, and throws when it is not. A check posts to the run's status, far
// dearer than one step of any loop here, so it is made between passes and once per block of facets.
class CStopCheck {
public:
  explicit CStopCheck(CProgressScope* progress) : progress_(progress) {}
  void operator()() const {
    if (progress_) progress_->SetProgress(-1.0f);
  }
  void AtBlockStart(std::size_t facet) const {
    if (facet % kFacetsPerCheck == 0) (*this)();
  }

private:
  static constexpr std::size_t kFacetsPerCheck = 1u << 15;
  CProgressScope* progress_;
};

// A sort record: the key is hi, then the upper bits of lo; the low bits of lo carry what rides along.
struct CSortItem {
  std::uint64_t hi;
  std::uint64_t lo;
};

// Least-significant-digit radix sort on 16-bit digits, from digit `firstDigit` (digits 0-3 in lo, 4-7 in hi)
// up; a digit that is the same in every item costs one counting pass and no move. Stable, and linear in the
// item count, which is what keeps the cleaning of a million facets well under a second.
void RadixSort(std::vector<CSortItem>& items, int firstDigit, const CStopCheck& stopCheck) {
  std::vector<CSortItem> scratch(items.size());
  std::vector<std::uint32_t> counts(65536);
  for (int digit = firstDigit; digit < 8; ++digit) {
    stopCheck();
    const int shift = 16 * (digit % 4);
    const bool high = digit >= 4;
    auto digitOf = [&](const CSortItem& item) {
      return static_cast<std::uint32_t>(((high ? item.hi : item.lo) >> shift) & 0xFFFFu);
    };
    std::fill(counts.begin(), counts.end(), 0u);
    for (const CSortItem& item : items) ++counts[digitOf(item)];
    if (!items.empty() && counts[digitOf(items[0])] == items.size()) continue;
    std::uint32_t total = 0;
    for (std::uint32_t& c : counts) {
      const std::uint32_t n = c;
      c = total;
      total += n;
    }
    for (const CSortItem& item : items) scratch[counts[digitOf(item)]++] = item;
    items.swap(scratch);
  }
}

// A total order on floats that agrees with < on numbers, puts -0 with +0 and gives NaNs a place, so sorting
// can never meet an inconsistent comparison.
std::uint32_t OrderKey(float value) {
  if (value == 0.0f) return 0x80000000u;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

std::uint64_t Pair(std::uint32_t high, std::uint32_t low) { return static_cast<std::uint64_t>(high) << 32 | low; }

}  // namespace

CRawCleaningCounts CleanRawTriangles(std::vector<CVector3f>& vertices, CTessStrip& strip, CRawVertexRecord* first,
                                     CRawVertexRecord* end, CProgressScope* progress) {
  const CStopCheck stopCheck(progress);
  CRawCleaningCounts counts;
  const std::size_t recordCount = static_cast<std::size_t>(end - first);
  const std::size_t facetCount = recordCount / 3;
  counts.triangles = static_cast<std::int32_t>(facetCount);

  // Sorted by (x, y, z) through their order keys; the records are rewritten in that order with their slots.
  std::vector<CSortItem> items(recordCount);
  for (std::size_t i = 0; i < recordCount; ++i) {
    const CVector3f& p = first[i].point;
    items[i] = {Pair(OrderKey(p.x), OrderKey(p.y)), Pair(OrderKey(p.z), static_cast<std::uint32_t>(i))};
  }
  RadixSort(items, 2, stopCheck);
  {
    std::vector<CVector3f> points(recordCount);
    for (std::size_t i = 0; i < recordCount; ++i) points[i] = first[i].point;
    for (std::size_t i = 0; i < recordCount; ++i) {
      const auto slot = static_cast<std::uint32_t>(items[i].lo);
      first[i] = {points[slot], static_cast<std::int32_t>(slot)};
    }
  }

  stopCheck();
  std::vector<CRawTriangle> triangles(facetCount);
  for (std::size_t i = 0; i < recordCount; ++i) {
    const bool samePoint = i > 0 && items[i].hi == items[i - 1].hi && (items[i].lo >> 32) == (items[i - 1].lo >> 32);
    if (!samePoint) vertices.push_back(first[i].point);
    const auto slot = static_cast<std::size_t>(first[i].slot);
    if (slot / 3 < facetCount) triangles[slot / 3].v[slot % 3] = static_cast<std::int32_t>(vertices.size() - 1);
  }
  std::vector<CSortItem>().swap(items);

  stopCheck();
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
    std::vector<CSortItem> order(facetCount);
    for (std::size_t f = 0; f < facetCount; ++f) {
      const auto& v = triangles[f].sorted;
      order[f] = {Pair(static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1])),
                  Pair(static_cast<std::uint32_t>(v[2]), static_cast<std::uint32_t>(f))};
    }
    RadixSort(order, 2, stopCheck);
    for (std::size_t i = 1; i < facetCount; ++i) {
      if (order[i].hi != order[i - 1].hi || (order[i].lo >> 32) != (order[i - 1].lo >> 32)) continue;
      triangles[static_cast<std::uint32_t>(order[i].lo)].state = kDuplicate;
      ++counts.duplicate;
    }
  }

  stopCheck();
  // Edges as (lo, hi) with their facet and whether the facet runs them from hi to lo in the low bit.
  std::vector<CSortItem> edges;
  for (std::size_t f = 0; f < facetCount; ++f) {
    const CRawTriangle& t = triangles[f];
    if (t.state != kUnvisited) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto a = static_cast<std::uint32_t>(t.v[k]), b = static_cast<std::uint32_t>(t.v[(k + 1) % 3]);
      edges.push_back({Pair(std::min(a, b), std::max(a, b)), (static_cast<std::uint64_t>(f) << 1) | (a > b ? 1u : 0u)});
    }
  }
  RadixSort(edges, 4, stopCheck);
  auto facetOf = [](const CSortItem& e) { return static_cast<std::int32_t>(e.lo >> 1); };
  auto reversed = [](const CSortItem& e) { return (e.lo & 1u) != 0; };
  for (std::size_t i = 0; i + 1 < edges.size();) {
    if (edges[i + 1].hi != edges[i].hi) {
      ++i;
      continue;
    }
    const bool same = reversed(edges[i]) == reversed(edges[i + 1]);
    triangles[static_cast<std::size_t>(facetOf(edges[i]))].Link(facetOf(edges[i + 1]), same);
    triangles[static_cast<std::size_t>(facetOf(edges[i + 1]))].Link(facetOf(edges[i]), same);
    std::size_t j = i + 2;
    for (; j < edges.size() && edges[j].hi == edges[i].hi; ++j) {
      triangles[static_cast<std::size_t>(facetOf(edges[j]))].state = kNonManifold;
      CLogFilePtr(LogSeverity::Warning).AppendText(u"Non combinatoric edge found!!!");
    }
    i = j;
  }
  std::vector<CSortItem>().swap(edges);
  stopCheck();

  std::vector<std::int32_t> stack;
  auto pushUnvisitedNeighbours = [&](const CRawTriangle& t) {
    for (std::int32_t n : t.neighbour)
      if (n >= 0 && triangles[static_cast<std::size_t>(n)].state == kUnvisited) stack.push_back(n);
  };
  // One sheet may hold every facet, so the checks count the facets taken from the stack, not the seeds.
  std::size_t taken = 0;
  for (CRawTriangle& seed : triangles) {
    if (seed.state != kUnvisited) continue;
    seed.state = kKept;
    pushUnvisitedNeighbours(seed);
    while (!stack.empty()) {
      CRawTriangle& t = triangles[static_cast<std::size_t>(stack.back())];
      stack.pop_back();
      stopCheck.AtBlockStart(++taken);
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

  stopCheck();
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
