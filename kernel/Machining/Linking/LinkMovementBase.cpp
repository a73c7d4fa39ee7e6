/*
 * Keeps the pieces of a link path in order, gives them heights and decides which moves between
 * them need dividing. Pieces enter through one insertion routine, which hands the node to the
 * virtual kind setter once it is in the list. Heights come either from dropping a cutter on the
 * surfaces or, for some pass kinds, from the levels whose region contains the point. The split
 * test uses the same level search and leaves the boundary crossings it finds in a shared member,
 * which the next test on a path with levels clears.
 */
#include "Machining/Linking/LinkMovementBase.h"

#include <algorithm>
#include <cmath>

#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Runtime/NumericHelpers.h"

// Pushes the chord's midpoint out from the centre to the radius. For a = (1,0,0), b = (0,1,0),
// centre at the origin and radius -1, the radius becomes 1 and the midpoint (0.5,0.5,0) moves to
// about (0.707,0.707,0). Where a equals b, or the chord's middle lies within 1e-4 of the centre,
// there is no direction to push in, so the point directly above or below the centre is returned.
CVector3d ArcMidPoint(const CVector3d& a, const CVector3d& c, const CVector3d& b, double radius, bool upward) {
  if (radius == -1.0) radius = std::sqrt((a - c).Dot(a - c));
  if (!(a == b)) {
    const CVector3d m = (a + b) / 2.0;
    const CVector3d d = m - c;
    const double len = std::sqrt(d.Dot(d));
    if (len >= 1e-4) return c + d * (radius / len);
  }
  return {c.x, c.y, upward ? c.z + radius : c.z - radius};
}

// The linker is dereferenced here and must not be null, while levels may be. The cutters are kept
// as pointers into the linker, which must therefore outlive the context. Any selector other than 0
// picks the link cutter.
LinkMovementContext::LinkMovementContext(const LinkSettings* linker_, const LinkLevelSet* levels_,
                                         const CStepCriteria* stepCriteria_, const LinkMovementRecord& linkInfo_,
                                         const LinkMovementBaseOptions& options_)
    : linker(linker_),
      levels(levels_),
      stepCriteria(stepCriteria_),
      linkInfo(linkInfo_),
      options(options_),
      cutterA(options_.selectorA == 0 ? &linker_->PlanCutter() : &linker_->LinkCutter()),
      cutterB(options_.selectorB == 0 ? &linker_->PlanCutter() : &linker_->LinkCutter()) {}

CLinkMovementBase::CLinkMovementBase(const LinkSettings* linker_, const LinkLevelSet* levels_,
                                     const CStepCriteria* stepCriteria_, const LinkMovementRecord& linkInfo_,
                                     const LinkMovementBaseOptions& options)
    : context_(linker_, levels_, stepCriteria_, linkInfo_, options),
      heightFromNeighbours_(options.heightFromNeighbours),
      crossings_(ThreadHeapAllocator<LinkCrossing>()) {
  // End() stands for a link not laid yet; the end points must not be read until real pieces are
  // named.
  output_.linkStart = output_.linkEnd = End();
}

// These defaults refuse every removal and leave pieces untouched, so without an override a kind
// passed to an insertion has no effect beyond letting the selector be stored.
bool CLinkMovementBase::CanRemovePiece(PiecePos) { return false; }
void CLinkMovementBase::PointAtParameter(CCutterLocation&, double) {}
bool CLinkMovementBase::IsNearEnd(const CVector2d&) { return false; }
void CLinkMovementBase::SetPieceFrom(PiecePos, const CSCutLConnect&, int) {}
void CLinkMovementBase::SetPieceKind(PiecePos, int) {}
void CLinkMovementBase::EvaluatePiece(const CVector3d&, CSCutLConnect&, int32_t, float, PiecePos, PiecePos) {}

CSCutLConnect CLinkMovementBase::PieceAt(const CVector3d& p) {
  CSCutLConnect piece;
  piece.location.tip = p;
  return piece;
}

// ---------------------------------------------------------------------------------------------------------
// List primitives

PiecePos CLinkMovementBase::InsertPiece(PiecePos before, const CSCutLConnect& piece, int kind, int32_t selector) {
  const PiecePos node = InsertNode(before, piece);
  // With Keep the piece retains the kind and selector it was copied with, and the selector
  // argument is ignored.
  if (kind != PieceKind::Keep) {
    SetPieceKind(node, kind);
    node->selector = selector;
  }
  return node;
}

