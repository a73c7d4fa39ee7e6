#include "Tessellation/RawSurfaces/RawNetCleaning.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "Geometry/Polylines/TriangleStripEncoder.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogOncePerPlan.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Memory/SystemMemory.h"
#include "Tessellation/RawSurfaces/RadixSort.h"
#include "Tessellation/RawSurfaces/WorkTeam.h"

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

constexpr const char16_t* kNonManifoldWarning = u"Non combinatoric edge found!!!";

// Asks whether the cleaning is to go on, and throws when it is not: through the run's progress (a post to the
// run's status, far dearer than one step of any loop here), or, on a helper thread, through the flag its
// caller raises. Made between passes and once per block of facets.
class CStopCheck {
public:
  CStopCheck(CProgressScope* progress, const std::atomic<bool>* abandon) : progress_(progress), abandon_(abandon) {}
  void operator()() const {
    if (progress_) progress_->SetProgress(-1.0f);
    if (abandon_ && abandon_->load(std::memory_order_relaxed)) throw CRawCleaningAbandoned();
  }
  void AtBlockStart(std::size_t facet) const {
    if (facet % kFacetsPerCheck == 0) (*this)();
  }

private:
  static constexpr std::size_t kFacetsPerCheck = 1u << 15;
  CProgressScope* progress_;
  const std::atomic<bool>* abandon_;
};

// Working buffers of a megabyte and more are asked for in transparent huge pages where the system has them:
// every fresh page costs a fault, and a large one stands for 512 small ones.
template <class T>
struct CLargePageAllocator {
  using value_type = T;
  static constexpr std::size_t kLargeBytes = std::size_t(1) << 20;
  static constexpr std::size_t kHugePage = std::size_t(2) << 20;

  CLargePageAllocator() = default;
  template <class U>
  CLargePageAllocator(const CLargePageAllocator<U>&) {}

  static std::size_t MappedLength(std::size_t count) { return (count * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage; }
  T* allocate(std::size_t count) {
    if (count * sizeof(T) < kLargeBytes) return std::allocator<T>().allocate(count);
    if (count > SIZE_MAX / sizeof(T) - kHugePage) throw std::bad_alloc();
    void* mapped = mmap(nullptr, MappedLength(count), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    madvise(mapped, MappedLength(count), MADV_HUGEPAGE);
    return static_cast<T*>(mapped);
  }
  void deallocate(T* items, std::size_t count) {
    if (count * sizeof(T) < kLargeBytes) return std::allocator<T>().deallocate(items, count);
    munmap(items, MappedLength(count));
  }
  // Items made without a value are default-initialised, so plain ones are left unwritten: every buffer here
  // is filled in full, on the team's threads, before it is read, and writing it first on one thread would
  // cost a pass of its own.
  template <class U>
  void construct(U* item) {
    ::new (static_cast<void*>(item)) U;
  }
  template <class U, class... Arguments>
  void construct(U* item, Arguments&&... arguments) {
    ::new (static_cast<void*>(item)) U(std::forward<Arguments>(arguments)...);
  }
  template <class U>
  bool operator==(const CLargePageAllocator<U>&) const {
    return true;
  }
};

template <class T>
using CLargeVector = std::vector<T, CLargePageAllocator<T>>;

// The room the sorts of one cleaning move their items through, taken afresh only when a sort needs more than
// it holds: the sorts follow one another, and every fresh page costs a fault. Never filled in first: every
// pass writes each item before it reads it.
class CSortRoom {
public:
  CSortRoom() = default;
  ~CSortRoom() { Release(); }
  CSortRoom(const CSortRoom&) = delete;
  CSortRoom& operator=(const CSortRoom&) = delete;

  template <class Item>
  Item* For(std::size_t count) {
    static_assert(alignof(Item) <= alignof(std::max_align_t));
    const std::size_t bytes = std::max<std::size_t>(count * sizeof(Item), 1);
    if (bytes > bytes_) {
      Release();
      room_ = CLargePageAllocator<std::max_align_t>().allocate(Units(bytes));
      bytes_ = Units(bytes) * sizeof(std::max_align_t);
    }
    return reinterpret_cast<Item*>(room_);
  }

private:
  static std::size_t Units(std::size_t bytes) { return (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t); }
  void Release() {
    if (room_) CLargePageAllocator<std::max_align_t>().deallocate(room_, bytes_ / sizeof(std::max_align_t));
    room_ = nullptr;
    bytes_ = 0;
  }
  std::max_align_t* room_ = nullptr;
  std::size_t bytes_ = 0;
};

// A total order on floats that agrees with < on numbers, puts -0 with +0 and gives NaNs a place, so sorting
// can never meet an inconsistent comparison.
std::uint32_t OrderKey(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7FFFFFFFu) == 0) return 0x80000000u;
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

std::uint32_t OrderKeyOf(const CRawVertexRecord& record, int w) {
  return OrderKey(w == 0 ? record.point.x : w == 1 ? record.point.y : record.point.z);
}

// The steps of one cleaning, in the order they run; each leaves its result in the triangles.
class CRawNetCleaner {
public:
  CRawNetCleaner(std::vector<CVector3f>& vertices, CTessStrip& strip, CRawVertexRecord* first,
                 CRawVertexRecord* end, const CStopCheck& stopCheck, bool warnAtOnce, unsigned threads)
      : vertices_(vertices),
        strip_(strip),
        first_(first),
        recordCount_(static_cast<std::size_t>(end - first)),
        stopCheck_(stopCheck),
        warnAtOnce_(warnAtOnce),
        team_(threads) {
    counts_.triangles = static_cast<std::int32_t>(recordCount_ / 3);
  }

