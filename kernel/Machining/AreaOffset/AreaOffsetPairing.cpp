// Inside one rectangle of a cell: the crossings of the region boundary in order around it, which crossing
// joins which, and whether (and where) the rectangle must be split further.

#include <algorithm>
#include <cmath>

#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Runtime/Exceptions.h"

namespace {

CCutterLocation EndPointOf(const CSubCrossing& c) { return c.piece->EndPoint(c.isStart); }

// The reference leads into the piece itself, since a crossing holds only a pointer to it, so
// writing through it changes the piece even though the crossing is const.
CScanPieceEnd& EndOf(const CSubCrossing& c) { return c.piece->End(c.isStart); }

// One-way: only the end at `from` records its successor and the end at `to` is left untouched.
void Link(const CSubCrossing& from, const CSubCrossing& to) {
  CScanPieceEnd& e = EndOf(from);
  e.next = to.piece;
  e.nextAtStart = to.isStart;
}

CVector3d Mid(const CVector3d& a, const CVector3d& b) { return (a + b) * 0.5; }

// Squared sine of the angle between a and b, from |a x b|^2 / (|a|^2 |b|^2). For a = (1,0,0) and b
// = (1,1,0) that is 1 / (1 * 2) = 0.5, a 45 degree angle.
double SineSquared(const CVector3d& a, const CVector3d& b) {
  const CVector3d c = CrossProduct(a, b);
  const double cc = c.Dot(c);
  // Leaving here keeps a zero-length vector from reaching a 0/0 division.
  if (cc == 0.0) return 1.0;
  return cc / (a.Dot(a) * b.Dot(b));
}

double XYDistanceSquared(const CCutterLocation& a, const CCutterLocation& b) {
  const double dx = a.tip.x - b.tip.x, dy = a.tip.y - b.tip.y;
  return dx * dx + dy * dy;
}

double Middle(double a, double b) { return a == b ? a : 0.5 * (a + b); }

// Ranges are fractions of the way from a (0) to b (1). Without a set, or with a distance that is
// not positive, the result is empty, which callers must not confuse with full cover.
std::vector<CInterval> Within(const CVector3d& a, const CVector3d& b, double distance, ToolBoxSet* set,
                              double zScale, CToolBoxOwnMarks* marks) {
  IntervalList ranges = MakeIntervalList();
  if (set && distance > 0.0) {
    if (marks) CapsuleIntervalsOnBuiltToolBoxSet(&ranges, a, b, distance, set, zScale, *marks);
    else CapsuleIntervalsOnToolBoxSet(&ranges, a, b, distance, set, zScale);
  }
  return {ranges.begin(), ranges.end()};
}

// The plan's strength of a location; asked ahead, the field's memo only is read and a location not there listed
// (its query is asked again once the plan's thread has measured it).
double StrengthOf(CAreaOffsetEngine& engine, const CCutterLocation& location, CSplitAhead* ahead) {
  if (!ahead) return engine.AreaStrengthOf(location);
  if (const double* known = engine.strengthMemo.Find(location)) return *known;
  ahead->missingStrengths.push_back(location);
  // Zero passes the ">= 0" tests in StepChecks, so the query runs on and can list the other end as
  // well in the same pass.
  return 0.0;
}

// The comparison is exact and wants a single range: [0, 0.5] with [0.5, 1] is not whole.
bool IsWhole(const std::vector<CInterval>& v) { return v.size() == 1 && v[0].lo == 0.0 && v[0].hi == 1.0; }

struct CCoveredRanges {
  std::vector<CInterval> ranges;
  int realEnds = 0;
};

double Coordinate(const CCutterLocation& c, bool alongX) { return alongX ? c.tip.x : c.tip.y; }

// Turns the pieces of one side into covered intervals along it. Neighbours that meet at ends of
// kind 0 are one stretch and give one range; realEnds counts the other ends, which are the places
// where the region boundary crosses this side.
CCoveredRanges CoveredRanges(const CSubCellSide& side, bool alongX) {
  CCoveredRanges out;
  for (auto s = side.first; s != side.last;) {
    auto p = s;
    while (p->end.kind == 0 && std::next(p) != side.last && std::next(p)->start.kind == 0) ++p;
    // An end of kind 0 has no crossing to measure from, so the stretch reaches to its outermost
    // scan point instead.
    const double lo = s->start.kind == 0 ? Coordinate(s->points.front().location, alongX)
                                         : Coordinate(s->EndPoint(true), alongX);
    const double hi = p->end.kind == 0 ? Coordinate(p->points.back().location, alongX)
                                       : Coordinate(p->EndPoint(false), alongX);
    for (auto q = s;; ++q) {
      if (q->start.kind != 0) ++out.realEnds;
      if (q->end.kind != 0) ++out.realEnds;
      if (q == p) break;
    }
    // Ordering the two values makes the range valid whichever way the side's pieces run.
    out.ranges.push_back({std::min(lo, hi), std::max(lo, hi)});
    s = std::next(p);
  }
  return out;
}

// The parts covered by exactly one of the two range lists.
std::vector<CInterval> SymmetricDifference(const std::vector<CInterval>& a, const std::vector<CInterval>& b) {
  std::vector<double> cuts;
  for (const auto* v : {&a, &b})
    for (const CInterval& r : *v) {
      cuts.push_back(r.lo);
      cuts.push_back(r.hi);
    }
  std::sort(cuts.begin(), cuts.end());
  // With duplicates gone, each pair of neighbouring cuts spans a real gap, and no range starts or
  // ends within it. Testing the gap's midpoint therefore decides the whole gap.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  const auto covers = [](const std::vector<CInterval>& v, double x) {
    for (const CInterval& r : v)
      if (r.lo <= x && x <= r.hi) return true;
    return false;
  };
  std::vector<CInterval> out;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    const double m = 0.5 * (cuts[k] + cuts[k + 1]);
    if (covers(a, m) == covers(b, m)) continue;
    // Gaps that share a cut are joined, so Longest sees the full stretch. For [0, 10] against [2,
    // 4] the result is [0, 2] and [4, 10].
    if (!out.empty() && out.back().hi == cuts[k]) out.back().hi = cuts[k + 1];
    else out.push_back({cuts[k], cuts[k + 1]});
  }
  return out;
}

