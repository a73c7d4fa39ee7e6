/*
 * Draws strips and grid patches flat in the parameter plane by turning their packed words into
 * triangles or outline segments. Each entry point first checks that the words fit the parameter
 * points, since the helpers index without checks of their own. The outline helpers know only a
 * segment callback, so the same walk serves a drawing context (Lines) and a plain vertex sink
 * (Edges). The Draw functions for strips, cells and the span grid close with EndPrimitive; the
 * Send functions do not, as a sink has no such call.
 */
#include "Tessellation/Drawing/ParameterSpaceDrawing.h"

#include <cmath>
#include <functional>

#include "Tessellation/Drawing/StripDrawing.h"

namespace {

using SegmentFn = std::function<void(const CVector3f& start, const CVector3f& end, bool continues)>;

CVector3f Flat(const CVector2d& uv) { return {static_cast<float>(uv.x), static_cast<float>(uv.y), 0.0f}; }

// One bad index rejects the whole patch before anything is drawn, so no partial patch appears.
bool PatchFits(const CTessGridPatch& patch, std::size_t count) {
  if (!patch.CountsFitWords()) return false;
  for (std::uint32_t w : patch.words)
    if (static_cast<std::size_t>(GridWord::Index(w)) >= count) return false;
  return true;
}

// Outlines one primitive of n vertices w.
void OutlinePrimitive(int kind, const std::vector<CVector3f>& w, bool interior, const SegmentFn& segment) {
  const int n = static_cast<int>(w.size());
  if (kind == StripWord::kTriangles || kind == StripWord::kSecondClassTriangles) {
    // Vertices left over after the last full three are ignored: seven vertices give two triangles.
    for (int t = 0; t + 2 < n; t += 3) {
      segment(w[t], w[t + 1], false);
      segment(w[t + 1], w[t + 2], true);
      segment(w[t + 2], w[t], true);
    }
    return;
  }
  if (n < 3) return;
  if (kind == StripWord::kFan) {
    // Starting at the last vertex closes the loop in one continuing run: for n = 5 it goes 4, 0,
    // 1, 2, 3, 4.
    segment(w[n - 1], w[0], false);
    for (int k = 0; k + 1 < n; ++k) segment(w[k], w[k + 1], true);
    if (interior)
      for (int k = 1; k <= n - 2; ++k) segment(w[0], w[k], false);
    return;
  }
  if (kind != StripWord::kStrip) return;
  // Out along the even positions, across the far end, back along the odd ones.
  segment(w[1], w[0], false);
  int last = 0;
  for (int k = 2; k < n; k += 2) {
    segment(w[last], w[k], true);
    last = k;
  }
  // The far end leads to the highest odd position, from which the way back ends at 1. For n = 5
  // the path is 1, 0, 2, 4, 3, 1; for n = 6 it is 1, 0, 2, 4, 5, 3, 1.
  const int turn = last == n - 1 ? n - 2 : n - 1;
  segment(w[last], w[turn], true);
  for (int m = turn; m - 2 >= 1; m -= 2) segment(w[m], w[m - 2], true);
  // Inner edges join neighbouring positions, without the first and last pair, which the outline
  // already has: for n = 5 they are 1-2 and 2-3.
  if (interior)
    for (int k = 1; k <= n - 3; ++k) segment(w[k], w[k + 1], false);
}

void OutlineStrip(const ParameterPoints& uv, const CTessStrip& strip, bool interior, const SegmentFn& segment) {
  int kind = 0;
  std::vector<CVector3f> primitive;
  const auto flush = [&] {
    // Vertices that come before the first word with a kind belong to no primitive and are dropped.
    if (kind != 0) OutlinePrimitive(kind, primitive, interior, segment);
    primitive.clear();
  };
  for (std::uint32_t word : strip.words) {
    if (StripWord::Kind(word) != 0) {
      // The flush has to come before kind changes, because the collected vertices belong to the
      // old kind. The word itself is also the first vertex of the new primitive.
      flush();
      kind = StripWord::Kind(word);
    }
    primitive.push_back(Flat(uv[static_cast<std::size_t>(StripWord::Index(word))]));
  }
  // The last primitive has no following word to trigger its flush.
  flush();
}

// Each cell draws its two far edges, and a near edge only where no neighbour of the same state has
// drawn it as a far edge. Two cells side by side in the first direction thus give 4 + 3 = 7
// segments, not 8.
void OutlineCells(const ParameterPoints& uv, const CTessGridPatch& patch, int state, const SegmentFn& segment) {
  const auto at = [&](int j, int k) { return Flat(uv[static_cast<std::size_t>(GridWord::Index(patch.Word(j, k)))]); };
  for (int a = 0; a + 1 < patch.nu; ++a)
    for (int b = 0; b + 1 < patch.nv; ++b) {
      if (!patch.HasCell(a, b, state)) continue;
      const bool left = !patch.HasCell(a - 1, b, state);
      if (left) segment(at(a, b), at(a, b + 1), false);
      // Continues only when the near edge was drawn just before and ended at this point; otherwise
      // a new line starts here.
      segment(at(a, b + 1), at(a + 1, b + 1), left);
      segment(at(a + 1, b + 1), at(a + 1, b), true);
      if (!patch.HasCell(a, b - 1, state)) segment(at(a + 1, b), at(a, b), true);
    }
}

// The callback holds a reference to the context and must not outlive it; the callers here use it
// only within one call.
SegmentFn Lines(CGLDrawContext& context, int colour) {
  return [&context, colour](const CVector3f& s, const CVector3f& e, bool c) { context.DrawLineSegment(s, e, c, colour); };
}

SegmentFn Edges(CVertexSink& sink) {
  return [&sink](const CVector3f& s, const CVector3f& e, bool c) { sink.DrawEdge(s, e, c, nullptr); };
}

}  // namespace

