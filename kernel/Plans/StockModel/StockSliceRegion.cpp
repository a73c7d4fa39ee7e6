/*
 * Works out which parts of a weave the cutter has cleared at one height. CollectStockMoves first
 * flattens a tool box set into straight moves. FillClearedRegion then steps a tool tip along each
 * move, turns the cutter's disc into spans on the fibres it crosses and has AddClipped merge them
 * and cut them to the stock region. Both fibre families are filled independently from the same
 * moves.
 */
#include "Plans/StockModel/StockSliceRegion.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Machining/Weave/Weave.h"

namespace {

struct Span {
  float lo, hi;
};

// Fibres of a family at evenly spaced coordinates: the index range within [lo, hi].
void FibreRange(const CWeaveFibreSet& family, double lo, double hi, int& first, int& last) {
  // An empty range, which the caller's loop skips.
  first = 0, last = -1;
  if (family.count == 0) return;
  const double c0 = family.GetFibreCoordinate(0);
  // A lone fibre has no spacing; 1 keeps the divisions below defined.
  const double step = family.count > 1 ? family.GetFibreCoordinate(1) - c0 : 1.0;
  // One fibre is added on either side against rounding, and the caller drops those out of reach.
  // With fibres at 0, 1, 2 and so on, 2.3 to 4.6 gives 2 to 5, of which 3 and 4 are really inside.
  first = std::max(0, static_cast<int>(std::ceil((lo - c0) / step)) - 1);
  last = std::min(family.count - 1, static_cast<int>(std::floor((hi - c0) / step)) + 1);
}

// The covered parts of `spans` (merged here) that lie inside the fibre's own intervals.
void AddClipped(std::vector<Span>& spans, const CWeaveFibre& region, CWeaveFibre& target) {
  if (spans.empty()) return;
  // Merging compares each span only with the last merged one, so they must come in order of their
  // starts.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
  std::vector<Span> merged{spans.front()};
  for (const Span& s : spans) {
    // Touching spans join as well: 0..2, 1..3 and 5..6 become 0..3 and 5..6. The first span meets
    // itself here, which changes nothing.
    if (s.lo <= merged.back().hi) merged.back().hi = std::max(merged.back().hi, s.hi);
    else merged.push_back(s);
  }
  // Relies on the region's intervals being in ascending order: k only moves past spans that end
  // before the current interval. The inner loop starts again at k because one span can cover
  // several intervals: 0..10 over 1..3 and 5..7 gives both of them.
  std::size_t k = 0;
  for (const CWeaveInterval& r : region.intervals) {
    while (k < merged.size() && merged[k].hi < r.lo) ++k;
    for (std::size_t m = k; m < merged.size() && merged[m].lo <= r.hi; ++m) {
      const float lo = std::max(merged[m].lo, r.lo), hi = std::min(merged[m].hi, r.hi);
      if (lo < hi) target.AddInterval(CWeaveInterval::Plain(lo, hi));
    }
  }
}

}  // namespace

void CStockMoveCollector::AddVerticalArc(bool direction, const CVector3d& start, const CVector3d& centre,
                                         const CVector3d& end, bool, int) {
  const CVerticalArc arc(start, centre, end, direction);
  const double a0 = arc.startAngle, sweep = arc.endAngle - arc.startAngle;
  const int n = std::max(1, ArcSegmentCount(arc.radius, std::fabs(sweep), ChordTolerance()));
  CVector3f previous = ToVector3f(start);
  for (int i = 1; i <= n; ++i) {
    // The last chord takes the given end rather than a computed one, so the next move joins
    // without a rounding gap.
    const CVector3f point = i == n ? ToVector3f(end) : ToVector3f(arc.PointAtAngle(a0 + sweep * i / n));
    moves_.push_back({previous, point});
    previous = point;
  }
}

std::vector<CStockMove> CollectStockMoves(ToolBoxSet& set) {
  // The collector keeps a reference to this vector, so it must outlive the traversal.
  std::vector<CStockMove> moves;
  CStockMoveCollector collector(moves);
  TraverseToolBoxSet(collector, &set, -1, CQuaternion(), false);
  return moves;
}

void FillClearedRegion(CWeave& level, const CWeave& region, const std::vector<CStockMove>& moves,
                       const CCutterShape& cutter, double h) {
  for (int f = 0; f < 2; ++f) {
    const CWeaveFibreSet& family = region.families[f];
    const double spacing = family.count > 1 ? family.GetFibreCoordinate(1) - family.GetFibreCoordinate(0) : 1.0;
    // Half the fibre spacing, held between 0.001 and 0.25: a spacing of 0.1 gives 0.05, a spacing
    // of 2 gives 0.25. The lower bound keeps the number of tips down on very fine weaves.
    const double step = std::min(0.25, std::max(spacing * 0.5, 1e-3));
    std::vector<std::vector<Span>> spans(static_cast<std::size_t>(family.count));
    for (const CStockMove& m : moves) {
      if (std::min(m.a.z, m.b.z) > h) continue;
      const double dx = double(m.b.x) - m.a.x, dy = double(m.b.y) - m.a.y, dz = double(m.b.z) - m.a.z;
      // At least one step, so a move of zero length still clears its disc. A length of 1 at step
      // 0.25 gives 4 steps and 5 tips.
      const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(dx * dx + dy * dy + dz * dz) / step)));
      for (int k = 0; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        const double x = m.a.x + t * dx, y = m.a.y + t * dy, z = m.a.z + t * dz;
        // A sloped move may lie only partly below the height, so each tip is tested again.
        if (z > h) continue;
        const double r = cutter.RadiusAtHeight(h - z);
        // The negated test turns away NaN as well as zero.
        if (!(r > 0.0)) continue;
        // Family 0 stands at X and runs along Y; family 1 the other way.
        const double across = f == 0 ? x : y, along = f == 0 ? y : x;
        int first = 0, last = -1;
        FibreRange(family, across - r, across + r, first, last);
        for (int i = first; i <= last; ++i) {
          const double d = family.GetFibreCoordinate(i) - across;
          if (d * d > r * r) continue;
          // Half the chord the fibre cuts from the disc: radius 5 at distance 3 gives 4.
          const double half = std::sqrt(r * r - d * d);
          const Span span{static_cast<float>(along - half), static_cast<float>(along + half)};
          // Neighbouring tips mostly overlap on a fibre: the last span grows instead of a new one being kept.
          std::vector<Span>& list = spans[static_cast<std::size_t>(i)];
          // Both ends are tested because a move may run either way along the fibre. Overlaps with
          // older spans are left to AddClipped.
          if (!list.empty() && span.lo <= list.back().hi && span.hi >= list.back().lo) {
            list.back().lo = std::min(list.back().lo, span.lo);
            list.back().hi = std::max(list.back().hi, span.hi);
          } else {
            list.push_back(span);
          }
        }
      }
    }
    for (int i = 0; i < family.count; ++i)
      AddClipped(spans[static_cast<std::size_t>(i)], family[i], level.families[f][i]);
  }
  level.Normalise();
}
