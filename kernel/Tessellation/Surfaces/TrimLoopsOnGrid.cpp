// The trim loops of a trimmed surface brought onto its parameter grid, oriented and their exterior settled.

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Geometry/Curves/Segment.h"
#include "Geometry/SortedLists.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Tessellation/Surfaces/LoopNesting.h"
#include "Tessellation/Surfaces/TessTrimSurfaceStructure.h"

namespace {

// Both are message numbers for Warn in BuildLoops: the first goes with a failed build, the second
// with an inner loop that is left out while the build goes on.
constexpr int kDegenerateExterior = 309;
constexpr int kDegenerateInterior = 316;
// Closing points within 2e-8 of the first one repeat it.
constexpr double kClosingRepeatSquared = 3.9999999513802324e-16;

// Gives an empty name for a null key, and also when the attributes holder tests false, so callers
// can format the result without a check.
CString NameOf(CEntityDatabase* database, CEntityKey key) {
  if (key.IsNull()) return CString();
  CEntityAttributesHolderR attributes(database, key, true);
  return attributes ? attributes->GetDisplayName() : CString();
}

CEntityKey KeyOf(const EvaTrimmedSurface& evaluator) {
  const CEntityBase* entity = evaluator.Entity();
  return entity ? entity->Key() : CEntityKey();
}

void Warn(CEntityDatabase* database, int message, const CString& name) {
  database->LogLine(LogSeverity::Warning, FormatResourceString(message, name));
}

}  // namespace

double SnapToGridValues(const TrimArray<double>& values, double tolerance, double x, double& overshoot) {
  const std::size_t n = values.size();
  if (x < values.front()) {
    overshoot = std::max(overshoot, values.front() - x);
    return values.front();
  }
  if (x > values.back()) {
    overshoot = std::max(overshoot, x - values.back());
    return values.back();
  }
  // The bisection keeps values[lo] <= x <= values[hi], and the lower neighbour is tried first when
  // both are within tolerance.
  std::size_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    (values[mid] <= x ? lo : hi) = mid;
  }
  if (x - values[lo] <= tolerance) return values[lo];
  if (values[hi] - x <= tolerance) return values[hi];
  return x;
}

