#include "Plans/Boundaries/BoundaryRegions.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/StopPoll.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Clipper's integer unit: a micrometre, as fine as a machine positions; a finer grid has more scan lines to sweep.
constexpr double kScale = 1e3;

// Far inside the clipper's range, which it checks by throwing.
constexpr double kLargestUnits = 1e15;

cInt ToUnits(double v) {
  const double scaled = v * kScale;
  if (!(std::fabs(scaled) <= kLargestUnits))
    ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::GenericAlgorithmFailure);
  return static_cast<cInt>(std::llround(scaled));
}
IntPoint ToInt(const CVector2d& p) { return IntPoint(ToUnits(p.x), ToUnits(p.y)); }
CVector2d FromInt(const IntPoint& p) {
  return CVector2d(static_cast<double>(p.X) / kScale, static_cast<double>(p.Y) / kScale);
}

// The clipper's own range check (an offset beyond its reach) as the generic failure.
template <class Work>
Paths Clipped(Work work) {
  try {
    return work();
  } catch (const ClipperLib::clipperException&) {
    ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::GenericAlgorithmFailure);
  }
}

Path ToPath(const RegionLoop& loop) {
  Path path;
  path.reserve(loop.size());
  for (const CVector2d& p : loop)
    if (path.empty() || !(ToInt(p) == path.back())) path.push_back(ToInt(p));
  return path;
}

// Each curve as an outline that winds positively: its own area is then what the non-zero rule fills.
Paths AreaPaths(const std::vector<RegionCurve>& curves) {
  Paths paths;
  paths.reserve(curves.size());
  for (const RegionCurve& curve : curves) {
    Path path = ToPath(curve.points);
    while (path.size() > 1 && path.front() == path.back()) path.pop_back();
    if (path.size() < 3) continue;
    if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
    paths.push_back(std::move(path));
  }
  return paths;
}

// Everything within the distance of a curve: closed ones as closed lines, open ones with round ends.
Paths Band(const std::vector<RegionCurve>& curves, double distance, double chordTolerance) {
  ClipperLib::ClipperOffset offset(2.0, chordTolerance * kScale);
  for (const RegionCurve& curve : curves) {
    Path path = ToPath(curve.points);
    if (curve.closed)
      while (path.size() > 1 && path.front() == path.back()) path.pop_back();
    if (path.empty()) continue;
    offset.AddPath(path, ClipperLib::jtRound, curve.closed ? ClipperLib::etClosedLine : ClipperLib::etOpenRound);
  }
  return Clipped([&] {
    Paths result;
    offset.Execute(result, static_cast<double>(ToUnits(distance)));
    return result;
  });
}

Paths Boolean(ClipperLib::ClipType type, const Paths& subject, const Paths* clip, ClipperLib::PolyFillType fill) {
  return Clipped([&] {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    if (clip) clipper.AddPaths(*clip, ClipperLib::ptClip, true);
    Paths result;
    clipper.Execute(type, result, fill, fill);
    return result;
  });
}

Paths Offset(const Paths& paths, double distance, double chordTolerance) {
  return Clipped([&] {
    ClipperLib::ClipperOffset offset(2.0, chordTolerance * kScale);
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths result;
    offset.Execute(result, static_cast<double>(ToUnits(distance)));
    return result;
  });
}

std::vector<RegionLoop> ToLoops(const Paths& paths) {
  std::vector<RegionLoop> out;
  out.reserve(paths.size());
  for (const Path& path : paths) {
    if (path.size() < 3) continue;
    RegionLoop& loop = out.emplace_back();
    loop.reserve(path.size());
    for (const IntPoint& p : path) loop.push_back(FromInt(p));
  }
  return out;
}