// Points into v, so v must outlive the result. Null when v is empty; the first of equally long
// ranges wins.
const CInterval* Longest(const std::vector<CInterval>& v) {
  const CInterval* best = nullptr;
  for (const CInterval& r : v)
    if (!best || r.hi - r.lo > best->hi - best->lo) best = &r;
  return best;
}

}  // namespace

// Walks once round the rectangle, top and left backwards, bottom and right forwards, starting with
// the inside state given by `corner`. Going backwards, a piece is entered at its end and left at
// its start; going forwards it is the reverse.
void CSubCell::CollectCrossings() {
  crossings.clear();
  bool inside = corner;
  const auto take = [&](CScanPiece& p, bool atStart, bool entering) {
    // An end of kind 0 is no boundary crossing, so it neither joins the list nor changes the
    // inside state.
    if (p.End(atStart).kind == 0) return;
    crossings.push_back({&p, atStart});
    inside = entering;
  };
  for (auto it = top.last; it != top.first;) {
    --it;
    take(*it, false, true);
    take(*it, true, false);
  }
  for (auto it = left.last; it != left.first;) {
    --it;
    take(*it, false, true);
    take(*it, true, false);
  }
  for (auto it = bottom.first; it != bottom.last; ++it) {
    take(*it, true, true);
    take(*it, false, false);
  }
  for (auto it = right.first; it != right.last; ++it) {
    take(*it, true, true);
    take(*it, false, false);
  }
  // Puts a crossing that leaves the region first. From then on even positions leave and odd ones
  // enter, and the pairing and all later checks that step by two rely on this.
  if (!inside && !crossings.empty()) std::rotate(crossings.begin(), crossings.begin() + 1, crossings.end());
}

