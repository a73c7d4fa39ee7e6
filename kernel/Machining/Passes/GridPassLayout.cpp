#include "Machining/Passes/GridPassLayout.h"

#include <algorithm>
#include <cmath>

#include "Geometry/AngleConstants.h"
#include "Geometry/Curves/Arc2d.h"
#include "Geometry/GridVal.h"
#include "Runtime/Exceptions.h"
#include "Runtime/StopPoll.h"

namespace {

constexpr int kVertexLimit = 1 << 24;
constexpr int kPointLimitLine = 40;
constexpr int kLineCountLine = 41;
constexpr int kSpiralFractionLine = 42;
// A spiral step's denominator doubles with each refinement; beyond this it no longer fits 64 bits.
constexpr std::int64_t kSpiralDenominatorLimit = std::int64_t(1) << 61;

[[noreturn]] void RefuseLayout(int line) { ThrowAtSourceLocation("Machining\\GridPassLayout", line, MessageId::BadInputData); }

double Distance3(const CVector3d& a, const CVector3d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double PlanarDistance(const CVector3d& a, const CVector3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The end of the earlier segment takes over the later one's end.
void MergeInto(GridSegment& earlier, const GridSegment& later, bool combineAttributes) {
  earlier.end = later.end;
  if (combineAttributes) earlier.clipAttribute = static_cast<std::uint8_t>(earlier.clipAttribute | later.clipAttribute);
}

}  // namespace

void GridLineStore::AddLine(const std::vector<CVector2d>& vertices) {
  if (points.Count() + static_cast<long long>(vertices.size()) > kVertexLimit) RefuseLayout(kPointLimitLine);
  WorkGridC& line = lines.emplace_back();
  for (const CVector2d& p : vertices) {
    line.Append(GridVal::Make(points.Count()));
    points.Append({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f});
  }
}

CVector3d GridLineStore::Vertex(int line, int position) const {
  CGridCCursor cursor(lines[static_cast<std::size_t>(line)]);
  const CVector3f p = points.Get(GridVal::Index(cursor.GetVertex(position)));
  return {p.x, p.y, p.z};
}

CToolpathFragEnd GridLineStore::LineStart(int line) const { return {1, Vertex(line, 0), FragEndKind::Opens}; }

CToolpathFragEnd GridLineStore::LineEnd(int line) const {
  const int last = VertexCount(line) - 1;
  return {last, Vertex(line, last), FragEndKind::Closes};
}

double GridLineStore::PathLength(int line, const CToolpathFragEnd& a, const CToolpathFragEnd& b) const {
  const int ia = a.id < 1 ? 1 : a.id, ib = b.id < 1 ? 1 : b.id;
  if (ia >= ib) return Distance3(a.point, b.point);
  double length = Distance3(a.point, Vertex(line, ia));
  for (int j = ia + 1; j < ib; ++j) length += Distance3(Vertex(line, j - 1), Vertex(line, j));
  return length + Distance3(Vertex(line, ib - 1), b.point);
}

WorkGridC& GridPassGrid::AddPolyline() { return groups.back().emplace_back(); }

void GridPassGrid::AddVertex(WorkGridC& polyline, const CVector2d& point) {
  if (points.Count() >= kVertexLimit) RefuseLayout(kPointLimitLine);
  polyline.Append(GridVal::Make(points.Count()));
  points.Append({static_cast<float>(point.x), static_cast<float>(point.y), 0.0f});
}

CVector2d GridPassGrid::Vertex(const WorkGridC& polyline, int position) const {
  CGridCCursor cursor(polyline);
  const CVector2f p = points.Get2d(GridVal::Index(cursor.GetVertex(position)));
  return {p.x, p.y};
}

void SegmentsToPolylines(const GridSegments& segments, const GridLineStore& store, GridPassGrid& grid) {
  const bool withRecords = !store.records.empty();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].empty()) continue;
    const int line = static_cast<int>(i);
    grid.groups.emplace_back();
    if (withRecords) grid.records.emplace_back();
    for (const GridSegment& segment : segments[i]) {
      WorkGridC& polyline = grid.AddPolyline();
      if (withRecords) grid.records.back().push_back(store.records[i]);
      CVector2d last{segment.start.point.x, segment.start.point.y};
      grid.AddVertex(polyline, last);
      auto add = [&](const CVector3d& p) {
        // A move of no length adds no vertex.
        if (p.x == last.x && p.y == last.y) return;
        last = {p.x, p.y};
        grid.AddVertex(polyline, last);
      };
      const int from = segment.start.id < 1 ? 1 : segment.start.id, to = segment.end.id < 1 ? 1 : segment.end.id;
      for (int j = from; j < to; ++j) add(store.Vertex(line, j));
      add(segment.end.point);
    }
  }
}

void JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap, std::size_t firstLine) {
  for (std::size_t i = firstLine; i < segments.size(); ++i) {
    std::vector<GridSegment>& line = segments[i];
    std::size_t j = 1;
    while (j < line.size()) {
      const CToolpathFragEnd& e = line[j - 1].end;
      const CToolpathFragEnd& s = line[j].start;
      if (!e.Equals(s) && store.PathLength(static_cast<int>(i), e, s) > maxGap) {
        ++j;
        continue;
      }
      MergeInto(line[j - 1], line[j], true);
      line.erase(line.begin() + static_cast<std::ptrdiff_t>(j));
    }
  }
}

void ExtendLinearSegments(GridSegments& segments, const GridLineStore& store, double e) {
  if (!(e > 0.0)) return;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    std::vector<GridSegment>& line = segments[i];
    if (line.empty()) continue;
    const int index = static_cast<int>(i);
    const CVector3d a = store.Vertex(index, 0), b = store.Vertex(index, store.VertexCount(index) - 1);
    double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0.0) length = 1.0;
    const CVector2d w{(b.x - a.x) / length, (b.y - a.y) / length};
    auto moved = [&](const CVector3d& p, double by) { return CVector3d{p.x + by * w.x, p.y + by * w.y, p.z}; };

    CToolpathFragEnd& first = line.front().start;
    if (PlanarDistance(a, first.point) >= e)
      first.Set(1, moved(first.point, -e), FragEndKind::Interior);
    else
      first.Set(1, {a.x, a.y, first.point.z}, FragEndKind::Opens);

    std::size_t j = 1;
    while (j < line.size()) {
      if (store.PathLength(index, line[j - 1].end, line[j].start) >= 2.0 * e) {
        line[j - 1].end.Set(1, moved(line[j - 1].end.point, e), FragEndKind::Interior);
        line[j].start.Set(1, moved(line[j].start.point, -e), FragEndKind::Interior);
        ++j;
      } else {
        MergeInto(line[j - 1], line[j], true);
        line.erase(line.begin() + static_cast<std::ptrdiff_t>(j));
      }
    }

    CToolpathFragEnd& last = line.back().end;
    if (PlanarDistance(b, last.point) >= e)
      last.Set(1, moved(last.point, e), FragEndKind::Interior);
    else
      last.Set(1, {b.x, b.y, last.point.z}, FragEndKind::Closes);
  }
}

RasterDirections RasterDirectionsOf(double angle) {
  const double across = angle + kHalfPi;
  return {{-std::sin(across), std::cos(across)}, {std::cos(across), std::sin(across)}};
}

void LayOutRasterLines(GridLineStore& store, double angle, double stepover, double extension, float vMin, float vMax,
                       float uMin, float uMax) {
  // An extent that nothing was measured into is inverted: no lines.
  if (!(uMin <= uMax) || !(vMin <= vMax)) return;
  const RasterDirections dir = RasterDirectionsOf(angle);
  const double e = std::max(extension, 0.0) + 1.0;
  const double f = (double(uMax) - double(uMin)) / stepover;
  if (!std::isfinite(f) || f < 0.0) return;
  if (f >= kVertexLimit / 2) RefuseLayout(kLineCountLine);
  const double g = std::trunc(f);
  const std::int64_t count = static_cast<std::int64_t>(g) + 1;
  const double shift = stepover * (f - g) * 0.5;
  const double lo = double(vMin) - e, hi = double(vMax) + e;
  for (std::int64_t i = 0; i < count; ++i) {
    PollStop();  // a large box lays out hundreds of thousands of lines
    const double o = double(i) * stepover + uMin + shift;
    store.AddLine({o * dir.u.x + lo * dir.v.x, o * dir.u.y + lo * dir.v.y},
                  {o * dir.u.x + hi * dir.v.x, o * dir.u.y + hi * dir.v.y});
    store.records.push_back({dir.u.x, dir.u.y, o});
  }
}

