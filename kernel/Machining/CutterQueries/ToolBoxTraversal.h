#pragma once
// Runs a query over a tool box set: TraverseToolBoxSet walks every element by the set's kind,
// TraverseToolBoxCells only the elements the grid registers in the cells near the query, each once.

#include <cstdint>

#include "Machining/CutterQueries/ToolBoxAreaSets.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/CutterQueries/ToolBoxOwnMarks.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/CutterQueries/ToolBoxWalkers.h"
#include "Runtime/StopPoll.h"

// index: the one area-clearance loop to walk (-1: all); the other kinds ignore it. The rotation turns frag
// points; visitVertices hands every accepted frag's vertices to AddVertex first. A set of no known kind is
// walked as empty.
template <ToolBoxVisitor V>
void TraverseToolBoxSet(V& visitor, ToolBoxSet* set, int index, const CQuaternion& rotation, bool visitVertices) {
  if (const auto* frags = dynamic_cast<const EvaToolBoxFrags*>(set)) {
    const int n = static_cast<int>(frags->frags.size());
    for (int i = 0; i < n; ++i) {
      PollStop();  // a linker's set holds every pass of the plan
      const CToolBoxFrag& frag = *frags->frags[i];
      if (!visitor.AcceptsBox(frag.Box(), kAllSides)) continue;
      if (visitVertices) VisitFragVertices(frag, visitor, rotation, true);
      const bool level = frag.HasLevel();
      WalkFragMoves(frag, visitor, rotation, n, i, true, frags->zOffset, level, level ? frag.Level() : 0.0);
    }
    return;
  }
  if (auto* raw = dynamic_cast<ToolBoxSetRaw*>(set)) {
    const int c = raw->polylineCount;
    const bool takeAll = raw->takeAllMoves;
    for (int i = 0; i < c; ++i) {
      PollStop();
      WalkPolyline(visitor, raw->pointView, raw->polylines[i], takeAll, c, i);
    }
    return;
  }
  if (const auto* area = dynamic_cast<const EvaTessToolpathAreaClear*>(set)) {
    const CAreaClearToolpath& toolpath = area->toolpath;
    if (area->bridges.empty()) {
      if (toolpath.polylines.empty()) return;
      const int n = toolpath.polylines[0].count;
      WalkAreaClearToolpath(toolpath, visitor, 0, n - 1, n - 1, 0);
      return;
    }
    for (int i = 0; i < static_cast<int>(area->faces.size()); ++i) {
      if (index != -1 && index != i) continue;
      const auto& loop = area->faces[i];
      const int m = static_cast<int>(loop.size());
      for (int j = 0; j < m; ++j) {
        const CAreaClearFaceStep& previous = loop[j == 0 ? m - 1 : j - 1];
        WalkAreaClearEdge(toolpath, visitor, area->bridges[previous.bridge], previous.forward, area->bridges[loop[j].bridge],
                          loop[j].forward, i);
      }
    }
    return;
  }
  if (const auto* waterline = dynamic_cast<const EvaToolBoxWaterlineArea*>(set)) {
    if (!waterline->linear) return;
    const CTessLinearBase& linear = *waterline->linear;
    const int count = static_cast<int>(linear.polylines.size());
    const CMsArrayView points = linear.points.View();
    for (int p = 0; p < count; ++p) {
      CGridCCursor cursor(linear.polylines[p]);
      WalkPolyline(visitor, points, cursor, waterline->takeAllMoves, count, p);
    }
    return;
  }
  if (const auto* profile = dynamic_cast<const EvaToolBoxTotalProfileArea*>(set)) {
    auto walkEntity = [&](const CTessLinearBase& linear, bool profilesOnly) {
      const CMsArrayView points = linear.points.View();
      for (const GridC& polyline : linear.polylines) {
        if (profilesOnly && polyline.tag != 30 && polyline.tag != 31) continue;
        CGridCCursor cursor(polyline);
        WalkPolyline(visitor, points, cursor, profile->takeAllMoves, 1, 0);
      }
    };
    if (profile->profilesTagged) {
      for (const CTessLinearBase* linear : profile->linears)
        if (linear) walkEntity(*linear, true);
    } else {
      for (const CTessLinearBase* linear : profile->entries)
        if (linear) walkEntity(*linear, false);
    }
  }
}

namespace ToolBoxWalk {
// k = 1, 2, 3, ... gives 0, +1, -1, +2, -2, ... about the middle of a range of `count`.
inline int MiddleOut(int first, int count, int k) {
  const int offset = (k % 2 == 0) ? k / 2 : -(k / 2);
  return first + (count - 1) / 2 + offset;
}
}  // namespace ToolBoxWalk

