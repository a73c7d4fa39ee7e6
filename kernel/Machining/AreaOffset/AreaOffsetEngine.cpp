// The area-offset engine's records: construction over a tool box set, the point pool, copies and recycling,
// the link reset that starts every offset.

#include "Machining/AreaOffset/AreaOffsetEngine.h"

#include <algorithm>
#include <iterator>

#include "Machining/Weave/HorizStockModelToolBox.h"
#include "Runtime/StopPoll.h"

namespace {

// A point node from the back of the pool when it has one, else a new node; placed before `position`.
CScanPointList::iterator TakePoint(CScanPointList* pool, CScanPointList& list, CScanPointList::iterator position,
                                   const CScanPoint& point, int64_t* allocations) {
  // The node is overwritten before it is moved, so whatever point it held is lost. The count rises
  // only when the pool is null or empty, and only PushPoint passes a counter.
  if (pool && !pool->empty()) {
    const auto node = std::prev(pool->end());
    *node = point;
    // Splicing relinks the node and leaves the list's other nodes in place, so iterators and
    // pointers to its points stay valid. BisectAllForAreaDetection depends on this, holding
    // iterators across many insertions.
    list.splice(position, *pool, node);
    return node;
  }
  if (allocations) ++*allocations;
  return list.insert(position, point);
}

// The list ends empty either way: with a pool the nodes move over in one step, without one they
// are freed.
void GiveBack(CScanPointList* pool, CScanPointList& points) {
  if (pool) pool->splice(pool->end(), points);
  else points.clear();
}

// A side counts as uncrossed when it has no piece, or one piece with both ends of kind 0. Two
// pieces already mean a gap between them, so their ends need no look.
bool SideHasCrossings(const CScanPieceList* side) {
  if (!side || side->empty()) return false;
  if (side->size() > 1) return true;
  return side->front().start.kind != 0 || side->front().end.kind != 0;
}

}  // namespace

// ---- pieces ----

CScanPiece& CScanPiece::operator=(const CScanPiece& o) {
  // Assigning a list from its own range is not allowed, so self-assignment must leave before the
  // points are touched.
  if (this == &o) return *this;
  regionLabel = o.regionLabel;
  start = o.start;
  end = o.end;
  points.assign(o.points.begin(), o.points.end());
  return *this;
}

// Kind 2 puts the end at the neighbour of the outermost point, and kind 3 at a stored height
// between the two; other kinds use the outermost point itself. A piece of one point is its own
// neighbour, and an empty piece gives a default location.
CCutterLocation CScanPiece::EndPoint(bool atStart) const {
  const CScanPieceEnd& e = End(atStart);
  if (points.empty()) return {};
  const auto own = atStart ? points.begin() : std::prev(points.end());
  const bool hasNeighbour = points.size() > 1;
  const auto neighbour = !hasNeighbour ? own : (atStart ? std::next(own) : std::prev(own));
  switch (e.kind) {
    case 2:
      return neighbour->location;
    case 3: {
      // With the own point at z 5, the neighbour at z 2 and a height of 3, the result takes the
      // neighbour's place with z 3. On equal heights the own point is taken.
      const bool ownLower = own->location.tip.z <= neighbour->location.tip.z;
      CCutterLocation out = ownLower ? own->location : neighbour->location;
      out.tip.z = e.height;
      out.contact = ownLower ? neighbour->location.contact : own->location.contact;
      out.contact.SetUndefined();
      return out;
    }
    default:
      return own->location;
  }
}

void CScanPiece::CopyFrom(const CScanPiece& source, CScanPointList* pool) {
  regionLabel = source.regionLabel;
  start = source.start;
  end = source.end;
  // The old nodes go back first so that the loop can draw them again. The source must therefore be
  // another piece: copying a piece from itself would empty it.
  GiveBack(pool, points);
  for (const CScanPoint& p : source.points) TakePoint(pool, points, points.end(), p, nullptr);
}

CScanPointList::iterator CScanPiece::InsertPoint(CScanPointList::iterator position, const CScanPoint& point,
                                                 CScanPointList* pool) {
  return TakePoint(pool, points, position, point, nullptr);
}

// Drops the inner points and keeps those EndPoint reads. With six points, a start of kind 2 and an
// end of kind 0, points 0, 1 and 5 remain. A piece with an end of kind 3 is left whole.
void CScanPiece::Thin(CScanPointList* pool) {
  if (start.kind == 3 || end.kind == 3 || points.size() < 3) return;
  auto first = points.begin();
  if (start.kind == 2) ++first;
  auto last = std::prev(points.end());
  if (end.kind == 2 && last != points.begin()) --last;
  // Two ends of kind 2 can meet or pass each other on a short piece: with three points both land
  // on the middle one. The range to drop would then run backwards, so nothing is removed.
  if (first == points.end() || std::distance(points.begin(), first) >= std::distance(points.begin(), last)) return;
  const auto from = std::next(first);
  if (from == last) return;
  if (pool) pool->splice(pool->end(), points, from, last);
  else points.erase(from, last);
}

