#include "Machining/BoxSets/EvaBoxSet.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <numeric>

#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/BoxSets/BoxSetFeeder.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/StopPoll.h"
#include "Runtime/SystemQueries.h"
#include "Runtime/Memory/HugePageVector.h"
#include "Runtime/ThreadParts.h"
#include "Runtime/Memory/ThreadHeap.h"
#include "Runtime/Ids.h"

namespace {

constexpr int kAttempts = 10;
constexpr double kMaxCells = 3.2e7;
constexpr std::uint32_t kStampMask = 0x0FFFFFFFu;
// Cells between looks at the run's stop in the loops over every cell of a grid (up to kMaxCells of them).
constexpr std::size_t kCellsPerStopLook = 4096;

// Both passes of a build: each member that is empty or meets the grid's box; an area with an edge table gives its
// vertices, then its records and facets; a stock model without rotation waits in `spooled` when one is given.
template <class Sink>
void FeedBoxSetCollection(CBoxSetFeeder<Sink>& feeder, EvaBoxSet& set, CProgressScope& progress,
                          std::vector<EvaTessArea*>* spooled) {
  ForEachFedMember(
      set, &progress, [&](const CBox3f& box) { return feeder.Accept(box); },
      [&](EvaTessArea& area) {
        if (!area.Edges().empty()) {
          FeedSurface(feeder, &area, true);
          FeedEdgeTable(feeder, area, true, true);
          return;
        }
        if (spooled && area.GetEntityType() == SurfaceKind::kStockModel && area.Rotation().IsIdentity()) {
          spooled->push_back(&area);
          return;
        }
        FeedSurface(feeder, &area, false);
      });
}

float FloorOr(float floor, const std::span<const CVector3f* const> vertices) {
  return vertices.empty() ? floor : vertices.front()->z;
}

// The cell storage of a fill: entry `value` appended to the cell's range, never past the counted room.
template <class Entries, class Ranges, class T>
void Append(Entries& entries, Ranges& ranges, std::int64_t cell, const T& value) {
  CCellSpan& span = ranges[static_cast<std::size_t>(cell)];
  const std::size_t room = static_cast<std::size_t>(cell) + 1 < ranges.size()
                               ? ranges[static_cast<std::size_t>(cell) + 1].first
                               : entries.size();
  // The count pass and the fill make the same decisions; a fault there must not overwrite the next cell.
  if (span.end >= room) ThrowAtSourceLocation("machining\\EvaBoxSet", __LINE__, MessageId::GenericAlgorithmFailure);
  entries[span.end++] = value;
}

template <class Ranges>
void LayOut(Ranges& ranges, const std::vector<std::uint32_t>& counts) {
  ranges.resize(counts.size());
  std::uint32_t start = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (i % kCellsPerStopLook == 0) PollStop();
    ranges[i] = {start, start};
    start += counts[i];
  }
}

template <class Ranges>
void CheckFilled(const Ranges& ranges, const std::vector<std::uint32_t>& counts) {
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (i % kCellsPerStopLook == 0) PollStop();
    if (ranges[i].Size() != counts[i])
      ThrowAtSourceLocation("machining\\EvaBoxSet", __LINE__, MessageId::GenericAlgorithmFailure);
  }
}

}  // namespace

bool AreasWindow(const EvaBoxSet& set, double grow, CGridWindow& window) {
  CBox3f all;
  for (int i = 0; i < set.GetChildCount(); ++i) {
    const auto* area = dynamic_cast<const EvaTessArea*>(set.Child(i));
    if (!area) continue;
    if (area->AreaBox().IsEmpty()) return false;
    all.AddBox(area->AreaBox());
  }
  if (all.IsEmpty()) return false;
  window = {all.xmin - grow, all.xmax + grow, all.ymin - grow, all.ymax + grow};
  return true;
}

