/*
 * Does the arithmetic for positions on a polyline of vertex words, where a move is named by its
 * end word and an arc has its centre word just before that. ShapeOfMove finds the start and kind
 * of the move; from these the methods measure how far along it a point lies, or pull the point
 * onto it. The order of two positions rests on the id, then that fraction, then the kind. Ids
 * should be normalised before they are compared, since 0 and the first move's end id are different
 * numbers for the same move.
 */
#include "Machining/Toolpaths/ToolpathFragEnd.h"

#include <cmath>

#include "Database/Archive/EntityArchive.h"
#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Interpolation.h"
#include "Geometry/Curves/Segment.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr float kArcEndSnap = 0.0003f;

double ClampUnit(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

struct MoveShape {
  int kind = GridVal::kPlain;  // of the word before the end
  int startPosition = 0;
};

// The move ending at position id; a centre word needs a start before it, else the move is read as straight.
MoveShape ShapeOfMove(CGridCCursor& cursor, int id) {
  MoveShape shape;
  if (id < 1) return shape;
  const CGridVal before = cursor.GetVertex(id - 1);
  // For words start, centre, end, line end, id 2 finds the centre at 1 and starts at 0, while id 3
  // finds a plain word at 2 and starts there.
  if (IsCentreWord(before) && id >= 2) {
    shape.kind = GridVal::Kind(before);
    shape.startPosition = id - 2;
  } else {
    shape.startPosition = id - 1;
  }
  return shape;
}

// Callers must have found a centre word through ShapeOfMove, which guarantees an id of at least 2.
// The heights are dropped, so the arc is the move seen in XY.
CArc2d PlanarArcOfMove(const CMsArrayView& points, CGridCCursor& cursor, int id, int kind) {
  const CVector3d s = VertexPoint(points, cursor, id - 2), c = VertexPoint(points, cursor, id - 1),
                  e = VertexPoint(points, cursor, id);
  return CArc2d({s.x, s.y}, {c.x, c.y}, {e.x, e.y}, kind == GridVal::kClockwiseCentre);
}

}  // namespace

// Tests a single bit shared by the centre kinds; planar and vertical arcs are told apart by the
// GridVal tests.
bool IsCentreWord(CGridVal word) { return (word & (1u << 26)) != 0; }

CVector3d VertexPoint(const CMsArrayView& points, CGridCCursor& cursor, int r) {
  const int index = GridVal::Index(cursor.GetVertex(r));
  // A vertex naming a point the store lacks is damage: nothing is read past the store.
  if (index >= points.Count()) ThrowAtSourceLocation("Machining\\ToolpathFragEnd", __LINE__, MessageId::BadInputData);
  return ToVector3d(points.Get(index));
}

bool CToolpathFragEnd::Equals(const CToolpathFragEnd& other) const {
  // The sum is 1 for the pair 0 and 1. When the first move is an arc, its normalised id is 2,
  // which does not match 0. Points are compared exactly, without a tolerance.
  const bool sameMove = id == other.id || id + other.id == 1;
  return sameMove && point == other.point && kind == other.kind;
}

void CToolpathFragEnd::NormaliseId(CGridCCursor& cursor) {
  if (id != 0) return;
  // The count is tested first, so that word 1 is not read from a polyline too short to have it.
  id = cursor.Count() > 1 && IsCentreWord(cursor.GetVertex(1)) ? 2 : 1;
}

double CToolpathFragEnd::ParameterInMove(const CMsArrayView& points, CGridCCursor& cursor, bool clamp) const {
  const MoveShape shape = ShapeOfMove(cursor, id);
  if (id < 1) return 0.0;
  double t;
  // The GridVal tests take a whole word, so one is built from the kind with an index of 0 that is
  // not used.
  if (GridVal::IsPlanarArcCentre(GridVal::Make(0, shape.kind))) {
    const CVector3d centre = VertexPoint(points, cursor, id - 1), end = VertexPoint(points, cursor, id);
    if (centre == end) {
      // A degenerate arc is measured along its chord, so no zero radius divides.
      t = CSegment3d(VertexPoint(points, cursor, id - 2), end).ProjectParameter(point);
    } else {
      t = PlanarArcOfMove(points, cursor, id, shape.kind).FractionOf({point.x, point.y});
    }
  } else if (GridVal::IsVerticalArcCentre(GridVal::Make(0, shape.kind))) {
    // Returns directly because the clamp choice is passed on to the helper.
    return VerticalArcFraction(VertexPoint(points, cursor, id - 2), VertexPoint(points, cursor, id - 1),
                               VertexPoint(points, cursor, id), shape.kind == GridVal::kVerticalCentreFlagSet, point,
                               clamp);
  } else {
    t = CSegment3d(VertexPoint(points, cursor, shape.startPosition), VertexPoint(points, cursor, id))
            .ProjectParameter(point);
  }
  return clamp ? ClampUnit(t) : t;
}