// Links of ends of kind 0 are left as they are.
void CScanPieceList::ResetLinks() {
  for (CScanPiece& p : *this) {
    if (p.start.kind != 0) p.start.next = nullptr;
    if (p.end.kind != 0) p.end.next = nullptr;
  }
}

void CScanPieceList::ClearEndLinks() { ResetLinks(); }

// Appends to what the list already holds, so a caller wanting an exact copy empties it first, as
// CScanCell::CopyFrom does. Given itself as source, the loop would never reach the end.
void CScanPieceList::CopyFrom(const CScanPieceList& source, CScanPointList* pool) {
  for (const CScanPiece& s : source) {
    emplace_back();
    back().CopyFrom(s, pool);
  }
}

void CScanPieceList::Recycle(CScanPointList* pool) {
  while (!empty()) {
    // The points must leave before the piece is popped, or their nodes would be destroyed with it
    // instead of returning to the pool.
    GiveBack(pool, back().points);
    pop_back();
  }
}

// A real end gets kind 4 or kind 1, any other kind 0. Only ends of kind 1 have their point marked
// outside: with a real start, an unreal end and kind4Ends false, the start is marked and the end
// is not.
void CScanPieceList::AddPiece(const CCutterLocation& startPoint, bool startReal, const CCutterLocation& endPoint,
                              bool endReal, bool kind4Ends, CScanPointList* pool) {
  emplace_back();
  CScanPiece& piece = back();
  CScanPoint a{startPoint, 0.0f}, b{endPoint, 0.0f};
  if (!kind4Ends && startReal) MarkOutside(a.location);
  if (!kind4Ends && endReal) MarkOutside(b.location);
  TakePoint(pool, piece.points, piece.points.end(), a, nullptr);
  TakePoint(pool, piece.points, piece.points.end(), b, nullptr);
  piece.start.kind = startReal ? (kind4Ends ? 4 : 1) : 0;
  piece.end.kind = endReal ? (kind4Ends ? 4 : 1) : 0;
  piece.start.next = piece.end.next = nullptr;
}

void CScanPieceList::PromoteOutsideEnds() {
  for (CScanPiece& p : *this) {
    if (p.points.empty()) continue;
    // Ends that already have kind 1, 2 or 3 keep it; only kinds 0 and 4 give way to the outside
    // mark.
    if (IsOutside(p.points.front().location) && (p.start.kind == 0 || p.start.kind == 4)) p.start.MakeReal(1);
    if (IsOutside(p.points.back().location) && (p.end.kind == 0 || p.end.kind == 4)) p.end.MakeReal(1);
  }
}

// ---- cells ----

bool CScanCell::HasPieces() const {
  if (!topEdge.empty() || !rightEdge.empty()) return true;
  for (const CSplitLine& l : splitLines)
    if (!l.pieces.empty()) return true;
  return false;
}

// Both CopyFrom and TakeFrom rely on this for everything but pieces and split lines, so a scalar
// added to the cell has to be added here too.
void CScanCell::CopyScalars(const CScanCell& source) {
  column = source.column;
  row = source.row;
  bottomFlag = source.bottomFlag;
  corner = source.corner;
  cornerValue = source.cornerValue;
  cornerComputed = source.cornerComputed;
  xSplitCount = source.xSplitCount;
}

void CScanCell::CopyFrom(const CScanCell& source, CScanPointList* pool) {
  // The edge copies below append, so the cell must be empty first. The source must be a different
  // cell, since its pieces would be gone before they were copied.
  RecyclePieces(pool);
  CopyScalars(source);
  topEdge.CopyFrom(source.topEdge, pool);
  rightEdge.CopyFrom(source.rightEdge, pool);
  splitLines.resize(source.splitLines.size());
  for (size_t k = 0; k < splitLines.size(); ++k) {
    splitLines[k].coordinate = source.splitLines[k].coordinate;
    splitLines[k].pieces.CopyFrom(source.splitLines[k].pieces, pool);
  }
}

void CScanCell::TakeFrom(CScanCell& source) {
  CopyScalars(source);
  // Pieces move without being copied, and the source's edges end empty. BuildCellsFromWeave
  // therefore reads the row's top edges for the next row's bottom flags before storing it.
  topEdge.splice(topEdge.end(), source.topEdge);
  rightEdge.splice(rightEdge.end(), source.rightEdge);
  splitLines.swap(source.splitLines);
}