void CLinkMovementBase::PushFront(const CSCutLConnect& piece, int kind, int32_t selector) {
  // Inserted as Keep so that the kind is set once, below; unlike InsertPiece, the selector is then
  // stored whatever the kind.
  const PiecePos p = InsertPiece(Begin(), piece, PieceKind::Keep, selector);
  SetPieceKind(p, kind);
  p->selector = selector;
  p->parameter = 0.0f;
}

void CLinkMovementBase::PushBack(const CSCutLConnect& piece, int kind, int32_t selector) {
  const PiecePos p = InsertPiece(End(), piece, PieceKind::Keep, selector);
  SetPieceKind(p, kind);
  p->selector = selector;
  p->parameter = 1.0f;
}

void CLinkMovementBase::ClearPieces() {
  ErasePieces(Begin(), End());
  // The old ends would otherwise still refer to nodes that have left the path.
  output_.linkStart = output_.linkEnd = End();
}

// ---------------------------------------------------------------------------------------------------------
// Heights and the split test

bool CLinkMovementBase::SecondSetHasContent(int which) const {
  return context_.linker->SecondBoxSet() != nullptr && context_.linker->SecondBoxSetCount(which) != 0;
}

// A level set without entries still counts here, unlike in HasLevels; the height then comes from a
// drop, held at or above the set's top height.
bool CLinkMovementBase::LevelMode() const {
  if (!context_.levels) return false;
  const int32_t kind = context_.linker->passKind;
  return kind == LinkPassKind::AreaClearance || kind == LinkPassKind::CoreRoughing ||
         (kind == LinkPassKind::HorizontalArea && context_.linker->passesAxiallyOffset);
}

CCutterLocation CLinkMovementBase::DropLinkCutter(const CCutterLocation& location) {
  CCutterLocation r = context_.linker->DropLinkCutterOnSurfaces(location);
  if (SecondSetHasContent(0)) {
    // The second drop starts from the height the first one reached, so the higher of the two sets
    // decides, and on a tie the first result stays with its contact.
    CDropCutterQuery query(r.tip.x, r.tip.y, r.tip.z, context_.linker->LinkCutter());
    DropCutter(query, *context_.linker->SecondBoxSet());
    if (query.z > r.tip.z) return CCutterLocation(query);
  }
  return r;
}

// Raises the piece where needed and leaves it alone otherwise; no branch lowers it.
void CLinkMovementBase::ComputeHeight(CSCutLConnect& piece, int32_t selector) {
  auto dropBySelector = [&] {
    const CCutterLocation r =
        selector == 0 ? context_.linker->DropPlanCutter(piece.location) : DropLinkCutter(piece.location);
    if (r.tip.z > piece.location.tip.z) piece.location = r;
  };
  if (!LevelMode()) {
    dropBySelector();
    return;
  }
  // The link cutter is tested with the amount by which its radius exceeds the plan cutter's: radii
  // 6 and 5 give 1. An equal or smaller one falls back to 1e-4.
  double tolerance = selector != 0 ? context_.cutterB->radius - context_.cutterA->radius : 0.0;
  if (!(tolerance > 1e-4)) tolerance = 1e-4;
  double h = 0.0;
  if (FindLevel(piece.Position(), tolerance, selector != 0, h)) {
    if (selector == 1 && SecondSetHasContent(0)) h = std::max(h, DropLinkCutter(piece.location).tip.z);
    if (h > piece.Position().z) piece.Position().z = h;
    return;
  }
  dropBySelector();
  if (double(context_.levels->topHeight) > piece.Position().z) piece.Position().z = context_.levels->topHeight;
}

