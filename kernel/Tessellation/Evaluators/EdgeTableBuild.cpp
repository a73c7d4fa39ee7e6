#include "Tessellation/Evaluators/EdgeTableBuild.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

#include "Runtime/Memory/HugePageVector.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadParts.h"
#include "Tessellation/Evaluators/StoredTriangleRuns.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"

namespace {

// Below this many sides a part of the build is not worth a thread.
constexpr std::size_t kSidesPerPart = std::size_t(1) << 12;
// The sort's per-part counts of every vertex stay within this many bytes.
constexpr std::size_t kVertexCountBytes = std::size_t(64) << 20;

// Vectors whose elements a resize leaves unset: every element is written before it is read, and zeroing these
// arrays of tens of megabytes first costs as much as filling them.
template <class T>
struct CUnsetAllocator : std::allocator<T> {
  using value_type = T;
  CUnsetAllocator() = default;
  template <class U>
  CUnsetAllocator(const CUnsetAllocator<U>&) {}
  template <class U>
  struct rebind {
    using other = CUnsetAllocator<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
template <class T>
using Scratch = std::vector<T, CUnsetAllocator<T>>;

// One directed side of a triangle, keyed by its vertex pair in address order.
struct HalfEdge {
  const CVector3f* lo;
  const CVector3f* hi;
  std::int32_t side;
  std::int32_t next;
  bool forward;
};

HalfEdge SideOf(const CVector3f* from, const CVector3f* to, std::int32_t side, std::int32_t next) {
  const bool forward = from < to;
  return {forward ? from : to, forward ? to : from, side, next, forward};
}

// Every side of the triangles by side number (three per triangle, in walk order), with its end vertex.
struct CSides {
  Scratch<HalfEdge> records;
  Scratch<const CVector3f*> ends;
};

// The three sides of triangle p, q, r at side numbers n, n + 1, n + 2.
void PutTriangle(HalfEdge* records, const CVector3f** ends, std::int32_t n, const CVector3f& p, const CVector3f& q,
                 const CVector3f& r) {
  records[n] = SideOf(&p, &q, n, n + 1);
  records[n + 1] = SideOf(&q, &r, n + 1, n + 2);
  records[n + 2] = SideOf(&r, &p, n + 2, n);
  ends[n] = &q;
  ends[n + 1] = &r;
  ends[n + 2] = &p;
}

// The walk's triangles appended in order; the kind and tag are not used.
class CSideCollector {
public:
  explicit CSideCollector(CSides& sides) : sides_(sides) {}
  void OnTriangle(const CVector3f& p, const CVector3f& q, const CVector3f& r, int, int) {
    PollStop();
    const std::size_t n = sides_.records.size();
    sides_.records.resize(n + 3);
    sides_.ends.resize(n + 3);
    PutTriangle(sides_.records.data(), sides_.ends.data(), static_cast<std::int32_t>(n), p, q, r);
  }

private:
  CSides& sides_;
};

// A run's triangles written from its first side number on.
struct CRunSides {
  HalfEdge* records;
  const CVector3f** ends;
  std::int32_t next;
  void OnTriangle(const CVector3f& p, const CVector3f& q, const CVector3f& r, int, int) {
    PollStop();
    PutTriangle(records, ends, next, p, q, r);
    next += 3;
  }
};

struct CTriangleCount {
  std::size_t n = 0;
  void OnTriangle(const CVector3f&, const CVector3f&, const CVector3f&, int, int) { ++n; }
};

// The area's own triangles: the prepared vertices are its own storage, so the walk hands their addresses.
void FeedOwnTriangles(CSideCollector& collector, EvaTessArea& area) {
  const std::int32_t type = area.GetEntityType();
  if (IsFedSurfaceType(type)) {
    FeedSurface(collector, &area, false);
  } else if (type == TriangulatedSurfaceType::Full) {
    // The full surface shows its triangles as a triangulated surface does.
    if (const auto* s = dynamic_cast<const EvaTriangulatedSurface*>(&area)) FeedTriangulatedSurface(collector, *s, false);
  }
}

int PartsFor(std::size_t sides, int threads) {
  return static_cast<int>(std::clamp<std::size_t>(sides / kSidesPerPart, 1, static_cast<std::size_t>(std::max(threads, 1))));
}

// [n * part / parts, n * (part + 1) / parts)
std::pair<std::size_t, std::size_t> Share(std::size_t n, int part, int parts) {
  const auto p = static_cast<std::size_t>(part), q = static_cast<std::size_t>(parts);
  return {n * p / q, n * (p + 1) / q};
}

CSides CollectSides(EvaTessArea& area, std::size_t vertexCount, int threads) {
  CSides sides;
  // A closed mesh has about two triangles per vertex, three sides each.
  const std::size_t estimate = 6 * vertexCount;
  const int parts = PartsFor(estimate, threads);
  const std::vector<std::vector<CStoredTriangleRun>> pieces =
      parts > 1 ? SplitStoredTriangles(area, static_cast<std::size_t>(parts)) : std::vector<std::vector<CStoredTriangleRun>>();
  if (pieces.size() < 2) {
    sides.records.reserve(estimate);
    sides.ends.reserve(estimate);
    CSideCollector collector(sides);
    FeedOwnTriangles(collector, area);
    return sides;
  }
  // Each piece counts its triangles, then writes its sides from the number the pieces before it end at.
  const int n = static_cast<int>(pieces.size());
  std::vector<std::size_t> firstSide(pieces.size() + 1, 0);
  RunInParts(n, [&](int piece) {
    CTriangleCount count;
    for (const CStoredTriangleRun& run : pieces[static_cast<std::size_t>(piece)]) FeedStoredTriangleRun(count, area, run);
    firstSide[static_cast<std::size_t>(piece) + 1] = 3 * count.n;
  });
  std::partial_sum(firstSide.begin(), firstSide.end(), firstSide.begin());
  sides.records.resize(firstSide.back());
  sides.ends.resize(firstSide.back());
  RunInParts(n, [&](int piece) {
    CRunSides put{sides.records.data(), sides.ends.data(), static_cast<std::int32_t>(firstSide[static_cast<std::size_t>(piece)])};
    for (const CStoredTriangleRun& run : pieces[static_cast<std::size_t>(piece)]) FeedStoredTriangleRun(put, area, run);
  });
  return sides;
}

// The sides in the stable order of their vertex pairs: counted out by the lower vertex, then each vertex's few
// sides put in order of the upper one by insertion. Parts count and place runs of the sides, each after the parts
// before it at every vertex, so the order is the one part's. A side whose vertex lies outside the array leaves the
// whole sort to the library's stable sort.
void SortByVertexPair(Scratch<HalfEdge>& records, const CVector3f* vertices, std::size_t count, int threads) {
  const auto byPair = [](const HalfEdge& x, const HalfEdge& y) {
    return x.lo != y.lo ? std::less<>()(x.lo, y.lo) : std::less<>()(x.hi, y.hi);
  };
  const auto inside = [&](const CVector3f* v) {
    return !std::less<>()(v, vertices) && std::less<>()(v, vertices + count);
  };
  if (!std::all_of(records.begin(), records.end(), [&](const HalfEdge& r) { return inside(r.lo); })) {
    std::stable_sort(records.begin(), records.end(), byPair);
    return;
  }
  const std::size_t n = records.size();
  const auto vertexOf = [&](const HalfEdge& r) { return static_cast<std::size_t>(r.lo - vertices); };
  const int parts = std::min(PartsFor(n, threads),
                             static_cast<int>(std::max<std::size_t>(1, kVertexCountBytes / (4 * std::max<std::size_t>(count, 1)))));
  // slots[part * count + v]: the part's sides at vertex v, then the place of its next one.
  Scratch<std::uint32_t> slots(static_cast<std::size_t>(parts) * count);
  Scratch<std::uint32_t> first(count + 1);
  RunInParts(parts, [&](int part) {
    std::uint32_t* own = slots.data() + static_cast<std::size_t>(part) * count;
    std::fill(own, own + count, 0u);
    const auto [lo, hi] = Share(n, part, parts);
    for (std::size_t i = lo; i < hi; ++i) ++own[vertexOf(records[i])];
  });
  // Each band of vertices totals its sides, then lays out its vertices' places part by part.
  std::vector<std::size_t> bandFirst(static_cast<std::size_t>(parts) + 1, 0);
  RunInParts(parts, [&](int band) {
    const auto [lo, hi] = Share(count, band, parts);
    std::size_t total = 0;
    for (std::size_t v = lo; v < hi; ++v)
      for (int part = 0; part < parts; ++part) total += slots[static_cast<std::size_t>(part) * count + v];
    bandFirst[static_cast<std::size_t>(band) + 1] = total;
  });
  std::partial_sum(bandFirst.begin(), bandFirst.end(), bandFirst.begin());
  RunInParts(parts, [&](int band) {
    const auto [lo, hi] = Share(count, band, parts);
    auto place = static_cast<std::uint32_t>(bandFirst[static_cast<std::size_t>(band)]);
    for (std::size_t v = lo; v < hi; ++v) {
      PollStop();
      first[v] = place;
      for (int part = 0; part < parts; ++part) {
        std::uint32_t& slot = slots[static_cast<std::size_t>(part) * count + v];
        const std::uint32_t sides = slot;
        slot = place;
        place += sides;
      }
    }
  });
  first[count] = static_cast<std::uint32_t>(n);
  Scratch<HalfEdge> sorted(n);
  RunInParts(parts, [&](int part) {
    std::uint32_t* own = slots.data() + static_cast<std::size_t>(part) * count;
    const auto [lo, hi] = Share(n, part, parts);
    for (std::size_t i = lo; i < hi; ++i) sorted[own[vertexOf(records[i])]++] = records[i];
  });
  RunInParts(parts, [&](int band) {
    const auto [lo, hi] = Share(count, band, parts);
    for (std::size_t v = lo; v < hi; ++v) {
      PollStop();
      const auto begin = sorted.begin() + static_cast<std::ptrdiff_t>(first[v]);
      const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(first[v + 1]);
      for (auto i = begin + (begin == end ? 0 : 1); i < end; ++i)
        for (auto j = i; j != begin && byPair(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
    }
  });
  records.swap(sorted);
}

CVector3d TriangleNormal(const CVector3f& a, const CVector3f& b, const CVector3f& c) {
  const CVector3d p = ToVector3d(a);
  return CrossProduct(ToVector3d(b) - p, ToVector3d(c) - p);
}


// One edge per run of sides with the same vertex pair (two at most, running the pair opposite ways: a third
// side, or a second running it the same way, starts an edge of its own), each linked through the sides' next
// numbers. Neighbours turned alike (a mesh not wound one way throughout) must keep a record each: sharing one,
// the second would overwrite the first's forward link and its triangle would be lost to every facet walk, so
// drops would go through it. Parts begin where a vertex pair begins and number their edges after
// the parts before them.
CBuiltEdgeTable PairSides(const CSides& sides, EvaTessArea& area, int threads) {
  const Scratch<HalfEdge>& records = sides.records;
  const std::size_t n = records.size();
  const auto samePair = [&](std::size_t i, std::size_t j) {
    return records[i].lo == records[j].lo && records[i].hi == records[j].hi;
  };
  const auto runLength = [&](std::size_t i) -> std::size_t {
    return i + 1 < n && samePair(i, i + 1) && records[i].forward != records[i + 1].forward ? 2 : 1;
  };
  const int parts = PartsFor(n, threads);
  std::vector<std::size_t> start(static_cast<std::size_t>(parts) + 1, n);
  for (int part = 0; part < parts; ++part) {
    std::size_t b = Share(n, part, parts).first;
    if (part > 0) b = std::max(b, start[static_cast<std::size_t>(part) - 1]);
    while (b > 0 && b < n && samePair(b - 1, b)) ++b;
    start[static_cast<std::size_t>(part)] = b;
  }
  std::vector<std::size_t> firstEdge(static_cast<std::size_t>(parts) + 1, 0);
  RunInParts(parts, [&](int part) {
    std::size_t edges = 0;
    for (std::size_t i = start[static_cast<std::size_t>(part)]; i < start[static_cast<std::size_t>(part) + 1]; i += runLength(i))
      ++edges;
    firstEdge[static_cast<std::size_t>(part) + 1] = edges;
  });
  std::partial_sum(firstEdge.begin(), firstEdge.end(), firstEdge.begin());
  const std::size_t count = firstEdge.back();

  // Each edge keeps the side numbers of its links until every edge exists.
  struct Links {
    std::int32_t forwardNext, reverseNext;
  };
  CBuiltEdgeTable table;
  SizeOnHugePages(table.edges, count, parts);
  table.flags.assign(count, 0);
  Scratch<Links> links(count);
  Scratch<std::int32_t> sideToEdge(n);
  RunInParts(parts, [&](int part) {
    std::size_t index = firstEdge[static_cast<std::size_t>(part)];
    for (std::size_t i = start[static_cast<std::size_t>(part)]; i < start[static_cast<std::size_t>(part) + 1];) {
      PollStop();
      table.edges[index] = {records[i].lo, records[i].hi, nullptr, nullptr, &area};
      Links l{-1, -1};
      const std::size_t run = runLength(i);
      for (std::size_t k = i; k < i + run; ++k) {
        (records[k].forward ? l.forwardNext : l.reverseNext) = records[k].next;
        sideToEdge[static_cast<std::size_t>(records[k].side)] = static_cast<std::int32_t>(index);
      }
      links[index] = l;
      ++index;
      i += run;
    }
  });
  RunInParts(parts, [&](int part) {
    const auto [lo, hi] = Share(count, part, parts);
    for (std::size_t e = lo; e < hi; ++e) {
      CAreaEdge& edge = table.edges[e];
      if (links[e].forwardNext >= 0) {
        const auto side = static_cast<std::size_t>(links[e].forwardNext);
        edge.nextOnForward = &table.edges[static_cast<std::size_t>(sideToEdge[side])];
        if (TriangleNormal(*edge.lo, *edge.hi, *sides.ends[side]).z < 0.0) table.flags[e] = AreaEdgeFlag::FacesDown;
      }
      if (links[e].reverseNext >= 0)
        edge.nextOnReverse = &table.edges[static_cast<std::size_t>(sideToEdge[static_cast<std::size_t>(links[e].reverseNext)])];
    }
  });
  return table;
}

}  // namespace

CBuiltEdgeTable BuildAreaEdgeTable(EvaTessArea& area, const CVector3f* vertices, std::size_t count, int threads) {
  CSides sides = CollectSides(area, count, threads);
  SortByVertexPair(sides.records, vertices, count, threads);
  return PairSides(sides, area, threads);
}
