/*
 * Finds where the cutter stops touching the surfaces along a short probe line laid across a weave
 * boundary segment. Calls come in a fixed order: the segment's frame is set first, then a line is
 * placed and clipped, then run, and only then do the crossing and position lookups describe that
 * line. All state passes through the query object, so one frame serves many placements. The run
 * hands the line to the weave's own probe by posing as a one-cell weave.
 */
#include "Machining/Weave/CutterLineQuery.h"

#include <algorithm>
#include <cmath>

#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Weave/Weave.h"
#include "Machining/Weave/WeaveProbe.h"

namespace {

// The direction from an interval end into its interval: the covered side of the boundary there.
CVector2d CoveredSide(const CWeaveNode& n) {
  // A high end has its interval below it, a low end above it; family zero fibres hold x fixed and
  // run along y.
  const double s = n.isHighEnd ? -1.0 : 1.0;
  return n.familyZero ? CVector2d(0.0, s) : CVector2d(s, 0.0);
}

// Eleven fibres from 0 to 5 have ten gaps, giving 0.5; a single fibre gives 0 instead of a
// division by zero.
double Spacing(const CWeaveFibreSet& set) {
  return set.count > 1 ? (double(set.spreadHi) - set.spreadLo) / (set.count - 1) : 0.0;
}

// The weave seen through a single cell: the rectangle the line is clipped to.
class CLineQuerySource : public CWeaveProbeSource {
public:
  // The weave and cutter are held by reference and must outlive the source; the rectangle is
  // copied as x range, then y range.
  CLineQuerySource(const CWeave& weave, const CCutterShape& cutter, const float rect[4])
      : weave_(weave), cutter_(cutter) {
    std::copy(rect, rect + 4, rect_);
  }
  const CCutterShape& WeaveCutter() const override { return cutter_; }
  double WeaveLevel() const override { return weave_.zLevel; }
  float FibreCoordinate(int family, int index) const override { return rect_[2 * family + index]; }
  std::unique_ptr<WeaveContactCalculator> NewContactCalculator(const CCutterShape& cutter) const override {
    return weave_.NewContactCalculator(cutter);
  }

private:
  const CWeave& weave_;
  const CCutterShape& cutter_;
  float rect_[4];
};

}  // namespace

void CutterLineQuery::SetUpForSegment(const CWeave& weave_, const CWeaveNode& a, const CWeaveNode& b,
                                      const CCutterShape& cutter_) {
  // Only the pointer is kept, so the weave must stay alive until the last run.
  weave = &weave_;
  cutter = cutter_;
  const CVector2f pa = CWeaveNode::Point(a, weave_), pb = CWeaveNode::Point(b, weave_);
  segmentStart = CVector2d(pa.x, pa.y);
  const CVector2d d(double(pb.x) - pa.x, double(pb.y) - pa.y);
  segmentLength = std::hypot(d.x, d.y);
  // Coincident nodes get the x axis as direction, which keeps every later frame vector finite.
  segmentDirection = segmentLength > 0.0 ? CVector2d(d.x / segmentLength, d.y / segmentLength) : CVector2d(1.0, 0.0);
  CVector2d n(-segmentDirection.y, segmentDirection.x);
  const CVector2d ca = CoveredSide(a), cb = CoveredSide(b);
  // When the segment runs along a's fibre the product is 0 and says nothing about the side, so b's
  // fibre decides.
  const double side = n.x * ca.x + n.y * ca.y != 0.0 ? n.x * ca.x + n.y * ca.y : n.x * cb.x + n.y * cb.y;
  // For a segment along +x, n is (0, 1); a low end on a family zero fibre is covered towards +y,
  // so n turns to (0, -1).
  if (side > 0.0) n = CVector2d(-n.x, -n.y);
  towardsFree = n;
  reach = std::max(Spacing(weave_.families[0]), Spacing(weave_.families[1])) + 0.5 * segmentLength;
  box[0] = weave_.box.xmin;
  box[1] = weave_.box.xmax;
  box[2] = weave_.box.ymin;
  box[3] = weave_.box.ymax;
  origin = segmentStart;
  direction = towardsFree;
  length = 0.0;
  intervals.clear();
}