namespace {

// The length of [lo, hi] inside [wlo, whi].
double Overlap(double lo, double hi, double wlo, double whi) {
  return std::max(0.0, std::min(hi, whi) - std::max(lo, wlo));
}

constexpr auto Highest = [](const CBoxCellEntry& a, const CBoxCellEntry& b) { return a.height > b.height; };

// A band of the work over a grid's cells takes at least this many rows.
constexpr std::int32_t kRowsPerBand = 8;
// Below this many edge records a piece of a feed is not worth a hand-over.
constexpr std::size_t kRecordsPerPiece = std::size_t(1) << 10;
// Pieces per thread: facets differ widely in the cells they cover (a box's wall against a relief's small
// triangles), so threads take two pieces each in turn and none is left with a run of large ones. Each piece
// keeps counts and slots for every cell, which for a small mesh over a wide grid outweigh the model itself.
constexpr int kPiecesPerThread = 2;
// The pieces' per-cell arrays (counts, first and next slots of three kinds) stay within this many bytes.
constexpr std::uint64_t kPieceArrayBytes = std::uint64_t(64) << 20;

int ThreadsOf(const EvaBoxSet& set) { return set.BuildThreadCount(); }

// Bands of rows (or columns) for work over the cells alone.
int CellBands(const EvaBoxSet& set, std::int32_t lines) {
  return std::max(1, std::min(ThreadsOf(set), lines / kRowsPerBand));
}

CGridRowBand RowBand(int part, int parts, std::int32_t rows) {
  return {static_cast<std::int32_t>(std::int64_t(rows) * part / parts),
          static_cast<std::int32_t>(std::int64_t(rows) * (part + 1) / parts)};
}

// The edge records of the members a feed over `grid` takes, in feed order.
std::size_t FedRecords(EvaBoxSet& set, const BoxSetGrid& grid) {
  std::size_t records = 0;
  ForEachFedMember(
      set, nullptr, [&](const CBox3f& box) { return GridTakes(grid, box); },
      [&](EvaTessArea& area) { records += area.Edges().size(); });
  return records;
}

// The pieces a feed splits into: one per thread when several threads may walk the members (meshes, each with its
// edge table), there are records enough and the pieces' cell arrays fit.
int FeedPieces(EvaBoxSet& set, const BoxSetGrid& grid, std::size_t records) {
  const int threads = ThreadsOf(set);
  if (threads <= 1 || !FeedsStoredMeshesOnly(set)) return 1;
  for (int i = 0; i < set.GetChildCount(); ++i)
    if (const auto* area = dynamic_cast<const EvaTessArea*>(set.Child(i));
        area && area->Edges().empty() && area->VertexCount() > 0)
      return 1;
  const std::uint64_t perPiece = 9 * sizeof(std::uint32_t) * static_cast<std::uint64_t>(std::max<std::int64_t>(grid.cellCount, 1));
  const std::uint64_t fit = kPieceArrayBytes / perPiece;
  return static_cast<int>(std::max<std::uint64_t>(
      1, std::min<std::uint64_t>({static_cast<std::uint64_t>(threads) * kPiecesPerThread, fit,
                                  records / kRecordsPerPiece})));
}

// Runs piece(part) for every part below `parts` on up to the set's threads, the calling thread among them, each
// taking the next piece not yet taken; `caller` tells a piece whether it runs on the calling thread.
void RunPieces(const EvaBoxSet& set, int parts, const std::function<void(int part, bool caller)>& piece) {
  std::atomic<int> next{0};
  RunInParts(std::min(parts, ThreadsOf(set)), [&](int thread) {
    for (int part; (part = next.fetch_add(1)) < parts;) piece(part, thread == 0);
  });
}

// The bands of rows whose vertices the first pieces feed: one per thread, since each band walks every vertex.
int VertexBands(const EvaBoxSet& set, int parts) { return std::min(parts, ThreadsOf(set)); }

// Piece `part` of `parts` of both passes: the vertices of its band of rows (the first pieces only; the sort puts
// a cell's vertices in order) and its run of the members' edge records, so that every cell takes the pieces'
// entries in piece order.
// `elementRows` narrows the piece's edges and facets to those rows, and `withVertices` false leaves its vertices to
// another task of the same piece.
template <class Sink>
void FeedBoxSetPiece(EvaBoxSet& set, Sink& sink, const BoxSetGrid& grid, int part, int parts, std::size_t records,
                     CProgressScope& progress, CGridRowBand elementRows = {}, bool withVertices = true) {
  const int bands = VertexBands(set, parts);
  CBoxSetFeeder<Sink> vertices(sink, grid,
                               withVertices && part < bands ? RowBand(part, bands, grid.rows) : CGridRowBand{0, 0});
  CBoxSetFeeder<Sink> elements(sink, grid, {}, elementRows);
  const std::size_t lo = records * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
  const std::size_t hi = records * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts);
  std::size_t seen = 0;
  ForEachFedMember(
      set, &progress, [&](const CBox3f& box) { return elements.Accept(box); },
      [&](EvaTessArea& area) {
        if (withVertices && part < bands) FeedSurface(vertices, &area, true);
        const std::size_t n = area.Edges().size();
        const std::size_t first = std::clamp(lo, seen, seen + n) - seen, end = std::clamp(hi, seen, seen + n) - seen;
        FeedEdgeTableRange(elements, area, first, end, true, true);
        seen += n;
      });
}

void AddTallies(CBoxSetTallies& to, const CBoxSetTallies& from) {
  to.totalEdges += from.totalEdges;
  to.totalFacets += from.totalFacets;
  to.vertexEntries += from.vertexEntries;
  to.facetEntries += from.facetEntries;
  to.offsetFacetEntries += from.offsetFacetEntries;
  to.edgeEntries += from.edgeEntries;
}

