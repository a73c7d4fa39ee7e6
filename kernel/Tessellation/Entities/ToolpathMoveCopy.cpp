/*
 * Rebuilds a walked toolpath as one new polyline with its own point store, passing every point
 * through an optional rotation, the work plane and a second optional rotation. CopyFromMoves
 * drives the walk: it appends the first start, then for each valid move the arc data followed by
 * the move's end. Arcs either survive as a centre vertex with an adjusted sense or become chord
 * points, as the work plane's steps decide. The finished store and polyline are moved into the
 * entity at the end, and the boundary variant adds its own field on top.
 */
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/HelicalArc.h"
#include "Geometry/Interpolation.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/PolylineBox.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/ToolpathMoveSource.h"
#include "Tessellation/Entities/WorkPlane.h"

namespace {

constexpr std::int32_t kCopiedPolylineTag = 25;

// The growing store and polyline of the copy: every appended point gets the next vertex.
class CMoveCopyTarget {
public:
  CMoveCopyTarget(const CTessWorkPlane& workPlane, const CQuaternion* before, const CQuaternion* after)
      : workPlane_(workPlane), before_(before), after_(after) {}

  // The order is fixed: `before`, work plane, `after`. Rotations do not commute with the plane's
  // translation or mirrors, so swapping them would move the copy. A null or identity rotation is
  // skipped, and rounding to float happens once, after the last step.
  void Append(const CVector3d& p, int kind = GridVal::kPlain) {
    CVector3d q = p;
    if (before_ && !before_->IsIdentity()) q = before_->Rotate(q);
    q = workPlane_.TransformPoint(q);
    if (after_ && !after_->IsIdentity()) q = after_->Rotate(q);
    store.Append(ToVector3f(q));
    // The vertex index is the count minus one, so the point must already be in the store.
    polyline.AppendContiguous(GridVal::Make(store.Count() - 1, kind));
  }

  MsArray store;
  GridC polyline{kCopiedPolylineTag};

private:
  const CTessWorkPlane& workPlane_;
  const CQuaternion* before_;
  const CQuaternion* after_;
};

void AppendPlanarArc(CMoveCopyTarget& target, const FragMove& move, bool linearise, bool mirrored,
                     double tolerance) {
  if (!linearise) {
    // A mirrored XY orientation reverses the turn: clockwise with mirrored gives true != true,
    // hence the counterclockwise kind. The caller appends the arc's end after this centre.
    target.Append(move.centre, move.clockwise != mirrored ? GridVal::kClockwiseCentre
                                                          : GridVal::kCounterClockwiseCentre);
    return;
  }
  const CArc2d arc({move.start.x, move.start.y}, {move.centre.x, move.centre.y}, {move.end.x, move.end.y},
                   move.clockwise);
  const int k = arc.SegmentCount(tolerance);
  // Interior points only, since the start is already in the polyline and the caller appends the
  // end. With k = 4 the fractions are 0.25, 0.5 and 0.75; with k = 1 nothing is added and the arc
  // becomes one chord.
  for (int j = 1; j < k; ++j) {
    const double t = static_cast<double>(j) / k;
    const CVector2d p = arc.PointAtFraction(t);
    target.Append({p.x, p.y, LerpScalar(t, move.start.z, move.end.z)});
  }
}

void AppendVerticalArc(CMoveCopyTarget& target, const FragMove& move, bool linearise, bool flipsZ,
                       double tolerance) {
  if (!linearise) {
    target.Append(move.centre, move.verticalDirection != flipsZ ? GridVal::kVerticalCentreFlagSet
                                                                : GridVal::kVerticalCentreFlagClear);
    return;
  }
  // The cross product of the two radials is normal to the arc's plane, and the shorter turn from
  // start to end runs counterclockwise about it. Opposite radials give a zero vector, which could
  // not be normalised below.
  const CVector3d axis = CrossProduct(move.start - move.centre, move.end - move.centre);
  const double length = std::sqrt(axis.Dot(axis));
  if (length == 0.0) {
    // A half circle: its radials give no plane, so its own vertical plane and half decide the way round.
    const CVerticalArc arc(move.start, move.centre, move.end, move.verticalDirection);
    // The end angle may be smaller than the start angle; the count needs the size of the sweep,
    // while the interpolation below follows its sign.
    const int k = ArcSegmentCount(arc.radius, std::fabs(arc.endAngle - arc.startAngle), tolerance);
    for (int j = 1; j < k; ++j)
      target.Append(arc.PointAtAngle(LerpScalar(static_cast<double>(j) / k, arc.startAngle, arc.endAngle)));
    return;
  }
  const CHelicalArc arc(move.start, move.centre, move.end, move.radius, axis / length, true);
  const int k = arc.SegmentCount(tolerance);
  for (int j = 1; j < k; ++j) target.Append(arc.PointAtFraction(static_cast<double>(j) / k));
}

}  // namespace

