/*
 * Places the points of a boundary polyline on the triangles of the parameter mesh and hands the
 * list to the walk that makes spans of it. PlaceBoundary sets the state the other methods share,
 * fills the locator with the triangles and projects the points in order. CompleteLocation snaps a
 * projected point to a near edge or corner and derives its parameters from the triangle weights.
 * Corners at degenerate sides go in as the points arrive, while spikes are repaired once the loop
 * is closed, as that needs both neighbours. Failure is left in failed, not returned.
 */
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"

#include <algorithm>
#include <cmath>

#include "Evaluator/EvaSurface.h"
#include "Geometry/Curves/Segment.h"
#include "Runtime/Ids.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Surfaces/ParamMeshAdjacency.h"

namespace {

double Distance2(const CVector3f& a, const CVector3f& b) {
  const CVector3f d = a - b;
  return d.Dot(d);
}

// Rounds to float, so later distance tests see the stored position and not the exact foot.
void SetPoint(PlacedPoint& p, const CVector3d& q) {
  const CVector3f f = ToVector3f(q);
  p.x = f.x, p.y = f.y, p.z = f.z;
}

// The diagnostic trace of the "DCDump" lines writes nothing.
void DiagnosticTrace(const char*) {}

}  // namespace

// Destroying the unique_ptr members needs the complete adjacency and locator types, which the
// includes above supply.
ParamBoundaryTracer::ParamBoundaryTracer() = default;
ParamBoundaryTracer::~ParamBoundaryTracer() = default;
ParamBoundaryTracer::ParamBoundaryTracer(ParamBoundaryTracer&&) noexcept = default;
ParamBoundaryTracer& ParamBoundaryTracer::operator=(ParamBoundaryTracer&&) noexcept = default;

// How far from a side a point still counts as near the seam, from the width of the box: 1 gives
// 0.5, 6 gives 1 and 20 gives 2. It stays at or below half the width except between 1.5 and 2.
double ParamBoundaryTracer::SeamDistance(double d) {
  if (d < 1.5) return d / 2;
  if (d > 10) return d / 10;
  return 1.0;
}