namespace ToolBoxWalk {
// The set's own marks: one query at a time.
struct CSetMarks {
  ToolBoxSet* set;
  int32_t stamp = 0;
  void Begin() {
    set->NextQueryStamp();
    stamp = set->CurrentStamp();
  }
  bool Seen(const int32_t* slot) const { return slot && *slot == stamp; }
  void Mark(int32_t* slot) const {
    if (slot) *slot = stamp;
  }
};
// No marks: a move spanning cells is met again.
struct CNoMarks {
  void Begin() {}
  static bool Seen(const int32_t*) { return false; }
  static void Mark(const int32_t*) {}
};
struct COwnMarks {
  CToolBoxOwnMarks* marks;
  const ToolBoxSet* set;
  void Begin() { marks->Begin(*set); }
  bool Seen(const int32_t* slot) const { return marks->Seen(slot); }
  void Mark(const int32_t* slot) const { marks->Mark(slot); }
};

// The walk of TraverseToolBoxCells over a built set, with the marks given.
template <CellWalkVisitor V, class Marks>
void WalkCells(V& visitor, ToolBoxSet* set, int index, Marks marks) {
  const CToolBoxCellQuery query = visitor.CellQuery();
  CVector2f lo = query.a, hi = query.b;
  if (hi.x < lo.x || (hi.x == lo.x && hi.y < lo.y)) std::swap(lo, hi);
  const double r = query.reach;
  marks.Begin();
  const BoxSetGrid& grid = set->grid;
  const CCellRange columns = grid.ColumnsOfSpan(lo.x, hi.x, r);
  const double dx = double(hi.x) - lo.x, dy = double(hi.y) - lo.y;
  double bandT = 0.0, bandY = 0.0;
  if (dx != 0.0) {
    const double length = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / length, uy = dy / length;
    bandT = r * std::fabs(uy / ux) / length;
    bandY = r * ux;
  }
  const CVector3f p(lo.x, lo.y, 0.0f), q(hi.x, hi.y, 0.0f);
  const bool continues = set->elementFlag;
  const bool byIndex = index != -1;
  const bool tags = set->tagged;
  for (int kc = 1; kc <= columns.count; ++kc) {
    const int column = ToolBoxWalk::MiddleOut(columns.first, columns.count, kc);
    const CCellRange rows = grid.RowsInCapsule(column, p, q, bandT, bandY, r);
    for (int kr = 1; kr <= rows.count; ++kr) {
      const int64_t cell = grid.CellOf(column, ToolBoxWalk::MiddleOut(rows.first, rows.count, kr));
      const auto& segments = set->cellSegments[cell];
      for (const CToolBoxSegment* e = segments.begin; e != segments.end; ++e) {
        if (marks.Seen(e->stamp)) continue;
        if (!byIndex || e->key.Tag() == index)
          visitor.AddSegment(e->points[0], e->points[1], continues, tags ? e->key.Tag() : 0);
        marks.Mark(e->stamp);
      }
      const auto& arcs = set->cellArcs[cell];
      for (const CToolBoxArc* e = arcs.begin; e != arcs.end; ++e) {
        if (marks.Seen(e->stamp)) continue;
        if (!byIndex || e->key.Tag() == index)
          visitor.AddArc(e->clockwise, e->points[0], e->points[1], e->points[2], continues, tags ? e->key.Tag() : 0);
        marks.Mark(e->stamp);
      }
    }
  }
}
}  // namespace ToolBoxWalk

// The cells of the band about the query, middle cells first; every element once per query. index -1 visits
// every entry, another value only entries whose key, read as an int, equals it. Without a grid: the full
// traversal with the identity rotation and no vertex pass. Unstamped, the set's marks are neither read nor
// written, so several threads may walk a built set at once; an element spanning cells is then met again, which
// only a visitor that takes the strictly nearest or lowest may allow.
template <CellWalkVisitor V, bool stamped = true>
void TraverseToolBoxCells(V& visitor, ToolBoxSet* set, int index) {
  if (!set->built) {
    TraverseToolBoxSet(visitor, set, index, CQuaternion(), false);
    return;
  }
  if constexpr (stamped) ToolBoxWalk::WalkCells(visitor, set, index, ToolBoxWalk::CSetMarks{set});
  else ToolBoxWalk::WalkCells(visitor, set, index, ToolBoxWalk::CNoMarks{});
}

// The same walk of a built set with one thread's marks: every element once, the set's marks left alone.
template <CellWalkVisitor V>
void TraverseBuiltToolBoxCells(V& visitor, ToolBoxSet* set, int index, CToolBoxOwnMarks& marks) {
  ToolBoxWalk::WalkCells(visitor, set, index, ToolBoxWalk::COwnMarks{&marks, set});
}
