#include "Tessellation/Evaluators/PCurveProjection.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Entities/TessGridSurface.h"

namespace {

// Two single-precision weights that sum to exactly 1: the next vertex's share and the chosen one's.
constexpr double kAhead = 0.7599999904632568;
constexpr double kBehind = 0.24000000953674316;
// Candidates are kept apart by a seventh of the parameter box in u or in v.
constexpr double kCandidateWindow = 0.14285714285714285;
constexpr double kFlatTurn = 9.999999747378752e-06;
// A curve vertex farther than this many tolerances from the surface's grid: the curve misses the surface.
constexpr double kMissFactor = 2.0;

double Distance2(const CVector3d& a, const CVector3d& b) { return (a - b).Dot(a - b); }

double SegmentDistance2(const CVector3d& p, const CVector3d& a, const CVector3d& b) {
  const CVector3d e = b - a;
  const double ee = e.Dot(e);
  const double t = ee == 0.0 ? 0.0 : std::clamp((p - a).Dot(e) / ee, 0.0, 1.0);
  return Distance2(p, a + e * t);
}

struct Node {
  double t;
  CVector2d uv;
  CVector3f point;
};

class Projector {
public:
  Projector(const CTessUntrimmedSurface& surface, double tolerance, double angleTolerance)
      : surface_(surface),
        u_{surface.uMin, surface.uMax},
        v_{surface.vMin, surface.vMax},
        tolerance2_(tolerance * tolerance),
        turnLimit_(CVector2d(std::cos(angleTolerance), std::sin(angleTolerance)).DiamondAngle()) {
    const double uMid = (u_.lo + u_.hi) / 2, vMid = (v_.lo + v_.hi) / 2;
    const CVector3d p00 = S({u_.lo, v_.lo}), p01 = S({u_.lo, v_.hi}), p10 = S({u_.hi, v_.lo}),
                    p11 = S({u_.hi, v_.hi}), c = S({uMid, vMid});
    const float nearest2 = static_cast<float>(
        std::min({Distance2(c, p00), Distance2(c, p01), Distance2(c, p10), Distance2(c, p11)}));
    const double degenerate = 0.01f * std::sqrt(nearest2);
    const double d00_01 = std::sqrt(Distance2(p00, p01)), d01_11 = std::sqrt(Distance2(p01, p11)),
                 d11_10 = std::sqrt(Distance2(p11, p10)), d10_00 = std::sqrt(Distance2(p10, p00));
    rows_ = std::max({d00_01, d01_11, d11_10, d10_00}) < degenerate ? 4 : 2;
    auto collapsed = [&](double side, const CVector3d& a, const CVector3d& b, const CVector3d& m) {
      return side < degenerate && std::max(std::sqrt(Distance2(m, a)), std::sqrt(Distance2(m, b))) < degenerate;
    };
    flags_ = -1;
    if (collapsed(d00_01, p00, p01, S({u_.lo, vMid}))) flags_ = 0;
    if (collapsed(d01_11, p01, p11, S({uMid, v_.hi}))) flags_ = 0x11;
    if (collapsed(d11_10, p10, p11, S({u_.hi, vMid}))) flags_ = flags_ == 0 ? 0x100 : 1;
    if (collapsed(d10_00, p00, p10, S({uMid, v_.lo}))) flags_ = flags_ == 0x11 ? 0x110 : 0x10;
    // Opposite sides that meet make a seam: the trial between two pairs then goes the short way round.
    auto meet = [&](const CVector3d& a, const CVector3d& b) { return std::sqrt(Distance2(a, b)) < degenerate; };
    closedU_ = meet(p00, p10) && meet(p01, p11) && meet(S({u_.lo, vMid}), S({u_.hi, vMid})) &&
               !meet(S({uMid, vMid}), S({u_.lo, vMid}));
    closedV_ = meet(p00, p01) && meet(p10, p11) && meet(S({uMid, v_.lo}), S({uMid, v_.hi})) &&
               !meet(S({uMid, vMid}), S({uMid, v_.lo}));
  }