// Pulls p onto the nearest side of its triangle and then onto a corner, if these lie within
// curveTolerance in space. The weights are rewritten along with the position, because
// CompleteLocation computes the parameters from them. p.triangle must be valid.
void ParamBoundaryTracer::SnapToTriangle(PlacedPoint& p, bool inserted) {
  const ParamTriangle& t = mesh->triangles[static_cast<std::size_t>(p.triangle)];
  const CVector3f q{p.x, p.y, p.z};
  const double limit2 = curveTolerance * curveTolerance;
  auto edgeLo = [&](std::int32_t e) { return mesh->edges[static_cast<std::size_t>(e)].lo; };
  if (!p.onSide) {
    struct Side {
      std::int32_t edge;
      CClosestParam closest;
      CVector3d foot;
    };
    auto project = [&](std::int32_t e) {
      const ParamEdge& edge = mesh->edges[static_cast<std::size_t>(e)];
      const CSegment3d segment(ToVector3d(VertexPoint(edge.lo)), ToVector3d(VertexPoint(edge.hi)));
      const CClosestParam c = segment.Closest(ToVector3d(q));
      return Side{e, c, segment.p0 + (segment.p1 - segment.p0) * c.t};
    };
    const Side s01 = project(t.e01), s12 = project(t.e12), s20 = project(t.e20);
    const Side* best = nullptr;
    if (s01.closest.distanceSquared < s12.closest.distanceSquared &&
        s01.closest.distanceSquared < s20.closest.distanceSquared)
      best = &s01;
    else if (s20.closest.distanceSquared <= s12.closest.distanceSquared)
      best = &s20;
    else
      best = &s12;
    if (!(best->closest.distanceSquared <= limit2)) return;
    const double tt = best->closest.t;
    p.edge = best->edge;
    p.edgeParam = tt;
    p.onSide = 1;
    SetPoint(p, best->foot);
    if (best == &s01) {
      p.w2 = 0.0;
      // w1 and w2 are the weights of c1 and c2. The edge may run either way through the triangle,
      // so its parameter is turned round when lo is not the side's first corner: with lo at c1, t
      // = 0.25 gives w1 = 0.75.
      p.w1 = edgeLo(t.e01) == t.c0 ? tt : 1.0 - tt;
    } else if (best == &s12) {
      p.w2 = edgeLo(t.e12) == t.c1 ? tt : 1.0 - tt;
      p.w1 = 1.0 - p.w2;
    } else {
      p.w1 = 0.0;
      p.w2 = edgeLo(t.e20) == t.c0 ? tt : 1.0 - tt;
    }
  }
  const std::int32_t corners[3] = {t.c0, t.c1, t.c2};
  const CVector3f at{p.x, p.y, p.z};
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = Distance2(at, VertexPoint(corners[k]));
  // With a known edge just its two ends compete. Otherwise the three corners do, and an equal
  // distance is settled by the parameters, or by the later corner if the point has none of its
  // own.
  int chosen = 2;
  if (p.edge == t.e01 && p.edge != -1)
    chosen = d[0] < d[1] ? 0 : 1;
  else if (p.edge == t.e12 && p.edge != -1)
    chosen = d[1] < d[2] ? 1 : 2;
  else if (p.edge == t.e20 && p.edge != -1)
    chosen = d[0] < d[2] ? 0 : 2;
  else {
    const bool byParameters = hasParameters || inserted;
    auto uvDistance = [&](int k) {
      const CVector2d c = mesh->VertexParam(corners[k]) - CVector2d{p.u, p.v};
      return c.Dot(c);
    };
    chosen = 0;
    for (int k = 1; k < 3; ++k) {
      if (d[k] < d[chosen])
        chosen = k;
      else if (d[k] == d[chosen] && (!byParameters || uvDistance(k) < uvDistance(chosen)))
        chosen = k;
    }
  }
  if (!(d[chosen] <= limit2)) return;
  const CVector3f c = VertexPoint(corners[chosen]);
  p.x = c.x, p.y = c.y, p.z = c.z;
  // The weights of a corner: (0, 0) for c0, (1, 0) for c1 and (0, 1) for c2.
  p.w1 = chosen == 1 ? 1.0 : 0.0;
  p.w2 = chosen == 2 ? 1.0 : 0.0;
  p.atCorner = 1;
  p.corner = corners[chosen];
  if (p.edge != -1) p.edgeParam = p.corner == edgeLo(p.edge) ? 0.0 : 1.0;
}

