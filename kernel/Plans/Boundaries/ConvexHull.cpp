#include "Plans/Boundaries/ConvexHull.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Polylines/PointStore.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/TessLinearBase.h"

namespace {

constexpr std::int32_t kSimpleCurveTriangulation = 5012;
constexpr std::int32_t kToolpathFragment = 5087;
constexpr double kArcChordTolerance = 0.005;

struct HullPoints {
  std::vector<CVector2d> points;
  bool arcMet = false;

  void Add(const CVector3d& p) { points.emplace_back(p.x, p.y); }
  // The arc's interior points from its end back towards its start, as chords of the tolerance.
  void AddArcInterior(const CVector2d& start, const CVector2d& centre, const CVector2d& end, bool clockwise) {
    const CArc2d arc(start, centre, end, clockwise);
    const int m = arc.SegmentCount(kArcChordTolerance);
    for (int i = m - 1; i >= 1; --i) points.push_back(arc.PointAtFraction(double(i) / m));
    arcMet = true;
  }
};

CVector2d XY(const CVector3f& p) { return CVector2d(p.x, p.y); }

void CollectPolylinePoints(const CTessLinearBase& entity, HullPoints& out) {
  const CMsArrayView store = entity.points.View();
  const int pointCount = store.Count();
  for (const GridC& polyline : entity.polylines) {
    CGridCCursor cursor(polyline);
    const int n = cursor.Count();
    if (n == 0) continue;
    const auto at = [&](int j) { return GridVal::Index(cursor.GetVertex(j)); };
    // Vertex indices come from the entity; one outside its store is not read.
    for (int j = 0; j < n; ++j)
      if (at(j) < 0 || at(j) >= pointCount) return;
    for (int j = 0; j + 1 < n; ++j) {
      const CGridVal word = cursor.GetVertex(j);
      if (GridVal::IsPlanarArcCentre(word) && j >= 1) {
        out.AddArcInterior(XY(store.Get(at(j - 1))), XY(store.Get(at(j))), XY(store.Get(at(j + 1))),
                           GridVal::Kind(word) == GridVal::kClockwiseCentre);
      } else {
        out.points.push_back(XY(store.Get(at(j))));
      }
    }
    const CVector3f last = store.Get(at(n - 1)), first = store.Get(at(0));
    if (!(last.x == first.x && last.y == first.y && last.z == first.z)) out.points.push_back(XY(last));
  }
}

void CollectFragPoints(CEntityDatabase* database, CEntityKey key, HullPoints& out) {
  EvaluatorHolder<EvaToolpathFrag> frag;
  frag.Assign(CreateTessEvaluator(database, key, CQuaternion(), 0));
  ToolpathMoveIterator it;
  it.Open(*frag, false);
  bool first = true;
  do {
    const FragMove& move = it.move;
    if (first && !frag->Frag().closed) out.Add(move.start);
    first = false;
    if (move.planarArc)
      out.AddArcInterior(CVector2d(move.start.x, move.start.y), CVector2d(move.centre.x, move.centre.y),
                         CVector2d(move.end.x, move.end.y), move.clockwise);
    out.Add(move.end);
  } while (it.Next());
}

double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - b.x * a.y; }

// Points strictly inside the quadrilateral of the leftmost, lowest, rightmost and highest points cannot be
// corners: marking them spares the angle sort most of a large input. Empty for small inputs.
std::vector<char> StrictlyInsideExtremes(const CVector2d* points, std::int32_t count) {
  if (count < 64) return {};
  std::int32_t corner[4] = {0, 0, 0, 0};
  for (std::int32_t i = 1; i < count; ++i) {
    if (points[i].x < points[corner[0]].x) corner[0] = i;
    if (points[i].y < points[corner[1]].y) corner[1] = i;
    if (points[i].x > points[corner[2]].x) corner[2] = i;
    if (points[i].y > points[corner[3]].y) corner[3] = i;
  }
  std::vector<char> inside(static_cast<std::size_t>(count), 0);
  for (std::int32_t i = 0; i < count; ++i) {
    bool strictly = true;
    for (int k = 0; k < 4 && strictly; ++k) {
      const CVector2d& a = points[corner[k]];
      const CVector2d& b = points[corner[(k + 1) % 4]];
      strictly = Cross(CVector2d(b.x - a.x, b.y - a.y), CVector2d(points[i].x - a.x, points[i].y - a.y)) > 0.0;
    }
    inside[static_cast<std::size_t>(i)] = strictly ? 1 : 0;
  }
  return inside;
}

}  // namespace