// Repeatedly looks for two neighbouring inside arcs that belong together, joins the two crossings
// bounding the outside gap between them, and drops that pair. Arcs that remain are closed on
// themselves. Example with four crossings: if the arcs join, the links are 2 to 3 and 0 to 1; if
// not, 0 to 3 and 2 to 1.
void CSubCell::PairCrossings(const COffsetParameters& params, ToolBoxSet* set, const CStepCriteria*,
                             CAreaOffsetEngine& engine, CSplitAhead* ahead) {
  // Pairs are erased from a copy, because StepChecks, MidpointChecks and TooManyCrossings still
  // need the full list in its order.
  std::vector<CSubCrossing> C = crossings;
  CToolBoxOwnMarks* marks = ahead ? ahead->marks : nullptr;
  const auto link = [&](const CSubCrossing& from, const CSubCrossing& to) {
    // When asked ahead, the links are kept in `ahead` and the pieces stay unchanged; LinkedTo
    // reads them back from there.
    if (ahead) ahead->links.push_back({from, to});
    else Link(from, to);
  };
  // Crossings pair up: an odd count is a broken field, whose chain could not close; fail as the chain walk
  // would, before the pairing reads past the last crossing.
  if (C.size() % 2 != 0) ThrowAtSourceLocation(kScanChainSourceFile, kScanChainLine, MessageId::GenericAlgorithmFailure);
  const bool distanceMode = params.offset != -1.0;
  while (C.size() >= 4) {
    const size_t n = C.size();
    int best = -1, accepted = -1;
    double bestW = -1.0;
    // With four crossings, i = 0 and i = 2 would test the same two arcs from opposite ends, so one
    // test is enough.
    for (size_t i = n == 4 ? 2 : 0; i < n; i += 2) {
      const CCutterLocation P0 = EndPointOf(C[i == 0 ? n - 1 : i - 1]);
      const CCutterLocation E = EndPointOf(C[i]);
      const CCutterLocation L = EndPointOf(C[i + 1]);
      const CCutterLocation U = EndPointOf(C[(i + 2) % n]);
      // v is the middle of the inside arc before the gap (P0 to E) and w the middle of the one
      // after it (L to U). The tests below ask whether the region is open between v and w.
      const CVector3d v = P0.tip == E.tip ? E.tip : Mid(P0.tip, E.tip);
      const CVector3d w = L.tip == U.tip ? L.tip : Mid(L.tip, U.tip);
      if (v == w) {
        accepted = static_cast<int>(i);
        break;
      }
      if (params.mode) {
        const CVector3d m = Mid(v, w);
        const CScanPoint p = engine.EvaluatePoint({m.x, m.y}, params, set, true);
        if (!IsOutside(p.location)) {
          accepted = static_cast<int>(i);
          break;
        }
      } else if (distanceMode) {
        ++(ahead ? ahead->queries : engine.distanceQueryCount);
        const CIntersectResult r = IntersectContacts(v, w, params.distanceCap, set, params.zScale, marks);
        if (r.distance >= params.offset) {
          accepted = static_cast<int>(i);
          break;
        }
        const CIntersectResult r1 = IntersectContacts(E.tip, L.tip, params.distanceCap, set, params.zScale, marks);
        const CIntersectResult r2 = IntersectContacts(U.tip, P0.tip, params.distanceCap, set, params.zScale, marks);
        // A refused candidate is ranked by how far the contacts found along E-L and U-P0 lie off
        // the direction from v to w. The larger squared sine counts, and the lowest is the best.
        const double W = std::max(SineSquared(w - v, r1.point - v), SineSquared(w - v, r2.point - v));
        if (best < 0 || W < bestW) {
          best = static_cast<int>(i);
          bestW = W;
        }
      } else {
        const std::vector<CInterval> cover = LineCover({v.x, v.y}, {w.x, w.y}, set);
        if (IsWhole(cover)) {
          accepted = static_cast<int>(i);
          break;
        }
      }
    }
    int i = accepted;
    if (i < 0) {
      i = best;
      // Only the distance test sets `best`, so in the other modes a round without an accepted
      // candidate ends the pairing. In distance mode the best refused pair is still joined if its
      // squared sine is below the squared limit; -1 turns this off.
      if (best < 0 || params.parallelnessConnect == -1.0 ||
          params.parallelnessConnect * params.parallelnessConnect <= bestW)
        break;
    }
    link(C[static_cast<size_t>(i)], C[static_cast<size_t>(i) + 1]);
    // Removing two neighbours keeps the alternation of leaving and entering, and the arcs on both
    // sides become one for the next round.
    C.erase(C.begin() + i, C.begin() + i + 2);
  }
  if (C.empty()) return;
  // Each remaining leaving crossing goes to the entering one just before it, round its own arc;
  // for the first, that is the last in the list.
  link(C[0], C.back());
  for (size_t k = 2; k < C.size(); k += 2) link(C[k], C[k - 1]);
}