// Where the pieces of a fill write one kind of entry: each piece's first and next slot in every cell, piece-major.
struct CPieceSlots {
  std::size_t cells = 0;
  std::vector<std::uint32_t> first, next;

  // Each cell's slots are its own, so bands of cells are laid out side by side on up to `threads` threads.
  template <class Ranges>
  void LayOut(const Ranges& ranges, const std::vector<CBoxSetPieceCounts>& pieces,
              std::vector<std::uint32_t> CBoxSetPieceCounts::*kind, int threads) {
    if (ranges.empty()) return;
    cells = ranges.size();
    first.resize(cells * pieces.size());
    next.resize(first.size());
    const auto bands = static_cast<int>(
        std::clamp<std::size_t>(cells / kCellsPerStopLook, 1, static_cast<std::size_t>(std::max(threads, 1))));
    RunInParts(bands, [&](int band) {
      const std::size_t lo = cells * static_cast<std::size_t>(band) / static_cast<std::size_t>(bands);
      const std::size_t hi = cells * static_cast<std::size_t>(band + 1) / static_cast<std::size_t>(bands);
      for (std::size_t c = lo; c < hi; ++c) {
        if ((c - lo) % kCellsPerStopLook == 0) PollStop();
        std::uint32_t slot = ranges[c].first;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
          first[p * cells + c] = next[p * cells + c] = slot;
          slot += (pieces[p].*kind)[c];
        }
      }
    });
  }
  // The slot after piece `part`'s last in `cell`.
  template <class Ranges>
  std::uint32_t End(std::size_t part, std::size_t cell, const Ranges& ranges, const std::vector<std::uint32_t>& counts) const {
    return (part + 1) * cells < first.size() ? first[(part + 1) * cells + cell] : ranges[cell].first + counts[cell];
  }
};

}  // namespace

CBoxSetCounter::CBoxSetCounter(BoxSetGrid& grid_, const float xRange[2], const float yRange[2], float width,
                               const float zRange[2], const CGridWindow* window)
    : grid(&grid_) {
  grid_.Init(xRange, yRange, width, zRange, false, window);
  const auto cells = static_cast<std::size_t>(grid_.cellCount);
  vertexCounts.assign(cells, 0);
  if (grid_.facetListFlag) facetCounts.assign(cells, 0);
  if (grid_.cutter.kind != 0) offsetFacetCounts.assign(cells, 0);
  edgeCounts.assign(cells, 0);
}

EvaBoxSet::EvaBoxSet(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth)
    : EvaSurfaceCollection(database, key, rotation, depth) {
  if (FragmentKeys().GetCount() == 0) return;
  // The stock's frame: the collection's own rotation first, then the work plane's.
  CQuaternion frame = rotation;
  if (const auto* collection = dynamic_cast<const CTessCollection*>(Entity()))
    frame = rotation * CQuaternion(CRotationAngles(collection->GetRotationA(), collection->GetRotationB(),
                                                   collection->GetRotationC()));
  attachedStock_ = MakeAttachedStockModel(database, FragmentKeys(), frame);
}

EvaBoxSet::EvaBoxSet(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                     int depth, bool releaseEntity)
    : EvaSurfaceCollection(database, key, drawType, transparentDrawType, depth, releaseEntity) {}

EvaBoxSet::~EvaBoxSet() = default;

int EvaBoxSet::BuildThreadCount() const { return buildThreads > 0 ? buildThreads : MachineThreads(); }

std::uint64_t EvaBoxSet::EstimateBytes(const CBoxSetCounter& counter, bool facetLists, bool offsetFacetLists) {
  const auto cells = static_cast<std::uint64_t>(counter.grid->cellCount);
  const std::uint64_t rangeVectors = 2 + (facetLists ? 1 : 0) + (offsetFacetLists ? 1 : 0);
  return sizeof(const CVector3f*) * static_cast<std::uint64_t>(counter.vertexEntries) +
         sizeof(CBoxCellEntry) * static_cast<std::uint64_t>(counter.facetEntries + counter.offsetFacetEntries +
                                                           counter.edgeEntries) +
         cells * (rangeVectors * sizeof(CCellSpan) + sizeof(float) + sizeof(std::array<std::int32_t, 4>) +
                  rangeVectors * sizeof(std::uint32_t));
}