// Finishes a point for which the locator has given triangle, weights and side flag. The edge is
// cleared first because SnapToTriangle reads it to choose among the corners.
void ParamBoundaryTracer::CompleteLocation(PlacedPoint& p, bool inserted) {
  p.edgeParam = -1.0;
  p.edge = -1;
  if (p.triangle < 0 || static_cast<std::size_t>(p.triangle) >= mesh->triangles.size()) {
    // Never completed against a missing triangle; the boundary cannot be traced.
    failed = 1;
    return;
  }
  SnapToTriangle(p, inserted);
  const ParamTriangle& t = mesh->triangles[static_cast<std::size_t>(p.triangle)];
  const CVector2d uv0 = mesh->VertexParam(t.c0), uv1 = mesh->VertexParam(t.c1), uv2 = mesh->VertexParam(t.c2);
  // Replaces the u and v the point came with by those of the snapped position. Clamping keeps
  // rounding from pushing them outside the box, where the exact tests against its sides would
  // miss.
  const CVector2d uv = mesh->ClampToBox(uv0.x + p.w1 * (uv1.x - uv0.x) + p.w2 * (uv2.x - uv0.x),
                                        uv0.y + p.w1 * (uv1.y - uv0.y) + p.w2 * (uv2.y - uv0.y));
  p.u = uv.x, p.v = uv.y;
  // The locator put the point on a side but no edge was named. The weights tell which: both
  // nonzero is e12, w1 alone is e01, and the rest go to e20.
  if (p.onSide && p.edge == -1) {
    auto lo = [&](std::int32_t e) { return mesh->edges[static_cast<std::size_t>(e)].lo; };
    if (p.w1 != 0.0 && p.w2 != 0.0) {
      p.edge = t.e12;
      p.edgeParam = lo(t.e12) == t.c1 ? p.w2 : p.w1;
    } else if (p.w1 != 0.0) {
      p.edge = t.e01;
      p.edgeParam = lo(t.e01) == t.c0 ? p.w1 : 1.0 - p.w1;
    } else {
      p.edge = t.e20;
      p.edgeParam = lo(t.e20) == t.c0 ? p.w2 : 1.0 - p.w2;
    }
    if (p.edge != -1 && (p.edgeParam == 0.0 || p.edgeParam == 1.0)) {
      const ParamEdge& e = mesh->edges[static_cast<std::size_t>(p.edge)];
      p.atCorner = 1;
      p.corner = p.edgeParam == 0.0 ? e.lo : e.hi;
    }
  }
}

// Adds a corner between the last point and p when one of them lies on a degenerate side, so the
// path arrives at a fixed parameter and then runs along that side. From (0.2, 0.5) to (0.7, 1),
// with v = 1 degenerate, it inserts (0.2, 1) at p's position. Steps already parallel to an axis
// need none.
void ParamBoundaryTracer::InsertPoleCorner(const CTessToleranceCheck& locator, HeapVector<PlacedPoint>& placed,
                                           const PlacedPoint& p, bool vSide) {
  const PlacedPoint& last = placed.back();
  const bool pOnSide = vSide ? mesh->OnDegenerateVSide(p.v) : mesh->OnDegenerateUSide(p.u);
  const bool lastOnSide = vSide ? mesh->OnDegenerateVSide(last.v) : mesh->OnDegenerateUSide(last.u);
  if (!(pOnSide || lastOnSide) || p.u == last.u || p.v == last.v) return;
  PlacedPoint c;
  const PlacedPoint& pointOf = pOnSide ? p : last;
  if (vSide == pOnSide) {
    c.u = last.u, c.v = p.v;  // v side with P on it, or u side with the last point on it
  } else {
    c.u = p.u, c.v = last.v;
  }
  c.x = pointOf.x, c.y = pointOf.y, c.z = pointOf.z;
  bool onEdge = false;
  locator.LocateParameter({c.u, c.v}, &c.triangle, &c.w1, &c.w2, &onEdge);
  c.onSide = onEdge ? 1 : 0;
  if (c.triangle < 0) {
    failed = 1;
    return;
  }
  CompleteLocation(c, true);
  placed.push_back(c);
}

// A spike lies far from both neighbours while they are close together: with seam distance 1, the u
// values 0.1, 6.0 and 0.3 make one. A point exactly on a closed side is exempt, as it can equally
// be read from the other side.
SpikeClass ParamBoundaryTracer::ClassifySpike(const PlacedPoint& previous, const PlacedPoint& point,
                                              const PlacedPoint& next) const {
  SpikeClass s;
  s.u = std::abs(next.u - previous.u) < seamDistanceU && std::abs(point.u - previous.u) > seamDistanceU &&
        std::abs(next.u - point.u) > seamDistanceU && !(mesh->uClosed && mesh->OnUSide(point.u, point.v));
  s.v = std::abs(next.v - previous.v) < seamDistanceV && std::abs(point.v - previous.v) > seamDistanceV &&
        std::abs(next.v - point.v) > seamDistanceV && !(mesh->vClosed && mesh->OnVSide(point.u, point.v));
  return s;
}