// k must be even, since links start only from leaving crossings. `to` is usable only when the
// result is true.
bool CSubCell::LinkedTo(size_t k, const CSplitAhead* ahead, CSubCrossing& to) const {
  const CSubCrossing& from = crossings[k];
  if (!ahead) {
    const CScanPieceEnd& e = EndOf(from);
    to = {e.next, e.nextAtStart};
    return e.next != nullptr;
  }
  // The last link made from that end, as the last one written on the pieces would stand.
  for (auto l = ahead->links.rbegin(); l != ahead->links.rend(); ++l)
    if (l->from.piece == from.piece && l->from.isStart == from.isStart) {
      to = l->to;
      return true;
    }
  return false;
}

// Pairing must come first, because the checks test the links it makes. A step finding ends the
// query, and TooManyCrossings runs only if MidpointChecks found nothing, so neither overwrites an
// earlier placement.
CSplitResult CSubCell::SplitQuery(CSplitRequest& request, const COffsetParameters& params, ToolBoxSet* set,
                                  const CStepCriteria* criteria, CAreaOffsetEngine& engine, CSplitAhead* ahead) {
  PairCrossings(params, set, criteria, engine, ahead);
  if (criteria) {
    const CSplitResult r = StepChecks(request, params, set, engine, *criteria, ahead);
    if (r.found) return r;
  }
  if (!params.mode) {
    const bool found = MidpointChecks(request, params, set, ahead) || TooManyCrossings(request, params);
    return {found, false};
  }
  return {false, false};
}

// Returns whether the step is too large and whether strongly so. Horizontal length and deviation
// give a strong result, height and contact change a weak one. With a maximum horizontal change of
// 4, a step of dx = 3, dy = 4 has d2 = 25 > 16 and is strong.
CStepTest TestStep(const CStepCriteria& criteria, const CCutterLocation& a, const CCutterLocation& b) {
  const double d2 = XYDistanceSquared(a, b);
  const double dz = std::fabs(a.tip.z - b.tip.z);
  // Comes before the other limits, so a step this short is never exceeded, however large its
  // change in height.
  if (d2 <= criteria.minHorizontalChange * criteria.minHorizontalChange) return {false, false};
  if (!CStepCriteria::IsOff(criteria.maxHorizontalChange) &&
      d2 > criteria.maxHorizontalChange * criteria.maxHorizontalChange)
    return {true, true};
  if (!CStepCriteria::IsOff(criteria.machTolerance) &&
      criteria.DeviationSquared(d2, dz) > criteria.machTolerance * criteria.machTolerance)
    return {true, true};
  const CToolPosition pa{a.tip.x, a.tip.y, a.tip.z, a.contact}, pb{b.tip.x, b.tip.y, b.tip.z, b.contact};
  if ((!CStepCriteria::IsOff(criteria.maxVerticalChange) && dz > criteria.maxVerticalChange) ||
      criteria.ContactChangeExceeded(pa, pb))
    return {true, false};
  return {false, false};
}

// Tests each linked pair and keeps one split for the rectangle. A stronger finding replaces a
// weaker one, a weaker one is ignored, and a second of equal strength switches to the default
// split, as no single pair then decides the place.
CSplitResult CSubCell::StepChecks(CSplitRequest& request, const COffsetParameters& params, ToolBoxSet* set,
                                  CAreaOffsetEngine& engine, const CStepCriteria& criteria, CSplitAhead* ahead) {
  CSplitResult out;
  for (size_t k = 0; k < crossings.size(); k += 2) {
    const CScanPieceEnd& e = EndOf(crossings[k]);
    CSubCrossing to;
    if (!LinkedTo(k, ahead, to)) continue;
    const CScanPieceEnd& linked = EndOf(to);
    const bool isArea = e.kind == 4, linkArea = linked.kind == 4;
    const CCutterLocation A = EndPointOf(crossings[k]);
    const CCutterLocation B = EndPointOf(to);
    if (params.useInsideIntervals && isArea != linkArea) {
      PlaceSplit(request, out.strength, A, B, params);
      out = {true, true};
      continue;
    }
    if (isArea || linkArea) continue;
    CStepTest t = TestStep(criteria, A, B);
    // The ends' tests decide only a step within the criteria but not shorter than the least change, and the
    // strength of one beyond them.
    if (!t.exceeded && !(std::sqrt(XYDistanceSquared(A, B)) >= criteria.minHorizontalChange)) continue;
    if (!t.exceeded || t.strength) {
      // Without a plan both stay false: a step within the criteria is then not split, and a strong
      // one is lowered to weak.
      bool a = engine.plan && StrengthOf(engine, A, ahead) >= 0.0;
      bool b = engine.plan && StrengthOf(engine, B, ahead) >= 0.0;
      if (params.useInsideIntervals && a && b) {
        a = SignedDistanceToToolBoxSet({A.tip.x, A.tip.y}, params.distanceCap, set) >= 0.0;
        b = b && SignedDistanceToToolBoxSet({B.tip.x, B.tip.y}, params.distanceCap, set) >= 0.0;
      }
      if (!t.exceeded) {
        // Ends on the same side of zero need no split; ends on different sides ask for a weak one
        // although the step itself is within the criteria.
        if (a == b) continue;
        t = {true, false};
      } else if (!a && !b) {
        t.strength = false;
      }
    }
    if (!out.found) {
      PlaceSplit(request, false, A, B, params);
      out = {true, t.strength};
    } else if (!out.strength || t.strength) {
      PlaceSplit(request, out.strength == t.strength, A, B, params);
      out = {true, t.strength};
    }
  }
  return out;
}