RegionCurve CurveOfFrag(const CToolBoxFrag& frag, double chordTolerance) {
  RegionCurve curve;
  RegionLoop& loop = curve.points;
  const auto walk = frag.OpenMoves(false);
  bool first = true;
  do {
    const FragMove& move = walk->CurrentMove();
    if (!move.valid) continue;
    if (first) loop.emplace_back(move.start.x, move.start.y);
    first = false;
    if (move.planarArc) {
      const CArc2d arc({move.start.x, move.start.y}, {move.centre.x, move.centre.y}, {move.end.x, move.end.y},
                       move.clockwise);
      const int n = std::max(arc.SegmentCount(chordTolerance), 1);
      for (int i = 1; i < n; ++i) loop.push_back(arc.PointAtFraction(static_cast<double>(i) / n));
    }
    loop.emplace_back(move.end.x, move.end.y);
  } while (walk->Next());
  curve.closed = walk->ReturnsToStart();
  return curve;
}

// The area common to curves 0 to count - 1, read one by one: once it is empty the rest cannot change it. A
// curve that encloses nothing leaves nothing.
template <class CurveAt>
Paths Intersection(std::size_t count, CurveAt curveAt) {
  Paths result;
  for (std::size_t i = 0; i < count; ++i) {
    PollStop();
    const Paths next = AreaPaths({curveAt(i)});
    result = i == 0 ? Boolean(ClipperLib::ctUnion, next, nullptr, ClipperLib::pftNonZero)
                    : Boolean(ClipperLib::ctIntersection, result, &next, ClipperLib::pftNonZero);
    if (result.empty()) break;
  }
  return result;
}

}  // namespace

std::vector<RegionCurve> CurvesOfFrags(const EvaToolBoxFrags& set, double chordTolerance) {
  std::vector<RegionCurve> curves;
  curves.reserve(set.frags.size());
  for (const auto& frag : set.frags) {
    PollStop();
    curves.push_back(CurveOfFrag(*frag, chordTolerance));
  }
  return curves;
}

std::vector<RegionLoop> IntersectFrags(const EvaToolBoxFrags& set, double chordTolerance) {
  return ToLoops(Intersection(set.frags.size(), [&](std::size_t i) { return CurveOfFrag(*set.frags[i], chordTolerance); }));
}

std::vector<RegionLoop> CombineCurves(const std::vector<RegionCurve>& curves, const RegionRequest& request) {
  const Paths input = AreaPaths(curves);
  Paths result;
  switch (request.operation) {
    case RegionOperation::Union:
      result = Boolean(ClipperLib::ctUnion, input, nullptr, ClipperLib::pftNonZero);
      break;
    case RegionOperation::Intersection:
      result = Intersection(curves.size(), [&](std::size_t i) { return curves[i]; });
      break;
    case RegionOperation::OddParity:
      result = Boolean(ClipperLib::ctUnion, input, nullptr, ClipperLib::pftEvenOdd);
      break;
    case RegionOperation::Grown:
    case RegionOperation::Shrunk: {
      const Paths area = Boolean(ClipperLib::ctUnion, input, nullptr, ClipperLib::pftEvenOdd);
      const double d = request.operation == RegionOperation::Grown ? request.distance : -request.distance;
      result = request.distance > 0.0 ? Offset(area, d, request.chordTolerance) : area;
      break;
    }
    case RegionOperation::Band:
      result = request.distance > 0.0 ? Band(curves, request.distance, request.chordTolerance)
                                      : Boolean(ClipperLib::ctUnion, input, nullptr, ClipperLib::pftEvenOdd);
      break;
  }
  return ToLoops(result);
}

void AddLoopProfiles(ToolpathBuilder& builder, const std::vector<RegionLoop>& loops, double z) {
  for (const RegionLoop& loop : loops) {
    if (loop.size() < 3) continue;
    // Reversed, so outer outlines run clockwise as the weave traces them.
    builder.AddPoint(CVector3d(loop.front().x, loop.front().y, z), true, 13, false);
    for (std::size_t k = loop.size() - 1; k > 0; --k) builder.AddLineTo(CVector3d(loop[k].x, loop[k].y, z), true);
    builder.AddLineTo(CVector3d(loop.front().x, loop.front().y, z), true);
    builder.EndProfile();
  }
}