void CScanCell::RecyclePieces(CScanPointList* pool) {
  topEdge.Recycle(pool);
  rightEdge.Recycle(pool);
  for (CSplitLine& l : splitLines) l.pieces.Recycle(pool);
  splitLines.clear();
}

// ---- parameters ----

COffsetParameters COffsetParameters::ForOffset(double offset, double weaveStep, double endpointOffsetTolerance,
                                               double minHorizontalStep, double maxVerticalStep) {
  COffsetParameters p;
  p.offset = offset;
  // With offset 3 and weave step 0.5 the cap is 6 and the reach 7. For a zero or negative offset
  // both come to twice the weave step, here 1, so the cap does not collapse to zero.
  p.distanceCap = 2.0 * offset > 0.0 ? 2.0 * offset : 2.0 * (weaveStep + std::max(offset, 0.0));
  p.cellReach = 2.0 * (weaveStep + std::max(offset, 0.0));
  p.endpointOffsetTolerance = endpointOffsetTolerance;
  p.minHorizontalStep = minHorizontalStep;
  p.maxVerticalStep = maxVerticalStep;
  return p;
}

// The result is above zero whatever the settings, which bisection needs in order to end:
// MidpointToProbe splits no pair closer than this step and keeps each midpoint at least half a
// step from both neighbours.
double COffsetParameters::MinStep() const {
  if (minHorizontalStep > 0.0) return minHorizontalStep;
  const double tolerance = mode ? endpointTolerance : endpointOffsetTolerance;
  return tolerance > 0.0 ? tolerance : 1e-5;
}

// ---- engine ----

CAreaOffsetEngine::CAreaOffsetEngine() = default;

// The cells' points go back to the pool here, so a pool that was given must outlive the engine.
CAreaOffsetEngine::~CAreaOffsetEngine() {
  for (CScanCellList& row : rows)
    for (CScanCell& cell : row) cell.RecyclePieces(pointPool);
}

void CAreaOffsetEngine::ConstructEmpty(CAreaOffsetEngine& engine) {
  engine.step = 0.0f;
  engine.weave = CWeave::ConstructEmpty();
  engine.plan = nullptr;
  engine.runContext = nullptr;
  engine.pointPool = nullptr;
  engine.areaDetectMode = false;
  engine.detectedRowCover = CWeaveFibreSet();
  engine.rows.clear();
  engine.passPoints = WorkMsArray();
  engine.passPolylines.clear();
  engine.referenceSet = EvaluatorHolder<ToolBoxSet>();
  engine.offsetCount = 0;
  engine.toolpathKeys = EntityList();
  engine.cellCount = 0;
  engine.weightedCellCount = 0.0;
}

void CAreaOffsetEngine::ConstructOverToolBoxSet(CScanPointList* pool, float stepIn, float fillOffset,
                                                float extraMargin, CAreaOffsetPlan* planIn, ToolBoxSet& set,
                                                const std::vector<EvaluatorHolder<ToolBoxSet>>* references) {
  step = stepIn;
  const float margin = stepIn + fillOffset + extraMargin + 1.0f;
  weave.ConstructOverBox(set, margin, stepIn);
  plan = planIn;
  pointPool = pool;
  areaDetectMode = false;
  detectedRowCover = CWeaveFibreSet();
  rows.clear();
  offsetCount = 0;
  cellCount = 0;
  weightedCellCount = 0.0;

  const bool haveReferences = references && !references->empty();
  // The box grows by the step, plus the first reference's cutter radius when there are references.
  // The test above covers both a null and an empty list, so element 0 exists here.
  const float t = stepIn + (haveReferences ? static_cast<float>((*references)[0]->cutter.radius) : 0.0f);
  CBox3f box;
  box.count = 6;
  box.xmin = weave.families[0].spreadLo - t;
  box.xmax = weave.families[0].spreadHi + t;
  box.ymin = weave.families[1].spreadLo - t;
  box.ymax = weave.families[1].spreadHi + t;
  box.zmin = box.zmax = 0.0f;
  weave.box = box;

  weave.FillFromToolBoxSet(set, fillOffset, fillOffset != 0.0f ? 1 : 0, false, nullptr);

  if (haveReferences) {
    CWeave other = CWeave::ConstructEmpty();
    // The second weave takes over the first one's setup so that their fibre families can be
    // combined one with the other below.
    other.CopySetup(weave);
    for (const EvaluatorHolder<ToolBoxSet>& holder : *references) {
      ToolBoxSet& reference = *holder;
      other.cutter = CCutterShape(reference.cutter.radius + stepIn, 0.0);
      if (reference.box.count != 0) {
        other.zLevel = reference.box.zmin - 10.0;
        other.box.zmin = reference.box.zmin - 10.0f;
        other.box.zmax = reference.box.zmax + 10.0f;
        WeaveToolBoxSet(other, &reference, -1);
      }
    }
    // Inverting both, uniting and inverting back keeps only what both cover: a fibre covered from
    // 0 to 10 by the set and from 4 to 20 by the references keeps 4 to 10.
    weave.Invert(false);
    other.Invert(false);
    for (int f = 0; f < 2; ++f) weave.families[f].UniteWith(other.families[f]);
    weave.Invert(false);
  }
  weave.Repair(true);
  if (plan) weave.zLevel = plan->ModelFloor() - 10.0;
}