void ParamBoundaryTracer::RepairSeamSpikes(const CTessToleranceCheck& locator, const CMsArrayView& polyline,
                                           HeapVector<PlacedPoint>& placed) {
  const std::size_t n = placed.size();
  if (n < 3) return;
  for (std::size_t i = 0; i < n; ++i) {
    const PlacedPoint point = placed[i];
    if (point.source == -1) continue;
    const bool end = i == 0 || i == n - 1;
    // The closed loop holds its first point twice, so both ends take the neighbours found past the
    // duplicate.
    const PlacedPoint& previous = end ? placed[n - 2] : placed[i - 1];
    const PlacedPoint& next = end ? placed[1] : placed[i + 1];
    const SpikeClass spike = ClassifySpike(previous, point, next);
    if (!spike.Any()) continue;
    PlacedPoint candidate;
    candidate.u = spike.u ? (previous.u + next.u) / 2 : point.u;
    candidate.v = spike.v ? (previous.v + next.v) / 2 : point.v;
    candidate.source = point.source;
    const CVector3d q = ToVector3d(polyline.Get(point.source));
    bool onEdge = false;
    // Projects the original polyline point again, with the middle of the neighbours steering the
    // search to their side of the seam.
    const CVector3d foot = locator.ClosestPointWithParameters(q, {candidate.u, candidate.v}, &candidate.triangle,
                                                              &candidate.w1, &candidate.w2, &onEdge);
    candidate.onSide = onEdge ? 1 : 0;
    SetPoint(candidate, foot);
    const CVector3d gap = foot - q;
    if (!(gap.Dot(gap) < toleranceSq) || candidate.triangle < 0) continue;
    CompleteLocation(candidate, false);
    // CompleteLocation has changed the parameters, so the candidate is tested again; one that is
    // still a spike leaves the old point in place.
    if (ClassifySpike(previous, candidate, next).Any()) continue;
    if (end) {
      if (!placed.front().SameAs(placed.back())) {
        DiagnosticTrace("DCDump: Failed to correct point overlapped at the end of the boundary");
        continue;
      }
      // Both copies of the start change together, or the loop would come open. Each keeps its own
      // source index.
      PlacedPoint firstCopy = candidate, lastCopy = candidate;
      firstCopy.source = placed.front().source;
      lastCopy.source = placed.back().source;
      placed.front() = firstCopy;
      placed.back() = lastCopy;
    } else {
      placed[i] = candidate;
    }
  }
}

// True when each step, the one from last to first included, stays on one side of the box or goes
// between the two images of a closed side. An empty list counts as true.
bool ParamBoundaryTracer::RunsAlongBox(const HeapVector<PlacedPoint>& placed) const {
  if (placed.empty()) return true;
  auto along = [&](double a, double b, double lo, double hi, bool closed) {
    return (a == lo && b == lo) || (a == hi && b == hi) || (closed && ((a == lo && b == hi) || (a == hi && b == lo)));
  };
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const PlacedPoint& a = placed[i == 0 ? placed.size() - 1 : i - 1];
    const PlacedPoint& b = placed[i];
    if (!along(a.u, b.u, mesh->uMin, mesh->uMax, mesh->uClosed) &&
        !along(a.v, b.v, mesh->vMin, mesh->vMax, mesh->vClosed))
      return false;
  }
  return true;
}

// Starts the loop at the first point off the seam, where the side is not ambiguous. A B C D A with
// k = 2 becomes C D A A B C; the doubled A gives no span, as the walk skips equal points. A loop
// entirely on the seam stays as it is.
void ParamBoundaryTracer::RotateLoopStart(HeapVector<PlacedPoint>& placed) const {
  const std::size_t n = placed.size();
  std::size_t k = 0;
  for (; k < n; ++k) {
    const PlacedPoint& p = placed[k];
    if (!(mesh->uClosed && mesh->OnUSide(p.u, p.v)) && !(mesh->vClosed && mesh->OnVSide(p.u, p.v))) break;
  }
  if (k == 0 || k == n) return;
  HeapVector<PlacedPoint> rotated;
  rotated.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) rotated.push_back(placed[(k + i) % n]);
  rotated.push_back(placed[k]);
  placed.swap(rotated);
}

