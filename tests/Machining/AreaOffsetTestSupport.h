#pragma once
// The area-offset engine over a horizontal plane: a stand-in plan that drops the tool onto the plane, regions
// bounded by segments and arcs, a stand-in of the constant-stepover core that runs the engine's pipeline offset
// after offset, and the brute-force geometry the tests check the passes against.

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "Geometry/GridVal.h"
#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Runtime/ProgressScope.h"
#include "ToolBoxFixtures.h"

namespace area_offset_test {

// Every drop lands on the plane z = height; the area criterion accepts every contact.
class PlanePlan : public CAreaOffsetPlan, public CRefusedSplitCounter {
public:
  explicit PlanePlan(double height_ = 0.0) : height(height_) {}
  CCutterLocation DropCutterAt(const CVector2d& p) override {
    ++drops;
    CCutterLocation c;
    c.tip = {p.x, p.y, height};
    return c;
  }
  double AreaStrength(const CCutterLocation&, int) override { return 0.0; }
  double PosZLo() const override { return height - 50.0; }
  double PosZHi() const override { return height + 50.0; }
  double ToolThicknessZ() const override { return 0.0; }
  double ModelFloor() const override { return height; }
  void CountRefusedSplit() override { ++refused; }

  double height;
  long drops = 0;
  int refused = 0;
};

// A closed boundary element: a segment a-b, or an arc a-b about c (counter-clockwise unless cw).
struct Element {
  CVector2d a, b, c;
  bool arc = false;
  bool cw = false;
};
using Loop = std::vector<Element>;

inline double Cross(const CVector2d& u, const CVector2d& v) { return u.x * v.y - u.y * v.x; }

inline double SegmentDistance(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  const CVector2d d = b - a;
  const double l2 = d.Dot(d);
  double t = l2 == 0.0 ? 0.0 : (p - a).Dot(d) / l2;
  t = std::clamp(t, 0.0, 1.0);
  const CVector2d q = a + d * t - p;
  return std::sqrt(q.Dot(q));
}

inline double Angle(const CVector2d& v) { return std::atan2(v.y, v.x); }

// Sweep from a to b about c in the arc's direction, in (0, 2 pi].
inline double Sweep(const Element& e) {
  double s = Angle(e.b - e.c) - Angle(e.a - e.c);
  if (e.cw) s = -s;
  while (s <= 0.0) s += 2.0 * std::numbers::pi;
  return s;
}

inline double ElementDistance(const CVector2d& p, const Element& e) {
  if (!e.arc) return SegmentDistance(p, e.a, e.b);
  const double r = std::hypot(e.a.x - e.c.x, e.a.y - e.c.y);
  const double sweep = Sweep(e);
  double t = Angle(p - e.c) - Angle(e.a - e.c);
  if (e.cw) t = -t;
  while (t < 0.0) t += 2.0 * std::numbers::pi;
  while (t >= 2.0 * std::numbers::pi) t -= 2.0 * std::numbers::pi;
  if (t <= sweep) return std::fabs(std::hypot(p.x - e.c.x, p.y - e.c.y) - r);
  return std::min(std::hypot(p.x - e.a.x, p.y - e.a.y), std::hypot(p.x - e.b.x, p.y - e.b.y));
}

// The loop as a fine polygon (arcs in steps of at most 0.2 degrees).
inline std::vector<CVector2d> Flatten(const Loop& loop) {
  std::vector<CVector2d> out;
  for (const Element& e : loop) {
    out.push_back(e.a);
    if (!e.arc) continue;
    const double sweep = Sweep(e);
    const int n = std::max(2, static_cast<int>(sweep / (0.2 * std::numbers::pi / 180.0)));
    const double r = std::hypot(e.a.x - e.c.x, e.a.y - e.c.y), a0 = Angle(e.a - e.c);
    for (int k = 1; k < n; ++k) {
      const double a = a0 + (e.cw ? -1.0 : 1.0) * sweep * k / n;
      out.push_back({e.c.x + r * std::cos(a), e.c.y + r * std::sin(a)});
    }
  }
  return out;
}

struct Shape {
  Shape() = default;
  Shape(const char* name_, std::vector<Loop> loops_, double area_, double perimeter_)
      : name(name_), loops(std::move(loops_)), area(area_), perimeter(perimeter_) {}

  const char* name = "";
  std::vector<Loop> loops;
  double area = 0.0;       // closed form
  double perimeter = 0.0;  // closed form
  mutable std::vector<std::vector<CVector2d>> flat;

