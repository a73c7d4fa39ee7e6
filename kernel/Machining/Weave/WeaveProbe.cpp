/*
 * Measures where a cutter sliding along one straight line inside a weave cell would touch the
 * part. The constructors set up a frame of along and across directions, and placing the line
 * yields its clipped range, its midpoint and a cutter grown by half its length. That grown cutter
 * bounds the search, so the probe has to be placed before it is run. Facets found by the ring walk
 * or the full feed are turned into the line's frame, offered to the contact calculator, and leave
 * their contact stretches in the shared interval list, which accumulates over successive feeds.
 */
#include "Machining/Weave/WeaveProbe.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/Interval.h"
#include "Geometry/SortedLists.h"
#include "Machining/CutterQueries/CellRingWalk.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Tessellation/Evaluators/EvaTessArea.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"

static_assert(ChordSplittingVisitor<CWeaveProbe>);

namespace {

double Dot(const CVector2d& p, const CVector2d& q) { return p.x * q.x + p.y * q.y; }

// The part of the line {c·n + s·a} inside the rectangle as along-values, in single precision; a direction
// component of 0 leaves that pair of bounds out.
std::pair<float, float> RangeInRect(const CVector2d& n, const CVector2d& a, float c, const float rect[4]) {
  float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
  const auto clip = [&](float b0, float b1, float cn, float dir) {
    float s0 = (b0 - c * cn) / dir, s1 = (b1 - c * cn) / dir;
    if (s1 < s0) std::swap(s0, s1);
    lo = std::max(lo, s0);
    hi = std::min(hi, s1);
  };
  // The test is made on the float value because that is the divisor inside clip.
  if (float(a.x) != 0.0f) clip(rect[0], rect[1], float(n.x), float(a.x));
  if (float(a.y) != 0.0f) clip(rect[2], rect[3], float(n.y), float(a.y));
  return {lo, hi};
}

}  // namespace

// The line enters at the later of its two entry values and leaves at the earlier of its two exits.
// With a = (0.6, 0.8), c = 0, x in 0..6 and y in 0..4, the exits are s = 10 for x and s = 5 for y,
// so the line leaves through the top at (3, 4). The coordinate on the crossed bound is taken over
// exactly; the other one is computed.
std::pair<CVector2d, CVector2d> ClipLineToRect(const CVector2d& a, double c, const float xRange[2],
                                               const float yRange[2]) {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  double xIn = -kNone, xOut = kNone, yIn = -kNone, yOut = kNone;
  if (a.x != 0.0) {
    xIn = (xRange[0] + c * a.y) / a.x;
    xOut = (xRange[1] + c * a.y) / a.x;
    if (xOut < xIn) std::swap(xIn, xOut);
  }
  if (a.y != 0.0) {
    yIn = (yRange[0] - c * a.x) / a.y;
    yOut = (yRange[1] - c * a.x) / a.y;
    if (yOut < yIn) std::swap(yIn, yOut);
  }
  // A point on an x bound or a y bound at along-value s; an unconstrained s stands for no move along the line.
  const auto onX = [&](double x, double s) { return CVector2d(x, c * a.x + (std::isinf(s) ? 0.0 : s * a.y)); };
  const auto onY = [&](double y, double s) { return CVector2d(-c * a.y + (std::isinf(s) ? 0.0 : s * a.x), y); };
  CVector2d entry, exit;
  if (a.x == 0.0 || (a.y != 0.0 && !(xIn > yIn)))
    entry = onY(a.y > 0.0 ? yRange[0] : yRange[1], yIn);
  else
    entry = onX(a.x > 0.0 ? xRange[0] : xRange[1], xIn);
  if (a.y == 0.0 || xOut < yOut)
    exit = onX(a.x > 0.0 ? xRange[1] : xRange[0], xOut);
  else
    exit = onY(a.y > 0.0 ? yRange[1] : yRange[0], yOut);
  return {entry, exit};
}