std::uint64_t EvaBoxSet::AllocatedBytes() const {
  return vertexEntries_.capacity() * sizeof(const CVector3f*) +
         (facetEntries_.capacity() + offsetFacetEntries_.capacity() + edgeEntries_.capacity()) * sizeof(CBoxCellEntry) +
         (vertexRanges_.capacity() + facetRanges_.capacity() + offsetFacetRanges_.capacity() + edgeRanges_.capacity()) *
             sizeof(CCellSpan) +
         topHeights_.capacity() * sizeof(float);
}

void EvaBoxSet::Build(const float xRange[2], const float yRange[2], float margin, const float zRange[2],
                      float width, bool keepStockInCells, CProgressScope& progress) {
  const float ex[2] = {xRange[0] - margin, xRange[1] + margin};
  const float ey[2] = {yRange[0] - margin, yRange[1] + margin};
  CGridWindow window;
  const bool windowed = windowToAreas && AreasWindow(*this, 2.0 * double(margin), window);
  double w = double(ex[1]) - ex[0], h = double(ey[1]) - ey[0];
  if (windowed) {
    w = Overlap(ex[0], ex[1], window.xLo, window.xHi);
    h = Overlap(ey[0], ey[1], window.yLo, window.yHi);
  }
  const double area = w * h;
  if (area > double(width) * width * kMaxCells) width = static_cast<float>(SafeSqrt(area * 3.125e-8));
  const std::uint64_t limit = memoryCeiling > 0 ? std::min(memoryCeiling, GetMemoryBudget()) : GetMemoryBudget();
  const CThreadDatabaseBase* log = GetDatabase();

  if (!built_) {
    // The cells keep vertex addresses: an area must hold its rotated vertices itself, not have them made per use.
    for (int i = 0; i < GetChildCount(); ++i)
      if (auto* a = dynamic_cast<EvaTessArea*>(Child(i)); a && !a->Rotation().IsIdentity() && a->RotatedVertices().empty())
        a->Prepare();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      std::vector<EvaTessArea*> spooled;
      CBoxSetCounter counter(grid_, ex, ey, width, zRange, windowed ? &window : nullptr);
      CountBoxSetEntries(*this, counter, keepStockInCells ? nullptr : &spooled);
      CLogFilePtr(LogSeverity::Information, log).AppendText(u"Box width is ").AppendFloat(width);
      const std::uint64_t need = EstimateBytes(counter, grid_.facetListFlag, grid_.cutter.kind != 0);
      // Cell ranges are 32-bit offsets into each entry array.
      constexpr std::int64_t kMaxEntries = std::numeric_limits<std::uint32_t>::max();
      lastAttempt_ = {width, grid_.cellCount, need, limit};
      const bool fits = need <= limit && counter.vertexEntries <= kMaxEntries && counter.edgeEntries <= kMaxEntries &&
                        counter.facetEntries <= kMaxEntries && counter.offsetFacetEntries <= kMaxEntries;
      if (!fits) {
        CLogFilePtr(LogSeverity::Information, log)
            .AppendText(u"Box memory requirement too large ")
            .AppendFloat(static_cast<float>(double(need) * 1e-6))
            .AppendText(u" MB");
        CLogFilePtr(LogSeverity::Information, log)
            .AppendText(u"Maximum Box memory available: ")
            .AppendFloat(static_cast<float>(double(limit) * 1e-6))
            .AppendText(u" MB");
      } else {
        CLogFilePtr(LogSeverity::Information, log)
            .AppendText(u"Box memory to be used ")
            .AppendFloat(static_cast<float>(double(need) * 1e-6))
            .AppendText(u" MB");
        CLogFilePtr(LogSeverity::Information, log)
            .AppendText(u"Edge count ")
            .AppendLong(counter.edgeEntries)
            .AppendText(u" Triangle count ")
            .AppendLong(counter.facetEntries + counter.offsetFacetEntries);
        CLogFilePtr(LogSeverity::Information, log)
            .AppendText(u"total Edge count ")
            .AppendLong(counter.totalEdges)
            .AppendText(u" total Triangle count ")
            .AppendLong(counter.totalFacets);
        Fill(counter, keepStockInCells ? nullptr : &spooled, progress);
      }
      width *= 2.5f;
      if (width > std::max(w, h) || built_) break;
    }
    if (!built_) CLogFilePtr(LogSeverity::Warning, log).AppendText(u"No box set was created ");
  }
  if (attachedStock_) attachedStock_->BuildBoxes(width, margin);
}