  CRawCleaningCounts Run() {
    MergeEqualPoints();
    stopCheck_();
    MarkDegenerateFacets();
    MarkDuplicateFacets();
    stopCheck_();
    LinkNeighbours();
    stopCheck_();
    OrientSheets();
    stopCheck_();
    EmitTriangles();
    strip_.box = StripBox(strip_, vertices_, team_);
    return counts_;
  }

private:
  // Records sorted by (x, y, z), each keeping its position in its slot; each run of equal points is one
  // output vertex, in ascending order.
  // Each part of the sorted records counts the points that start a run, then numbers its runs on from the
  // parts before it.
  void MergeEqualPoints() {
    const unsigned parts = team_.PartsFor(recordCount_);
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(recordCount_, parts, part);
      for (std::size_t i = first; i < last; ++i) first_[i].slot = static_cast<std::int32_t>(i);
    });
    RadixSort<3>(
        first_, recordCount_, [](const CRawVertexRecord& record, int w) { return OrderKeyOf(record, w); }, stopCheck_,
        team_, sortRoom_.For<CRawVertexRecord>(recordCount_));
    stopCheck_();
    const std::size_t facetCount = recordCount_ / 3;
    triangles_.resize(facetCount);
    auto startsRun = [&](std::size_t i) {
      return i == 0 || OrderKeyOf(first_[i], 0) != OrderKeyOf(first_[i - 1], 0) ||
             OrderKeyOf(first_[i], 1) != OrderKeyOf(first_[i - 1], 1) ||
             OrderKeyOf(first_[i], 2) != OrderKeyOf(first_[i - 1], 2);
    };
    std::vector<std::size_t> runsBefore(parts + 1, 0);
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(recordCount_, parts, part);
      std::size_t runs = 0;
      for (std::size_t i = first; i < last; ++i) runs += startsRun(i);
      runsBefore[part + 1] = runs;
    });
    for (unsigned part = 0; part < parts; ++part) runsBefore[part + 1] += runsBefore[part];
    // The merged points go into fresh memory the entity keeps.
    vertices_.reserve(runsBefore[parts]);
    PreferHugePages(vertices_.data(), vertices_.capacity() * sizeof(CVector3f));
    vertices_.resize(runsBefore[parts]);
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(recordCount_, parts, part);
      std::size_t next = runsBefore[part];
      for (std::size_t i = first; i < last; ++i) {
        if (startsRun(i)) vertices_[next++] = first_[i].point;
        const auto slot = static_cast<std::size_t>(first_[i].slot);
        if (slot / 3 < facetCount) triangles_[slot / 3].v[slot % 3] = static_cast<std::int32_t>(next - 1);
      }
    });
  }

  void MarkDegenerateFacets() {
    const unsigned parts = team_.PartsFor(triangles_.size());
    std::vector<std::int32_t> degenerate(parts, 0);
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(triangles_.size(), parts, part);
      for (std::size_t f = first; f < last; ++f) {
        CRawTriangle& t = triangles_[f];
        t.sorted = t.v;
        std::sort(t.sorted.begin(), t.sorted.end());
        if (t.v[0] == t.v[1] || t.v[0] == t.v[2] || t.v[1] == t.v[2]) {
          t.state = kDegenerate;
          ++degenerate[part];
        } else {
          t.state = kUnvisited;
        }
      }
    });
    for (std::int32_t n : degenerate) counts_.degenerate += n;
  }

  // Of the facets with one vertex set, the first in facet order stays.
  void MarkDuplicateFacets() {
    struct CFacetItem {
      std::array<std::int32_t, 3> sorted;
      std::int32_t facet;
    };
    CLargeVector<CFacetItem> order(triangles_.size());
    const unsigned parts = team_.PartsFor(order.size());
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(order.size(), parts, part);
      for (std::size_t f = first; f < last; ++f) order[f] = {triangles_[f].sorted, static_cast<std::int32_t>(f)};
    });
    RadixSort<3>(order.data(), order.size(),
                 [](const CFacetItem& item, int w) { return static_cast<std::uint32_t>(item.sorted[w]); }, stopCheck_,
                 team_, sortRoom_.For<CFacetItem>(order.size()));
    // Each facet stands once in the order, so the parts mark different facets.
    std::vector<std::int32_t> duplicate(parts, 0);
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(order.size(), parts, part);
      for (std::size_t i = std::max<std::size_t>(first, 1); i < last; ++i) {
        if (order[i].sorted != order[i - 1].sorted) continue;
        triangles_[static_cast<std::size_t>(order[i].facet)].state = kDuplicate;
        ++duplicate[part];
      }
    });
    for (std::int32_t n : duplicate) counts_.duplicate += n;
  }

  // An edge as (lo, hi), with its number among the edges in play (3 x the facet's rank among the facets in
  // play + the edge's corner) and in the low bit whether the facet runs it from hi to lo.
  struct CEdgeItem {
    std::uint32_t lo, hi;
    std::uint32_t edgeAndReversed;
  };

  // Facets that share an edge become neighbours; a third or later facet on an edge is kept apart.
  void LinkNeighbours() {
    // The edges of the facets still in play, in facet order: each part counts its facets, then fills its place.
    const unsigned parts = team_.PartsFor(triangles_.size());
    std::vector<std::size_t> edgesBefore(parts + 1, 0);
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(triangles_.size(), parts, part);
      std::size_t inPlay = 0;
      for (std::size_t f = first; f < last; ++f) inPlay += triangles_[f].state == kUnvisited;
      edgesBefore[part + 1] = 3 * inPlay;
    });
    for (unsigned part = 0; part < parts; ++part) edgesBefore[part + 1] += edgesBefore[part];
    CLargeVector<CEdgeItem> edges(edgesBefore[parts]);
    CLargeVector<std::int32_t> inPlay(edgesBefore[parts] / 3);
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(triangles_.size(), parts, part);
      CEdgeItem* next = edges.data() + edgesBefore[part];
      auto rank = static_cast<std::uint32_t>(edgesBefore[part] / 3);
      for (std::size_t f = first; f < last; ++f) {
        const CRawTriangle& t = triangles_[f];
        if (t.state != kUnvisited) continue;
        inPlay[rank] = static_cast<std::int32_t>(f);
        for (std::uint32_t k = 0; k < 3; ++k) {
          const auto a = static_cast<std::uint32_t>(t.v[k]), b = static_cast<std::uint32_t>(t.v[(k + 1) % 3]);
          *next++ = {std::min(a, b), std::max(a, b), (3 * rank + k) << 1 | (a > b ? 1u : 0u)};
        }
        ++rank;
      }
    });
    RadixSort<2>(edges.data(), edges.size(), [](const CEdgeItem& e, int w) { return w == 0 ? e.lo : e.hi; },
                 stopCheck_, team_, sortRoom_.For<CEdgeItem>(edges.size()));
    const unsigned scanParts = team_.PartsFor(edges.size());
    if (scanParts > 1) LinkInParts(edges, inPlay, scanParts);
    else LinkInOrder(edges, inPlay);
    if (warnAtOnce_)
      LogOncePerPlan(LogSeverity::Warning, kNonManifoldWarning, kNonManifoldWarning, counts_.nonManifoldEdges);
  }

  // Walks the sorted edges once: the first two facets on an edge are linked, later ones kept apart.
  void LinkInOrder(const CLargeVector<CEdgeItem>& edges, const CLargeVector<std::int32_t>& inPlay) {
    auto facetOf = [&](const CEdgeItem& e) { return inPlay[(e.edgeAndReversed >> 1) / 3]; };
    auto reversed = [](const CEdgeItem& e) { return (e.edgeAndReversed & 1u) != 0; };
    auto samePair = [](const CEdgeItem& a, const CEdgeItem& b) { return a.lo == b.lo && a.hi == b.hi; };
    for (std::size_t i = 0; i + 1 < edges.size();) {
      if (!samePair(edges[i + 1], edges[i])) {
        ++i;
        continue;
      }
      const bool same = reversed(edges[i]) == reversed(edges[i + 1]);
      triangles_[static_cast<std::size_t>(facetOf(edges[i]))].Link(facetOf(edges[i + 1]), same);
      triangles_[static_cast<std::size_t>(facetOf(edges[i + 1]))].Link(facetOf(edges[i]), same);
      std::size_t j = i + 2;
      for (; j < edges.size() && samePair(edges[j], edges[i]); ++j) {
        triangles_[static_cast<std::size_t>(facetOf(edges[j]))].state = kNonManifold;
        ++counts_.nonManifoldEdges;
      }
      i = j;
    }
  }

  // The same links on several threads. First each part takes the edges of whole pairs and notes, for every
  // edge, its place in the sorted list and what it met there; then each part takes whole facets and links each
  // in the order its edges stand in the list, which is the order the walk above links it in.
  void LinkInParts(const CLargeVector<CEdgeItem>& edges, const CLargeVector<std::int32_t>& inPlay, unsigned parts) {
    struct CMeeting {
      std::uint32_t place;
      std::int32_t partner;  // -1: none
      std::uint32_t sameOrExtra;  // bit 0: runs the edge the way its partner does; bit 1: third or later
    };
    // The edges are sorted by now, so the sort room is free.
    CMeeting* const meetings = sortRoom_.For<CMeeting>(edges.size());
    auto samePair = [](const CEdgeItem& a, const CEdgeItem& b) { return a.lo == b.lo && a.hi == b.hi; };
    // A part's bounds are moved on to the start of the next pair, so no pair is split.
    auto pairStart = [&](std::size_t i) {
      while (i > 0 && i < edges.size() && samePair(edges[i], edges[i - 1])) ++i;
      return i;
    };
    std::vector<std::int32_t> extra(parts, 0);
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(edges.size(), parts, part);
      const std::size_t end = pairStart(last);
      CMeeting* meeting = meetings;
      auto edgeOf = [](const CEdgeItem& e) { return e.edgeAndReversed >> 1; };
      for (std::size_t i = pairStart(first); i < end;) {
        std::size_t j = i + 1;
        while (j < end && samePair(edges[j], edges[i])) ++j;
        const std::uint32_t a = edgeOf(edges[i]);
        if (j == i + 1) {
          meeting[a] = {static_cast<std::uint32_t>(i), -1, 0};
        } else {
          const std::uint32_t b = edgeOf(edges[i + 1]);
          const std::uint32_t same = (edges[i].edgeAndReversed & 1u) == (edges[i + 1].edgeAndReversed & 1u);
          meeting[a] = {static_cast<std::uint32_t>(i), inPlay[b / 3], same};
          meeting[b] = {static_cast<std::uint32_t>(i + 1), inPlay[a / 3], same};
          for (std::size_t k = i + 2; k < j; ++k) meeting[edgeOf(edges[k])] = {static_cast<std::uint32_t>(k), -1, 2};
          extra[part] += static_cast<std::int32_t>(j - i - 2);
        }
        i = j;
      }
    });
    const unsigned facetParts = team_.PartsFor(inPlay.size());
    team_.Run(facetParts, [&](unsigned part) {
      const auto [first, last] = PartRange(inPlay.size(), facetParts, part);
      for (std::size_t r = first; r < last; ++r) {
        const CMeeting* own = meetings + 3 * r;
        std::array<const CMeeting*, 3> byPlace{own, own + 1, own + 2};
        std::sort(byPlace.begin(), byPlace.end(), [](const CMeeting* x, const CMeeting* y) { return x->place < y->place; });
        CRawTriangle& t = triangles_[static_cast<std::size_t>(inPlay[r])];
        for (const CMeeting* m : byPlace) {
          if (m->partner >= 0) t.Link(m->partner, (m->sameOrExtra & 1u) != 0);
          if (m->sameOrExtra & 2u) t.state = kNonManifold;
        }
      }
    });
    for (std::int32_t n : extra) counts_.nonManifoldEdges += n;
  }

  // Depth-first over each connected sheet: a facet follows the neighbours decided before it.
  // The walk reads neighbours' states far more often than anything else, so it keeps them a byte per facet, in
  // the sort room (free by now, and already in memory), and writes them back at the end.
  void OrientSheets() {
    const std::size_t facetCount = triangles_.size();
    std::int8_t* const states = sortRoom_.For<std::int8_t>(facetCount);
    const unsigned parts = team_.PartsFor(facetCount);
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(facetCount, parts, part);
      for (std::size_t f = first; f < last; ++f) states[f] = static_cast<std::int8_t>(triangles_[f].state);
    });
    std::vector<std::int32_t> stack;
    auto pushUnvisitedNeighbours = [&](const CRawTriangle& t) {
      for (std::int32_t n : t.neighbour)
        if (n >= 0 && states[static_cast<std::size_t>(n)] == kUnvisited) stack.push_back(n);
    };
    // One sheet may hold every facet, so the checks count the facets taken from the stack, not the seeds.
    std::size_t taken = 0;
    for (std::size_t seed = 0; seed < facetCount; ++seed) {
      if (states[seed] != kUnvisited) continue;
      states[seed] = kKept;
      pushUnvisitedNeighbours(triangles_[seed]);
      while (!stack.empty()) {
        const auto f = static_cast<std::size_t>(stack.back());
        stack.pop_back();
        stopCheck_.AtBlockStart(++taken);
        if (states[f] != kUnvisited) continue;
        const CRawTriangle& t = triangles_[f];
        bool keep = false, flip = false;
        for (int k = 0; k < 3; ++k) {
          const std::int32_t n = t.neighbour[static_cast<std::size_t>(k)];
          if (n < 0) continue;
          const std::int32_t state = states[static_cast<std::size_t>(n)];
          const bool same = t.sameDirection[static_cast<std::size_t>(k)];
          if (state == kKept) (same ? flip : keep) = true;
          else if (state == kFlipped) (same ? keep : flip) = true;
        }
        states[f] = static_cast<std::int8_t>(keep && !flip ? kKept : flip && !keep ? kFlipped : kConflicting);
        pushUnvisitedNeighbours(t);
      }
    }
    team_.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(facetCount, parts, part);
      for (std::size_t f = first; f < last; ++f) triangles_[f].state = states[f];
    });
  }

  // Oriented facets on the shared vertices, encoded in pieces side by side into the list one encoder would
  // write, then the facets kept apart on copies of their own.
  void EmitTriangles() {
    auto orientedAt = [this](std::size_t f, std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, bool& independent) {
      const CRawTriangle& t = triangles_[f];
      if (t.state != kKept && t.state != kFlipped) return false;
      a = static_cast<std::uint32_t>(t.v[0]);
      b = static_cast<std::uint32_t>(t.v[t.state == kKept ? 1 : 2]);
      c = static_cast<std::uint32_t>(t.v[t.state == kKept ? 2 : 1]);
      independent = false;
      return true;
    };
    EncodeTrianglesInPieces(&strip_.words, true, triangles_.size(), team_.PartsFor(triangles_.size()), orientedAt,
                            [this](unsigned pieces, auto&& work) { team_.Run(pieces, work); });
    // A facet kept apart has corners of its own, so it never joins the primitive before it: a fresh encoder
    // writes what the one above would have.
    TriangleStripEncoder encoder(&strip_.words, true);
    for (const CRawTriangle& t : triangles_) {
      if (t.state != kConflicting && t.state != kNonManifold) continue;
      const auto e = static_cast<std::uint32_t>(vertices_.size());
      encoder.AddTriangle(e, e + 1, e + 2);
      for (std::int32_t v : t.v) {
        const CVector3f copy = vertices_[static_cast<std::size_t>(v)];
        vertices_.push_back(copy);
      }
      ++counts_.exceptional;
    }
    encoder.Flush();
  }

  std::vector<CVector3f>& vertices_;
  CTessStrip& strip_;
  CRawVertexRecord* first_;
  std::size_t recordCount_;
  const CStopCheck& stopCheck_;
  bool warnAtOnce_;
  CWorkTeam team_;
  CSortRoom sortRoom_;
  CRawCleaningCounts counts_;
  CLargeVector<CRawTriangle> triangles_;
};