namespace {

// The angles the radial lines span, and the angle between lines before it is evened out over the span.
struct RadialSpan {
  double a0, a1, delta;
};

RadialSpan RadialSpanOf(const RadialLayout& layout) {
  const double e = layout.extension < 0.0 ? 0.0 : layout.extension;
  const double rOut = layout.farRadius + e;
  RadialSpan s{layout.startAngle, layout.endAngle, 2.0 * std::atan2(layout.stepover * 0.5 / rOut, 1.0)};
  auto widen = [&] {
    if (s.a0 >= 0.0)
      s.a0 -= kTwoPi;
    else
      s.a1 += kTwoPi;
  };
  if (s.a1 < s.a0) widen();
  // Equal angles make a full turn.
  if (s.a1 == s.a0) widen();
  return s;
}

}  // namespace

double RadialLineCount(const RadialLayout& layout) {
  const RadialSpan s = RadialSpanOf(layout);
  return (s.a1 - s.a0) / s.delta + 1.0;
}

double SpiralPointCount(const SpiralLayout& layout) {
  const double turns = (layout.farRadius - layout.closeRadius) / layout.stepover;
  // Chords whose sagitta is the tolerance at the far radius; the refinement halves a turn's steps, so up to
  // twice as many.
  const double r = std::max(std::abs(layout.farRadius), std::abs(layout.closeRadius));
  const double perTurn = std::max(4.0, kTwoPi / std::sqrt(8.0 * layout.spiralLinearisationTolerance / r));
  return turns * perTurn;
}

void LayOutRadialLines(GridLineStore& store, const RadialLayout& layout) {
  const double e = layout.extension < 0.0 ? 0.0 : layout.extension;
  const double rIn = layout.closeRadius >= e ? layout.closeRadius - e : 0.0;
  const double rOut = layout.farRadius + e;
  const RadialSpan s = RadialSpanOf(layout);
  const double a0 = s.a0;
  double delta = s.delta;
  const double span = s.a1 - a0;
  const double n = span / delta;
  if (!std::isfinite(n) || n < 0.0) return;
  if (n >= kVertexLimit / 2) RefuseLayout(kLineCountLine);
  std::int64_t h = static_cast<std::int64_t>(std::trunc(n));
  if (n != std::trunc(n)) {
    ++h;
    delta = span / double(h);
  }
  const std::int64_t count = span == kTwoPi ? h : h + 1;
  for (std::int64_t i = 0; i < count; ++i) {
    PollStop();  // a large box lays out hundreds of thousands of lines
    const double theta = a0 + double(i) * delta;
    const CVector2d c{std::cos(theta), std::sin(theta)};
    const CVector2d& f = layout.focus;
    store.AddLine({f.x + rIn * c.x, f.y + rIn * c.y}, {f.x + rOut * c.x, f.y + rOut * c.y});
    const CVector2d normal{-std::sin(theta), std::cos(theta)};
    store.records.push_back({normal.x, normal.y, f.x * normal.x + f.y * normal.y});
  }
}

CVector2d SpiralPoint(const SpiralLayout& layout, std::int64_t n, std::int64_t m) {
  const double phi = kTwoPi * double(n) / double(m);
  const double theta = n < m ? phi : kTwoPi * double(n % m) / double(m);
  const double r = layout.stepover / kTwoPi * phi + layout.closeRadius;
  const double x = r * std::cos(theta), y = r * std::sin(theta);
  return {layout.clockwise ? layout.focus.x - x : layout.focus.x + x, layout.focus.y + y};
}