void DrawParameterTriangle(CGLDrawContext& context, const CVector2d& p0, const CVector2d& p1, const CVector2d& p2,
                           int primitive, int colour) {
  context.DrawTriangle(Flat(p0), Flat(p1), Flat(p2), primitive, colour);
}

void DrawParameterFaces(CGLDrawContext& context, const ParameterPoints& uv, const CTessStrip& strip, int kindFilter,
                        int colour) {
  if (!StripFits(strip, uv.size())) return;
  CStripWalk walk;
  bool first = true;
  for (std::uint32_t word : strip.words) {
    // Every word goes through the walk, even when the filter rejects its triangle, because the
    // walk carries the vertices and kind from one word to the next.
    const CStripWalk::Step s = walk.Next(word);
    // The previous primitive is closed before the first triangle of the next one, so that two
    // strips or fans do not run together.
    if (s.startsPrimitive && !first) context.EndPrimitive();
    first = false;
    if (!s.hasTriangle || (kindFilter != 0 && kindFilter != s.kind)) continue;
    DrawParameterTriangle(context, uv[static_cast<std::size_t>(s.triangle[0])],
                          uv[static_cast<std::size_t>(s.triangle[1])], uv[static_cast<std::size_t>(s.triangle[2])],
                          GLPrimitive::ForStripKind(s.kind), colour);
  }
  context.EndPrimitive();
}

void DrawParameterEdges(CGLDrawContext& context, const ParameterPoints& uv, const CTessStrip& strip, bool interior,
                        int colour) {
  if (!StripFits(strip, uv.size())) return;
  OutlineStrip(uv, strip, interior, Lines(context, colour));
  context.EndPrimitive();
}

void SendParameterEdges(CVertexSink& sink, const ParameterPoints& uv, const CTessStrip& strip, bool interior) {
  if (!StripFits(strip, uv.size())) return;
  OutlineStrip(uv, strip, interior, Edges(sink));
}

std::vector<double> SpanBreakValues(const CInterval& range) {
  std::vector<double> breaks;
  // An empty range (low above high) has no spans either.
  if (!(range.lo < range.hi)) return breaks;
  breaks.push_back(range.lo);
  // A range read from a file may span more whole numbers than a view can show (or than a double can count
  // through one by one): its grid is then only its two ends.
  constexpr double kMostWholeBreaks = 10000.0;
  // Floor plus one lies past the low end even when that is whole, so it is not listed twice. The
  // range 1.5 to 3.25 gives 1.5, 2, 3, 3.25; 0.2 to 0.7 has first 1 above last 0, so only its ends
  // remain.
  const double firstWhole = std::floor(range.lo) + 1.0, lastWhole = std::floor(range.hi);
  if (lastWhole - firstWhole >= kMostWholeBreaks) {
    breaks.push_back(range.hi);
    return breaks;
  }
  for (double whole = firstWhole; whole <= lastWhole; whole += 1.0) breaks.push_back(whole);
  // A whole high end was already added by the loop.
  if (range.hi != lastWhole) breaks.push_back(range.hi);
  return breaks;
}

void DrawParameterSpanGrid(CGLDrawContext& context, const CInterval& u, const CInterval& v) {
  constexpr int kGridColour = 4;
  const std::vector<double> uBreaks = SpanBreakValues(u), vBreaks = SpanBreakValues(v);
  const auto point = [](double x, double y) { return CVector3f{static_cast<float>(x), static_cast<float>(y), 0.0f}; };
  // Each break in u is a line across the full v range, and the other way round below; none
  // continues the one before.
  for (double x : uBreaks) context.DrawLineSegment(point(x, v.lo), point(x, v.hi), false, kGridColour);
  for (double y : vBreaks) context.DrawLineSegment(point(u.lo, y), point(u.hi, y), false, kGridColour);
  context.EndPrimitive();
}

void DrawParameterPatchFaces(CGLDrawContext& context, const ParameterPoints& uv, const CTessGridPatch& patch,
                             int colour) {
  if (!PatchFits(patch, uv.size())) return;
  ForEachPatchTriangle(
      patch,
      [&](int a, int b, int c) {
        DrawParameterTriangle(context, uv[static_cast<std::size_t>(a)], uv[static_cast<std::size_t>(b)],
                              uv[static_cast<std::size_t>(c)], GLPrimitive::TriangleStrip, colour);
      },
      [&] { context.EndPrimitive(); });
}

void DrawParameterCellEdges(CGLDrawContext& context, const ParameterPoints& uv, const CTessGridPatch& patch,
                            int colour) {
  if (!PatchFits(patch, uv.size())) return;
  OutlineCells(uv, patch, GridWord::kPresent, Lines(context, colour));
  context.EndPrimitive();
}

void DrawParameterMarkedCellEdges(CGLDrawContext& context, const ParameterPoints& uv, const CTessGridPatch& patch,
                                  int colour) {
  if (!PatchFits(patch, uv.size())) return;
  OutlineCells(uv, patch, GridWord::kOutlined, Lines(context, colour));
  context.EndPrimitive();
}

void SendParameterCellEdges(CVertexSink& sink, const ParameterPoints& uv, const CTessGridPatch& patch) {
  if (!PatchFits(patch, uv.size())) return;
  OutlineCells(uv, patch, GridWord::kPresent, Edges(sink));
}