  int Flags() const { return flags_; }
  int Rows() const { return rows_; }

  // The grid's point at the pair; found false where no patch holds it (the grid answers a fixed point then).
  CVector3d S(const CVector2d& uv, bool* found = nullptr) const {
    return ToVector3d(surface_.PointAtParameter(uv.x, uv.y, found));
  }

  std::vector<CProjectionSample> Candidates(const CVector3d& point) const {
    std::vector<CProjectionSample> samples(static_cast<std::size_t>(rows_));
    surface_.RefineProjections(samples, ToVector3f(point), (u_.hi - u_.lo) * kCandidateWindow,
                               (v_.hi - v_.lo) * kCandidateWindow);
    return samples;
  }

  double Dist(const CVector2d& uv) const {
    return flags_ == -1 ? 1.0 : DistanceToDegenerateSide(flags_, u_, v_, uv);
  }
  CVector2d Snap(const CVector2d& uv) const { return SnapToDegenerateSide(flags_, u_, v_, uv); }

  // The row of `to` that continues best from the chosen pair at `from`.
  int ChooseRow(const std::vector<CProjectionSample>& rows, const CVector2d& from, const CVector3d& fromPoint,
                const CVector3d& toPoint) const {
    const CVector3d reference = toPoint == fromPoint ? fromPoint : toPoint * kAhead + fromPoint * kBehind;
    int best = 0;
    double bestCost = 0.0;
    for (int k = 0; k < rows_; ++k) {
      const CVector2d uv{rows[static_cast<std::size_t>(k)].u, rows[static_cast<std::size_t>(k)].v};
      const CVector2d start = AcrossSeam(from, uv);
      CVector2d trial = uv == start ? start : start * kBehind + uv * kAhead;
      trial = {std::clamp(trial.x, u_.lo, u_.hi), std::clamp(trial.y, v_.lo, v_.hi)};
      const double cost = Distance2(S(trial), reference);
      if (k == 0 || cost < bestCost) best = k, bestCost = cost;
    }
    return best;
  }

  // `from` moved by a period where the seam lies between it and `to`.
  CVector2d AcrossSeam(CVector2d from, const CVector2d& to) const {
    const double uPeriod = u_.hi - u_.lo, vPeriod = v_.hi - v_.lo;
    if (closedU_ && std::abs(to.x - from.x) > uPeriod / 2) from.x += to.x > from.x ? uPeriod : -uPeriod;
    if (closedV_ && std::abs(to.y - from.y) > vPeriod / 2) from.y += to.y > from.y ? vPeriod : -vPeriod;
    return from;
  }

  bool Flat(const Node& last, const Node& middle, const Node& top) const {
    const CVector2d a = middle.uv - last.uv, b = top.uv - middle.uv;
    const double dot = a.Dot(b), cross = a.y * b.x - a.x * b.y;
    double turn = 0.0;
    if (std::abs(dot) + std::abs(cross) >= kFlatTurn) {
      turn = CVector2d(dot, cross).DiamondAngle();
      if (turn > 2.0) turn -= 4.0;
      turn = std::abs(turn);
    }
    return turn <= turnLimit_ &&
           SegmentDistance2(ToVector3d(middle.point), ToVector3d(last.point), ToVector3d(top.point)) < tolerance2_;
  }