// The fibre stands at right angles to the span, so moving p slides it from the first point towards
// the second. Until SetPosition is called the range is empty and the ends, midpoint and grown
// cutter are not set.
CWeaveProbe::CWeaveProbe(const CWeaveProbeSource& weave, const CWeaveCrossing& node, const CWeaveCrossing& other,
                         const std::vector<CWeaveLinkPair>& links)
    : cutter(weave.WeaveCutter()), height(weave.WeaveLevel()), contacts_(weave.NewContactCalculator(cutter)) {
  paramRange[0] = kEmptyRangeLoF;
  paramRange[1] = kEmptyRangeHiF;
  // Cell k lies between fibres k - 1 and k, the same numbering the weave uses for the cells of its
  // interval ends.
  cellRect[0] = weave.FibreCoordinate(0, node.column - 1);
  cellRect[1] = weave.FibreCoordinate(0, node.column);
  cellRect[2] = weave.FibreCoordinate(1, node.row - 1);
  cellRect[3] = weave.FibreCoordinate(1, node.row);
  CVector2d s0(node.point[0], node.point[1]), s1(other.point[0], other.point[1]);
  if (node.link != -1) {
    // A link index outside the table throws here instead of reading past its end.
    const CWeaveLinkPair& pair = links.at(static_cast<std::size_t>(node.link));
    s0 = pair.first;
    s1 = pair.second;
  }
  const CVector2d d(s1.x - s0.x, s1.y - s0.y);
  spanLength = std::hypot(d.x, d.y);
  spanDirection = CVector2d(d.x / spanLength, d.y / spanLength);
  acrossDirection = spanDirection;
  // Keeps across equal to along turned left by 90 degrees, as in the other constructor, so both
  // describe the line in the same form.
  alongDirection = CVector2d(spanDirection.y, -spanDirection.x);
  spanAcrossBase = Dot(s0, acrossDirection);
  spanAlongBase = Dot(s0, alongDirection);
}

CWeaveProbe::CWeaveProbe(const float A[2], const float B[2], const CWeaveProbeSource& weave, int column, int row)
    : cutter(weave.WeaveCutter()), height(weave.WeaveLevel()), contacts_(weave.NewContactCalculator(cutter)) {
  const CVector2d d(double(B[0]) - A[0], double(B[1]) - A[1]);
  double length = std::hypot(d.x, d.y);
  // Coinciding points would otherwise divide by zero; the direction then becomes the zero vector.
  if (length == 0.0) length = 1.0;
  alongDirection = CVector2d(d.x / length, d.y / length);
  acrossDirection = CVector2d(-alongDirection.y, alongDirection.x);
  offset = float(A[0] * float(acrossDirection.x) + A[1] * float(acrossDirection.y));
  cellRect[0] = weave.FibreCoordinate(0, column - 1);
  cellRect[1] = weave.FibreCoordinate(0, column);
  cellRect[2] = weave.FibreCoordinate(1, row - 1);
  cellRect[3] = weave.FibreCoordinate(1, row);
  const auto [entry, exit] = ClipLineToRect(alongDirection, offset, cellRect, cellRect + 2);
  paramRange[0] = float(entry.x * float(alongDirection.x) + entry.y * float(alongDirection.y));
  paramRange[1] = float(exit.x * float(alongDirection.x) + exit.y * float(alongDirection.y));
  SetEnds(entry, exit);
}

void CWeaveProbe::SetPosition(float p) {
  position = p;
  // The across coordinate of the line: with a span of length 4 starting at across 10, p = 0.25
  // gives 11.
  const float c = p * float(spanLength) + float(spanAcrossBase);
  offset = c;
  const auto [lo, hi] = RangeInRect(acrossDirection, alongDirection, c, cellRect);
  paramRange[0] = lo;
  paramRange[1] = hi;
  const CVector2d n = acrossDirection, a = alongDirection;
  SetEnds(CVector2d(c * n.x + lo * a.x, c * n.y + lo * a.y), CVector2d(c * n.x + hi * a.x, c * n.y + hi * a.y));
}

