#include "Tessellation/Entities/PolylineBox.h"

void ExtendBoxByPolyline(CBox3f& box, const CMsArrayView& store, const CGridCView& polyline) {
  if (polyline.count < 2) return;
  CGridCCursor cursor(polyline);
  const int n = polyline.count;
  CVector3f previous = store.Get(GridVal::Index(cursor.GetVertex(0)));
  box.AddPoint(previous);
  for (int k = 1; k < n; ++k) {
    const CGridVal w = cursor.GetVertex(k);
    const CVector3f p = store.Get(GridVal::Index(w));
    // A centre needs an end after it; a centre in last place has none and counts as a point.
    if ((GridVal::IsPlanarArcCentre(w) || GridVal::IsVerticalArcCentre(w)) && k + 1 < n) {
      const CVector3f end = store.Get(GridVal::Index(cursor.GetVertex(k + 1)));
      if (GridVal::IsPlanarArcCentre(w)) {
        box.AddArc(GridVal::Kind(w) == GridVal::kClockwiseCentre, previous, p, end, true);
      } else {
        box.AddVerticalArc(GridVal::Kind(w) == GridVal::kVerticalCentreFlagSet, ToVector3d(previous), ToVector3d(p),
                           ToVector3d(end), true);
      }
      previous = end;
      ++k;
      continue;
    }
    box.AddPoint(p);
    previous = p;
  }
}