void CToolpathFragEnd::SnapToMove(const CMsArrayView& points, CGridCCursor& cursor) {
  if (id < 1) return;
  const MoveShape shape = ShapeOfMove(cursor, id);
  if (GridVal::IsPlanarArcCentre(GridVal::Make(0, shape.kind))) {
    const CArc2d arc = PlanarArcOfMove(points, cursor, id, shape.kind);
    const double t = ClampUnit(arc.FractionOf({point.x, point.y}));
    const CVector2d p = arc.PointAtFraction(t);
    // The arc is flat, so the height is interpolated from the end vertices by the same fraction:
    // from z 0 to z 4, a fraction of 0.25 gives 1.
    point = {p.x, p.y, LerpScalar(t, VertexPoint(points, cursor, id - 2).z, VertexPoint(points, cursor, id).z)};
  } else if (GridVal::IsVerticalArcCentre(GridVal::Make(0, shape.kind))) {
    const CVector3d s = VertexPoint(points, cursor, id - 2), c = VertexPoint(points, cursor, id - 1),
                    e = VertexPoint(points, cursor, id);
    const bool upper = shape.kind == GridVal::kVerticalCentreFlagSet;
    // Clamping keeps the fraction between 0 and 1, and so the angle between the arc's start and
    // end angles.
    const double t = VerticalArcFraction(s, c, e, upper, point, true);
    const CVerticalArc arc(s, c, e, upper);
    point = arc.PointAtAngle(LerpScalar(t, arc.startAngle, arc.endAngle));
  } else {
    const CVector3d s = VertexPoint(points, cursor, shape.startPosition), e = VertexPoint(points, cursor, id);
    const double t = ClampUnit(CSegment3d(s, e).ProjectParameter(point));
    point = s + (e - s) * t;
  }
}

bool CToolpathFragEnd::IsNotAfter(const CMsArrayView& points, CGridCCursor& cursor, const CToolpathFragEnd& a,
                                  const CToolpathFragEnd& b) {
  // Ids are compared as they stand, so the end of move 2 comes before the start of move 3 even
  // where the two points coincide.
  if (a.id < b.id) return true;
  if (a.id > b.id) return false;
  // With clamping, points that project past the same end of a move count as level, and the kind
  // decides.
  const double pa = a.ParameterInMove(points, cursor, true), pb = b.ParameterInMove(points, cursor, true);
  if (pa < pb) return true;
  if (pa != pb) return false;
  // At one place Opens comes before Interior and Interior before Closes, so Closes against Opens
  // gives false. Unset is level only with itself.
  return a.kind == b.kind || (a.kind == FragEndKind::Opens && (b.kind == FragEndKind::Interior || b.kind == FragEndKind::Closes)) ||
         (a.kind == FragEndKind::Interior && b.kind == FragEndKind::Closes);
}

bool CToolpathFragEnd::NeedsWrap(const CMsArrayView& points, CGridCCursor& cursor, const CToolpathFragEnd& a,
                                 const CToolpathFragEnd& b, bool mayWrap) {
  if (!mayWrap) return false;
  // At different places the way wraps when b comes first, as from id 5 to id 2. At the same place,
  // differing kinds such as Opens and Closes mean a full round, and equal kinds mean no way at
  // all.
  if (a.id != b.id || !(a.point == b.point)) return !IsNotAfter(points, cursor, a, b);
  return a.kind != b.kind;
}

void CToolpathFragEnd::Write(EntityArchive& archive) const {
  archive.WriteInt(id).WriteDouble(point.x).WriteDouble(point.y).WriteDouble(point.z).WriteInt(kind);
}

void CToolpathFragEnd::Read(EntityArchive& archive) {
  // The kind is stored last, so both layouts share the reading of the fields before it.
  ReadWithoutKind(archive);
  archive.ReadInt(kind);
}

void CToolpathFragEnd::ReadWithoutKind(EntityArchive& archive) {
  archive.ReadInt(id).ReadDouble(point.x).ReadDouble(point.y).ReadDouble(point.z);
}

SubpathPosition ReadSubpathPosition(EntityArchive& archive) {
  SubpathPosition position;
  archive.ReadInt(position.subpath);
  position.end.Read(archive);
  return position;
}

void SnapEndToArcEnds(const CMsArrayView& points, CGridCCursor& cursor, CToolpathFragEnd& end) {
  // Lines and vertical arcs are left alone. The id test also protects the reads at id - 1 and id -
  // 2.
  if (end.id < 2 || !GridVal::IsPlanarArcCentre(cursor.GetVertex(end.id - 1))) return;
  const CVector3d s = VertexPoint(points, cursor, end.id - 2), e = VertexPoint(points, cursor, end.id);
  const auto near = [&](const CVector3d& q) {
    const CVector3d d = end.point - q;
    return std::sqrt(d.Dot(d)) < kArcEndSnap;
  };
  // Only the point moves, not the id: an end snapped to the start vertex still belongs to this
  // arc, at its beginning. If both vertices are near, the start wins.
  if (near(s)) {
    end.point = s;
  } else if (near(e)) {
    end.point = e;
  }
}