void CTessToolpath::CopyFromMoves(CToolpathMoveSource& moves, const CEntityBase& source,
                                  const CEntityKey& workPlaneKey, double planarTolerance, double verticalTolerance,
                                  const CQuaternion* before, const CQuaternion* after) {
  const CTypedDtbObjectPtrR<CTessWorkPlane> workPlane(GetDatabase(), workPlaneKey, true);
  const CWorkPlaneTransform& transform = workPlane->transform;
  // Beyond a non-uniform scaling, tilting rotations and mirrors in non-vertical planes also take horizontal
  // arcs out of the horizontal, so every transformation that bends arcs linearises them.
  const bool linearise = transform.BendsArcs();
  // The two flip tests read single matrix terms and mean something only when no step bends arcs,
  // so both stay false when linearising.
  const bool mirrored = !linearise && transform.FlipsXY();
  const bool flipsZ = !linearise && transform.FlipsZ();
  CopyAttributesFrom(source);

  // The target keeps a reference to the work plane, so the `workPlane` pointer has to outlive it.
  CMoveCopyTarget target(*workPlane.get(), before, after);
  const CMsArrayView walked = moves.PointStore();
  if (walked.planar && source.GetTypeNumber() == CTessBoundary::kTypeNumber) {
    target.store.planar = true;
    target.store.dirX = walked.dirX;
    target.store.dirY = walked.dirY;
    target.store.offset = walked.offset;
  }

  // Leading moves without length are passed over, so that the first point comes from a real move.
  // If no move is valid, the store and polyline stay empty.
  bool more = true;
  while (!moves.CurrentMove().valid && more) more = moves.Next();
  if (moves.CurrentMove().valid) {
    target.Append(moves.CurrentMove().start);
    for (; more; more = moves.Next()) {
      const FragMove& move = moves.CurrentMove();
      if (!move.valid) continue;
      if (move.planarArc) AppendPlanarArc(target, move, linearise, mirrored, planarTolerance);
      if (move.verticalArc) AppendVerticalArc(target, move, linearise, flipsZ, verticalTolerance);
      target.Append(move.end);
    }
  }
  // The closing vertex of a closed polyline refers back to its first point.
  if (target.store.Count() > 0 && moves.ReturnsToStart()) {
    // For a triangle walked A, B, C, A the store has received four points; dropping the last
    // leaves three, and A is not stored twice.
    target.polyline.closed = true;
    target.store.RemoveLast();
  }

  // The store is replaced, whereas the polyline is added to the list and the box only grows, so
  // this expects an entity that has no geometry yet. The box is computed from the members because
  // the target has been moved from.
  points = std::move(target.store);
  polylines.push_back(std::move(target.polyline));
  CBox3f polylineBox;
  ExtendBoxByPolyline(polylineBox, points.View(), polylines.back().View());
  box.AddBox(polylineBox);
}

void CTessBoundary::CopyBoundaryFrom(CToolpathMoveSource& moves, const CEntityBase& source,
                                     const CEntityKey& workPlaneKey, double planarTolerance,
                                     double verticalTolerance, const CQuaternion* before, const CQuaternion* after) {
  // The cast comes first: a source that is not a boundary throws std::bad_cast before anything in
  // this entity has changed.
  const auto& boundary = dynamic_cast<const CTessBoundary&>(source);
  CopyFromMoves(moves, source, workPlaneKey, planarTolerance, verticalTolerance, before, after);
  perpendicular = boundary.perpendicular;
}