  double Distance(const CVector2d& p) const {
    double best = 1e300;
    for (const Loop& l : loops)
      for (const Element& e : l) best = std::min(best, ElementDistance(p, e));
    return best;
  }
  bool Inside(const CVector2d& p) const {
    if (flat.size() != loops.size())
      for (const Loop& l : loops) flat.push_back(Flatten(l));
    bool in = false;
    for (const std::vector<CVector2d>& poly : flat) {
      for (size_t k = 0; k < poly.size(); ++k) {
        const CVector2d& a = poly[k];
        const CVector2d& b = poly[(k + 1) % poly.size()];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
      }
    }
    return in;
  }
  // The raw polylines of the boundary, arcs as arc words.
  void AddTo(toolbox_test::RawPaths& paths) const {
    for (const Loop& l : loops) {
      std::vector<CGridVal> words;
      for (const Element& e : l) {
        words.push_back(GridVal::Make(paths.Point(e.a.x, e.a.y, 0)));
        if (e.arc) words.push_back(GridVal::Make(paths.Point(e.c.x, e.c.y, 0), e.cw ? 4 : 5));
      }
      words.push_back(words.front());
      paths.Add(words);
    }
  }
};

inline Loop Polygon(const std::vector<CVector2d>& pts) {
  Loop l;
  for (size_t k = 0; k < pts.size(); ++k) l.push_back({pts[k], pts[(k + 1) % pts.size()], {}, false, false});
  return l;
}

inline Loop Circle(const CVector2d& c, double r, bool cw = false) {
  const CVector2d e{c.x + r, c.y}, w{c.x - r, c.y};
  return {{e, w, c, true, cw}, {w, e, c, true, cw}};
}

inline Shape Square(const CVector2d& at, double s) {
  return {"square", {Polygon({at, {at.x + s, at.y}, {at.x + s, at.y + s}, {at.x, at.y + s}})}, s * s, 4 * s};
}
inline Shape Disc(const CVector2d& c, double r) {
  return {"disc", {Circle(c, r)}, std::numbers::pi * r * r, 2 * std::numbers::pi * r};
}
// An L of arm length s and width w.
inline Shape LShape(const CVector2d& at, double s, double w) {
  const double x = at.x, y = at.y;
  return {"L", {Polygon({{x, y}, {x + s, y}, {x + s, y + w}, {x + w, y + w}, {x + w, y + s}, {x, y + s}})},
          2 * s * w - w * w, 4 * s};
}
// A slot: two half discs of radius r joined by straight sides of length l.
inline Shape Slot(const CVector2d& at, double l, double r) {
  const CVector2d a{at.x, at.y - r}, b{at.x + l, at.y - r}, c{at.x + l, at.y + r}, d{at.x, at.y + r};
  Loop loop{{a, b, {}, false, false}, {b, c, {at.x + l, at.y}, true, false}, {c, d, {}, false, false},
            {d, a, at, true, false}};
  return {"slot", {loop}, 2 * r * l + std::numbers::pi * r * r, 2 * l + 2 * std::numbers::pi * r};
}
inline Shape SquareWithIsland(const CVector2d& at, double s, const CVector2d& c, double r) {
  Shape out = Square(at, s);
  out.name = "island";
  out.loops.push_back(Circle(c, r, true));
  out.area -= std::numbers::pi * r * r;
  out.perimeter += 2 * std::numbers::pi * r;
  return out;
}

// One offset's passes.
struct Pass {
  WorkMsArray points;
  std::vector<WorkGridC> polylines;
  std::vector<int> regionOf;  // per polyline
  int regions = 0;
  int chains = 0;
  std::vector<int> listings;  // per chain: how many regions list it
  mutable std::vector<std::vector<CVector2d>> loopCache;

