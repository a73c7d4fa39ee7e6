/*
 * Indexes toolpath moves in a plan grid by walking them twice. The first walk counts the entries
 * of each cell and the points of the pool; when the bytes they need exceed the memory budget, the
 * cells are widened and the count starts over. The second walk writes into arrays allocated to
 * exactly those counts, so the counting and storing methods must agree on when a point is shared.
 * The cell ranges are then checked, sorted by height in an untagged set and tied to the visit
 * stamps before the set is marked built.
 */
#include "Machining/CutterQueries/ToolBoxSet.h"

#include <algorithm>

#include "Machining/CutterQueries/ToolBoxGridVisitors.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Exceptions.h"
#include "Runtime/StopPoll.h"
#include "Runtime/SystemQueries.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/Ids.h"

namespace {
constexpr int kInformationLine = LogSeverity::DiagnosticFlag | LogSeverity::Information;
constexpr int kWarningLine = LogSeverity::DiagnosticFlag | LogSeverity::Warning;
constexpr int kMaximumAttempts = 10;

float Megabytes(uint64_t bytes) { return static_cast<float>(static_cast<double>(bytes) * 1e-6f); }
}  // namespace

// Entries are counted per cell but points per move: a segment crossing three cells costs three
// segment entries and at most two pool points.
uint64_t ToolBoxMemoryNeed(int64_t cellCount, int64_t pointCount, int64_t segmentCount, int64_t arcCount) {
  constexpr uint64_t cellBytes = sizeof(CToolBoxCellRange<CToolBoxSegment>) + sizeof(CToolBoxCellRange<CToolBoxArc>);
  return cellBytes * static_cast<uint64_t>(cellCount) + sizeof(CToolBoxArc) * static_cast<uint64_t>(arcCount) +
         sizeof(CVector3f) * static_cast<uint64_t>(pointCount) +
         sizeof(CToolBoxSegment) * static_cast<uint64_t>(segmentCount);
}

uint64_t ToolBoxMemoryMinimum(int64_t cellCount, int64_t pointCount) {
  constexpr uint64_t cellBytes = sizeof(CToolBoxCellRange<CToolBoxSegment>) + sizeof(CToolBoxCellRange<CToolBoxArc>);
  return cellBytes * static_cast<uint64_t>(cellCount) +
         (sizeof(CVector3f) + sizeof(CToolBoxSegment)) * static_cast<uint64_t>(pointCount);
}

void CToolBoxCounter::CountSegment(const CVector3f& a, const CVector3f& b, bool, int64_t cell,
                                   CToolBoxElementSlot* slot, CVector3f*, bool reversed, int) {
  // A reversed segment is turned back, here and in StoreSegment, so that its start can match the
  // end of the move before it.
  const CVector3f& first = reversed ? b : a;
  const CVector3f& second = reversed ? a : b;
  ++segmentCount;
  ++cellSegmentCounts[cell];
  // A slot already set means a further cell of the same move, whose points are counted. Any
  // non-null value serves as the mark here; the fill stores a real address instead.
  if (*slot) return;
  // Must follow the sharing rule of AppendToPool. Segments A-B, B-C and D-E count 2 + 1 + 2 = 5
  // points. The zero test keeps the first move from matching a lastPoint that no move has set.
  pointCount += (pointCount != 0 && first == lastPoint) ? 1 : 2;
  lastPoint = second;
  *slot = this;
}

void CToolBoxCounter::CountArc(bool, const CVector3f& start, const CVector3f&, const CVector3f& end, int64_t cell,
                               CToolBoxElementSlot* slot, CVector3f*, int) {
  ++arcCount;
  ++cellArcCounts[cell];
  if (*slot) return;
  pointCount += (pointCount != 0 && start == lastPoint) ? 2 : 3;
  lastPoint = end;
  *slot = this;
}

ToolBoxSet::ToolBoxSet(CEntityDatabase* database, const CEntityKey& key, int depth) : EvaBase(database, key, depth) {}

