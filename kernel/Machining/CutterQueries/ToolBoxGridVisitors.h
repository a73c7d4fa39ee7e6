#pragma once
// The two walks that build a tool box grid: the count finds every (element, cell) pair and lets the sizing
// record count them, the fill finds the same pairs in the same order and lets the set store them. One
// template serves both, so the two cannot assign an element to different cells.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Interpolation.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Machining/BoxSets/BoxSetGrid.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"
#include "Machining/CutterQueries/ToolBoxWalkers.h"

namespace ToolBoxGridWalk {
// The parameters along a-b between which the coordinate lies in [lo, hi].
std::pair<double, double> ClipParameterRange(double lo, double hi, double a, double b);
// The fractions of the arc that lie inside the rectangle when neither end does: the first stretch inside, or
// false when the arc misses it.
bool ArcPassesRectangle(const CArc2d& arc, double x0, double x1, double y0, double y1);
}  // namespace ToolBoxGridWalk

// Owner is CToolBoxCounter for the count and ToolBoxSet for the fill.
template <class Owner, bool kFill>
class CToolBoxGridVisitor {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::PerCall;

  CToolBoxGridVisitor(Owner* owner_, const BoxSetGrid* grid_, double chordTolerance, int32_t order)
      : owner(owner_), grid(grid_), chordTolerance_(chordTolerance), order_(order) {}

  bool AcceptsBox(const CBox3f& b, unsigned) const { return b.IsEmpty() || b.Intersects(grid->box); }
  void AddVertex(const CVector3f&) {}
  double ChordTolerance() const { return chordTolerance_; }
  bool KeepsArcs() const { return grid->keepPlanarArcs; }

  void AddSegment(const CVector3f& start, const CVector3f& end, bool continuesPrevious, int tag) {
    bool startFirst;
    if (start.z != end.z) startFirst = start.z < end.z;
    else if (start.y != end.y) startFirst = start.y < end.y;
    else startFirst = start.x < end.x;
    const CVector3f& fa = startFirst ? start : end;
    const CVector3f& fb = startFirst ? end : start;
    const bool swapped = !startFirst;
    const CVector3d A = ToVector3d(fa), B = ToVector3d(fb);
    const int32_t cA = grid->ColumnOf(A.x), cB = grid->ColumnOf(B.x);
    const int32_t c0 = std::max(std::min(cA, cB), 0), c1 = std::min(std::max(cA, cB), grid->columns - 1);
    CToolBoxElementSlot slot = nullptr;
    CVector3f keyPoint;
    const double yMin = std::min(A.y, B.y), yMax = std::max(A.y, B.y);
    for (int32_t c = c0; c <= c1; ++c) {
      const auto [t0, t1] = ToolBoxGridWalk::ClipParameterRange(grid->xBounds[c], grid->xBounds[c + 1], A.x, B.x);
      auto y = [&](double t) { return A.y == B.y ? A.y : std::clamp((1.0 - t) * A.y + t * B.y, yMin, yMax); };
      const int32_t rA = grid->RowOf(y(t0)), rB = grid->RowOf(y(t1));
      const int32_t r0 = std::max(std::min(rA, rB), 0), r1 = std::min(std::max(rA, rB), grid->rows - 1);
      for (int32_t r = r0; r <= r1; ++r) {
        const int64_t cell = grid->CellOf(c, r);
        if constexpr (kFill) {
          if (order_ != 0) {
            const auto [u0, u1] = ToolBoxGridWalk::ClipParameterRange(grid->yBounds[r], grid->yBounds[r + 1], A.y, B.y);
            const double s = order_ == 1 ? std::min(u1, t1) : std::max(t0, u0);
            CVector3d k = A + (B - A) * s;
            if (A.z == B.z) k.z = A.z;
            if (A.x == B.x && A.y == B.y) {
              k.x = A.x;
              k.y = A.y;
            }
            keyPoint = ToVector3f(k);
          }
          owner->StoreSegment(fa, fb, continuesPrevious, cell, &slot, &keyPoint, swapped, tag);
        } else {
          owner->CountSegment(fa, fb, continuesPrevious, cell, &slot, &keyPoint, swapped, tag);
        }
      }
    }
  }