void WriteCleaningLines(const CRawCleaningCounts& counts, std::size_t recordCount, std::size_t vertexCount,
                        std::size_t wordCount) {
  CLogFilePtr(LogSeverity::Information)
      .AppendText(u"Raw bytes: ")
      .AppendUnsignedLong(static_cast<unsigned long long>(recordCount) * 12)
      .AppendText(u"    new bytes: ")
      .AppendUnsignedLong(static_cast<unsigned long long>(vertexCount) * 12 + wordCount * 4);
  CLogFilePtr(LogSeverity::Information)
      .AppendText(u"Degenerate triangles: ")
      .AppendInt(counts.degenerate)
      .AppendText(u"  Duplicate triangles: ")
      .AppendInt(counts.duplicate)
      .AppendText(u"  Exceptional triangles: ")
      .AppendInt(counts.exceptional)
      .AppendText(u" out of nTriangles: ")
      .AppendInt(counts.triangles);
}

}  // namespace

CRawCleaningCounts CleanRawTriangles(std::vector<CVector3f>& vertices, CTessStrip& strip, CRawVertexRecord* first,
                                     CRawVertexRecord* end, CProgressScope* progress, unsigned threads) {
  const CStopCheck stopCheck(progress, nullptr);
  const CRawCleaningCounts counts = CRawNetCleaner(vertices, strip, first, end, stopCheck, true, threads).Run();
  WriteCleaningLines(counts, static_cast<std::size_t>(end - first), vertices.size(), strip.words.size());
  return counts;
}

CRawCleaningCounts CleanRawTrianglesQuietly(std::vector<CVector3f>& vertices, CTessStrip& strip,
                                            CRawVertexRecord* first, CRawVertexRecord* end,
                                            const std::atomic<bool>& abandon, unsigned threads) {
  const CStopCheck stopCheck(nullptr, &abandon);
  return CRawNetCleaner(vertices, strip, first, end, stopCheck, false, threads).Run();
}

void ReportRawCleaning(const CRawCleaningCounts& counts, std::size_t recordCount, std::size_t vertexCount,
                       std::size_t wordCount) {
  // One per edge: a plan says it once, with the count.
  LogOncePerPlan(LogSeverity::Warning, kNonManifoldWarning, kNonManifoldWarning, counts.nonManifoldEdges);
  WriteCleaningLines(counts, recordCount, vertexCount, wordCount);
}