ToolBoxSet::~ToolBoxSet() = default;

void ToolBoxSet::BuildBoxes(const CThreadDatabaseBase* log, bool keepPlanarArcs, float width, float margin) {
  if (box.count == 0) return;
  // The height range grows by 1 alone, without the margin.
  const float e = margin + 1.0f;
  const float xRange[2] = {box.xmin - e, box.xmax + e};
  const float yRange[2] = {box.ymin - e, box.ymax + e};
  const float zRange[2] = {box.zmin - 1.0f, box.zmax + 1.0f};
  if (width == -1.0f) {
    const float dx = xRange[1] - xRange[0], dy = yRange[1] - yRange[0];
    // The shorter padded side decides: 20000 by 8000 gives a width of 16, and a shorter side below
    // 5000 ends at the floor of 10.
    width = (dy < dx ? dy : dx) * 0.002f;
    if (width < 10.0f) width = 10.0f;
  }
  BuildGrid(log, xRange, yRange, zRange, width, keepPlanarArcs, CQuaternion());
}

void ToolBoxSet::BuildGrid(const CThreadDatabaseBase* log, const float xRange[2], const float yRange[2],
                           const float zRange[2], float width, bool keepPlanarArcs, const CQuaternion& rotation) {
  if (built) return;
  grid.facetListFlag = true;
  grid.smoothingFlag = false;
  const uint64_t budget = GetMemoryBudget();
  if (!log) log = GetThreadDatabase();
  // An inverted range returns without the warning at the end, which is kept for grids that did not
  // fit in memory.
  if (xRange[0] > xRange[1] || yRange[0] > yRange[1]) return;
  const float largerExtent = std::max(xRange[1] - xRange[0], yRange[1] - yRange[0]);
  for (int attempt = 0; attempt < kMaximumAttempts && !built; ++attempt) {
    // A fresh counter for each attempt, since the counts hold only for one cell width. Its
    // per-cell arrays are sized after Init, which sets the cell count.
    CToolBoxCounter counter(&grid, rotation, arcTolerance);
    grid.Init(xRange, yRange, width, zRange, keepPlanarArcs);
    // A grid over a large box has hundreds of millions of cells: filled a slice at a time, looking at the stop.
    AssignPollingStop(counter.cellSegmentCounts, static_cast<std::size_t>(grid.cellCount), 0);
    AssignPollingStop(counter.cellArcCounts, static_cast<std::size_t>(grid.cellCount), 0);
    CToolBoxCountVisitor visitor(&counter, &grid, counter.arcTolerance, zOrder);
    TraverseToolBoxSet(visitor, this, -1, rotation, false);
    const uint64_t need = ToolBoxMemoryNeed(grid.cellCount, counter.pointCount, counter.segmentCount, counter.arcCount);
    if (need <= budget) {
      FillGrid(counter, rotation);
      break;
    }
    CLogFilePtr(kInformationLine, log)
        .AppendText(u"Tool Box memory requirement too large: ")
        .AppendFloat(Megabytes(need))
        .AppendText(u" MB.");
    CLogFilePtr(kInformationLine, log)
        .AppendText(u"Maximum Tool Box memory available: ")
        .AppendFloat(Megabytes(budget))
        .AppendText(u" MB");
    if (attempt == 0) {
      const uint64_t minimum = ToolBoxMemoryMinimum(grid.cellCount, counter.pointCount);
      CLogFilePtr(kInformationLine, log)
          .AppendText(u"Tool Box memory minimum ")
          .AppendFloat(Megabytes(minimum))
          .AppendText(u" MB");
      if (minimum > budget) break;
    }
    // A width of 10 goes to 25, then 62.5; with a larger extent of 50 the loop stops there,
    // leaving the set unbuilt.
    width = width * 2.5f;
    if (width > largerExtent) break;
  }
  if (!built) CLogFilePtr(kWarningLine, log).AppendText(u"No tool box set was created - warning: very slow.");
}

