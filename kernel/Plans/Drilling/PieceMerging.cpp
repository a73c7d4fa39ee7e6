/*
 * Rebuilds whole holes from wall pieces that share an axis line. The store's ordering makes
 * matching pieces equivalent, so a run of equals is one group. A sampler gives three surface
 * points per piece, from which its height range and swept angle about the group's axis are worked
 * out. The pieces are then walked from the highest down while a set of whole degrees is emptied,
 * and a section becomes a hole once that set is empty and the section ends.
 */
#include "Plans/Drilling/PieceMerging.h"

#include <cmath>
#include <numbers>
#include <set>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Plans/Drilling/HoleRecognition.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct PieceSpan {
  std::size_t index;
  double lo, hi, start, end;
};

// Orders spans by upper end, highest first. Ends within the tolerance tie and keep their insertion
// order: with 0.01, ends at 10.000 and 10.005 count as equal.
struct SpanLess {
  double tolerance;
  bool operator()(const PieceSpan& x, const PieceSpan& y) const { return x.hi - y.hi > tolerance; }
};

// Angles are rounded outwards to whole degrees so that two pieces meeting inside one degree leave
// no gap in the count. A sweep from -90 to 90 degrees becomes 270 to 450 and, as it passes 359, is
// erased as 270 to 359 and 0 to 90.
void RemoveDegrees(std::set<int>& uncovered, const PieceSpan& span) {
  int first = static_cast<int>(std::floor(span.start * 180.0 / kPi));
  int last = static_cast<int>(std::ceil(span.end * 180.0 / kPi));
  if (first < 0) first += 360, last += 360;
  const auto remove = [&](int from, int to) {
    for (int d = from; d <= to; ++d) uncovered.erase(d);
  };
  if (last > 359) {
    remove(first, 359);
    remove(0, last - 360);
  } else {
    remove(first, last);
  }
}

void Refill(std::set<int>& uncovered) {
  uncovered.clear();
  for (int d = 0; d < 360; ++d) uncovered.insert(uncovered.end(), d);
}

template <class Store>
void MergeStore(const Store& pieces, const PieceSampler& sample, HoleStore& holes) {
  for (auto it = pieces.begin(); it != pieces.end();) {
    const auto end = pieces.upper_bound(*it);
    std::vector<HoleCandidate> group;
    for (auto p = it; p != end; ++p) group.push_back(static_cast<const HoleCandidate&>(*p));
    if (group.size() >= 2) MergeCoaxialPieces(group, sample, holes);
    it = end;
  }
}

}  // namespace

PieceSampler SurfacePieceSampler(CEntityDatabase* database, const CEntityKey& workPlane) {
  return [database, workPlane](const HoleCandidate& piece, CVector3d& start, CVector3d& end, CVector3d& middle) {
    EvaluatorHolder<EvaSurface> none;
    EvaBase* made = CreateGeometryEvaluator(database, piece.surface, workPlane, 0, 0, none, -1, CEntityKey());
    if (!made) return false;
    EvaSurface* surface = nullptr;
    CInterval u, v;
    if (auto* trimmed = dynamic_cast<EvaTrimmedSurface*>(made)) {
      surface = trimmed->BaseSurface();
      // The base surface's full range stands unless there is an outer boundary, whose parameter
      // box then limits it to the piece.
      if (surface) u = surface->URange(), v = surface->VRange();
      if (surface && trimmed->ExteriorBoundaryIndicator() > 0 && trimmed->OuterBoundary())
        trimmed->OuterBoundary()->GetParameterBox(u, v, false);
    } else if ((surface = dynamic_cast<EvaSurface*>(made))) {
      u = surface->URange(), v = surface->VRange();
    }
    if (surface) {
      const CInterval& angular = piece.angleInV ? v : u;
      const double axial = piece.angleInV ? (u.lo + u.hi) / 2 : (v.lo + v.hi) / 2;
      const auto at = [&](double t) { return piece.angleInV ? surface->PointAt(axial, t) : surface->PointAt(t, axial); };
      start = at(angular.lo);
      end = at(angular.hi);
      middle = at((angular.lo + angular.hi) / 2);
    }
    delete made;
    return surface != nullptr;
  };
}