  CInterval U() const { return u_; }
  CInterval V() const { return v_; }

private:
  const CTessUntrimmedSurface& surface_;
  CInterval u_, v_;
  double tolerance2_;
  double turnLimit_;
  int rows_ = 2;
  int flags_ = -1;
  bool closedU_ = false, closedV_ = false;
};

CVector2d UV(const CProjectionSample& s) { return {s.u, s.v}; }

// Drops positions that repeat a neighbour's pair or that turn back along a line of constant u or v; a step
// across a seam goes on rather than back.
void CleanPolyline(const std::vector<CVector2d>& uvs, std::vector<std::int32_t>& polyline, bool closed,
                   const Projector& projector) {
  const std::size_t keep = closed ? 4 : 3;
  for (bool removed = true; removed && polyline.size() > keep;) {
    removed = false;
    for (std::size_t p = 1; p + 1 < polyline.size() && polyline.size() > keep; ++p) {
      const CVector2d &before = uvs[static_cast<std::size_t>(polyline[p - 1])],
                      &m = uvs[static_cast<std::size_t>(polyline[p])],
                      &after = uvs[static_cast<std::size_t>(polyline[p + 1])];
      const CVector2d a = projector.AcrossSeam(before, m), b = projector.AcrossSeam(after, m);
      auto between = [](double lo, double x, double hi) { return (lo < x && x < hi) || (hi < x && x < lo); };
      const bool repeat = m == before || m == after;
      const bool backOnU = a.x == m.x && m.x == b.x && !between(a.y, m.y, b.y);
      const bool backOnV = a.y == m.y && m.y == b.y && !between(a.x, m.x, b.x);
      if (repeat || backOnU || backOnV) {
        polyline.erase(polyline.begin() + static_cast<std::ptrdiff_t>(p));
        removed = true;
        --p;
      }
    }
  }
}

}  // namespace

double DistanceToDegenerateSide(int flags, CInterval u, CInterval v, CVector2d uv) {
  const bool inV = (flags & 0x10) != 0;
  const double x = inV ? uv.y : uv.x, lo = inV ? v.lo : u.lo, hi = inV ? v.hi : u.hi;
  if (flags & 0x100) return x - lo > hi - x ? hi - x : x - lo;
  return (flags & 1) ? hi - x : x - lo;
}

CVector2d SnapToDegenerateSide(int flags, CInterval u, CInterval v, CVector2d uv) {
  const bool inV = (flags & 0x10) != 0;
  double& x = inV ? uv.y : uv.x;
  const double lo = inV ? v.lo : u.lo, hi = inV ? v.hi : u.hi;
  if (flags & 0x100)
    x = x - lo > hi - x ? hi : lo;
  else
    x = (flags & 1) ? hi : lo;
  return uv;
}

int FindDegenerateSides(const CTessUntrimmedSurface& surface) { return Projector(surface, 0.0, 0.0).Flags(); }