void ToolBoxSet::FillGrid(const CToolBoxCounter& counts, const CQuaternion& rotation) {
  // A linker's set over tens of thousands of passes holds millions of elements: their pools are filled a slice
  // at a time too.
  AssignPollingStop(points, static_cast<size_t>(counts.pointCount), CVector3f());
  pointsUsed = 0;
  AssignPollingStop(segments, static_cast<size_t>(counts.segmentCount), CToolBoxSegment());
  AssignPollingStop(arcs, static_cast<size_t>(counts.arcCount), CToolBoxArc());
  AssignPollingStop(cellSegments, static_cast<std::size_t>(grid.cellCount), {});
  AssignPollingStop(cellArcs, static_cast<std::size_t>(grid.cellCount), {});
  CToolBoxSegment* nextSegment = segments.data();
  CToolBoxArc* nextArc = arcs.data();
  // Running sums give each cell its own stretch of the shared arrays. Counts of 2, 0 and 3 start
  // the cells at 0, 2 and 2; end equals begin until the store methods advance it.
  for (int64_t k = 0; k < grid.cellCount; ++k) {
    PollStop();
    cellSegments[k] = {nextSegment, nextSegment};
    cellArcs[k] = {nextArc, nextArc};
    nextSegment += counts.cellSegmentCounts[k];
    nextArc += counts.cellArcCounts[k];
  }
  // All ones, so the first increment hands out number 0 and the numbers index stamps directly.
  stamp = 0xFFFFFFFFu;
  CToolBoxFillVisitor visitor(this, &grid, arcTolerance, zOrder);
  TraverseToolBoxSet(visitor, this, -1, rotation, false);
  // The fill must land exactly where the count said, cell by cell.
  for (int64_t k = 0; k + 1 < grid.cellCount; ++k) {
    PollStop();
    if (cellSegments[k].end != cellSegments[k + 1].begin || cellArcs[k].end != cellArcs[k + 1].begin)
      ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::GenericAlgorithmFailure);
  }
  // The last cell has no successor to compare with, so its end is held against the end of the
  // arrays.
  if (pointsUsed != counts.pointCount || (grid.cellCount > 0 && (cellSegments.back().end != segments.data() + segments.size() ||
                                                                 cellArcs.back().end != arcs.data() + arcs.size())))
    ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::GenericAlgorithmFailure);
  ReleaseSourceAfterFill();
  // The signed cast turns the untouched start value into -1, giving no stamps when no move spans
  // cells; a last number of 4 gives five.
  AssignPollingStop(stamps, static_cast<size_t>(static_cast<int64_t>(static_cast<int32_t>(stamp)) + 1), 0);
  for (int64_t k = 0; k < grid.cellCount; ++k) {
    PollStop();
    auto& cell = cellSegments[k];
    // Tags are integers in the same bits as the height, so a tagged set keeps its walk order.
    // Sorting is possible only now: during the fill, slots point into these entries.
    if (!tagged) {
      if (zOrder == -1)
        std::sort(cell.begin, cell.end, [](const auto& a, const auto& b) { return a.key.Height() < b.key.Height(); });
      else
        std::sort(cell.begin, cell.end, [](const auto& a, const auto& b) { return a.key.Height() > b.key.Height(); });
    }
    for (CToolBoxSegment* e = cell.begin; e != cell.end; ++e)
      e->stamp = e->stampNumber == -1 ? nullptr : &stamps[e->stampNumber];
    for (CToolBoxArc* e = cellArcs[k].begin; e != cellArcs[k].end; ++e)
      e->stamp = e->stampNumber == -1 ? nullptr : &stamps[e->stampNumber];
  }
  // Differs from the zeros in stamps, so no move counts as met yet.
  stamp = 1;
  built = true;
}