  const std::vector<std::vector<CVector2d>>& Loops() const {
    if (!loopCache.empty() || polylines.empty()) return loopCache;
    std::vector<std::vector<CVector2d>>& out = loopCache;
    for (const WorkGridC& p : polylines) {
      std::vector<CVector2d> l;
      for (size_t k = 1; k < p.words.size(); ++k) {
        const CVector3f q = points.Get(GridVal::Index(p.words[k]));
        l.push_back({q.x, q.y});
      }
      out.push_back(l);
    }
    return out;
  }
  double Distance(const CVector2d& p) const {
    double best = 1e300;
    for (const auto& l : Loops())
      for (size_t k = 0; k < l.size(); ++k) best = std::min(best, SegmentDistance(p, l[k], l[(k + 1) % l.size()]));
    return best;
  }
  // The distance to the moves that do not end on a break marker.
  double DistanceOutsideBreaks(const CVector2d& p) const {
    double best = 1e300;
    for (const WorkGridC& l : polylines)
      for (size_t k = 1; k < l.words.size(); ++k) {
        if (GridVal::Marker(l.words[k]) == 4) continue;
        const CVector3f a = points.Get(GridVal::Index(l.words[k - 1])), b = points.Get(GridVal::Index(l.words[k]));
        best = std::min(best, SegmentDistance(p, {a.x, a.y}, {b.x, b.y}));
      }
    return best;
  }
  bool Inside(const CVector2d& p) const {
    bool in = false;
    for (const auto& l : Loops())
      for (size_t k = 0; k < l.size(); ++k) {
        const CVector2d& a = l[k];
        const CVector2d& b = l[(k + 1) % l.size()];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
      }
    return in;
  }
  // Signed areas summed: loops keep the region on their left, so islands subtract.
  double Area() const {
    double a = 0.0;
    for (const auto& l : Loops())
      for (size_t k = 0; k < l.size(); ++k) a += 0.5 * Cross(l[k], l[(k + 1) % l.size()]);
    return a;
  }
  double Perimeter() const {
    double s = 0.0;
    for (const auto& l : Loops())
      for (size_t k = 0; k < l.size(); ++k) {
        const CVector2d d = l[(k + 1) % l.size()] - l[k];
        s += std::sqrt(d.Dot(d));
      }
    return s;
  }
};

// A tool box set over a pass's polylines, gridded; without takeAllMoves the moves that end on a break marker
// (those through set-up ends) are left out.
inline std::unique_ptr<ToolBoxSetRaw> PassSet(const Pass& pass, std::vector<CGridCCursor>& cursors, float width,
                                              bool build = true, bool takeAllMoves = true) {
  cursors.clear();
  for (const WorkGridC& p : pass.polylines) cursors.emplace_back(p);
  auto set = std::make_unique<ToolBoxSetRaw>(pass.points.View(), std::span<CGridCCursor>(cursors), -1.0, takeAllMoves,
                                             false, false);
  if (build) set->BuildBoxes(nullptr, true, width, 0.0f);
  return set;
}

// The constant-stepover core as the tests drive it: the first pass is the set-up region (measured by the
// signed distance to the boundary), every later one the region left at the stepover from the pass before.
class OffsetRun {
public:
  OffsetRun(const Shape& shape, float step, double stepover, double tolerance, double minStep = 0.0)
      : params(COffsetParameters::ForOffset(stepover, step, tolerance, minStep, 1.0)) {
    shape.AddTo(boundary);
    boundarySet = boundary.MakeSet(true, false, false);
    boundarySet->BuildBoxes(nullptr, true, std::max(2.0f * step, 0.5f), 0.0f);
    engine.ConstructOverToolBoxSet(&pool, step, 0.0f, 0.0f, &plan, *boundarySet, nullptr);
    engine.SetUp(false);
    first = params;
    first.offset = -1.0;
    first.distanceCap = 2.0 * step;
    width = std::max(2.0f * step, 0.5f);
  }
  ~OffsetRun() { engine.RecycleAllPieces(); }

  Pass FirstPass() { return Chain(first, boundarySet.get()); }
  // The next offset from the pass given.
  Pass Next(const Pass& previous) {
    std::vector<CGridCCursor> cursors;
    auto set = AdvanceFrom(previous, cursors);
    return Chain(params, set.get());
  }
  // The advance alone; the set over the pass is returned for the stages after it. The rows are banded before
  // the set is gridded, since a gridded set over raw polylines no longer walks them.
  std::unique_ptr<ToolBoxSetRaw> AdvanceFrom(const Pass& previous, std::vector<CGridCCursor>& cursors) {
    auto set = PassSet(previous, cursors, width, !bandRows);
    if (bandRows) {
      engine.CoverRowsNear(*set, params.offset, engine.weave.chordTolerance);
      set->BuildBoxes(nullptr, true, width, 0.0f);
    }
    CProgressScope silent = CProgressScope::ConstructSilent();
    engine.AdvanceOffset(params, set.get(), silent);
    return set;
  }
  Pass Chain(const COffsetParameters& p, ToolBoxSet* set) {
    CProgressScope silent = CProgressScope::ConstructSilent();
    engine.cellCount = engine.Reset();
    engine.BuildOffsetField(p, set, nullptr, silent);
    std::vector<CScanChain> chains;
    std::vector<CScanRegion> regions;
    engine.CollectScanPieces(chains);
    engine.ScanPiecesToProfiles(regions, chains);
    Pass pass;
    pass.chains = static_cast<int>(chains.size());
    pass.regions = static_cast<int>(regions.size());
    pass.listings.assign(chains.size(), 0);
    for (const CScanRegion& r : regions)
      for (const int32_t c : r) ++pass.listings[static_cast<size_t>(c)];
    for (size_t r = 0; r < regions.size(); ++r) {
      engine.MakePassesFromProfiles(nullptr, nullptr, pass.points, pass.polylines, regions[r], chains);
      pass.regionOf.resize(pass.polylines.size(), static_cast<int>(r));
    }
    ++engine.offsetCount;
    return pass;
  }

  CScanPointList pool;
  PlanePlan plan;
  toolbox_test::RawPaths boundary;
  std::unique_ptr<ToolBoxSetRaw> boundarySet;
  CAreaOffsetEngine engine;
  COffsetParameters params;
  COffsetParameters first;
  float width = 0.5f;
  // As the constant-stepover plan does: before each advance the rows cover only the band the ring can reach.
  bool bandRows = true;
};

}  // namespace area_offset_test