void MergeCoaxialPieces(const std::vector<HoleCandidate>& group, const PieceSampler& sample, HoleStore& holes) {
  if (group.empty()) return;
  const HoleCandidate& first = group.front();
  const double tp = first.PointTolerance(), ta = first.AngleTolerance();
  const CVector3d a = UnitOrZero(first.b - first.a);
  // D is the X axis crossed with the hole axis; for a hole along X that product vanishes, so Y is
  // taken instead. Angles run from q towards D.
  CVector3d D(0, -a.z, a.y);
  const double dLength = std::sqrt(D.Dot(D));
  D = dLength >= ta ? D / dLength : CVector3d(0, 1, 0);
  const CVector3d q = UnitOrZero(CrossProduct(a, D));
  CVector3d origin;
  const auto angleOf = [&](const CVector3d& p) {
    const CVector3d r = UnitOrZero(p - origin);
    return std::atan2(r.Dot(D), r.Dot(q));
  };
  std::multiset<PieceSpan, SpanLess> spans(SpanLess{tp});
  for (std::size_t i = 0; i < group.size(); ++i) {
    const HoleCandidate& piece = group[i];
    CVector3d p1, p2, p3;
    if (!sample(piece, p1, p2, p3)) continue;
    if (i == 0) origin = first.a + a * (p1 - first.a).Dot(a);
    const double ta0 = (piece.a - origin).Dot(a), tb0 = (piece.b - origin).Dot(a);
    double start = angleOf(p1), end = angleOf(p2);
    // The middle point tells which way the piece sweeps. For an axis along +Z, ends (1,0,0) and
    // (-1,0,0) with middle (0,1,0) give a negative product, so the angles are swapped to 180 and
    // 0, and the next line turns 0 into 360. Equal ends become a full turn.
    if (CrossProduct(p2 - p1, p3 - p1).Dot(a) < 0) std::swap(start, end);
    if (end <= start) end += 2 * kPi;
    spans.insert({i, std::min(ta0, tb0), std::max(ta0, tb0), start, end});
  }
  std::set<int> uncovered;
  bool newSection = true, gap = false;
  double sLo = 0, sHi = 0;
  for (auto it = spans.begin(); it != spans.end();) {
    if (newSection) {
      gap = false;
      Refill(uncovered);
      RemoveDegrees(uncovered, *it);
      // sHi is fixed by the section's first piece, as the order puts none higher beyond the
      // tolerance; only sLo moves on.
      sLo = it->lo, sHi = it->hi;
      if (++it == spans.end()) break;
    }
    const PieceSpan& c = *it;
    if (c.hi <= sLo) {
      gap = true;
    } else {
      newSection = false;
      sLo = std::min(sLo, c.lo);
      RemoveDegrees(uncovered, c);
    }
    const bool covered = uncovered.empty();
    const std::size_t k = c.index;
    ++it;
    if (it != spans.end() && it->hi <= sLo) gap = true;
    // Two halves of equal height covering 0 to 180 and 180 to 360 empty the set at the second
    // piece, and with no piece left the section closes. It also closes when the next piece's top
    // is at or below the section's bottom.
    if (covered && (gap || (it == spans.end() && !newSection))) {
      const CVector3d p = origin + a * sLo, e = origin + a * sHi;
      const HoleCandidate& closing = group[k];
      if ((p - e).Dot(p - e) > tp * tp)
        holes.insert(BuildHoleCandidate(closing.tolerances, closing.surface, closing.angleInV, p, e, closing.d0, closing.d1));
      newSection = true;
    }
  }
}

void MergeCylinderPieces(CEntityDatabase* database, const CEntityKey& workPlane, const CylinderPieceStore& pieces,
                         HoleStore& holes) {
  MergeStore(pieces, SurfacePieceSampler(database, workPlane), holes);
}

void MergeConePieces(CEntityDatabase* database, const CEntityKey& workPlane, const ConePieceStore& pieces,
                     HoleStore& holes) {
  MergeStore(pieces, SurfacePieceSampler(database, workPlane), holes);
}