bool CSubCell::MidpointChecks(CSplitRequest& request, const COffsetParameters& params, ToolBoxSet* set,
                              const CSplitAhead* ahead) {
  if ((params.nearMidpointBound == -1.0 && params.farMidpointBound == -1.0) || crossings.size() < 2) return false;
  CToolBoxOwnMarks* marks = ahead ? ahead->marks : nullptr;
  bool found = false;
  for (size_t k = 0; k < crossings.size(); k += 2) {
    const CScanPieceEnd& e = EndOf(crossings[k]);
    CSubCrossing to;
    if (!LinkedTo(k, ahead, to)) continue;
    const CScanPieceEnd& linked = EndOf(to);
    if (e.kind == 4 || linked.kind == 4) continue;
    const CCutterLocation A = EndPointOf(crossings[k]);
    const CCutterLocation B = EndPointOf(to);
    const CVector3d d = B.tip - A.tip;
    if (d.Dot(d) < params.endpointOffsetTolerance) continue;
    bool flag = false;
    if (params.nearMidpointBound != -1.0) {
      std::vector<CInterval> I;
      if (params.offset != -1.0) {
        I = Within(A.tip, B.tip, params.nearMidpointBound, set, params.zScale, marks);
      } else {
        IntervalList ranges = MakeIntervalList();
        QueryToolBoxSetAlongSegment(&ranges, nullptr, {A.tip.x, A.tip.y}, {B.tip.x, B.tip.y},
                                    params.nearMidpointBound, set, nullptr);
        I.assign(ranges.begin(), ranges.end());
      }
      // Flags a link covered at both ends but open in between, such as [0, 0.3] with [0.7, 1].
      // Full cover, or cover at one end only, does not count.
      flag = !IsWhole(I) && !I.empty() && I.front().lo == 0.0 && I.back().hi == 1.0;
    }
    if (params.farMidpointBound != -1.0) {
      const std::vector<CInterval> I = Within(A.tip, B.tip, params.farMidpointBound, set, params.zScale, marks);
      // The opposite pattern: cover that touches neither end, such as [0.4, 0.6] alone.
      flag = flag || (!I.empty() && I.front().lo != 0.0 && I.back().hi != 1.0);
    }
    if (flag) {
      // From the second flagged link on, `found` is true and the default split is used.
      PlaceSplit(request, found, A, B, params);
      found = true;
    }
  }
  return found;
}

// Asks for a split when the crossings lie at more than four distinct places in a row round the
// rectangle, and places it in the widest gap between neighbours. Fewer than six crossings cannot
// exceed four, as their number is even.
bool CSubCell::TooManyCrossings(CSplitRequest& request, const COffsetParameters& params) {
  const size_t n = crossings.size();
  if (n < 6) return false;
  std::vector<CCutterLocation> pts;
  pts.reserve(n);
  for (const CSubCrossing& c : crossings) pts.push_back(EndPointOf(c));
  int count = 1;
  size_t farthest = 0;
  double farD = -1.0;
  for (size_t k = 0; k < n; ++k) {
    const CCutterLocation& prev = pts[k == 0 ? n - 1 : k - 1];
    const double d2 = XYDistanceSquared(pts[k], prev);
    if (k > 0 && d2 != 0.0) {
      // The last point is not counted when it coincides with the first, because the list is a
      // ring.
      if (k + 1 < n || pts[k].tip.x != pts[0].tip.x || pts[k].tip.y != pts[0].tip.y) ++count;
    }
    if (d2 > farD) {
      farD = d2;
      farthest = k;
    }
  }
  if (count <= 4) return false;
  PlaceSplit(request, false, pts[farthest == 0 ? n - 1 : farthest - 1], pts[farthest], params);
  return true;
}