void CWeaveProbe::SetEnds(const CVector2d& s, const CVector2d& e) {
  start = s;
  end = e;
  midpoint = (s.x == e.x && s.y == e.y) ? s : CVector2d((s.x + e.x) / 2.0, (s.y + e.y) / 2.0);
  // A tip anywhere on the line is at most half its length from the midpoint, so growing the cutter
  // by that much lets one query at the midpoint stand for the whole line. Ends (0, 0) and (6, 8)
  // give midpoint (3, 4) and growth 5.
  reachCutter = CCutterShape::ConstructOffset(cutter, 0.0, 0.0, std::hypot(e.x - s.x, e.y - s.y) / 2.0);
}

// A coarse test per axis: a box near a corner of the square around the midpoint can pass although
// the round cutter would miss it. A box is turned down for height only when its top is below the
// tip level. An empty box is accepted.
bool CWeaveProbe::AcceptsBox(const CBox3f& box, unsigned) const {
  if (box.IsEmpty()) return true;
  const double reach = ReachRadius();
  const auto away = [](double v, double lo, double hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0); };
  if (away(midpoint.x, box.xmin, box.xmax) > reach) return false;
  if (away(midpoint.y, box.ymin, box.ymax) > reach) return false;
  return !(height > box.zmax);
}

CVector3d CWeaveProbe::Local(const CVector3f& p) const {
  const CVector2d xy(p.x, p.y);
  // The along value is not shifted, so it can be compared directly with paramRange.
  return CVector3d(Dot(xy, alongDirection), Dot(xy, acrossDirection) - offset, double(p.z) - height);
}

void CWeaveProbe::Collect() {
  const CWeaveInterval covered =
      contacts_->CoveredInterval(paramRange[0], paramRange[1], CVector2f(float(acrossDirection.x), float(acrossDirection.y)),
                                 CVector2f(float(alongDirection.x), float(alongDirection.y)));
  // Contact at a single point has lo equal to hi and adds nothing.
  if (covered.lo < covered.hi) AddFibreInterval(intervals, covered);
}

void CWeaveProbe::AddTriangle(const CVector3f& p, const CVector3f& q, const CVector3f& r, int) {
  if (contacts_->PrepareTriangle(Local(p), Local(q), Local(r))) Collect();
}

void CWeaveProbe::AddSegment(const CVector3f& p, const CVector3f& q, bool, int) {
  const CVector3d a = Local(p), b = Local(q);
  // An edge that stays at or below the tip level is dropped; one end above it is enough to go on.
  if (a.z <= 0.0 && b.z <= 0.0) return;
  if (contacts_->PrepareEdge(a, b)) Collect();
}

namespace {

// The stamp takes the low 28 bits of an edge word; the upper four are preserved when it is
// written.
constexpr std::uint32_t kStampMask = 0x0FFFFFFFu;

// Every surface's facets offered whole: the facets of an area's edge records once each, else its triangles.
struct CProbeAllAreasProcessor {
  CWeaveProbe& probe;
  bool Accept(const CBox3f& box) const { return probe.AcceptsBox(box, 0); }
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int) { probe.AddTriangle(a, b, c); }
  void OnElementFacet(const CAreaEdgeView& view) {
    if (view.a && view.b && view.c) probe.AddTriangle(*view.a, *view.b, *view.c);
  }
};

// The drop cutter's ring walk about the probe's midpoint with the grown cutter's reach: facets only, each once.
class CProbeWalk {
public:
  CProbeWalk(CWeaveProbe& probe, EvaBoxSet& set)
      : p_(probe), set_(set), grid_(set.Grid()), top_(set.Grid().box.zmax), reach_(probe.ReachRadius()) {}