void EvaBoxSet::Fill(const CBoxSetCounter& counter, std::vector<EvaTessArea*>* spooled, CProgressScope& progress) {
  const bool facets = grid_.facetListFlag, offsets = grid_.cutter.kind != 0;
  const int parts = std::max<int>(1, static_cast<int>(counter.pieces.size()));
  SizeOnHugePages(vertexEntries_, static_cast<std::size_t>(counter.vertexEntries), parts);
  SizeOnHugePages(facetEntries_, facets ? static_cast<std::size_t>(counter.facetEntries) : 0, parts);
  SizeOnHugePages(offsetFacetEntries_, offsets ? static_cast<std::size_t>(counter.offsetFacetEntries) : 0, parts);
  SizeOnHugePages(edgeEntries_, static_cast<std::size_t>(counter.edgeEntries), parts);
  LayOut(vertexRanges_, counter.vertexCounts);
  LayOut(facetRanges_, counter.facetCounts);
  LayOut(offsetFacetRanges_, counter.offsetFacetCounts);
  LayOut(edgeRanges_, counter.edgeCounts);
  if (spooled) spooled->clear();
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::SpoolStage, 0.8f);
    if (counter.pieces.empty()) {
      CBoxSetFeeder<EvaBoxSet> feeder(*this, grid_);
      FeedBoxSetCollection(feeder, *this, stage, spooled);
    } else {
      FillInPieces(counter, stage);
    }
  }
  if (spooled) spooledAreas_ = *spooled;
  CheckFilled(vertexRanges_, counter.vertexCounts);
  CheckFilled(facetRanges_, counter.facetCounts);
  CheckFilled(offsetFacetRanges_, counter.offsetFacetCounts);
  CheckFilled(edgeRanges_, counter.edgeCounts);
  const auto cells = static_cast<std::size_t>(grid_.cellCount);
  topHeights_.assign(cells, 0.0f);
  skipMargin_ = 0.0f;
  {
    // Each band of rows sorts its own cells.
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::SortStage, 1.0f);
    const bool reports = !stage.IsSilent();
    const auto columns = static_cast<std::size_t>(grid_.columns);
    const int parts = CellBands(*this, grid_.rows);
    RunInParts(parts, [&](int part) {
      const CGridRowBand band = RowBand(part, parts, grid_.rows);
      const std::size_t first = columns * static_cast<std::size_t>(band.first);
      const std::size_t end = columns * static_cast<std::size_t>(band.end);
      for (std::size_t i = first; i < end; ++i) {
        if (part == 0 && reports) stage.SetProgress(static_cast<float>(i) / static_cast<float>(end));
        SortCell(i);
      }
    });
  }
  built_ = true;
}

// The fill sink of one piece: vertices straight into the lists (each band of rows has its own cells), edges and
// facets into the piece's own slots of each cell.
class EvaBoxSet::CPieceFill {
public:
  static constexpr bool kComputesHeights = true;
  CPieceFill(EvaBoxSet& set, const CBoxSetCounter& counter, std::array<CPieceSlots, 3>& slots, int part)
      : set_(set), counter_(counter), slots_(slots), part_(static_cast<std::size_t>(part)) {}

  void OnVertex(const CVector3f& v, std::int64_t cell) { set_.AddVertex(v, cell); }
  void OnEdge(const CAreaEdge* record, std::int64_t cell, float height) {
    Put(set_.edgeEntries_, set_.edgeRanges_, counter_.edgeCounts, slots_[2], cell, {record, height});
  }
  void OnFacet(const CAreaEdge* record, std::int64_t cell, float height, bool isFacet) {
    if (isFacet)
      Put(set_.facetEntries_, set_.facetRanges_, counter_.facetCounts, slots_[0], cell, {record, height});
    else
      Put(set_.offsetFacetEntries_, set_.offsetFacetRanges_, counter_.offsetFacetCounts, slots_[1], cell, {record, height});
  }

private:
  template <class Entries, class Ranges>
  void Put(Entries& entries, const Ranges& ranges, const std::vector<std::uint32_t>& counts, CPieceSlots& slots,
           std::int64_t cell, const CBoxCellEntry& entry) {
    const auto c = static_cast<std::size_t>(cell);
    std::uint32_t& next = slots.next[part_ * slots.cells + c];
    // The count pass and the fill make the same decisions; a fault there must not overwrite the next piece's.
    if (next >= slots.End(part_, c, ranges, counts))
      ThrowAtSourceLocation("machining\\EvaBoxSet", __LINE__, MessageId::GenericAlgorithmFailure);
    entries[next++] = entry;
  }

  EvaBoxSet& set_;
  const CBoxSetCounter& counter_;
  std::array<CPieceSlots, 3>& slots_;
  std::size_t part_;
};