// Checks the words, closes the loop and removes twists. On success the last word stands for the
// same position as the first, which PlaceLoopOnGrid relies on when it takes the vertex count as
// words.size() - 1.
bool CTessTrimSurfaceStructure::CleanLoop(TrimArray<CVector2d>& points, TrimArray<CGridVal>& words) {
  // This check has to come before at() is used, since at() indexes without a test. A negative
  // index becomes a huge size_t in the cast and fails here as well.
  for (CGridVal w : words) {
    const std::size_t i = static_cast<std::size_t>(GridVal::Index(w));
    if (i >= points.size() || !std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
  }
  auto at = [&](std::size_t p) -> const CVector2d& { return points[static_cast<std::size_t>(GridVal::Index(words[p]))]; };
  if (words.empty()) return false;
  // Closedness is judged by coordinates, so the first and last words may be different indices at
  // one position.
  const bool closed = at(0) == at(words.size() - 1);
  // Three corners are the least: A B C A has four words, while the open A B C has three and gets
  // its fourth from the push below.
  if (closed ? words.size() < 4 : words.size() < 3) return false;
  if (!closed) words.push_back(words.front());
  // With three corners i - 2 and i + 1 are the same vertex, so the two segments tested below would
  // share an end.
  if (words.size() < 5) return true;
  // A twist of one segment: the segments before and after a vertex pair cross; both vertices go to the crossing.
  const int c = static_cast<int>(words.size()) - 1;
  // Wraps negative positions too: with c = 5, pos(-2) is 3 and pos(-1) is 4.
  auto pos = [c](int i) { return static_cast<std::size_t>(((i % c) + c) % c); };
  for (int i = 0; i < c; ++i) {
    const CSegment2d first(at(pos(i - 2)), at(pos(i - 1)));
    const CSegment2d second(at(pos(i)), at(pos(i + 1)));
    double t1 = 0, t2 = 0;
    if (!first.CrossingParameter(second, t1) || !second.CrossingParameter(first, t2)) continue;
    // Both parameters must lie strictly inside their segments, so loops that only touch at an end
    // are left as they are.
    if (!(t1 > 0 && t1 < 1 && t2 > 0 && t2 < 1)) continue;
    // The crossing is appended, so indices already in words stay valid. For corners (0,0), (2,2),
    // (2,0), (0,2), the step i = 0 finds the last two and the first two joined by crossing
    // segments; the fourth and first corners move to (1,1), leaving a triangle. The repeated
    // vertex is skipped later by PlaceLoopOnGrid.
    points.push_back(first.PointAt(t1));
    const CGridVal x = GridVal::Make(static_cast<int>(points.size()) - 1);
    words[pos(i - 1)] = x;
    words[pos(i)] = x;
    // The closing word repeats word 0 and must follow it when it changes.
    if (pos(i - 1) == 0 || pos(i) == 0) words.back() = x;
  }
  return true;
}

// Walks the snapped loop from corner to corner and adds a node at each kept vertex and wherever a
// segment crosses a grid line. Vertices in the middle of a run along a grid line are dropped.
// False means the loop collapsed or the walk did not close; loop may then be partly filled, and
// BuildLoops discards it.
bool CTessTrimSurfaceStructure::PlaceLoopOnGrid(CBoxedVertexList& loop, const TrimArray<CVector2d>& points,
                                                const TrimArray<CGridVal>& words, EvaSurface& base,
                                                const CTessUntrimmedSurface* locator, bool& singleCell) {
  const int c = static_cast<int>(words.size()) - 1;
  TrimArray<CVector2d> S(ThreadHeapAllocator<CVector2d>());
  S.reserve(words.size());
  for (CGridVal w : words) {
    const CVector2d& q = points[static_cast<std::size_t>(GridVal::Index(w))];
    S.push_back({SnapToGridValues(uGridValues, uSnapTolerance, q.x, maxRangeExcess),
                 SnapToGridValues(vGridValues, vSnapTolerance, q.y, maxRangeExcess)});
  }
  auto s = [&](int p) -> const CVector2d& { return S[static_cast<std::size_t>(p)]; };
  auto distanceSquared = [](const CVector2d& a, const CVector2d& b) { return (a - b).Dot(a - b); };
  // e ends as the last vertex that does not repeat the first. It must stay at 2 or more, so that
  // vertices 0 to e number at least three.
  int e = c;
  while (distanceSquared(s(e), s(0)) <= kClosingRepeatSquared)
    if (--e < 2) return false;
  int start = 0;
  while (s(start) == s(e))
    if (++start == c) return false;
  // If the first and last vertices share a u or v, the start may lie in the middle of a straight
  // run, so it moves on to the run's end. For (1,0), (2,0), (2,2), (0,0) it moves to (2,0), and
  // (1,0) is never visited because successor goes from e back to start. The walk below gives up
  // when a run on a grid line continues past the start.
  const bool constU = s(start).x == s(e).x, constV = s(start).y == s(e).y;
  while (constU || constV) {
    if (start == c) return false;
    const bool keeps = (constU && s(start + 1).x == s(start).x) || (constV && s(start + 1).y == s(start).y);
    if (!keeps) break;
    ++start;
  }
  if (start > e) return false;

  const int nu = static_cast<int>(uGridValues.size()), nvalues = static_cast<int>(vGridValues.size());
  struct Located {
    CVector2d uv;
    CVector3f point;
    int iu = 0, iv = 0;
    int exactU = 0, exactV = 0;
  };
  // The locator's point is preferred; the base surface serves where there is no locator or it
  // finds nothing at these parameters.
  auto surfacePoint = [&](const CVector2d& uv) {
    if (locator) {
      bool found = false;
      const CVector3f p = locator->PointAtParameter(uv.x, uv.y, &found);
      if (found) return p;
    }
    return ToVector3f(base.PointAt(uv.x, uv.y));
  };
  auto locate = [&](const CVector2d& uv) {
    Located l;
    l.uv = uv;
    l.point = surfacePoint(uv);
    l.iu = IndexAtOrBelow(uGridValues.data(), nu, uv.x, &l.exactU);
    l.iv = IndexAtOrBelow(vGridValues.data(), nvalues, uv.y, &l.exactV);
    return l;
  };
  auto add = [&](const CVector3f& point, const CVector2d& uv) {
    const std::int32_t index = AddNode(point, uv);
    loop.words.push_back(GridVal::Make(index));
    loop.box.AddPoint(point);
  };
  auto successor = [&](int p) { return p < e ? p + 1 : start; };

  Located C = locate(s(start));
  add(C.point, C.uv);
  singleCell = true;
  int current = start;
  // Each step moves on by at least one vertex; the bound only guards against a walk that never meets its start.
  for (int guard = 0; guard <= c + 1; ++guard) {
    // Vertices equal to the current one are stepped over; coming back to the start this way means
    // nothing is left of the loop.
    int x = successor(current);
    while (s(x) == C.uv) {
      if (x == start) return false;
      x = successor(x);
    }
    // When the segment runs along a grid line, x moves on to the last vertex of that run. From
    // (1,0) on the line u = 1, with (1,0.3), (1,0.8), (2,1) ahead, it settles on (1,0.8).
    const bool lineU = C.exactU && s(x).x == C.uv.x, lineV = C.exactV && s(x).y == C.uv.y;
    if (lineU || lineV) {
      for (;;) {
        const int y = successor(x);
        const bool stays = (lineU && s(y).x == C.uv.x) || (lineV && s(y).y == C.uv.y) || s(x) == C.uv;
        if (!stays) break;
        if (x == start) return false;
        x = y;
      }
    }
    const Located X = locate(s(x));
    // An X on a grid line needs no test of its own: it is C in the next step, or it is the start,
    // which was already tested as the first C.
    if (C.exactU || C.exactV || X.iu != C.iu || X.iv != C.iv) singleCell = false;

    const int su = C.uv.x > X.uv.x ? -1 : 1, sv = C.uv.y > X.uv.y ? -1 : 1;
    int nextU = (su == -1 || C.exactU) ? C.iu : C.iu + 1;
    if (C.exactU && X.uv.x == C.uv.x) ++nextU;
    int nextV = (sv == -1 || C.exactV) ? C.iv : C.iv + 1;
    if (C.exactV && X.uv.y == C.uv.y) ++nextV;
    const int endU = X.iu + ((su == -1 && !X.exactU) ? 1 : 0) + su;
    const int endV = X.iv + ((sv == -1 && !X.exactV) ? 1 : 0) + sv;
    const bool onNoLine = !C.exactU && !C.exactV;
    for (int crossings = 0; nextU != endU || nextV != endV; ++crossings) {
      if (crossings > nu + nvalues || nextU < -1 || nextU > nu || nextV < -1 || nextV > nvalues) return false;
      // Real parameters do not exceed 1 here, so 2 marks a direction with no line left and loses
      // the comparison below.
      double tU = 2, tV = 2;
      CVector2d pU, pV;
      if (nextU != endU) {
        if (nextU < 0 || nextU >= nu) return false;
        const double g = uGridValues[static_cast<std::size_t>(nextU)];
        tU = C.uv.x == X.uv.x ? 1.0 : (g - C.uv.x) / (X.uv.x - C.uv.x);
        const double v = C.uv.y == X.uv.y ? C.uv.y : C.uv.y + tU * (X.uv.y - C.uv.y);
        // Snapping the other coordinate puts a crossing close to a grid node exactly on it, which
        // lets the test pU == pV recognise a node reached by both lines.
        pU = {g, SnapToGridValues(vGridValues, vSnapTolerance, v, maxRangeExcess)};
      }
      if (nextV != endV) {
        if (nextV < 0 || nextV >= nvalues) return false;
        const double g = vGridValues[static_cast<std::size_t>(nextV)];
        tV = C.uv.y == X.uv.y ? 1.0 : (g - C.uv.y) / (X.uv.y - C.uv.y);
        const double u = C.uv.x == X.uv.x ? C.uv.x : C.uv.x + tV * (X.uv.x - C.uv.x);
        pV = {SnapToGridValues(uGridValues, uSnapTolerance, u, maxRangeExcess), g};
      }
      double t = 0;
      CVector2d at;
      if (tU == 2 || tV == 2 || !(pU == pV)) {
        const bool takeV = tU >= tV;
        t = takeV ? tV : tU;
        at = takeV ? pV : pU;
      } else {
        // Both lines at one node: one point there.
        t = tU = tV = (tU + tV) / 2;
        at = pU;
      }
      // Parameters 0 and 1 are the segment's own ends: C is already in the loop and X is added
      // after the crossings.
      if (t > 0 && t < 1) {
        CVector3f point;
        if (!locator) {
          point = ToVector3f(base.PointAt(at.x, at.y));
        } else {
          point = surfacePoint(at);
          // For a segment that starts on no grid line, the point is projected onto the straight
          // chord from C to X in space. length is the squared length, so chord is a fraction: with
          // d = (4,0,0) and an offset of (1,1,0) it is 4/16 = 0.25, giving the offset (1,0,0).
          if (onNoLine) {
            const CVector3d c3 = ToVector3d(C.point), x3 = ToVector3d(X.point), l3 = ToVector3d(point);
            const CVector3d d = x3 - c3;
            const double length = d.Dot(d);
            const double chord = length == 0 ? 0.5 : std::clamp(d.Dot(l3 - c3) / length, 0.0, 1.0);
            point = length == 0 ? C.point : ToVector3f(c3 * (1 - chord) + x3 * chord);
          }
        }
        add(point, at);
      }
      if (tU == t) nextU += su;
      if (tV == t) nextV += sv;
    }
    // The loop closes by repeating its first word, so the start gets no second node.
    if (x == start) {
      loop.words.push_back(loop.words.front());
      return true;
    }
    add(X.point, X.uv);
    C = X;
    current = x;
  }
  return false;
}

// Brings each pcurve's loop onto the grid, exterior first, because OrientLoops and
// CheckExteriorLoop take trimLoops[0] as the exterior when hasExterior is set. A failed inner loop
// is dropped with a warning, but with isBounded a failed loop ends the build.
bool CTessTrimSurfaceStructure::BuildLoops(EvaSurface& base, bool isBounded) {
  std::vector<std::pair<const CTessPCurve*, bool>> visits;  // the pcurve and whether it is the exterior
  if (hasExterior && exteriorPCurve) visits.emplace_back(exteriorPCurve.get(), true);
  for (const auto& pcurve : interiorPCurves)
    if (pcurve) visits.emplace_back(pcurve.get(), false);
  for (const auto& [pcurve, exterior] : visits) {
    trimLoops.push_back(CBoxedVertexList{{}, 7, {}});
    // Points and words are copied because CleanLoop changes both and the pcurve is const here.
    TrimArray<CVector2d> points(pcurve->parameterPoints.begin(), pcurve->parameterPoints.end(),
                                ThreadHeapAllocator<CVector2d>());
    TrimArray<CGridVal> words(ThreadHeapAllocator<CGridVal>());
    // Only the first polyline is read. Without one, words stays empty and CleanLoop refuses the
    // loop.
    if (!pcurve->polylines.empty()) {
      CGridCCursor cursor(pcurve->polylines.front());
      for (int p = 0; p < cursor.Count(); ++p) words.push_back(cursor.GetVertex(p));
    }
    const CTessUntrimmedSurface* locator = pcurve->surfaceKey.IsNull() ? nullptr : untrimmedSurface.get();
    bool singleCell = false;
    const bool placed = CleanLoop(points, words) &&
                        PlaceLoopOnGrid(trimLoops.back(), points, words, base, locator, singleCell);
    if (placed) {
      // A loop starts with tag 7; one that stays within a single grid cell gets 8 as exterior or 9
      // as interior. The later exchanges of loops keep this distinction.
      if (singleCell) trimLoops.back().tag = exterior ? 8 : 9;
      continue;
    }
    trimLoops.pop_back();
    if (exterior || isBounded) {
      Warn(database, kDegenerateExterior, NameOf(database, pcurve->Key()));
      return false;
    }
    Warn(database, kDegenerateInterior, NameOf(database, pcurve->Key()));
  }
  return true;
}

void CTessTrimSurfaceStructure::OrientLoops() {
  for (std::size_t k = 0; k < trimLoops.size(); ++k) {
    // A loop is reversed when its orientation equals this value, and left alone otherwise.
    // Reversal keeps it closed, since its first and last words are equal.
    const int expected = (k == 0 && hasExterior) ? 1 : -1;
    auto& words = trimLoops[k].words;
    if (LoopOrientation(gridParams, words) == expected) std::reverse(words.begin(), words.end());
  }
}

void CTessTrimSurfaceStructure::CheckExteriorLoop() {
  if (!hasExterior || trimLoops.size() < 2) return;
  // The loop that holds all the others bounds the face from outside, whatever the file called it.
  bool degenerate = false;
  const int outer = LoopHoldingAllOthers(gridParams, trimLoops, static_cast<int>(trimLoops.size()), degenerate);
  // Zero means the exterior is already in front, and a negative result means no loop holds the
  // others; neither calls for a change.
  if (outer <= 0) return;
  const std::size_t k = static_cast<std::size_t>(outer);
  database->LogLine(LogSeverity::Warning, FormatResourceString(MessageId::RelabelledExterior));
  std::swap(trimLoops[0].words, trimLoops[k].words);
  std::swap(trimLoops[0].tag, trimLoops[k].tag);
  // The tags were exchanged with the words, so a single-cell tag must now be changed to match its
  // loop's new role.
  if (trimLoops[0].tag == 9) trimLoops[0].tag = 8;
  if (trimLoops[k].tag == 8) trimLoops[k].tag = 9;
  // The exterior and the inner loops run in opposite directions after OrientLoops, so two loops
  // that exchange roles must both be turned.
  std::reverse(trimLoops[0].words.begin(), trimLoops[0].words.end());
  std::reverse(trimLoops[k].words.begin(), trimLoops[k].words.end());
}

// Picks one of the interior boundaries as the exterior and puts its loop at trimLoops[0]. Finding
// none is not a failure in itself: the result is false only when LoopHoldingAllOthers reports a
// degenerate case.
bool CTessTrimSurfaceStructure::ChooseBoundedSurfaceExterior(EvaTrimmedSurface& evaluator) {
  const int n = std::min(evaluator.InteriorBoundaryCount(), static_cast<int>(trimLoops.size()));
  auto swapKind = [](std::int32_t& tag) { tag = tag == 8 ? 9 : tag == 9 ? 8 : tag; };
  // Makes interior pcurve i the exterior here and in the evaluator. The pcurve is moved out before
  // its emptied slot is erased, and its key is taken afterwards from the new owner. Callers pass
  // the same i for trimLoops and interiorPCurves, so the two must correspond.
  auto promote = [&](int i) {
    hasExterior = true;
    exteriorPCurve = std::move(interiorPCurves[static_cast<std::size_t>(i)]);
    interiorPCurves.erase(interiorPCurves.begin() + i);
    exteriorPCurveKey = exteriorPCurve->Key();
    interiorPCurveKeys.RemoveAllEqual(exteriorPCurveKey);
    evaluator.TakeInteriorAsExterior(i);
  };
  if (n <= 0) return true;
  // A lone boundary becomes the exterior whatever its orientation; the orientation only decides
  // whether a message is logged.
  if (n == 1) {
    if (LoopOrientation(gridParams, trimLoops[0].words) == -1)
      database->LogLine(LogSeverity::Information, FormatResourceString(MessageId::SingleBoundaryAssumedExterior,
                                                                       NameOf(database, KeyOf(evaluator))));
    promote(0);
    swapKind(trimLoops[0].tag);
    return true;
  }
  bool degenerate = false;
  const int i = LoopHoldingAllOthers(gridParams, trimLoops, n, degenerate);
  if (i >= 0) {
    promote(i);
    if (i == 0) {
      swapKind(trimLoops[0].tag);
    } else {
      // promote does not touch trimLoops, so the chosen loop is brought to the front here. No loop
      // is reversed; OrientLoops takes the direction of loop 0 from hasExterior, which promote
      // sets.
      std::swap(trimLoops[0].words, trimLoops[static_cast<std::size_t>(i)].words);
      std::swap(trimLoops[0].tag, trimLoops[static_cast<std::size_t>(i)].tag);
      if (trimLoops[0].tag == 9) trimLoops[0].tag = 8;
      if (trimLoops[static_cast<std::size_t>(i)].tag == 8) trimLoops[static_cast<std::size_t>(i)].tag = 9;
    }
    return !degenerate;
  }
  Warn(database, ToInt(MessageId::NoExteriorFound), NameOf(database, KeyOf(evaluator)));
  hasExterior = false;
  return !degenerate;
}
