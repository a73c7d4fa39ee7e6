/*
 * Grows the box of a tool box set from polylines of vertex words that stay the caller's property.
 * The constructor first checks that every move tag fits an int, then walks each polyline once and
 * adds the kept moves to the box. It skips moves by the same rule as WalkPolyline, so the box and
 * a later traversal cover the same moves. Unless keepSource is set, ReleaseSourceAfterFill then
 * drops the borrowed pointers.
 */
#include "Machining/CutterQueries/ToolBoxSetRaw.h"

#include <limits>

#include "Geometry/GridVal.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {
constexpr int kFragBreakMarker = 4;
}  // namespace

ToolBoxSetRaw::ToolBoxSetRaw(const CMsArrayView& points_, std::span<CGridCCursor> polylines_, double arcTolerance_,
                             bool takeAllMoves_, bool tagged_, bool keepSource_)
    : ToolBoxSet(nullptr, CEntityKey(), 0), pointView(points_), keepSource(keepSource_) {
  if (pointView.floatCount == 0) pointView.values = nullptr;
  polylineCount = static_cast<int32_t>(polylines_.size());
  polylines = polylineCount == 0 ? nullptr : polylines_.data();
  arcTolerance = arcTolerance_;
  zOffset = 0.0;
  tagged = tagged_;
  elementFlag = false;
  takeAllMoves = takeAllMoves_;
  if (polylineCount == 0) return;

  // Every move's tag must stay an int: the largest is (n - 1) + n x (count - 1).
  int64_t longest = 0;
  for (int32_t i = 0; i < polylineCount; ++i) longest = std::max<int64_t>(longest, polylines[i].Count());
  // The product is taken in 64 bits so that it cannot overflow itself. With 3 polylines of at most
  // 5 words it is 15, and the largest tag is 2 + 3 x 4 = 14.
  if (static_cast<int64_t>(polylineCount) * std::max<int64_t>(longest, 1) > std::numeric_limits<int32_t>::max())
    ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::BadInputData);

  for (int32_t i = 0; i < polylineCount; ++i) {
    CGridCCursor& cursor = polylines[i];
    const int count = cursor.Count();
    if (count < 2) continue;
    // True while the previous move's end is already in the box, so the next move need not add its
    // start.
    bool continuing = false;
    for (int j = 1; j < count; ++j) {
      const CGridVal w = cursor.GetVertex(j);
      if (GridVal::Kind(w) & 4) {
        const CVector3f start = pointView.Get(GridVal::Index(cursor.GetVertex(j - 1)));
        const CVector3f centre = pointView.Get(GridVal::Index(w));
        // An arc takes three words: start, centre, end. Stepping onto the end word makes it the
        // start of the next move.
        ++j;
        const CGridVal endWord = cursor.GetVertex(j);
        if (!takeAllMoves && GridVal::Marker(endWord) == kFragBreakMarker) {
          continuing = false;
          continue;
        }
        const CVector3f end = pointView.Get(GridVal::Index(endWord));
        if (GridVal::IsPlanarArcCentre(w))
          box.AddArc(GridVal::Kind(w) == GridVal::kClockwiseCentre, start, centre, end, continuing);
        else
          box.AddVerticalArc(GridVal::Kind(w) == GridVal::kVerticalCentreFlagSet, ToVector3d(start),
                             ToVector3d(centre), ToVector3d(end), continuing);
        continuing = true;
        continue;
      }
      if (!takeAllMoves && GridVal::Marker(w) == kFragBreakMarker) {
        continuing = false;
        continue;
      }
      if (!continuing) box.AddPoint(pointView.Get(GridVal::Index(cursor.GetVertex(j - 1))));
      box.AddPoint(pointView.Get(GridVal::Index(w)));
      continuing = true;
    }
  }
}

ToolBoxSetRaw::~ToolBoxSetRaw() = default;

// With the count at zero, a later TraverseToolBoxSet finds no moves here, so only the grid can
// still answer queries.
void ToolBoxSetRaw::ReleaseSourceAfterFill() {
  if (keepSource || polylineCount == 0) return;
  pointView = CMsArrayView();
  polylines = nullptr;
  polylineCount = 0;
}