// Both results are minima over the levels that contain the point and do not end below it. At z =
// 5, with containing levels 0 to 4, 4 to 8 and 8 to 12, the first is skipped and the answer is 8
// for wantHigh, otherwise 4. On failure the height is still written, so callers must check the
// return value.
bool CLinkMovementBase::FindLevel(const CVector3d& point, double tolerance, bool wantHigh, double& height) {
  const bool allLevels = SecondSetHasContent(0) || SecondSetHasContent(1);
  bool found = false;
  float lowest = 0.0f, highest = 0.0f;
  for (const LinkLevel& level : context_.levels->entries) {
    if (!(allLevels || level.fullyLinked)) continue;
    // Compared in float, so that rounding in the double z does not push a point lying on a level's
    // top above it.
    if (static_cast<float>(point.z) > level.high) continue;
    const CBox3f& box = level.region->box;
    if (point.x < box.xmin || point.x > box.xmax || point.y < box.ymin || point.y > box.ymax) continue;
    if (!(SignedDistanceToToolBoxSet({point.x, point.y}, tolerance, level.region) > 0.0)) continue;
    if (!found || level.high < highest) highest = level.high;
    if (!found || level.low < lowest) lowest = level.low;
    found = true;
  }
  if (found) {
    height = wantHigh ? highest : lowest;
    return true;
  }
  height = context_.levels->entries.empty() ? 0.0 : double(context_.levels->entries.front().low);
  return false;
}

namespace {

CToolPosition ToolPositionOf(const CSCutLConnect& piece) {
  return {piece.Position().x, piece.Position().y, piece.Position().z, piece.location.contact};
}

double PlanDistanceSquared(const CVector3d& a, const CVector3d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

// A purely vertical move is never split. The step limits decide when there are no levels, when
// neither end lies in one, or when the second set has content; otherwise region boundaries decide.
bool CLinkMovementBase::NeedsSplit(const CSCutLConnect& a, const CSCutLConnect& b) {
  const double d2 = PlanDistanceSquared(a.Position(), b.Position());
  if (d2 == 0.0) return false;
  if (!HasLevels()) return context_.stepCriteria->Exceeded(ToolPositionOf(a), ToolPositionOf(b));
  crossings_.clear();
  double ignored = 0.0;
  const bool inA = FindLevel(a.Position(), 0.01, true, ignored);
  const bool inB = FindLevel(b.Position(), 0.01, true, ignored);
  if ((!inA && !inB) || SecondSetHasContent(0))
    return context_.stepCriteria->Exceeded(ToolPositionOf(a), ToolPositionOf(b));
  if (d2 < context_.minPlanarLength * context_.minPlanarLength) return false;
  const double zLow = std::min(a.Position().z, b.Position().z);
  const CVector2d pa(a.Position().x, a.Position().y), pb(b.Position().x, b.Position().y);
  for (const LinkLevel& level : context_.levels->entries) {
    // Levels reaching the top height are tested whatever the move's height; others only if the
    // move's lower end is at most 0.001 above them.
    const float top = context_.levels->topHeight;
    if (!(level.low >= top || level.high >= top || zLow <= double(level.high) + 0.001))
      continue;
    // The region boundary crossings of the segment.
    IntervalList near = MakeIntervalList();
    HitList hits = MakeHitList();
    QueryToolBoxSetAlongSegment(&near, &hits, pa, pb, 0.01, level.region, nullptr);
    for (const CValueIndexPair& hit : hits) {
      // Crossings practically at either end are dropped, since splitting there would give a piece
      // of no length.
      if (hit.value >= 1e-7 && hit.value <= 0.9999999) crossings_.push_back({hit.value, level.low, level.high});
    }
  }
  std::sort(crossings_.begin(), crossings_.end(), [](const LinkCrossing& x, const LinkCrossing& y) {
    if (x.t != y.t) return x.t < y.t;
    if (x.low != y.low) return x.low < y.low;
    return x.high < y.high;
  });
  if (!crossings_.empty()) return true;
  // The ends may differ although no crossing was kept, for instance when the boundary runs through
  // an end; the move is then split with an empty crossing list.
  return inA != inB;
}

// On equal heights the earliest piece wins. Arc centres are not points of the path, so their
// heights do not compete; with stopAtArc the first centre ends the search and its higher neighbour
// is returned, even if an earlier piece was higher.
PiecePos CLinkMovementBase::HighestPiece(PiecePos first, PiecePos last, bool stopAtArc) {
  const PiecePos stop = AfterLast(last);
  PiecePos best = first;
  for (PiecePos p = first; p != stop && p != End(); ++p) {
    if (p->IsArcCentre()) {
      if (stopAtArc) {
        const PiecePos before = p == Begin() ? p : std::prev(p);
        const PiecePos after = std::next(p);
        if (after != End() && after->Position().z > before->Position().z) return after;
        return before;
      }
      continue;
    }
    if (p->Position().z > best->Position().z) best = p;
  }
  return best;
}
