/*
 * Grows a float box by points, boxes and arcs, and answers distance and overlap queries against
 * it. `count` decides how the box grows: the first point or box sets the bounds, later ones widen
 * them, and merging adds the counts. Both distance functions class a coordinate as below, within
 * or above its range and pack the classes into one number that selects the formula. The queries
 * read the bounds without testing `count`.
 */
#include "Geometry/Box3f.h"

#include <cmath>

#include "Geometry/DiamondAngles.h"
#include "Runtime/Exceptions.h"

namespace {

// Region classes of one coordinate against its range; a not-a-number coordinate is below.
constexpr int kBelow = 1, kWithin = 2, kAbove = 3;

// Both bounds count as within, so a point on a face is at distance 0. The negated >= is what sends
// a not-a-number value to the first return.
int ClassOf(float value, float lo, float hi) {
  if (!(value >= lo)) return kBelow;
  return value <= hi ? kWithin : kAbove;
}

double Square(double v) { return v * v; }

}  // namespace

// The count is 2 even for equal points: it counts additions, not distinct positions.
CBox3f::CBox3f(const CVector3f& p, const CVector3f& q)
    : count(2),
      xmin(p.x < q.x ? p.x : q.x), xmax(p.x < q.x ? q.x : p.x),
      ymin(p.y < q.y ? p.y : q.y), ymax(p.y < q.y ? q.y : p.y),
      zmin(p.z < q.z ? p.z : q.z), zmax(p.z < q.z ? q.z : p.z) {}

CBox3f::CBox3f(const CVector3f& p, const CVector3f& q, const CVector3f& r) : CBox3f(p, q) {
  Widen(r);
  count = 3;
}

// The else branches rely on min <= max, under which a value below one bound cannot be above the
// other. The box must therefore hold a point already; AddPoint sets the first one directly.
void CBox3f::Widen(const CVector3f& p) {
  if (p.x < xmin) xmin = p.x; else if (p.x > xmax) xmax = p.x;
  if (p.y < ymin) ymin = p.y; else if (p.y > ymax) ymax = p.y;
  if (p.z < zmin) zmin = p.z; else if (p.z > zmax) zmax = p.z;
}

void CBox3f::AddPoint(const CVector3f& p) {
  if (count == 0) {
    xmin = xmax = p.x;
    ymin = ymax = p.y;
    zmin = zmax = p.z;
  } else {
    Widen(p);
  }
  ++count;
}

void CBox3f::AddBox(const CBox3f& b) {
  // Returning here keeps the bounds of an empty box out of the comparisons below.
  if (b.count == 0) return;
  if (count == 0) {
    *this = b;
    return;
  }
  if (b.xmin < xmin) xmin = b.xmin;
  if (b.xmax > xmax) xmax = b.xmax;
  if (b.ymin < ymin) ymin = b.ymin;
  if (b.ymax > ymax) ymax = b.ymax;
  if (b.zmin < zmin) zmin = b.zmin;
  if (b.zmax > zmax) zmax = b.zmax;
  count += b.count;
}

// `skipStart` suits a chain of arcs, where the start went in as the end of the previous arc and
// would be counted twice.
void CBox3f::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                    bool skipStart) {
  if (!skipStart) AddPoint(start);
  // Equal ends add no axis extremes.
  if (start == end) return;
  AddPoint(end);
  const CVector2d toStart(double(start.x) - centre.x, double(start.y) - centre.y);
  const CVector2d toEnd(double(end.x) - centre.x, double(end.y) - centre.y);
  const double radius = std::sqrt(toEnd.Dot(toEnd));
  const double a0 = toStart.DiamondAngle();
  const double a1 = toEnd.DiamondAngle();
  struct Direction {
    double angle, dx, dy;
  };
  // Diamond angles of the axis directions with their unit steps. From (5, 0) to (0, 5) about the
  // origin, a counter-clockwise arc passes none strictly inside; a clockwise one passes 3 and 2
  // and adds (0, -5) and (-5, 0).
  static constexpr Direction kDirections[] = {{0, 1, 0}, {2, -1, 0}, {1, 0, 1}, {3, 0, -1}};
  for (const auto& d : kDirections) {
    if (!DiamondAngleBetween(a0, a1, d.angle, clockwise)) continue;
    AddPoint(CVector3f(static_cast<float>(centre.x + radius * d.dx), static_cast<float>(centre.y + radius * d.dy),
                       start.z));
  }
}

// Picks per axis the bound that gives the smaller product for `lo` and the other for `hi`, instead
// of projecting eight corners. For x in 0..3, y in 0..4 and d = (1, -2, 0) this gives -8 and 3.
// The result scales with the length of d.
CIntervalF CBox3f::ProjectOnAxis(const CVector3f& d) const {
  const int octant = Octant(d);
  const bool px = (octant & 4) != 0, py = (octant & 2) != 0, pz = (octant & 1) != 0;
  const double lo = double(px ? xmin : xmax) * d.x + double(py ? ymin : ymax) * d.y + double(pz ? zmin : zmax) * d.z;
  const double hi = double(px ? xmax : xmin) * d.x + double(py ? ymax : ymin) * d.y + double(pz ? zmax : zmin) * d.z;
  return {static_cast<float>(lo), static_cast<float>(hi)};
}