namespace {

// One task of a fill: a piece, or the rows of it one band holds.
struct CFillTask {
  int part = 0;
  CGridRowBand rows;
  bool first = true;  // the piece's first task, which feeds its vertices
};

// The fill's tasks: a piece whose entries are more than a task's share (a box's floor and walls, a few records
// over thousands of cells) is cut into bands of rows of about a share each, by its own counts per row. A cell
// takes the piece's entries from the one band that holds it, so that every cell keeps the pieces' order.
std::vector<CFillTask> FillTasks(const EvaBoxSet& set, const CBoxSetCounter& counter, const BoxSetGrid& grid) {
  const std::size_t parts = counter.pieces.size();
  const auto columns = static_cast<std::size_t>(grid.columns), rows = static_cast<std::size_t>(grid.rows);
  std::vector<std::vector<std::uint64_t>> rowEntries(parts);
  RunInParts(static_cast<int>(std::min<std::size_t>(parts, static_cast<std::size_t>(ThreadsOf(set)))), [&](int thread) {
    for (std::size_t p = static_cast<std::size_t>(thread); p < parts; p += static_cast<std::size_t>(ThreadsOf(set))) {
      const CBoxSetPieceCounts& piece = counter.pieces[p];
      std::vector<std::uint64_t>& perRow = rowEntries[p];
      perRow.assign(rows, 0);
      for (const std::vector<std::uint32_t>* kind : {&piece.facets, &piece.offsetFacets, &piece.edges})
        if (!kind->empty())
          for (std::size_t r = 0; r < rows; ++r) {
            if (r % 64 == 0) PollStop();
            for (std::size_t c = r * columns; c < (r + 1) * columns; ++c) perRow[r] += (*kind)[c];
          }
    }
  });
  std::uint64_t total = 0;
  for (const auto& perRow : rowEntries)
    for (const std::uint64_t n : perRow) total += n;
  const std::uint64_t share = std::max<std::uint64_t>(1, total / (std::uint64_t(2) * static_cast<std::uint64_t>(ThreadsOf(set))));
  std::vector<CFillTask> tasks;
  for (std::size_t p = 0; p < parts; ++p) {
    const int part = static_cast<int>(p);
    std::uint64_t entries = 0;
    for (const std::uint64_t n : rowEntries[p]) entries += n;
    if (entries <= 2 * share || rows < 2 * static_cast<std::size_t>(kRowsPerBand)) {
      tasks.push_back({part, {}, true});
      continue;
    }
    // Bands end where the piece's running count passes the next share, and hold kRowsPerBand rows at least.
    std::int32_t first = 0;
    std::uint64_t running = 0, bound = share;
    for (std::size_t r = 0; r < rows; ++r) {
      running += rowEntries[p][r];
      const auto end = static_cast<std::int32_t>(r + 1);
      if (running >= bound && end - first >= kRowsPerBand && rows - (r + 1) >= static_cast<std::size_t>(kRowsPerBand)) {
        tasks.push_back({part, {first, end}, first == 0});
        first = end;
        while (bound <= running) bound += share;
      }
    }
    tasks.push_back({part, {first, std::numeric_limits<std::int32_t>::max()}, first == 0});
  }
  return tasks;
}

}  // namespace

void EvaBoxSet::FillInPieces(const CBoxSetCounter& counter, CProgressScope& progress) {
  const int parts = static_cast<int>(counter.pieces.size());
  std::array<CPieceSlots, 3> slots;
  slots[0].LayOut(facetRanges_, counter.pieces, &CBoxSetPieceCounts::facets, ThreadsOf(*this));
  slots[1].LayOut(offsetFacetRanges_, counter.pieces, &CBoxSetPieceCounts::offsetFacets, ThreadsOf(*this));
  slots[2].LayOut(edgeRanges_, counter.pieces, &CBoxSetPieceCounts::edges, ThreadsOf(*this));
  const std::vector<CFillTask> tasks = FillTasks(*this, counter, grid_);
  const int taskCount = static_cast<int>(tasks.size());
  RunPieces(*this, taskCount, [&](int t, bool caller) {
    // The calling thread takes its tasks in rising order and reports them done so far.
    if (caller) progress.SetProgress(static_cast<float>(t) / static_cast<float>(taskCount));
    CProgressScope silent = CProgressScope::ConstructSilent();
    const CFillTask& task = tasks[static_cast<std::size_t>(t)];
    CPieceFill sink(*this, counter, slots, task.part);
    FeedBoxSetPiece(*this, sink, grid_, task.part, parts, counter.pieceRecords, silent, task.rows, task.first);
  });
  // Every piece filled its slots exactly; each cell then holds its whole count.
  const auto close = [&](auto& ranges, const std::vector<std::uint32_t>& counts, const CPieceSlots& kind) {
    for (std::size_t c = 0; c < kind.cells; ++c) {
      if (c % kCellsPerStopLook == 0) PollStop();
      for (std::size_t p = 0; p < counter.pieces.size(); ++p)
        if (kind.next[p * kind.cells + c] != kind.End(p, c, ranges, counts))
          ThrowAtSourceLocation("machining\\EvaBoxSet", __LINE__, MessageId::GenericAlgorithmFailure);
      ranges[c].end = ranges[c].first + counts[c];
    }
  };
  close(facetRanges_, counter.facetCounts, slots[0]);
  close(offsetFacetRanges_, counter.offsetFacetCounts, slots[1]);
  close(edgeRanges_, counter.edgeCounts, slots[2]);
}

