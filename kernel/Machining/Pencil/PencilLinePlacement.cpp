// Pass points on the pencil line itself. The net brackets a crossing to its minimum horizontal change, so the
// point a pass takes may stand that far from the corner's second face; and a straight move between two points
// of a curved corner cuts the chord into the side where the cutter stands higher (against a round island's
// wall its top edge lifts the cutter by the wall's height). Points are therefore put where the cutter touches
// both faces: a bracket narrowed by drops, and, where a move passes under the needed height, a point found
// beside the move on the lower side rather than a drop on the move itself (which would stand on the higher
// side, touching one face, and make the pass climb the wall and back).

#include <cmath>

#include "Geometry/Curves/CutterShape.h"
#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"

namespace {

// How close a narrowed bracket's two points lie, and how far beyond it (and beyond a rise found beside a
// move) a pass point is taken, so that its move to the next point keeps off the rise.
constexpr double kBracketWidth = 1e-4;
constexpr double kBeyond = CPencilNet::kPassClearance;
// The height a move may pass under the cutter's need, as the clearance probes allow it.
constexpr double kRiseAllowance = 1e-4;
// The first step of the search beside a move; it doubles until the rise is left behind.
constexpr double kFirstReach = 1e-3;

// Dropped where the point will stand: at its float position.
CPencilPoint DropAt(CPencilNetPlan& plan, double x, double y) {
  return plan.DropPencilPoint(static_cast<float>(x), static_cast<float>(y));
}

double Chord2(const CVector3f& a, const CVector3f& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void CPencilNet::NarrowLinkBrackets(CPencilChain& chain) {
  const CCutterShape& cutter = plan->PencilCutter();
  for (CPencilChainLink& link : chain.links) {
    if (link.pair || !link.a || !link.b || link.a == link.b) continue;
    CPencilPoint side = *link.a, other = *link.b;
    const CVector3f na = side.contact.Normal(cutter), nb = other.contact.Normal(cutter);
    double dx = static_cast<double>(side.x) - other.x, dy = static_cast<double>(side.y) - other.y;
    const double apart = std::hypot(dx, dy);
    if (apart <= kBracketWidth) continue;
    const double ux = dx / apart, uy = dy / apart;
    // Each midpoint joins the side whose contact it shares.
    for (double width = apart; width > kBracketWidth; width /= 2.0) {
      const CPencilPoint m = DropAt(*plan, (static_cast<double>(side.x) + other.x) / 2.0,
                                    (static_cast<double>(side.y) + other.y) / 2.0);
      if (m.contact.IsUndefined()) break;
      const CVector3f nm = m.contact.Normal(cutter);
      (Chord2(nm, na) <= Chord2(nm, nb) ? side : other) = m;
    }
    // Off the rise square to the corner: along the other side's contact normal, which leans away from its
    // face across the corner; the bracket's own way may run along the corner almost.
    const CVector3f nOther = other.contact.Normal(cutter);
    const double lean = std::hypot(static_cast<double>(nOther.x), static_cast<double>(nOther.y));
    const bool square = lean > 1e-3 && (nOther.x * ux + nOther.y * uy) > 0.0;
    const double ox = square ? nOther.x / lean : ux, oy = square ? nOther.y / lean : uy;
    CPencilPoint beyond = DropAt(*plan, side.x + kBeyond * ox, side.y + kBeyond * oy);
    // Beyond the bracket the contact is still `a`'s; else the narrowed point itself serves.
    if (beyond.contact.IsUndefined() || Chord2(beyond.contact.Normal(cutter), na) > Chord2(beyond.contact.Normal(cutter), nb))
      beyond = side;
    CPencilPoint* point = AllocatePoint();
    *point = beyond;
    point->link = root.points;
    root.points = point;
    CPencilPoint* partner = AllocatePoint();
    *partner = other;
    partner->link = root.points;
    root.points = partner;
    link.a = point;
    link.b = partner;
  }
}

CPencilPoint* CPencilNet::DropBesideRise(double x, double y, double z, double ox, double oy, double reach) {
  const double length = std::hypot(ox, oy);
  if (length == 0.0) return nullptr;
  ox /= length, oy /= length;
  const auto clear = [&](double t, double sign) {
    return plan->ProbeCutterAt(x + sign * t * ox, y + sign * t * oy).z <= z + kRiseAllowance;
  };
  // Out either way with doubling steps until the cutter stands low enough.
  double low = 0.0, high = 0.0, sign = 0.0;
  for (double t = kFirstReach; t <= reach && sign == 0.0; t *= 2.0) {
    for (const double s : {1.0, -1.0})
      if (clear(t, s)) {
        sign = s, high = t, low = t / 2.0;
        break;
      }
  }
  if (sign == 0.0) return nullptr;
  while (high - low > kBracketWidth) {
    const double mid = (low + high) / 2.0;
    (clear(mid, sign) ? high : low) = mid;
  }
  const double t = clear(high + kBeyond, sign) ? high + kBeyond : high;
  CPencilPoint* point = AllocatePoint();
  *point = DropAt(*plan, x + sign * t * ox, y + sign * t * oy);
  point->link = root.points;
  root.points = point;
  return point;
}