PCurveProjection ProjectPolyline(const CTessUntrimmedSurface& surface, const std::vector<CVector3d>& points,
                                 const std::vector<double>& curveParameters, bool closed, double minStep,
                                 double angleTolerance, double tolerance, CProgressScope* progress) {
  PCurveProjection out;
  const std::size_t n = points.size();
  if (n == 0) return out;
  const Projector projector(surface, tolerance, angleTolerance);
  const int flags = projector.Flags();

  // Candidates of every position and the position whose nearest foot stands out most.
  std::vector<std::vector<CProjectionSample>> rows(n);
  std::size_t start = 0;
  double largestGap = 0.0;
  for (std::size_t p = 0; p < n; ++p) {
    rows[p] = projector.Candidates(points[p]);
    const double d0 = std::sqrt(Distance2(ToVector3d(rows[p][0].point), points[p]));
    double d2 = std::sqrt(Distance2(ToVector3d(rows[p][1].point), points[p]));
    for (std::size_t k = 2; k < rows[p].size(); ++k)
      d2 = std::min(d2, std::sqrt(Distance2(ToVector3d(rows[p][k].point), points[p])));
    out.worstDisplacement = std::max(out.worstDisplacement, d0);
    if (out.bestSecondDisplacement == -1.0 || d2 < out.bestSecondDisplacement) out.bestSecondDisplacement = d2;
    const double gap = d2 - d0;
    if (p == 0 || gap > largestGap) start = p, largestGap = gap;
    if (progress) progress->SetProgress(-1.0f);
  }

  // The walk: forward only, or from both ends towards the collapsed side when the surface has one.
  std::vector<int> choice(n, 0);
  auto chosen = [&](std::size_t p) { return UV(rows[p][static_cast<std::size_t>(choice[p])]); };
  bool allFirst = true;
  std::size_t forward = start, backward = start;
  const bool closedCopy = closed && flags == -1 && n > 2 && start != 0 && points.front() == points.back();
  for (;;) {
    const std::size_t next = (forward + 1) % n;
    if (next == backward) break;
    // The first vertex of a closed curve repeats the last one; the polyline runs on from it to the second
    // vertex, so on a seam it takes the side towards that vertex's nearest foot, not the side the last one
    // arrived on.
    if (next == 0 && closedCopy)
      choice[next] = projector.ChooseRow(rows[next], UV(rows[1][0]), points[1], points[next]);
    else
      choice[next] = projector.ChooseRow(rows[next], chosen(forward), points[forward], points[next]);
    if (flags == -1) {
      allFirst &= choice[next] == 0;
      forward = next;
      continue;
    }
    const std::size_t prev = (backward + n - 1) % n;
    choice[prev] = projector.ChooseRow(rows[prev], chosen(backward), points[backward], points[prev]);
    auto pole = [&](std::size_t p, std::size_t from) {
      if (projector.Dist(UV(rows[p][0])) != 0.0) return;
      const CVector2d snapped = projector.Snap(chosen(from));
      rows[p][1].u = snapped.x, rows[p][1].v = snapped.y;
      choice[p] = 1;
    };
    pole(prev, backward);
    pole(next, forward);
    double m1 = std::min(projector.Dist(chosen(prev)), projector.Dist(chosen(backward)));
    double m2 = std::min(projector.Dist(chosen(next)), projector.Dist(chosen(forward)));
    if (m1 == 0.0 && m2 == 0.0) m1 = projector.Dist(chosen(backward)), m2 = projector.Dist(chosen(forward));
    if (m2 < m1) {
      allFirst &= choice[prev] == 0;
      backward = prev;
    } else {
      allFirst &= choice[next] == 0;
      forward = next;
    }
  }
  out.unambiguous = allFirst && out.bestSecondDisplacement > out.worstDisplacement;
  out.missed = out.worstDisplacement > kMissFactor * tolerance;

  // Refinement between consecutive positions.
  const double step = std::max(minStep, 0.0);
  std::vector<Node> stack;
  auto accept = [&](const Node& node) {
    out.parameterPoints.push_back(node.uv);
    out.points.push_back(node.point);
    out.curveParameters.push_back(node.t);
    out.polyline.push_back(static_cast<std::int32_t>(out.points.size() - 1));
  };
  for (std::size_t p = 0; p < n; ++p) {
    const CProjectionSample& c = rows[p][static_cast<std::size_t>(choice[p])];
    stack.push_back({curveParameters[p], UV(c), c.point});
    const CVector2d previousUV = p > 0 ? chosen(p - 1) : CVector2d();
    while (!stack.empty()) {
      const Node top = stack.back();
      if (p == 0 || top.t - out.curveParameters.back() <= step) {
        accept(top);
        stack.pop_back();
        continue;
      }
      const Node last{out.curveParameters.back(), out.parameterPoints.back(), out.points.back()};
      const double tm = last.t == top.t ? last.t : (last.t + top.t) / 2;
      const double span = curveParameters[p] - curveParameters[p - 1];
      const float s = static_cast<float>(span == 0.0 ? 0.0 : (tm - curveParameters[p - 1]) / span);
      const CVector3d q = points[p] == points[p - 1] ? points[p - 1] : points[p] * s + points[p - 1] * (1.0 - s);
      const std::vector<CProjectionSample> feet = projector.Candidates(q);
      std::size_t pick = 0;
      if (!out.unambiguous) {
        const CVector2d d = stack.front().uv - previousUV;
        const double dd = d.Dot(d);
        double best = 0.0;
        for (std::size_t k = 0; k < feet.size(); ++k) {
          const CVector2d e = UV(feet[k]) - previousUV;
          const double lambda = dd == 0.0 ? 0.0 : e.Dot(d) / dd;
          const CVector2d off = lambda >= 1.0 ? e - d : lambda <= 0.0 ? e : e - d * lambda;
          if (k == 0 || off.Dot(off) < best) pick = k, best = off.Dot(off);
        }
      }
      Node middle{tm, UV(feet[pick]), feet[pick].point};
      bool flat = projector.Flat(last, middle, top);
      if (flags != -1) {
        const bool lastOn = projector.Dist(last.uv) == 0.0, topOn = projector.Dist(top.uv) == 0.0;
        if (lastOn != topOn) {
          middle.uv = projector.Snap(lastOn ? top.uv : last.uv);
          bool found = false;
          const CVector3d pole = projector.S(middle.uv, &found);
          if (found) middle.point = ToVector3f(pole);
          if (middle.uv == last.uv || middle.uv == top.uv) {
            accept(top);
            stack.pop_back();
          } else {
            stack.push_back(middle);
          }
          continue;
        }
        if (lastOn && topOn) flat = true;
      }
      if (flat) {
        accept(top);
        stack.pop_back();
      } else {
        stack.push_back(middle);
      }
    }
  }
  CleanPolyline(out.parameterPoints, out.polyline, closed, projector);
  return out;
}

