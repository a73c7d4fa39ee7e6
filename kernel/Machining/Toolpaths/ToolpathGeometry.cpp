/*
 * Fills in a toolpath's stored geometry, answers where it starts and ends, and flattens its
 * sub-paths into one polyline. Polylines hold words rather than coordinates: each word carries an
 * index into a shared point store plus flags, and an arc takes two words, its centre and then its
 * end. Joining reads every source word, rebuilds store and words, and then goes through the same
 * setter as any other new geometry, so the bounding box is built in one place.
 */
#include "Machining/Toolpaths/ToolpathGeometry.h"

#include "Database/EntityDatabase.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr int kBreakMarker = 4;

[[noreturn]] void ThrowNoVertex() { ThrowAtSourceLocation("Machining\\ToolpathGeometry", __LINE__, MessageId::BadInputData); }

}  // namespace

void SetToolpathGeometry(CTessToolpath& toolpath, const CMsArrayView& store, const CGridCView* polylineViews,
                         int polylineCount, CEntityKey key) {
  toolpath.sourceKey = key;
  toolpath.SetGeometry(store, polylineViews, polylineCount);
  // The geometry must be set before this loop, because the box is measured from the toolpath's own
  // points and polylines, not from the arguments.
  for (const GridC& polyline : toolpath.polylines) {
    CBox3f polylineBox;
    AddPolylineToBox(polylineBox, toolpath.points.View(), polyline.View(), true);
    toolpath.box.AddBox(polylineBox);
  }
}

void AddPolylineToBox(CBox3f& box, const CMsArrayView& store, const CGridCView& polyline, bool allMoves) {
  const int n = polyline.count;
  if (n < 2) return;
  CGridCCursor cursor(polyline);
  // True while the next move starts where the last boxed move ended, so that its start is already
  // in the box. Skipping a break clears it, and the following move then adds its own start.
  bool continues = false;
  for (int d = 1; d < n; ++d) {
    const CGridVal w = cursor.GetVertex(d);
    // A centre word needs an end word after it; as the last word it is handled as a plain end
    // point.
    const bool arc = IsCentreWord(w) && d + 1 < n;
    const int endPosition = arc ? d + 1 : d;
    const CGridVal endWord = cursor.GetVertex(endPosition);
    const int startPosition = d - 1;
    if (!allMoves && GridVal::Marker(endWord) == kBreakMarker) {
      continues = false;
    } else {
      const CVector3f start = store.Get(GridVal::Index(cursor.GetVertex(startPosition)));
      const CVector3f end = store.Get(GridVal::Index(endWord));
      if (arc && GridVal::IsPlanarArcCentre(w)) {
        box.AddArc(GridVal::Kind(w) == GridVal::kClockwiseCentre, start, store.Get(GridVal::Index(w)), end, continues);
      } else if (arc && GridVal::IsVerticalArcCentre(w)) {
        box.AddVerticalArc(GridVal::Kind(w) == GridVal::kVerticalCentreFlagSet, ToVector3d(start),
                           ToVector3d(store.Get(GridVal::Index(w))), ToVector3d(end), continues);
      } else {
        if (!continues) box.AddPoint(start);
        box.AddPoint(end);
      }
      continues = true;
    }
    // Moves on to the end word, which is the start of the next move. With words start, centre,
    // end, next, d goes from 1 to 2, the loop makes it 3, and the next start is read at 2.
    d = endPosition;
  }
}

SubpathPosition GetFirstPosition(const CTessToolpath& toolpath) {
  // The first sub-path itself needs a vertex; a later sub-path that has one does not help.
  if (toolpath.polylines.empty() || toolpath.polylines.front().count < 1) ThrowNoVertex();
  CGridCCursor cursor(toolpath.polylines.front().View());
  return {0, CToolpathFragEnd(0, VertexPoint(toolpath.points.View(), cursor, 0), FragEndKind::Unset)};
}

SubpathPosition GetLastPosition(const CTessToolpath& toolpath) {
  if (toolpath.polylines.empty() || toolpath.polylines.back().count < 1) ThrowNoVertex();
  const int s = static_cast<int>(toolpath.polylines.size()) - 1;
  CGridCCursor cursor(toolpath.polylines.back().View());
  const int last = cursor.Count() - 1;
  return {s, CToolpathFragEnd(last, VertexPoint(toolpath.points.View(), cursor, last), FragEndKind::Unset)};
}

// Compares store indices, not coordinates, so equal points stored twice do not count as closed. A
// toolpath of one sub-path with one vertex does count.
bool EndsAtStart(const CTessToolpath& toolpath) {
  if (toolpath.polylines.empty() || toolpath.polylines.back().count < 1 || toolpath.polylines.front().count < 1)
    return false;
  CGridCCursor first(toolpath.polylines.front().View()), last(toolpath.polylines.back().View());
  return GridVal::Index(first.GetVertex(0)) == GridVal::Index(last.GetVertex(last.Count() - 1));
}

CEntityKey JoinToolpathSubpaths(CEntityDatabase* database, CEntityKey toolpathKey) {
  MsArray store;
  GridC joined(0);
  std::int32_t type;
  if (!database) TypedReferenceError::ReadNullKey();
  {
    const CTypedDtbObjectPtrR<CTessToolpath> source(database, toolpathKey, true);
    type = source->GetTypeNumber();
    const CMsArrayView points = source->points.View();
    bool firstSubpath = true;
    for (const GridC& polyline : source->polylines) {
      CGridCCursor cursor(polyline.View());
      // Later sub-paths leave out vertex 0, whose place is taken by the end of the sub-path
      // before. Sub-paths of 3 and 4 vertices give 3 + 3 = 6.
      for (int r = firstSubpath ? 0 : 1; r < cursor.Count(); ++r) {
        const CGridVal w = cursor.GetVertex(r);
        store.Append(points.Get(GridVal::Index(w)));
        // The index is renumbered for the new store, but the flags are kept, so arc centres and
        // markers keep their meaning.
        joined.AppendContiguous(static_cast<CGridVal>(store.Count() - 1) | GridVal::Flags(w));
      }
      firstSubpath = false;
    }
  }
  CEntityKey key;
  CEntityHolderW<CTessToolpath> target(database, key, type);
  const CGridCView view = joined.View();
  // The new toolpath gets an empty source key. The view refers to joined, which must outlive this
  // call.
  SetToolpathGeometry(*target.get(), store.View(), &view, 1, CEntityKey());
  return key;
}
