/*
 * Decides whether two frags come within a given distance of each other, working in squared
 * distances throughout and ignoring z when inXY is set. Cheap tests come first: the gap between
 * the boxes can rule a pair out, and nearest-point projections from the ends of the first frag can
 * confirm one. If neither settles it and quick is not set, both frags are turned into point chains
 * and every pair of segments is compared.
 */
#include "Machining/Ordering/FragOrderCloseness.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Ordering/FragOrderIndex.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"

namespace {

double Squared(const CVector3d& a, const CVector3d& b, bool inXY) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = inXY ? 0.0 : a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The frag's moves as a chain of points, arcs cut into chords no longer than a tenth of a radian.
std::vector<CVector3d> ChainOf(const EvaToolpathFrag& frag, bool inXY) {
  std::vector<CVector3d> chain;
  ToolpathMoveIterator it;
  it.Open(frag, false);
  auto add = [&](CVector3d p) {
    if (inXY) p.z = 0.0;
    chain.push_back(p);
  };
  bool first = true;
  do {
    const FragMove& m = it.move;
    if (!m.valid) continue;
    if (first) add(m.start), first = false;
    if (m.planarArc && m.radius > 0.0) {
      const double a0 = std::atan2(m.start.y - m.centre.y, m.start.x - m.centre.x);
      double a1 = std::atan2(m.end.y - m.centre.y, m.end.x - m.centre.x);
      double sweep = a1 - a0;
      if (m.clockwise) {
        while (sweep >= 0.0) sweep -= 2.0 * M_PI;
      } else {
        while (sweep <= 0.0) sweep += 2.0 * M_PI;
      }
      // A quarter turn gives ceil(15.7) = 16 chords. Each spans at most 0.1 radian and so strays
      // from the arc by no more than about 0.00125 of the radius.
      const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 0.1)));
      for (int k = 1; k < steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const double a = a0 + sweep * t;
        add({m.centre.x + m.radius * std::cos(a), m.centre.y + m.radius * std::sin(a),
             m.start.z + (m.end.z - m.start.z) * t});
      }
    }
    add(m.end);
  } while (it.Next());
  return chain;
}

// Squared distance between two segments, either of which may be a single point. Parallel segments
// start from s = 0; when t leaves 0..1 it is clamped and s is worked out again for that end.
double SegmentSegmentSquared(const CVector3d& p1, const CVector3d& q1, const CVector3d& p2, const CVector3d& q2) {
  const CVector3d d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
  double s = 0.0, t = 0.0;
  if (a <= 0.0 && e <= 0.0) {
  } else if (a <= 0.0) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = d1.Dot(r);
    if (e <= 0.0) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = d1.Dot(d2), denom = a * e - b * b;
      s = denom > 0.0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0.0) {
        t = 0.0, s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1.0) {
        t = 1.0, s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  const CVector3d c1 = p1 + d1 * s, c2 = p2 + d2 * t;
  const CVector3d g = c1 - c2;
  return g.Dot(g);
}

}  // namespace

bool FragsWithinDistance(EvaToolBoxFrags*, const EvaToolpathFrag& a, const EvaToolpathFrag& b,
                         double squaredDistance, bool inXY, bool quick, FragClosenessCounts* counts) {
  // A zero distance answers false even for frags that touch.
  if (squaredDistance == 0.0) return false;
  if (BoxGapSquared(FragIndexBox::OfBox(a.Frag().box), FragIndexBox::OfBox(b.Frag().box), inXY) > squaredDistance)
    return false;
  // Projects back and forth between the frags until close enough or no longer improving, at most 8
  // rounds. It can settle in a local minimum, so false proves nothing, and with quick set a close
  // pair may be missed.
  auto projectFrom = [&](CVector3d x) {
    double previous = -1.0;
    for (int round = 0; round < 8; ++round) {
      const CVector3d y = b.FindNearestPosition(x, inXY).point;
      const double dy = Squared(x, y, inXY);
      if (dy <= squaredDistance) return true;
      const CVector3d x2 = a.FindNearestPosition(y, inXY).point;
      const double dx = Squared(y, x2, inXY);
      if (dx <= squaredDistance) return true;
      if (previous >= 0.0 && dx >= previous) return false;
      previous = dx;
      x = x2;
    }
    return false;
  };
  if (projectFrom(a.Frag().GetStartPoint()) || projectFrom(a.Frag().GetEndPoint())) return true;
  if (quick) return false;
  if (counts) ++counts->accurateSearches;
  const std::vector<CVector3d> ca = ChainOf(a, inXY), cb = ChainOf(b, inXY);
  if (ca.empty() || cb.empty()) return false;
  for (std::size_t i = 0; i < ca.size(); ++i) {
    const CVector3d& p1 = ca[i];
    // The last point is paired with itself, so a chain of one point is still compared.
    const CVector3d& q1 = ca[i + 1 < ca.size() ? i + 1 : i];
    for (std::size_t j = 0; j < cb.size(); ++j) {
      const CVector3d& p2 = cb[j];
      const CVector3d& q2 = cb[j + 1 < cb.size() ? j + 1 : j];
      if (SegmentSegmentSquared(p1, q1, p2, q2) <= squaredDistance) return true;
    }
  }
  return false;
}