void LayOutSpiralTurns(GridLineStore& store, const SpiralLayout& layout) {
  const double tol2 = layout.spiralLinearisationTolerance * layout.spiralLinearisationTolerance;
  const double a = layout.stepover / kTwoPi;
  std::int64_t u = 1, v = 4;
  CVector2d b = SpiralPoint(layout, 0, 4), e = SpiralPoint(layout, 1, 4);
  // The chord from b to e (at u/v) is fine enough when its midpoint lies within the tolerance of the spiral.
  auto coarse = [&] {
    const CVector2d mid = SpiralPoint(layout, 2 * u - 1, 2 * v);
    const double dx = (b.x + e.x) * 0.5 - mid.x, dy = (b.y + e.y) * 0.5 - mid.y;
    return dx * dx + dy * dy > tol2;
  };
  auto refine = [&](bool first) {
    while (coarse()) {
      if (v >= kSpiralDenominatorLimit) RefuseLayout(kSpiralFractionLine);
      if (!first) u = 2 * u - 1;
      v *= 2;
      e = SpiralPoint(layout, u, v);
    }
  };
  refine(true);
  std::vector<CVector2d> turn;
  auto flush = [&] {
    PollStop();
    if (turn.size() >= 2) store.AddLine(turn);
    turn.clear();
  };
  while (a * (kTwoPi * double(u - 1) / double(v)) + layout.closeRadius < layout.farRadius) {
    if (u == 1 || (u > v && (u - 1) % v == 0)) {
      flush();
      turn.push_back(b);
    }
    turn.push_back(e);
    if (store.points.Count() + static_cast<long long>(turn.size()) > kVertexLimit) RefuseLayout(kPointLimitLine);
    ++u;
    b = e;
    e = SpiralPoint(layout, u, v);
    refine(false);
  }
  flush();
}

void JoinSpiralSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap) {
  int p = -1;
  std::size_t pk = 0;
  for (std::size_t c = 0; c < segments.size(); ++c) {
    const int turn = static_cast<int>(c);
    std::size_t k = 0;
    while (k < segments[c].size()) {
      if (p < 0) {
        p = turn, pk = k++;
        continue;
      }
      double length = 0.0;
      CToolpathFragEnd x = segments[static_cast<std::size_t>(p)][pk].end;
      for (int t = p; t < turn; ++t) {
        const CToolpathFragEnd end = store.LineEnd(t);
        if (!x.Equals(end)) length += store.PathLength(t, x, end);
        x = store.LineStart(t + 1);
      }
      const CToolpathFragEnd& start = segments[c][k].start;
      if (!x.Equals(start)) length += store.PathLength(turn, x, start);
      if (length > maxGap) {
        p = turn, pk = k++;
        continue;
      }
      if (p == turn) {
        MergeInto(segments[c][pk], segments[c][k], false);
        segments[c].erase(segments[c].begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      segments[static_cast<std::size_t>(p)][pk].end = store.LineEnd(p);
      for (int t = p + 1; t < turn; ++t) {
        GridSegment whole{store.LineStart(t), store.LineEnd(t), 0, 1};
        segments[static_cast<std::size_t>(t)].push_back(whole);
      }
      segments[c][k].start = store.LineStart(turn);
      p = turn, pk = k++;
    }
  }
}

std::vector<CVector2d> ArcChordPoints(const CVector2d& start, const CVector2d& centre, const CVector2d& end,
                                      bool clockwise, double tolerance) {
  const CArc2d arc(start, centre, end, clockwise);
  const int k = arc.SegmentCount(tolerance);
  std::vector<CVector2d> chord;
  if (k > 1 && k < kVertexLimit) {
    chord.reserve(static_cast<std::size_t>(k));
    for (int i = 1; i < k; ++i) chord.push_back(arc.PointAtFraction(double(i) / double(k)));
  }
  chord.push_back(end);
  return chord;
}