  // Falls back to the full feed when the set has no grid, the midpoint is off the grid, or the
  // rings report a flag. In the last case a facet can reach the probe a second time. The result
  // speaks for the rings alone, so a midpoint off the grid still returns false.
  bool Run() {
    bool outside = !set_.Built();
    if (!outside) {
      c0_ = grid_.ColumnOf(p_.midpoint.x);
      r0_ = grid_.RowOf(p_.midpoint.y);
      outside = c0_ < 0 || c0_ >= grid_.columns || r0_ < 0 || r0_ >= grid_.rows;
    }
    // If the grown cutter clears everything even at its centre, no facet is offered and the
    // interval list stays as it was.
    if (!outside && !(Reach(0.0) == -1.0)) {
      set_.NextQueryStamp();
      stamp_ = static_cast<std::uint32_t>(set_.QueryStamp());
      Rings();
    }
    if (outside || flags_ != 0) RunWeaveProbeOnAllAreas(p_, set_);
    return flags_ != 0;
  }

private:
  // The grown cutter's height at squared distance d2 from the midpoint; -1 beyond its radius or where the
  // cutter there would stand above everything in the set.
  double Reach(double d2) const {
    if (d2 > reach_ * reach_) return -1.0;
    const double h = p_.reachCutter.HeightAtRadiusSquared(d2);
    return h + p_.height > top_ ? -1.0 : h;
  }

  double CellReach(std::int32_t dc, std::int32_t dr) const {
    return Reach(CellRingDistanceSquared(grid_, c0_, r0_, dc, dr, p_.midpoint.x, p_.midpoint.y));
  }

  bool Visit(const CAreaEdge& record) {
    // A record can be listed in several cells, and the stamp of the current query tells whether it
    // was already taken. A new query needs just a new stamp, with no clearing of old marks.
    std::uint32_t& word = record.area->EdgeWord(record.area->EdgeIndex(&record));
    if ((word & kStampMask) == stamp_) return false;
    word = (word & ~kStampMask) | stamp_;
    return true;
  }

  void VisitCell(std::int64_t cell, double h) {
    const double level = h + p_.height;
    CAreaEdgeWalker view;
    for (const CBoxCellEntry& e : set_.CellFacets(cell)) {
      // Stopping at the first entry that is too low relies on the cell's entries descending in
      // height. With h = 2 and height = 5, entries 9 and 8 are offered and 7 ends the loop.
      if (!(level < e.height)) break;
      if (!Visit(*e.record)) continue;
      view.Init(*e.record);
      if (view.a && view.b && view.c) p_.AddTriangle(*view.a, *view.b, *view.c);
    }
  }

  void Rings() {
    VisitCell(grid_.CellOf(c0_, r0_), Reach(0.0));
    flags_ |= WalkCellRings(
        grid_, c0_, r0_, [&](std::int32_t dc, std::int32_t dr) { return CellReach(dc, dr); },
        [&](std::int64_t cell, double h) { VisitCell(cell, h); });
  }

  CWeaveProbe& p_;
  EvaBoxSet& set_;
  const BoxSetGrid& grid_;
  const double top_;
  const double reach_;
  std::int32_t c0_ = 0, r0_ = 0;
  std::uint32_t stamp_ = 0;
  std::uint32_t flags_ = 0;
};

}  // namespace

bool RunWeaveProbeOnAllAreas(CWeaveProbe& probe, EvaBoxSet& set) {
  CProbeAllAreasProcessor processor{probe};
  return ForEachFedMember(
      set, nullptr, [&](const CBox3f& box) { return probe.AcceptsBox(box, 0); },
      [&](EvaTessArea& area) {
        if (!area.Edges().empty()) {
          FeedEdgeTable(processor, area, false, true);
          return;
        }
        FeedSurface(processor, &area, false);
      });
}

bool RunWeaveProbe(CWeaveProbe& probe, EvaBoxSet& set) { return CProbeWalk(probe, set).Run(); }