size_t CAreaOffsetEngine::StoredCellCount() const {
  size_t n = 0;
  for (const CScanCellList& r : rows) n += r.size();
  return n;
}

// Returns the new node's position, which the level-by-level bisection uses as the shared end of
// the two new gaps.
CScanPointList::iterator CAreaOffsetEngine::PushPoint(CScanPointList& list, CScanPointList::iterator position,
                                                      const CScanPoint& p) {
  return TakePoint(pointPool, list, position, p, &pointAllocations);
}

void CAreaOffsetEngine::RecyclePoints(CScanPointList& points) { GiveBack(pointPool, points); }

CScanPoint CAreaOffsetEngine::MakePoint(const CCutterLocation& c, float value) const { return {c, value}; }

void CAreaOffsetEngine::EnsureCornerContact(CCutterLocation& contact, bool& computed, const CVector2d& point) {
  // Without a plan the flag stays false, so a later call can still make the drop; once made, it is
  // not repeated.
  if (computed || !plan) return;
  contact = plan->DropCutterAt(point);
  ++dropCount;
  computed = true;
}

// Walks each row together with the row below it, both sorted by column, and carries the covered
// state across columns that have no cell. Outside area detection the returned count also includes
// uncrossed cells lying inside.
int32_t CAreaOffsetEngine::Reset() {
  const int m = ColumnCount();
  int32_t stored = 0, insideEmpty = 0, outsideEmpty = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    CScanCellList& row = rows[i];
    CScanCellList* below = i > 0 ? &rows[i - 1] : nullptr;
    bool inside = areaDetectMode;
    auto c = row.begin();
    auto b = below ? below->begin() : row.end();
    const auto bEnd = below ? below->end() : row.end();
    CScanCell* previous = nullptr;
    int j = 0;
    while (j < m) {
      PollStop();
      CScanCell* C = (c != row.end() && c->column == j) ? &*c : nullptr;
      while (below && b != bEnd && b->column < j) ++b;
      CScanCell* B = (below && b != bEnd && b->column == j) ? &*b : nullptr;
      CScanCell* L = (previous && previous->column == j - 1) ? previous : nullptr;
      // A last top piece ending with kind 0 runs up to the corner, so the columns that follow
      // start out as inside until another top edge says otherwise.
      if (C && !C->topEdge.empty()) inside = C->topEdge.back().end.kind == 0;
      const bool crossings = SideHasCrossings(C ? &C->topEdge : nullptr) ||
                             SideHasCrossings(C ? &C->rightEdge : nullptr) ||
                             SideHasCrossings(B ? &B->topEdge : nullptr) || SideHasCrossings(L ? &L->rightEdge : nullptr);
      // Skipping the link reset loses nothing here: an uncrossed cell without split lines has only
      // ends of kind 0, which ResetLinks would pass over.
      if (!crossings && (!C || C->splitLines.empty())) {
        (inside ? insideEmpty : outsideEmpty) += 1;
      } else if (C) {
        ++stored;
        C->topEdge.ResetLinks();
        C->rightEdge.ResetLinks();
        for (CSplitLine& l : C->splitLines) l.pieces.ResetLinks();
      }
      if (C) {
        previous = C;
        ++c;
        ++j;
        continue;
      }
      int nextColumn = m;
      if (c != row.end()) nextColumn = std::min(nextColumn, c->column);
      if (below) {
        auto bn = b;
        while (bn != bEnd && bn->column <= j) ++bn;
        if (bn != bEnd) nextColumn = std::min(nextColumn, bn->column);
      }
      // Jumps over columns stored in neither row. From column 3 with the next stored at 8, columns
      // 4 to 7 add 4 to the current state's count and the walk resumes at 8.
      if (nextColumn > j + 1) (inside ? insideEmpty : outsideEmpty) += nextColumn - j - 1;
      j = std::max(nextColumn, j + 1);
    }
  }
  (void)outsideEmpty;
  return areaDetectMode ? stored : stored + insideEmpty;
}

// The cells and their scalars stay in the rows; only their pieces and split lines go.
void CAreaOffsetEngine::RecycleAllPieces() {
  for (CScanCellList& row : rows)
    for (CScanCell& cell : row) cell.RecyclePieces(pointPool);
}