// Cuts halfway between a and b when they share an x or a y, across the line joining them;
// otherwise DefaultSplit chooses.
void CSubCell::PlaceSplit(CSplitRequest& request, bool useDefault, const CCutterLocation& a, const CCutterLocation& b,
                          const COffsetParameters& params) {
  const double h = params.MinStep();
  if (!useDefault && (a.tip.x != b.tip.x || a.tip.y != b.tip.y)) {
    if (a.tip.x == b.tip.x) {
      request.constantX = false;
      request.coordinate = Middle(a.tip.y, b.tip.y);
    } else if (a.tip.y == b.tip.y) {
      request.constantX = true;
      request.coordinate = Middle(a.tip.x, b.tip.x);
    } else {
      DefaultSplit(request, params);
    }
    // In this mode a rectangle no wider than one step along the chosen axis is left to
    // DefaultSplit, which may pick the other axis.
    if (params.mode && (request.constantX ? xHi - xLo : yHi - yLo) <= h) DefaultSplit(request, params);
  } else {
    DefaultSplit(request, params);
  }
  const double lo = request.constantX ? xLo : yLo, hi = request.constantX ? xHi : yHi;
  double& c = request.coordinate;
  // A cut too close to an edge moves to 0.9 h from it, but not past the centre. With h = 1 and a
  // range of 0 to 10, 0.3 becomes 0.9; with a range of 0 to 1 it becomes 0.5.
  if (c < lo + 0.51 * h) c = std::min(lo + 0.9 * h, 0.5 * (lo + hi));
  if (c > hi - 0.51 * h) c = std::max(hi - 0.9 * h, 0.5 * (lo + hi));
}

void CSubCell::DefaultSplit(CSplitRequest& request, const COffsetParameters& params) {
  const double h = params.MinStep();
  const double width = xHi - xLo, height = yHi - yLo;
  const CCoveredRanges T = CoveredRanges(top, true), B = CoveredRanges(bottom, true);
  const CCoveredRanges R = CoveredRanges(right, false), L = CoveredRanges(left, false);
  // An axis is ruled out when cutting along it would worsen a sliver beyond 8 to 1, or when the
  // side to be cut is already shorter than one step.
  const bool noY = width > 8.0 * height || height < h;
  const bool noX = height > 8.0 * width || width < h;
  const auto constantX = [&](double c) {
    request.constantX = true;
    request.coordinate = c;
  };
  const auto constantY = [&](double c) {
    request.constantX = false;
    request.coordinate = c;
  };
  // Crossings on the left and right sides only: halve in x. The mirrored case, top and bottom
  // only, falls through to the last line and halves in y.
  if (!noX && T.realEnds == 0 && B.realEnds == 0 && R.realEnds != 0 && L.realEnds != 0) {
    constantX(Middle(xLo, xHi));
    return;
  }
  if (noY || T.realEnds == 0 || B.realEnds == 0 || R.realEnds != 0 || L.realEnds != 0) {
    // Looks for the longest stretch where opposite sides disagree and cuts through its middle. If
    // the top covers [0, 10] and the bottom [0, 4], they differ on [4, 10] and the cut is at x =
    // 7.
    const std::vector<CInterval> X = SymmetricDifference(T.ranges, B.ranges);
    const std::vector<CInterval> Y = SymmetricDifference(R.ranges, L.ranges);
    const CInterval* kx = Longest(X);
    const CInterval* ky = Longest(Y);
    if (kx && ky) {
      // Only the longer stretch stays a candidate, y on a tie. If its axis is ruled out, the other
      // is not tried and the longer side of the rectangle is halved.
      if (kx->hi - kx->lo > ky->hi - ky->lo) ky = nullptr;
      else kx = nullptr;
    }
    if (!noX && kx && kx->hi - kx->lo != 0.0) constantX(Middle(kx->lo, kx->hi));
    else if (!noY && ky && ky->hi - ky->lo != 0.0) constantY(Middle(ky->lo, ky->hi));
    else if (height >= width) constantY(Middle(yLo, yHi));
    else constantX(Middle(xLo, xHi));
    return;
  }
  constantY(Middle(yLo, yHi));
}
