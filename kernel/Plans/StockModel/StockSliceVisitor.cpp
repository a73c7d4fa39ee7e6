/*
 * Gathers candidate slicing heights from a toolpath and picks the levels from them. Vertical arcs
 * are broken into chords that pass through AddSegment, which records the flat ones.
 * ChooseStockLevels works on the recorded heights afterwards.
 */
#include "Plans/StockModel/StockSliceVisitor.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/VerticalArc.h"

void CStockSliceVisitor::AddSegment(const CVector3f& start, const CVector3f& end, bool, int) {
  if (start.z != end.z) {
    ++slopedSegments;
    return;
  }
  ++flatSegments;
  const float z = start.z;
  // Only a repeat of the height just recorded is dropped here; later repeats go when the levels
  // are chosen. `taken` is needed because lastFlat starts at 0 and would hide a first flat at
  // height 0.
  if ((taken && z == lastFlat) || z < zLow || z > zHigh) return;
  flats.push_back(z);
  raised.push_back(z + cornerRadius);
  lastFlat = z;
  taken = true;
}

void CStockSliceVisitor::AddVerticalArc(bool direction, const CVector3d& start, const CVector3d& centre,
                                        const CVector3d& end, bool continuesPrevious, int tag) {
  const CVerticalArc arc(start, centre, end, direction);
  const double a0 = arc.startAngle, sweep = arc.endAngle - arc.startAngle;
  const int n = std::max(1, ArcSegmentCount(arc.radius, std::fabs(sweep), 0.1));
  CVector3f previous = ToVector3f(start);
  for (int i = 1; i <= n; ++i) {
    const CVector3f point = i == n ? ToVector3f(end) : ToVector3f(arc.PointAtAngle(a0 + sweep * i / n));
    AddSegment(previous, point, i == 1 ? continuesPrevious : true, tag);
    previous = point;
  }
}

// Works down from the top. With stock 0 to 10, flats 7 and 2.5, raised 8 and 3.5, minStep 0.5 and
// maxStep 4, the levels are 10, 7, 3.5, 2.5, 0: from 7 the flat at 2.5 is too far, the limit is 3,
// and the raised flat at 3.5 lies above it.
std::vector<float> ChooseStockLevels(std::vector<float> flats, std::vector<float> raised, float zLow, float zHigh,
                                     float minStep, float maxStep) {
  flats.push_back(zLow);
  flats.push_back(zHigh);
  std::sort(flats.begin(), flats.end());
  std::sort(raised.begin(), raised.end());
  std::vector<float> levels{zHigh};
  while (!flats.empty()) {
    const float c = levels.back();
    while (!flats.empty() && flats.back() >= c - minStep) flats.pop_back();
    while (!raised.empty() && raised.back() >= c - minStep) raised.pop_back();
    // Once no flat is left the bottom itself is taken, even if it is closer than minStep to the
    // last level.
    float t = zLow;
    if (!flats.empty()) {
      t = flats.back();
      if (c - maxStep > t) {
        t = c - maxStep;
        if (!raised.empty() && raised.back() > t) t = raised.back();
      }
    }
    if (t != c) levels.push_back(t);
    // Nothing left above the bottom: the bottom was the last level to take.
    if (flats.empty()) break;
  }
  return levels;
}