void EvaBoxSet::SortCell(std::size_t cell) {
  CCellSpan& vertices = vertexRanges_[cell];
  const auto first = vertexEntries_.begin() + vertices.first, last = vertexEntries_.begin() + vertices.end;
  std::sort(first, last, [](const CVector3f* a, const CVector3f* b) {
    return a->z != b->z ? a->z > b->z : std::less<>()(a, b);
  });
  const auto kept = std::unique(first, last);
  std::fill(kept, last, nullptr);
  vertices.end = static_cast<std::uint32_t>(kept - vertexEntries_.begin());
  const auto sortRange = [](auto& entries, const CCellSpan& span) {
    std::sort(entries.begin() + span.first, entries.begin() + span.end, Highest);
  };
  if (!facetRanges_.empty()) sortRange(facetEntries_, facetRanges_[cell]);
  if (!offsetFacetRanges_.empty()) sortRange(offsetFacetEntries_, offsetFacetRanges_[cell]);
  sortRange(edgeEntries_, edgeRanges_[cell]);
  float top = FloorOr(floorHeight, CellVertices(static_cast<std::int64_t>(cell)));
  if (grid_.facetListFlag) {
    const CCellSpan& f = facetRanges_[cell];
    if (f.Size() && facetEntries_[f.first].height > top) top = facetEntries_[f.first].height;
    const CCellSpan& e = edgeRanges_[cell];
    if (e.Size() && edgeEntries_[e.first].height > top) top = edgeEntries_[e.first].height;
  }
  topHeights_[cell] = top;
}

void EvaBoxSet::AddVertex(const CVector3f& v, std::int64_t cell) { Append(vertexEntries_, vertexRanges_, cell, &v); }

void EvaBoxSet::AddEdge(const CAreaEdge* record, std::int64_t cell, float height) {
  Append(edgeEntries_, edgeRanges_, cell, CBoxCellEntry{record, height});
}

void EvaBoxSet::AddFacet(const CAreaEdge* record, std::int64_t cell, float height, bool isFacet) {
  if (isFacet)
    Append(facetEntries_, facetRanges_, cell, CBoxCellEntry{record, height});
  else
    Append(offsetFacetEntries_, offsetFacetRanges_, cell, CBoxCellEntry{record, height});
}

namespace {
template <class Entries, class Ranges>
auto CellSpan(const Entries& entries, const Ranges& ranges, std::int64_t cell) {
  using Entry = typename Entries::value_type;
  if (ranges.empty()) return std::span<const Entry>();
  const CCellSpan& s = ranges[static_cast<std::size_t>(cell)];
  return std::span<const Entry>(entries.data() + s.first, s.Size());
}
}  // namespace

std::span<const CVector3f* const> EvaBoxSet::CellVertices(std::int64_t cell) const {
  return CellSpan(vertexEntries_, vertexRanges_, cell);
}
std::span<const CBoxCellEntry> EvaBoxSet::CellFacets(std::int64_t cell) const {
  return CellSpan(facetEntries_, facetRanges_, cell);
}
std::span<const CBoxCellEntry> EvaBoxSet::CellOffsetFacets(std::int64_t cell) const {
  return CellSpan(offsetFacetEntries_, offsetFacetRanges_, cell);
}
std::span<const CBoxCellEntry> EvaBoxSet::CellEdges(std::int64_t cell) const {
  return CellSpan(edgeEntries_, edgeRanges_, cell);
}