void CConvexHull2d::Build(const CVector2d* pointsIn, std::int32_t countIn) {
  order.clear();
  points = countIn > 0 ? pointsIn : nullptr;
  count = std::max(countIn, 0);
  centroid = CVector2d(0.0, 0.0);
  if (count == 0) return;
  for (std::int32_t i = 0; i < count; ++i) centroid.x += points[i].x, centroid.y += points[i].y;
  centroid.x /= count, centroid.y /= count;
  const double twoPi = 2.0 * std::acos(-1.0);
  const std::vector<char> interior = StrictlyInsideExtremes(points, count);
  order.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    if (!interior.empty() && interior[i]) continue;
    const double dx = points[i].x - centroid.x, dy = points[i].y - centroid.y;
    double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) length = 1.0;
    double angle = std::atan2(dy / length, dx / length);
    if (angle < 0.0) angle += twoPi;
    if (angle >= twoPi) angle -= twoPi;
    order.push_back({i, angle});
  }
  std::stable_sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) { return a.angle < b.angle; });

  // Corners that do not turn strictly left are removed until none is left; a removal steps back one corner,
  // so that the corner before it is judged again. Two candidates left means the points lie on one line.
  const std::int32_t n = static_cast<std::int32_t>(order.size());
  std::vector<std::int32_t> next(n), previous(n);
  std::vector<char> removed(n, 0);
  for (std::int32_t i = 0; i < n; ++i) next[i] = (i + 1) % n, previous[i] = (i + n - 1) % n;
  const auto at = [&](std::int32_t c) { return points[order[c].index]; };
  const auto turnsLeft = [&](std::int32_t p, std::int32_t q, std::int32_t r) {
    const CVector2d P = at(p), Q = at(q), R = at(r);
    const CVector2d a(Q.x - P.x, Q.y - P.y), b(R.x - Q.x, R.y - Q.y);
    return Cross(a, b) > 0.0 && !(a.x == 0.0 && a.y == 0.0) && !(b.x == 0.0 && b.y == 0.0);
  };
  std::int32_t alive = n, start = 0;
  bool changed = true;
  while (changed && alive >= 3) {
    changed = false;
    std::int32_t p = start, steps = 0;
    while (steps < alive && alive >= 3) {
      const std::int32_t q = next[p], r = next[q];
      if (turnsLeft(p, q, r)) {
        p = q;
        ++steps;
        continue;
      }
      removed[q] = 1;
      next[p] = r, previous[r] = p;
      --alive;
      changed = true;
      if (q == start) start = r;
      if (p != start && steps > 0) p = previous[p], --steps;
    }
  }
  if (alive < 3) {
    order.clear();
    return;
  }
  std::vector<Candidate> kept;
  kept.reserve(static_cast<std::size_t>(alive));
  for (std::int32_t c = 0; c < n; ++c)
    if (!removed[c]) kept.push_back(order[c]);
  order.swap(kept);
}

CEntityKey ConvexHullBoundary(CEntityDatabase* database, const EntityList& entities) {
  if (entities.GetCount() == 0) return CEntityKey();
  HullPoints collected;
  for (CEntityKey key : entities) {
    const std::int32_t type = database->GetEntityTypeNumber(key);
    if (type == CTessBoundary::kTypeNumber || type == kSimpleCurveTriangulation) {
      const CTypedDtbObjectPtrR<CTessLinearBase> entity(database, key, true);
      CollectPolylinePoints(*entity.get(), collected);
    } else if (type == kToolpathFragment) {
      CollectFragPoints(database, key, collected);
    }
  }
  if (collected.points.size() <= 2) return CEntityKey();
  CConvexHull2d hull;
  hull.Build(collected.points.data(), static_cast<std::int32_t>(collected.points.size()));
  if (!hull.HasHull()) return CEntityKey();
  WorkGridC polyline;
  hull.IndexPolyline(polyline);
  const CString name = LoadResourceString(MessageId::HullName);
  CEntityKey result;
  if (collected.arcMet) {
    // With arcs the hull goes through the builder, clockwise, as the boundaries made from profiles are.
    ToolpathBuilderParameters parameters;
    parameters.thinningMode = 2;
    parameters.thinCurveTolerance = 0.0052;
    parameters.cosAngleTolerance = std::cos(6.0 * std::acos(-1.0) / 180.0);
    parameters.thinSegmentLengthMin = 0.001;
    parameters.segmentLengthMax = -1.0;
    parameters.straightLineEnable = 1;
    parameters.cosStraightLineAngle = std::cos(static_cast<double>(0.0001f));
    ToolpathBuilder builder;
    builder.Setup(parameters, 0, static_cast<double>(0.0003f));
    builder.SetConstantZ(-1.0);
    const auto vertex = [&](int word) {
      return collected.points[static_cast<std::size_t>(GridVal::Index(polyline.words[static_cast<std::size_t>(word)]))];
    };
    const int k = polyline.count - 1;
    builder.AddPointXY(vertex(k), true, 25, true);
    for (int j = k - 1; j >= 0; --j) builder.AddLineToXY(vertex(j), true, 0);
    builder.EndProfile();
    EntityList keys(false);
    builder.StoreBoundaries(database, keys, name, 0.0);
    if (keys.GetCount() > 0) result = keys[0];
  } else {
    WorkMsArray store = WorkMsArray::ConstructPlanar(0.0);
    for (const CVector2d& p : collected.points)
      store.Append(CVector3f(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f));
    result = CreateBoundaryFrag(database, store.View(), polyline.View());
  }
  if (!result.IsNull()) {
    CEntityAttributesHolderW attributes(database, result, true);
    attributes->SetName(name);
  }
  return result;
}