namespace {
// The pool position of a new element's points; the start is shared with the previous element when equal.
template <int kPoints>
int64_t AppendToPool(std::vector<CVector3f>& pool, int64_t& used, const CVector3f (&element)[kPoints]) {
  int first = 0;
  // Relies on exact equality, as the count does. With 5 points used and a segment starting at the
  // fifth, one point is added and position 4 is returned.
  if (used > 0 && pool[used - 1] == element[0]) first = 1;
  for (int i = first; i < kPoints; ++i) pool[used++] = element[i];
  return used - kPoints;
}
}  // namespace

namespace {
// The first cell of an element puts its points into the pool; later cells share them and give the element
// its shared stamp number.
template <class Entry, int kPoints>
void StoreEntry(Entry& entry, std::vector<CVector3f>& pool, int64_t& used, uint32_t& stamp,
                CToolBoxElementSlot* slot, const CVector3f (&element)[kPoints]) {
  // The slot keeps the address of the first entry's stamp number, so the entry arrays must not be
  // reallocated during the fill.
  if (!*slot) {
    entry.points = &pool[AppendToPool(pool, used, element)];
    entry.stampNumber = -1;
    *slot = &entry.stampNumber;
    return;
  }
  int32_t& number = *static_cast<int32_t*>(*slot);
  // The second cell creates the number and writes it back into the first entry. Later cells take
  // the latest stamp and the last points of the pool, which is right only while the cells of one
  // move are stored without another move in between.
  if (number == -1) number = static_cast<int32_t>(++stamp);
  entry.stampNumber = static_cast<int32_t>(stamp);
  entry.points = &pool[used - kPoints];
}
}  // namespace

void ToolBoxSet::StoreSegment(const CVector3f& a, const CVector3f& b, bool, int64_t cell, CToolBoxElementSlot* slot,
                              CVector3f* keyPoint, bool reversed, int tag) {
  CToolBoxSegment& entry = *cellSegments[cell].end;
  const CVector3f element[2] = {reversed ? b : a, reversed ? a : b};
  StoreEntry(entry, points, pointsUsed, stamp, slot, element);
  // The key point is read only in an untagged set.
  entry.key = tagged ? CToolBoxKey::FromTag(tag) : CToolBoxKey::FromHeight(keyPoint->z);
  ++cellSegments[cell].end;
}

void ToolBoxSet::StoreArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                          int64_t cell, CToolBoxElementSlot* slot, CVector3f* keyPoint, int tag) {
  CToolBoxArc& entry = *cellArcs[cell].end;
  const CVector3f element[3] = {start, centre, end};
  StoreEntry(entry, points, pointsUsed, stamp, slot, element);
  entry.clockwise = clockwise;
  entry.key = tagged ? CToolBoxKey::FromTag(tag) : CToolBoxKey::FromHeight(keyPoint->z);
  ++cellArcs[cell].end;
}

void ToolBoxSet::NextQueryStamp() {
  ++stamp;
  // Zero is what cleared marks hold, and marks left from before the wrap would match reused
  // stamps, so both are cleared and counting resumes at 1.
  if (stamp == 0) {
    std::fill(stamps.begin(), stamps.end(), 0);
    stamp = 1;
  }
}

CCutterShape ToolBoxSet::QueryCutterShape() const {
  if (thicknessExcess < 1e-6) return cutter;
  CCutterShape shape;
  shape.radius = cutter.radius - thicknessExcess;
  shape.cornerRadius = cutter.cornerRadius;
  // The kind is chosen anew because the radius shrinks while the corner stays: radius 10, corner 7
  // and excess 3 give radius 7, a ball with flat radius 0; with corner 2 the flat radius is 5.
  shape.kind = shape.cornerRadius == 0.0 ? CCutterShape::Flat
               : shape.cornerRadius == shape.radius ? CCutterShape::Ball
                                                    : CCutterShape::CornerRadiused;
  shape.flatRadius = shape.radius - shape.cornerRadius;
  return shape;
}