void EvaBoxSet::ComputeSkipSpans(float margin) {
  if (!built_) return;
  skipMargin_ = margin;
  const auto cells = static_cast<std::size_t>(grid_.cellCount);
  if (skipSpans_.empty()) skipSpans_.resize(cells);
  std::fill(skipSpans_.begin(), skipSpans_.end(), std::array<std::int32_t, 4>{0, 0, 0, 0});
  // One line of n cells; cell(k) is its k-th cell's number, fwd and back the span slots. Lines are independent.
  const auto line = [&](std::vector<std::int32_t>& order, std::int32_t n, auto cell, int fwdSlot, int backSlot) {
    PollStop();
    order.resize(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Lowest first; of equal heights the later cell first.
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
      const float ta = topHeights_[cell(a)], tb = topHeights_[cell(b)];
      return ta != tb ? ta < tb : a > b;
    });
    const auto top = [&](std::int32_t k) { return topHeights_[cell(k)]; };
    const auto span = [&](std::int32_t k, int slot) -> std::int32_t& { return skipSpans_[cell(k)][slot]; };
    for (const std::int32_t k : order) {
      const double limit = double(top(k)) + margin;
      std::int32_t fwd = 1, back = 1;
      if (k + 1 < n) {
        fwd = span(k + 1, fwdSlot) + 1;
        back = std::max(span(k + 1, backSlot) - 1, 1);
      }
      if (k - 1 >= 0) {
        fwd = std::max(fwd, span(k - 1, fwdSlot) - 1);
        back = std::max(back, span(k - 1, backSlot) + 1);
      }
      while (k + fwd < n && top(k + fwd) <= limit) ++fwd;
      while (k - back >= 0 && top(k - back) <= limit) ++back;
      span(k, fwdSlot) = fwd;
      span(k, backSlot) = back;
    }
  };
  const std::int32_t nx = grid_.columns, ny = grid_.rows;
  const int parts = CellBands(*this, std::min(nx, ny));
  RunInParts(parts, [&](int part) {
    std::vector<std::int32_t> order;
    const CGridRowBand rows = RowBand(part, parts, ny);
    for (std::int32_t r = rows.first; r < rows.end; ++r)
      line(order, nx, [&](std::int32_t k) { return static_cast<std::size_t>(grid_.CellOf(k, r)); }, 0, 1);
  });
  RunInParts(parts, [&](int part) {
    std::vector<std::int32_t> order;
    const CGridRowBand columns = RowBand(part, parts, nx);
    for (std::int32_t c = columns.first; c < columns.end; ++c)
      line(order, ny, [&](std::int32_t k) { return static_cast<std::size_t>(grid_.CellOf(c, k)); }, 2, 3);
  });
}

void EvaBoxSet::NextQueryStamp() {
  ++queryStamp_;
  if ((static_cast<std::uint32_t>(queryStamp_) & ~kStampMask) == 0) return;
  queryStamp_ = 1;
  for (int i = 0; i < AreaCount(); ++i) Area(i)->ClearEdgeStamps();
}

void CountBoxSetEntries(EvaBoxSet& set, CBoxSetCounter& counter, std::vector<EvaTessArea*>* spooled) {
  const BoxSetGrid& grid = *counter.grid;
  counter.pieces.clear();
  counter.pieceRecords = FedRecords(set, grid);
  const int parts = FeedPieces(set, grid, counter.pieceRecords);
  if (parts == 1) {
    CBoxSetCountSink sink(counter);
    CBoxSetFeeder<CBoxSetCountSink> feeder(sink, grid);
    CProgressScope silent = CProgressScope::ConstructSilent();
    FeedBoxSetCollection(feeder, set, silent, spooled);
    AddTallies(counter, sink);
    return;
  }
  const auto cells = static_cast<std::size_t>(grid.cellCount);
  counter.pieces.resize(static_cast<std::size_t>(parts));
  std::vector<CBoxSetCountSink> sinks;
  sinks.reserve(static_cast<std::size_t>(parts));
  for (CBoxSetPieceCounts& piece : counter.pieces) {
    piece.facets.assign(counter.facetCounts.empty() ? 0 : cells, 0);
    piece.offsetFacets.assign(counter.offsetFacetCounts.empty() ? 0 : cells, 0);
    piece.edges.assign(cells, 0);
    sinks.emplace_back(counter, &piece);
  }
  RunPieces(set, parts, [&](int part, bool) {
    CProgressScope silent = CProgressScope::ConstructSilent();
    FeedBoxSetPiece(set, sinks[static_cast<std::size_t>(part)], grid, part, parts, counter.pieceRecords, silent);
  });
  for (const CBoxSetCountSink& sink : sinks) AddTallies(counter, sink);
  const auto add = [&](std::vector<std::uint32_t>& total, std::vector<std::uint32_t> CBoxSetPieceCounts::*kind) {
    for (std::size_t c = 0; c < total.size(); ++c) {
      if (c % kCellsPerStopLook == 0) PollStop();
      for (const CBoxSetPieceCounts& piece : counter.pieces) total[c] += (piece.*kind)[c];
    }
  };
  add(counter.facetCounts, &CBoxSetPieceCounts::facets);
  add(counter.offsetFacetCounts, &CBoxSetPieceCounts::offsetFacets);
  add(counter.edgeCounts, &CBoxSetPieceCounts::edges);
}

void RegisterBoxSetEvaluator() {
  RegisterTessEvaluator(CollectionType::Surface,
                        [](CEntityDatabase* db, const CEntityKey& key, const CQuaternion& rotation, int depth) -> EvaBase* {
                          return new EvaBoxSet(db, key, rotation, depth);
                        });
}