double CBox3f::SquaredDistance(const CVector3f& p) const {
  // One hexadecimal digit per axis, x first. Inside is 2*256 + 2*16 + 2 = 546; x above, y within
  // and z below is 768 + 32 + 1 = 801, which needs only the x and z distances.
  const int code = 256 * ClassOf(p.x, xmin, xmax) + 16 * ClassOf(p.y, ymin, ymax) + ClassOf(p.z, zmin, zmax);
  const double dxLo = double(p.x) - xmin, dxHi = double(p.x) - xmax;
  const double dyLo = double(p.y) - ymin, dyHi = double(p.y) - ymax;
  const double dzLo = double(p.z) - zmin, dzHi = double(p.z) - zmax;
  // Used when all three coordinates lie outside their ranges, so that the nearest point of the box
  // is a corner.
  auto corner = [&p](float x, float y, float z) {
    const CVector3f d = p - CVector3f(x, y, z);
    return d.Dot(d);
  };
  switch (code) {
    case 546: return 0.0;
    case 545: return Square(dzLo);
    case 547: return Square(dzHi);
    case 530: return Square(dyLo);
    case 562: return Square(dyHi);
    case 290: return Square(dxLo);
    case 802: return Square(dxHi);
    case 529: return Square(dyLo) + Square(dzLo);
    case 531: return Square(dyLo) + Square(dzHi);
    case 561: return Square(dyHi) + Square(dzLo);
    case 563: return Square(dyHi) + Square(dzHi);
    case 289: return Square(dxLo) + Square(dzLo);
    case 291: return Square(dxLo) + Square(dzHi);
    case 801: return Square(dxHi) + Square(dzLo);
    case 803: return Square(dxHi) + Square(dzHi);
    case 274: return Square(dxLo) + Square(dyLo);
    case 306: return Square(dxLo) + Square(dyHi);
    case 786: return Square(dxHi) + Square(dyLo);
    case 818: return Square(dxHi) + Square(dyHi);
    case 273: return corner(xmin, ymin, zmin);
    case 275: return corner(xmin, ymin, zmax);
    case 305: return corner(xmin, ymax, zmin);
    case 307: return corner(xmin, ymax, zmax);
    case 785: return corner(xmax, ymin, zmin);
    case 787: return corner(xmax, ymin, zmax);
    case 817: return corner(xmax, ymax, zmin);
    case 819: return corner(xmax, ymax, zmax);
    // The cases above cover all 27 combinations of classes; this only completes the switch.
    default: return 1e10;
  }
}

double CBox3f::SquaredDistanceXY(const CBox3f& b) const {
  // Classes the whole range of `b` against this one; overlapping or touching ranges are within. If
  // this box spans x 0..1 and `b` spans 4..5 with overlapping y, the code is 50 and the result (4
  // - 1)^2 = 9. Heights play no part.
  const int xClass = b.xmax < xmin ? kBelow : (b.xmin > xmax ? kAbove : kWithin);
  const int yClass = b.ymax < ymin ? kBelow : (b.ymin > ymax ? kAbove : kWithin);
  const double xBelow = Square(double(b.xmax) - xmin), xAbove = Square(double(b.xmin) - xmax);
  const double yBelow = Square(double(b.ymax) - ymin), yAbove = Square(double(b.ymin) - ymax);
  switch (16 * xClass + yClass) {
    case 34: return 0.0;
    case 18: return xBelow;
    case 50: return xAbove;
    case 33: return yBelow;
    case 35: return yAbove;
    case 17: return yBelow + xBelow;
    case 19: return yAbove + xBelow;
    case 49: return yBelow + xAbove;
    case 51: return yAbove + xAbove;
    default: return 1e10;
  }
}

// Boxes that merely touch intersect, because only a strict gap on some axis separates them.
bool CBox3f::Intersects(const CBox3f& b) const {
  return !(xmin > b.xmax || b.xmin > xmax || ymin > b.ymax || b.ymin > ymax || zmin > b.zmax || b.zmin > zmax);
}

bool CBox3f::Contains(const CVector3f& p) const {
  return xmin <= p.x && p.x <= xmax && ymin <= p.y && p.y <= ymax && zmin <= p.z && p.z <= zmax;
}

CVector3f CBox3f::Centre() const {
  // The sum is formed in double, where two large float bounds cannot overflow.
  auto mid = [](float lo, float hi) { return lo == hi ? lo : static_cast<float>((double(lo) + hi) / 2.0); };
  return {mid(xmin, xmax), mid(ymin, ymax), mid(zmin, zmax)};
}

double CBox3f::DiagonalLength() const {
  return std::sqrt(Square(double(xmin) - xmax) + Square(double(ymin) - ymax) + Square(double(zmin) - zmax));
}

// Positional initialisation: the order must follow the fields of CBox3fRecord, or bounds would
// change places without a compile error.
CBox3fRecord CBox3f::ToRecord() const { return {2, count, xmin, xmax, ymin, ymax, zmin, zmax}; }

CBox3f CBox3f::FromRecord(const CBox3fRecord& record) {
  if (record.version != 1 && record.version != 2) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CBox3f box;
  box.count = record.count;
  box.xmin = record.xmin;
  box.xmax = record.xmax;
  box.ymin = record.ymin;
  box.ymax = record.ymax;
  box.zmin = record.zmin;
  box.zmax = record.zmax;
  return box;
}