void CutterLineQuery::PlaceAt(float q) {
  intervals.clear();
  const double s = double(q) * segmentLength;
  const CVector2d p(segmentStart.x + s * segmentDirection.x, segmentStart.y + s * segmentDirection.y);
  const CVector2d from(p.x - reach * towardsFree.x, p.y - reach * towardsFree.y);
  // The part of [from, from + 2 reach d] inside the box.
  double t0 = 0.0, t1 = 2.0 * reach;
  const double o[2] = {from.x, from.y}, d[2] = {towardsFree.x, towardsFree.y};
  for (int k = 0; k < 2; ++k) {
    const double lo = box[2 * k], hi = box[2 * k + 1];
    if (d[k] == 0.0) {
      // A line parallel to this pair of box sides never enters from outside; -1 makes the test
      // below find it empty.
      if (o[k] < lo || o[k] > hi) t1 = -1.0;
      continue;
    }
    double a = (lo - o[k]) / d[k], b = (hi - o[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  direction = towardsFree;
  // With reach 1 and a box starting at x = 0, a line along +x from -0.5 gets t0 = 0.5 and t1 = 2:
  // origin 0, length 1.5.
  if (!(t1 > t0)) {
    origin = from;
    length = 0.0;
    return;
  }
  origin = CVector2d(from.x + t0 * d[0], from.y + t0 * d[1]);
  length = t1 - t0;
}

CVector2d CutterLineQuery::PositionAt(float v) const {
  const double s = double(v) - lineStart;
  return {runStart.x + s * runDirection.x, runStart.y + s * runDirection.y};
}

bool CutterLineQuery::BoundaryCrossing(float& v) const {
  // The exact comparison needs the first stretch to begin at the line's very start. Gaps between
  // stretches are ignored: on a line from 0 to 2, stretches 0 to 0.4 and 0.7 to 1.1 give 1.1.
  if (intervals.empty() || intervals.front().lo != lineStart || intervals.back().hi == lineEnd) return false;
  v = intervals.back().hi;
  return true;
}

bool RunCutterLineQuery(CutterLineQuery& query, EvaBoxSet& surfaces) {
  query.intervals.clear();
  if (!(query.length > 0.0) || !query.weave) return false;
  const CVector2d a = query.origin;
  const CVector2d b(a.x + query.length * query.direction.x, a.y + query.length * query.direction.y);
  // A cell whose bounds across the line's main axis lie a line's length away: the line ends at a and b.
  float rect[4] = {float(std::min(a.x, b.x)), float(std::max(a.x, b.x)), float(std::min(a.y, b.y)),
                   float(std::max(a.y, b.y))};
  // From (0, 0) to (4, 3) the main axis is x: its bounds stay 0 and 4, while y widens by the
  // length 5 to -5 and 8.
  const int free = std::fabs(query.direction.x) >= std::fabs(query.direction.y) ? 1 : 0;
  rect[2 * free] -= float(query.length);
  rect[2 * free + 1] += float(query.length);
  const CLineQuerySource source(*query.weave, query.cutter, rect);
  const float A[2] = {float(a.x), float(a.y)}, B[2] = {float(b.x), float(b.y)};
  CWeaveProbe probe(A, B, source, 1, 1);
  RunWeaveProbe(probe, surfaces);
  query.lineStart = probe.paramRange[0];
  query.lineEnd = probe.paramRange[1];
  query.runStart = probe.start;
  query.runDirection = probe.alongDirection;
  query.intervals.assign(probe.intervals.begin(), probe.intervals.end());
  // True means the line was run, even if nothing was touched and the intervals are empty.
  return true;
}