bool ParamBoundaryTracer::PlaceBoundary(ParamMesh& mesh_, EvaSurface& surface_, const CMsArrayView& polyline,
                                        const HeapVector<CVector2d>& parameters, double curveTolerance_,
                                        double tolerance, CProgressScope& progress,
                                        HeapVector<PlacedPoint>& placed) {
  mesh = &mesh_;
  surface = &surface_;
  curveTolerance = curveTolerance_;
  toleranceSq = tolerance * tolerance;
  failed = 0;
  hasParameters = parameters.empty() ? 0 : 1;
  seamDistanceU = SeamDistance(mesh->uMax - mesh->uMin);
  seamDistanceV = SeamDistance(mesh->vMax - mesh->vMin);
  placed.clear();

  // Kept in the member after placing, because the span walk locates its seam cuts with it.
  locator_ = std::make_unique<CTessToleranceCheck>(CVector2d{mesh->uMax - mesh->uMin, mesh->vMax - mesh->vMin});
  CTessToleranceCheck& locator = *locator_;
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageSetUpTrianglesStage, 0.2f);
    for (const ParamTriangle& t : mesh->triangles)
      locator.AddTriangleWithParameters(VertexPoint(t.c0), VertexPoint(t.c1), VertexPoint(t.c2),
                                        mesh->VertexParam(t.c0), mesh->VertexParam(t.c1), mesh->VertexParam(t.c2));
  }
  bool runsAlongBox = false;
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StagePlaceOnTrianglesStage, 0.3f);
    const int count = polyline.Count();
    for (int i = 0; i < count; ++i) {
      PollStop();
      PlacedPoint p;
      const CVector3d q = ToVector3d(polyline.Get(i));
      bool onEdge = false;
      CVector3d foot;
      // Points beyond the end of a shorter parameter list are placed by position alone.
      if (hasParameters && static_cast<std::size_t>(i) < parameters.size()) {
        p.u = parameters[static_cast<std::size_t>(i)].x, p.v = parameters[static_cast<std::size_t>(i)].y;
        foot = locator.ClosestPointWithParameters(q, {p.u, p.v}, &p.triangle, &p.w1, &p.w2, &onEdge);
      } else {
        foot = locator.ClosestPoint(q, &p.triangle, &p.w1, &p.w2, &onEdge);
      }
      p.onSide = onEdge ? 1 : 0;
      SetPoint(p, foot);
      CompleteLocation(p, false);
      if (p.triangle < 0) continue;  // an empty mesh: failed is set
      if (!placed.empty()) {
        // Both calls come before p is added, and the second one sees a corner added by the first
        // as the last point.
        InsertPoleCorner(locator, placed, p, true);
        InsertPoleCorner(locator, placed, p, false);
      }
      p.source = i;
      placed.push_back(p);
    }
    if (placed.size() >= 2 && !placed.front().SameAs(placed.back())) placed.push_back(placed.front());
    // Makes the loop close exactly in the parameters as well as in position.
    if (placed.size() >= 2 && !placed.front().onSide) placed.back().u = placed.front().u, placed.back().v = placed.front().v;
    // Needs the closed loop from above. With given parameters the search was already steered to a
    // side, so no repair is made.
    if (!hasParameters) RepairSeamSpikes(locator, polyline, placed);
    stage.Finish();
    runsAlongBox = RunsAlongBox(placed);
  }
  // Comes after the repairs, which can move points onto the seam or off it.
  RotateLoopStart(placed);
  return runsAlongBox;
}