  // A planar arc of a polyline: whole when the grid keeps arcs and it is level, else chords.
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
              bool continuesPrevious, int tag) {
    if (grid->keepPlanarArcs && start.z == end.z) {
      RegisterArc(clockwise, start, centre, end, tag);
      return;
    }
    AddChords(clockwise, start, centre, end, continuesPrevious, tag);
  }

  // A frag arc move on a grid that keeps arcs (and needs no rotation).
  void AddArcMove(bool clockwise, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                  bool continuesPrevious, int tag) {
    const CVector3f s = ToVector3f(start), c = ToVector3f(centre), e = ToVector3f(end);
    if (s.z == e.z) {
      RegisterArc(clockwise, s, c, e, tag);
      return;
    }
    AddChords(clockwise, s, c, e, continuesPrevious, tag);
  }

  void AddVerticalArc(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                      bool continuesPrevious, int tag) {
    const CVector3d s = ToVector3d(ToVector3f(start)), c = ToVector3d(ToVector3f(centre)),
                    e = ToVector3d(ToVector3f(end));
    const CVerticalArc arc(s, c, e, direction);
    const double a0 = arc.startAngle, sweep = std::fabs(arc.endAngle - arc.startAngle);
    const int n = ToolBoxWalk::ChordCount(arc.radius, sweep, chordTolerance_);
    CVector3f previous = ToVector3f(s);
    for (int i = 1; i < n; ++i) {
      const CVector3f point = ToVector3f(arc.PointAtAngle(a0 + (static_cast<double>(i) / n) * sweep));
      AddSegment(previous, point, continuesPrevious, tag);
      previous = point;
    }
    AddSegment(previous, ToVector3f(e), continuesPrevious, tag);
  }

  // A level planar arc into every cell that it passes within 5% of the cell diagonal.
  void RegisterArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, int tag) {
    CArc2d arc(CVector2d(centre.x, centre.y), 0.0, clockwise);
    const CVector2d s(start.x, start.y), c(centre.x, centre.y), e(end.x, end.y);
    arc.radius = std::sqrt((s - c).Dot(s - c));
    arc.start = s;
    arc.end = e;
    arc.chordRange = CInterval(kEmptyRangeLo, kEmptyRangeHi);
    arc.Update();
    const CRect2d bounds = arc.Bounds();
    const int32_t cA = grid->ColumnOf(bounds.xmin), cB = grid->ColumnOf(bounds.xmax);
    const int32_t c0 = std::max(std::min(cA, cB), 0), c1 = std::min(std::max(cA, cB), grid->columns - 1);
    const int32_t rA = grid->RowOf(bounds.ymin), rB = grid->RowOf(bounds.ymax);
    const int32_t r0 = std::max(std::min(rA, rB), 0), r1 = std::min(std::max(rA, rB), grid->rows - 1);
    const double m = grid->cellDiagonal * 0.05f;
    CToolBoxElementSlot slot = nullptr;
    CVector3f keyPoint = start;
    auto inside = [](const CVector2d& p, double x0, double x1, double y0, double y1) {
      return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1;
    };
    for (int32_t col = c0; col <= c1; ++col) {
      for (int32_t r = r0; r <= r1; ++r) {
        const double x0 = grid->xBounds[col] - m, x1 = grid->xBounds[col + 1] + m;
        const double y0 = grid->yBounds[r] - m, y1 = grid->yBounds[r + 1] + m;
        if (inside(s, x0, x1, y0, y1)) keyPoint = start;
        else if (inside(e, x0, x1, y0, y1)) keyPoint = end;
        else if (ToolBoxGridWalk::ArcPassesRectangle(arc, x0, x1, y0, y1)) keyPoint = start;
        else continue;
        const int64_t cell = grid->CellOf(col, r);
        if constexpr (kFill) owner->StoreArc(clockwise, start, centre, end, cell, &slot, &keyPoint, tag);
        else owner->CountArc(clockwise, start, centre, end, cell, &slot, &keyPoint, tag);
      }
    }
  }

  Owner* owner;
  const BoxSetGrid* grid;

private:
  // A planar arc cut into chords, heights interpolated with the angle.
  void AddChords(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                 bool continuesPrevious, int tag) {
    const CArc2d arc({start.x, start.y}, {centre.x, centre.y}, {end.x, end.y}, clockwise);
    const int n = ToolBoxWalk::ChordCount(arc.radius, arc.Sweep(), chordTolerance_);
    CVector3f previous = start;
    for (int i = 1; i < n; ++i) {
      const double t = static_cast<double>(i) / n;
      const CVector2d q = arc.PointAtFraction(t);
      const CVector3f point = ToVector3f({q.x, q.y, LerpScalar(t, double(start.z), double(end.z))});
      AddSegment(previous, point, continuesPrevious, tag);
      previous = point;
    }
    AddSegment(previous, end, continuesPrevious, tag);
  }

  double chordTolerance_;
  int32_t order_;
};

using CToolBoxCountVisitor = CToolBoxGridVisitor<CToolBoxCounter, false>;
using CToolBoxFillVisitor = CToolBoxGridVisitor<ToolBoxSet, true>;