CEntityKey ProjectPCurve(CEntityDatabase* database, CEntityKey curveTessellation, CEntityKey surfaceTessellation,
                         CEntityKey owner, double minStep, double angleTolerance, double tolerance,
                         CProgressScope& progress) {
  std::vector<CVector3d> points;
  std::vector<double> parameters;
  CEntityKey source;
  bool inexact = false, closed = false;
  std::int32_t tag = 0;
  PCurveProjection projection;
  {
    CTypedDtbObjectPtrR<CTessSimpleCurve> curve(database, curveTessellation, true);
    curve->GetFirstPolyline(points, parameters);
    source = curve->sourceKey;
    inexact = curve->inexact;
    if (!curve->polylines.empty()) {
      closed = curve->polylines.front().View().closed;
      tag = curve->polylines.front().tag;
    }
    CTypedDtbObjectPtrR<CTessUntrimmedSurface> surface(database, surfaceTessellation, true);
    projection = ProjectPolyline(*surface, points, parameters, closed, minStep, angleTolerance, tolerance, &progress);
  }
  CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag, database)
      .AppendText(u"Worst disp of PCurve projection ")
      .AppendFloat(static_cast<float>(projection.worstDisplacement))
      .AppendText(u" best second disp ")
      .AppendFloat(static_cast<float>(projection.bestSecondDisplacement))
      .AppendText(u" from ")
      .AppendInt(static_cast<int>(points.size()));

  MsArray store;
  for (const CVector3f& p : projection.points) store.Append(p);
  std::vector<CGridVal> words;
  for (std::int32_t index : projection.polyline) words.push_back(GridVal::Make(index, 1));
  GridC polyline(CGridValSpan{words.empty() ? nullptr : words.data(), static_cast<std::int32_t>(words.size())});
  polyline.tag = tag;
  CEntityKey key;
  {
    CEntityHolderW<CTessPCurve> entity(database, key, CTessPCurve::kTypeNumber);
    entity->Set(store, projection.parameterPoints, projection.curveParameters, polyline, source,
                inexact || projection.missed);
    entity->contextKey = owner;
    entity->surfaceKey = surfaceTessellation;
    entity->curveKey = curveTessellation;
    if (!database->GetAttributesKey(curveTessellation).IsNull()) {
      CEntityAttributesHolderR from(database, curveTessellation, true);
      CEntityAttributesHolderW to(database, key, true);
      if (from && to) to->CopyFrom(*from);
    }
  }
  database->MarkEntityChanged(key);
  return key;
}
