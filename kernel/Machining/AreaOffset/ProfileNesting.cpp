/*
 * Sorts closed profiles into regions, lists of profile indices in which an outer profile stands
 * with the holes directly inside it. Both entry points reduce each profile to a box and pass the
 * boxes to NestProfiles, which sends test lines through the profiles, reads the crossings as
 * inside spans, and joins those spans into chains and the chains into regions. The result counts
 * only if every profile appears exactly once; otherwise a point containment test or a single
 * region of all profiles may take over. Profile indices, box order and element tags must agree
 * throughout, since the distance queries select a profile by its index.
 */
#include "Machining/AreaOffset/ProfileNesting.h"

#include <algorithm>
#include <limits>

#include "Database/EntityDatabase.h"
#include "Geometry/Box3f.h"
#include "Geometry/GridVal.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Runtime/Exceptions.h"

namespace {

// The middle of the profile is tried first, then the quarters, then the eighths. All are exact in
// binary, so the cast to float in LineThrough loses nothing.
constexpr double kFractions[] = {0.5, 0.25, 0.75, 0.125, 0.375, 0.625, 0.875};
constexpr double kSignedCap = 1.0;
constexpr double kContainmentCap = 10.0;

// A set of neither kind gives 0, which the containment code takes to mean that single profiles
// can't be queried.
int ProfileCount(ToolBoxSet* set) {
  if (const auto* frags = dynamic_cast<const EvaToolBoxFrags*>(set)) return static_cast<int>(frags->frags.size());
  if (const auto* raw = dynamic_cast<const ToolBoxSetRaw*>(set)) return raw->polylineCount;
  return 0;
}

// The profile an element tag belongs to: the tag modulo the number of profiles.
std::int32_t ProfileOfTag(std::int32_t tag, int n) {
  // The unsigned conversion keeps the result within 0 to n - 1 even for a negative tag. With 3
  // profiles, tag 7 belongs to profile 1. n must not be 0.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(tag) % static_cast<std::uint32_t>(n));
}

CBox3f PolylineBox(const CMsArrayView& points, CGridCCursor& cursor) {
  CBox3f box;
  const int count = cursor.Count();
  bool continuing = false;
  for (int j = 1; j < count; ++j) {
    const CGridVal w = cursor.GetVertex(j);
    if (GridVal::IsPlanarArcCentre(w) || GridVal::IsVerticalArcCentre(w)) {
      // A centre word needs an end word after it; without one the arc can't be boxed and the walk
      // stops.
      if (j + 1 >= count) break;
      const CVector3f start = points.Get(GridVal::Index(cursor.GetVertex(j - 1)));
      const CVector3f centre = points.Get(GridVal::Index(w));
      const CVector3f end = points.Get(GridVal::Index(cursor.GetVertex(j + 1)));
      if (GridVal::IsPlanarArcCentre(w))
        box.AddArc(GridVal::Kind(w) == GridVal::kClockwiseCentre, start, centre, end, continuing);
      else
        box.AddVerticalArc(GridVal::Kind(w) == GridVal::kVerticalCentreFlagSet, ToVector3d(start), ToVector3d(centre),
                           ToVector3d(end), continuing);
      // Skips the arc's end word, which has been used already and serves as the start of the next
      // move.
      ++j;
    } else {
      // The start point is added for the first move alone; later moves start at the point where
      // the previous one ended, which is in the box already.
      if (!continuing) box.AddPoint(points.Get(GridVal::Index(cursor.GetVertex(j - 1))));
      box.AddPoint(points.Get(GridVal::Index(w)));
    }
    continuing = true;
  }
  return box;
}

ProfileNestingInput InputFromBoxes(const std::vector<CBox3f>& boxes) {
  ProfileNestingInput in;
  const int n = static_cast<int>(boxes.size());
  // Begins reversed, so the first box with a real extent sets both ends.
  in.overallX = CIntervalF(std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest());
  in.overallY = in.overallX;
  double smallest = std::numeric_limits<double>::max();
  for (int i = 0; i < n; ++i) {
    const CBox3f& b = boxes[static_cast<std::size_t>(i)];
    in.records.push_back({b.IsEmpty() ? 0.0 : static_cast<double>(b.ymax) - b.ymin, i});
    in.x.emplace_back(b.xmin, b.xmax);
    in.y.emplace_back(b.ymin, b.ymax);
    in.overallX.Set(std::min(in.overallX.lo, b.xmin), std::max(in.overallX.hi, b.xmax));
    in.overallY.Set(std::min(in.overallY.lo, b.ymin), std::max(in.overallY.hi, b.ymax));
    const double side =
        b.IsEmpty() ? 0.0 : std::min(static_cast<double>(b.xmax) - b.xmin, static_cast<double>(b.ymax) - b.ymin);
    // An empty or flat box brings the smallest side, and with it the tolerance, down to 0.
    smallest = std::min(smallest, side);
  }
  std::sort(in.records.begin(), in.records.end());
  // The margin of 1 on each side makes the test lines begin and end outside all the boxes, so the
  // first crossing of a line is an entry.
  in.overallX.Set(in.overallX.lo - 1.0f, in.overallX.hi + 1.0f);
  in.overallY.Set(in.overallY.lo - 1.0f, in.overallY.hi + 1.0f);
  // One hundredth of the smallest side: if the narrowest profile is 5 wide, the tolerance starts
  // at 0.05.
  in.tolerance = n == 0 ? 0.0 : 0.01 * smallest;
  return in;
}

// The frags of a set as closed polylines over one store, arc centres as centre words.
void FragsAsPolylines(const EvaToolBoxFrags& set, WorkMsArray& store, std::vector<WorkGridC>& polylines) {
  // The word refers to the point by its place in the store, so the point has to be appended first.
  const auto append = [&](WorkGridC& polyline, const CVector3d& p, int kind) {
    store.Append(ToVector3f(p));
    polyline.Append(GridVal::Make(store.Count() - 1, kind));
  };
  for (const auto& frag : set.frags) {
    // Added even if the frag turns out to have no valid move, so that polyline i stays frag i for
    // the queries by profile index.
    WorkGridC& polyline = polylines.emplace_back();
    const auto walk = frag->OpenMoves(false);
    bool first = true;
    do {
      const FragMove& m = walk->CurrentMove();
      // In this do-while loop, continue still evaluates walk->Next(), so an invalid move is
      // skipped and the walk goes on.
      if (!m.valid) continue;
      if (first) append(polyline, m.start, GridVal::kPlain);
      first = false;
      // The centre goes between the start and end words, the layout PolylineBox reads.
      if (m.planarArc) append(polyline, m.centre, m.clockwise ? GridVal::kClockwiseCentre : GridVal::kCounterClockwiseCentre);
      if (m.verticalArc)
        append(polyline, m.centre,
               m.verticalDirection ? GridVal::kVerticalCentreFlagSet : GridVal::kVerticalCentreFlagClear);
      append(polyline, m.end, GridVal::kPlain);
    } while (walk->Next());
    polyline.closed = true;
  }
}

struct TestLine {
  CVector2d a, b;
  CVector2d At(double t) const { return a + (b - a) * t; }
};

TestLine LineThrough(const ProfileNestingInput& in, int profile, double f, bool horizontal) {
  const CIntervalF& across = horizontal ? in.y[static_cast<std::size_t>(profile)] : in.x[static_cast<std::size_t>(profile)];
  const float ff = static_cast<float>(f);
  // The line cuts the profile's range at the fraction f: a range of 2 to 6 with f = 0.25 gives
  // 0.25 * 6 + 0.75 * 2 = 3. A range without extent uses its one value directly, free of rounding.
  const float c = across.lo == across.hi ? across.lo : ff * across.hi + (1.0f - ff) * across.lo;
  if (horizontal) return {{in.overallX.lo, c}, {in.overallX.hi, c}};
  return {{c, in.overallY.lo}, {c, in.overallY.hi}};
}

// The first band from `from` on whose upper end is at least t; bands.size() when none.
std::size_t BandReaching(const IntervalList& bands, std::size_t from, double t) {
  // Relies on bands in ascending order. Passing the last band found as from lets a caller with
  // ascending crossings go through the list once.
  std::size_t i = from;
  while (i < bands.size() && bands[i].hi < t) ++i;
  return i;
}

bool StrictlyInside(const CInterval& band, double t) { return band.lo < t && t < band.hi; }

// Drops the crossings where the line only touches a profile: both ends of the band about the crossing lie on
// one side of that profile.
void DropTouches(ToolBoxSet* set, int n, const TestLine& line, const IntervalList& bands, HitList& hits) {
  for (std::size_t i = 0; i < hits.size();) {
    const double t = hits[i].value;
    const std::size_t b = BandReaching(bands, 0, t);
    // A crossing with no band around it can't be judged, so the rest stay as they are; ReadSpans
    // makes the same test and turns the line down.
    if (b == bands.size() || !StrictlyInside(bands[b], t)) return;
    const double lo = GroupSignedDistanceToToolBoxSet(line.At(bands[b].lo), kSignedCap, set, n, hits[i].index);
    const double hi = GroupSignedDistanceToToolBoxSet(line.At(bands[b].hi), kSignedCap, set, n, hits[i].index);
    // Distances of -0.02 on both sides mean the line grazes the profile from outside, and the
    // crossing goes; -0.02 and 0.02 mean a true crossing. After an erase the next crossing moves
    // into slot i, so i must not advance.
    if ((lo > 0.0) == (hi > 0.0))
      hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

// The inside spans the crossings of one line give, or false when the line does not settle the profile.
bool ReadSpans(ToolBoxSet* set, int n, int profile, const TestLine& line, const IntervalList& bands,
               const HitList& hits, std::vector<InsideSpan>& spans) {
  // Crossings are read in pairs, entry then exit, so an odd number or none can't describe inside
  // spans.
  if (hits.empty() || hits.size() % 2 != 0) return false;
  std::vector<int> crossings(static_cast<std::size_t>(n), 0), lastPosition(static_cast<std::size_t>(n), -1);
  bool profileCrossed = false;
  std::size_t cursor = 0;
  const auto inside = [&](double t) { return SignedDistanceToToolBoxSet(line.At(t), kSignedCap, set) > 0.0; };
  for (std::size_t k = 0; k < hits.size(); k += 2) {
    const double t0 = hits[k].value, t1 = hits[k + 1].value;
    // Two crossings at one place have no certain order, so it is unclear which is the entry.
    if (t0 == t1 || (k > 0 && hits[k - 1].value == t0)) return false;
    const std::size_t b0 = BandReaching(bands, cursor, t0);
    // Just past an entry the line must be inside the set, which is checked at the band's far end.
    // For the exit below it is the near end.
    if (b0 == bands.size() || !StrictlyInside(bands[b0], t0) || !inside(bands[b0].hi)) return false;
    cursor = b0;
    const std::size_t b1 = BandReaching(bands, cursor, t1);
    // Entry and exit in the same band are too close together to be told apart at this tolerance.
    if (b1 == bands.size() || b1 == b0 || !StrictlyInside(bands[b1], t1) || !inside(bands[b1].lo)) return false;
    cursor = b1;
  }
  for (std::size_t k = 0; k < hits.size(); ++k) {
    const auto q = static_cast<std::size_t>(hits[k].index);
    ++crossings[q];
    if (hits[k].index == profile) profileCrossed = true;
    // A profile's crossings alternate between entries (even positions) and exits (odd ones).
    if (lastPosition[q] >= 0 && lastPosition[q] % 2 == static_cast<int>(k % 2)) return false;
    lastPosition[q] = static_cast<int>(k);
  }
  // The line was laid through this profile; if it did not cross it, the spans say nothing about
  // where the profile belongs.
  if (!profileCrossed) return false;
  for (const int c : crossings)
    if (c % 2 != 0) return false;
  spans.clear();
  // For an outer profile 0 with a hole 1 the crossings 0, 1, 1, 0 become the spans (0, 1) and (1,
  // 0): inside from the outer to the hole, then from the hole back to the outer.
  for (std::size_t k = 0; k < hits.size(); k += 2) spans.push_back({hits[k].index, hits[k + 1].index});
  return true;
}

// The ray nesting, then the fallbacks: the containment test over the boundaries' profiles, and one region of
// every profile. Raw profiles (points given) go straight to the one region; another set leaves none.
void NestProfiles(ToolBoxSet* set, ProfileNestingInput& in, const CMsArrayView* points, ProfileRegions& regions) {
  const int n = static_cast<int>(in.x.size());
  // The return value is not needed, because the partition test catches an early stop as well as a
  // profile that was skipped. Whatever regions were found up to then are discarded.
  NestProfilesByRays(set, in, regions);
  if (IsLoopPartition(regions, n)) return;
  regions.clear();
  if (!(points && points->Count() > 0)) {
    // The containment test needs points and polylines, which are made here from the frags. For
    // another kind of set regions stays empty, and that is how callers learn that no nesting was
    // found.
    const auto* boundaries = dynamic_cast<const EvaToolBoxBoundaries*>(set);
    if (!boundaries) return;
    WorkMsArray store;
    std::vector<WorkGridC> polylines;
    FragsAsPolylines(*boundaries, store, polylines);
    NestProfilesByContainment(store.View(), polylines, set, regions);
    if (IsLoopPartition(regions, n)) return;
  }
  regions.assign(1, {});
  for (int i = 0; i < n; ++i) regions[0].push_back(i);
}

}  // namespace

void ExtendBoxByFragMoves(const CToolBoxFrag& frag, CBox3f& box) {
  const auto walk = frag.OpenMoves(false);
  ExtendBoxByMoves(*walk, box);
}

// True when the regions hold each index from 0 to profileCount - 1 exactly once. For two profiles,
// {0, 1} passes, while {0} alone fails on the total and {0, 1}, {1} on the repeat. No regions for
// no profiles also passes.
bool IsLoopPartition(const ProfileRegions& regions, int profileCount) {
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(std::max(profileCount, 0)), 0);
  int total = 0;
  for (const auto& region : regions)
    for (const std::int32_t i : region) {
      if (i < 0 || i >= profileCount || seen[static_cast<std::size_t>(i)]) return false;
      seen[static_cast<std::size_t>(i)] = 1;
      ++total;
    }
  return total == profileCount;
}

// Links a span to the next later one that enters through the profile the last one left by. The
// spans (0, 1), (2, 2), (1, 0), an island 2 in the hole 1 of profile 0, give the chains {0, 2} and
// {1}. One forward pass is enough since the spans come in order along the line.
void ChainInsideSpans(const std::vector<InsideSpan>& spans, std::vector<std::vector<int>>& chains) {
  std::vector<std::uint8_t> marked(spans.size(), 0);
  for (std::size_t s = 0; s < spans.size(); ++s) {
    if (marked[s]) continue;
    std::vector<int>& chain = chains.emplace_back();
    chain.push_back(static_cast<int>(s));
    marked[s] = 1;
    std::int32_t exit = spans[s].exit;
    for (std::size_t j = s + 1; j < spans.size(); ++j) {
      if (marked[j] || spans[j].entry != exit) continue;
      chain.push_back(static_cast<int>(j));
      marked[j] = 1;
      exit = spans[j].exit;
    }
  }
}

// Turns chains into regions and returns how many profiles were newly placed, which the ray loop
// uses to know when it is done. In the island example above, the chain {0, 2} gives the region {0,
// 1} and the chain {1} gives the region {2}.
int GroupChains(const std::vector<InsideSpan>& spans, std::vector<std::uint8_t>& placed,
                const std::vector<std::vector<int>>& chains, ProfileRegions& regions) {
  int count = 0;
  const auto place = [&](std::vector<std::int32_t>& region, std::int32_t profile) {
    if (placed[static_cast<std::size_t>(profile)]) return;
    region.push_back(profile);
    placed[static_cast<std::size_t>(profile)] = 1;
    ++count;
  };
  for (const std::vector<int>& chain : chains) {
    if (chain.empty()) continue;
    const std::int32_t entry = spans[static_cast<std::size_t>(chain.front())].entry;
    if (!placed[static_cast<std::size_t>(entry)]) {
      std::vector<std::int32_t>& region = regions.emplace_back();
      // Placing the entries suffices within a chain: a hole the line leaves by is the entry of the
      // chain's next span. Profiles placed earlier are not added twice.
      for (const int s : chain) place(region, spans[static_cast<std::size_t>(s)].entry);
      continue;
    }
    // The chain goes on a region met before: the one it begins, else (inconsistent crossings) the one that
    // holds its entry profile.
    auto found = std::find_if(regions.begin(), regions.end(),
                              [&](const auto& r) { return !r.empty() && r.front() == entry; });
    if (found == regions.end())
      found = std::find_if(regions.begin(), regions.end(),
                           [&](const auto& r) { return std::find(r.begin(), r.end(), entry) != r.end(); });
    if (found == regions.end()) continue;
    // Starts at 1 because the chain's first entry is in a region already.
    for (std::size_t k = 1; k < chain.size(); ++k) place(*found, spans[static_cast<std::size_t>(chain[k])].entry);
  }
  return count;
}

// Handles the profiles in record order and skips those an earlier line has placed. A profile gets
// up to 14 lines, seven fractions in two directions; if none settles it, the result is false and
// regions may be partly filled.
bool NestProfilesByRays(ToolBoxSet* set, ProfileNestingInput& in, ProfileRegions& regions) {
  const int n = static_cast<int>(in.x.size());
  std::vector<std::uint8_t> placed(static_cast<std::size_t>(n), 0);
  int assigned = 0;
  IntervalList bands = MakeIntervalList();
  HitList hits = MakeHitList();
  std::vector<InsideSpan> spans;
  for (const CValueIndexPair& record : in.records) {
    if (assigned >= n) break;
    const int profile = record.index;
    const auto p = static_cast<std::size_t>(profile);
    // A profile with a reversed range has nothing to cross. It stays unplaced, so the partition
    // test in NestProfiles will not accept the result.
    if (placed[p] || in.x[p].lo > in.x[p].hi || in.y[p].lo > in.y[p].hi) continue;
    bool settled = false;
    for (const double f : kFractions) {
      for (const bool horizontal : {true, false}) {
        const TestLine line = LineThrough(in, profile, f, horizontal);
        for (;;) {
          bands.clear();
          hits.clear();
          QueryToolBoxSetAlongSegment(&bands, &hits, line.a, line.b, in.tolerance, set, nullptr);
          // Must come before DropTouches and ReadSpans, which use the index as a profile number.
          for (CValueIndexPair& hit : hits) hit.index = ProfileOfTag(hit.index, n);
          // Taken before touches are dropped, so close pairs that include a touch also count. It
          // starts at the tolerance, so it comes out lower only if crossings lie closer than that.
          double gap = in.tolerance;
          for (std::size_t k = 1; k < hits.size(); ++k) gap = std::min(gap, hits[k].value - hits[k - 1].value);
          DropTouches(set, n, line, bands, hits);
          if (ReadSpans(set, n, profile, line, bands, hits, spans)) {
            settled = true;
            break;
          }
          // Crossings closer than the bands are wide run together: narrower bands, same line. Crossings at one
          // point stay together however narrow the bands, so the next line is tried at the same tolerance.
          if (gap > 0.0 && in.tolerance > gap) {
            // A tolerance of 0.03 with a gap of 0.006 becomes 0.002. On the next pass the gap then
            // equals the tolerance unless still closer crossings turn up, so the retries end. The
            // smaller value stays in force for all later lines and profiles.
            in.tolerance = gap / 3.0;
            continue;
          }
          break;
        }
        if (settled) break;
      }
      if (settled) break;
    }
    if (!settled) return false;
    std::vector<std::vector<int>> chains;
    ChainInsideSpans(spans, chains);
    assigned += GroupChains(spans, placed, chains, regions);
  }
  return true;
}

// Picks for each polyline the vertex farthest from all other profiles, so that the containment
// test is not decided by a point on or near a neighbour's edge. Without a known profile count the
// distances are all 0 and the first vertex is taken.
void PickProfileTestPoints(const CMsArrayView& points, const std::vector<WorkGridC>& polylines, ToolBoxSet* set,
                           std::vector<CVector2d>& testPoints) {
  const int n = ProfileCount(set);
  testPoints.clear();
  for (std::size_t i = 0; i < polylines.size(); ++i) {
    CGridCCursor cursor(polylines[i].View());
    CVector2d best(0, 0);
    double farthest = -1.0;
    for (int j = 0; j < cursor.Count(); ++j) {
      const CGridVal w = cursor.GetVertex(j);
      // An arc's centre does not lie on the profile, so it says nothing about where the profile
      // is.
      if (GridVal::IsPlanarArcCentre(w) || GridVal::IsVerticalArcCentre(w)) continue;
      const CVector2f q = points.Get2d(GridVal::Index(w));
      const double d =
          n > 0 ? DistanceToToolBoxSetExcludingGroup(q, kContainmentCap, set, n, static_cast<int>(i)) : 0.0;
      // Distances are capped, and with a strict comparison the first of several equally far
      // vertices wins.
      if (d > farthest) {
        farthest = d;
        best = ToVector2d(q);
      }
    }
    testPoints.push_back(best);
  }
}

// Decides by nesting depth: a profile inside an even number of others is an outer one, inside an
// odd number a hole. For 0 around 1 around 2 the containers are {}, {0} and {0, 1}, which gives
// the regions {0, 1} and {2}. Profiles that never qualify stay out of regions, for the caller's
// partition test to find.
void NestProfilesByContainment(const CMsArrayView& points, const std::vector<WorkGridC>& polylines, ToolBoxSet* set,
                               ProfileRegions& regions) {
  const int m = static_cast<int>(polylines.size());
  if (m == 0) return;
  if (m == 1) {
    regions.push_back({0});
    return;
  }
  const int n = ProfileCount(set);
  std::vector<CVector2d> testPoints;
  PickProfileTestPoints(points, polylines, set, testPoints);
  std::vector<std::vector<int>> containers(static_cast<std::size_t>(m));
  for (int j = 0; j < m; ++j)
    for (int k = 0; k < m; ++k)
      if (k != j && n > 0 &&
          GroupSignedDistanceToToolBoxSet(testPoints[static_cast<std::size_t>(j)], kContainmentCap, set, n, k) > 0.0)
        containers[static_cast<std::size_t>(j)].push_back(k);
  std::vector<std::uint8_t> assigned(static_cast<std::size_t>(m), 0);
  // True when all containers except the given one have been placed. Passing -1 makes no exception,
  // as no profile has that index.
  const auto allAssignedBut = [&](const std::vector<int>& list, int except) {
    return std::all_of(list.begin(), list.end(), [&](int k) { return k == except || assigned[static_cast<std::size_t>(k)]; });
  };
  // Works from the outside in: each round starts regions for outer profiles whose containers are
  // all placed, then gives those regions their holes. In the example, 2 has to wait for the second
  // round because its container 1 is placed in the first.
  for (;;) {
    bool any = false;
    // Holds positions in regions, not references, because adding a region may move the earlier
    // ones.
    std::vector<std::size_t> started;
    for (int j = 0; j < m; ++j) {
      const auto& c = containers[static_cast<std::size_t>(j)];
      if (assigned[static_cast<std::size_t>(j)] || c.size() % 2 != 0 || !allAssignedBut(c, -1)) continue;
      started.push_back(regions.size());
      regions.push_back({j});
      assigned[static_cast<std::size_t>(j)] = 1;
      any = true;
    }
    for (const std::size_t r : started) {
      const int outer = regions[r].front();
      for (int j = 0; j < m; ++j) {
        const auto& c = containers[static_cast<std::size_t>(j)];
        if (assigned[static_cast<std::size_t>(j)] || c.size() % 2 == 0) continue;
        // With all its other containers placed, the hole lies directly inside this outer profile
        // and not inside a deeper one.
        if (std::find(c.begin(), c.end(), outer) == c.end() || !allAssignedBut(c, outer)) continue;
        regions[r].push_back(j);
        assigned[static_cast<std::size_t>(j)] = 1;
        any = true;
      }
    }
    // A round that places nothing would repeat itself for ever, as with two profiles that each
    // seem to contain the other.
    if (!any) break;
  }
}

void NestToolBoxProfiles(ProfileRegions& regions, ToolBoxSet* set) {
  regions.clear();
  // Built without tags the grid cannot tell which profile an element belongs to.
  if (set->built && !set->tagged) ThrowAtSourceLocation("Machining\\ProfileNesting", __LINE__, MessageId::BadInputData);
  std::vector<CBox3f> boxes;
  if (const auto* frags = dynamic_cast<const EvaToolBoxFrags*>(set)) {
    for (const auto& frag : frags->frags) {
      CBox3f box = frag->Box();
      // Falls back on the moves when the frag's own box is empty, so that the profile still gets a
      // range for its test lines.
      if (box.IsEmpty()) ExtendBoxByFragMoves(*frag, box);
      boxes.push_back(box);
    }
  } else if (auto* raw = dynamic_cast<ToolBoxSetRaw*>(set)) {
    for (int i = 0; i < raw->polylineCount; ++i) boxes.push_back(PolylineBox(raw->pointView, raw->polylines[i]));
  }
  // Also reached for a set of neither kind, which leaves regions empty.
  if (boxes.empty()) return;
  ProfileNestingInput in = InputFromBoxes(boxes);
  NestProfiles(set, in, nullptr, regions);
}

// Unlike NestToolBoxProfiles this passes the points on, so when the test lines fail, all profiles
// end up in one region together, provided there are any points.
void NestRawProfiles(CEntityDatabase* database, const CMsArrayView& points, const std::vector<GridC>& polylines,
                     ProfileRegions& regions) {
  regions.clear();
  if (polylines.empty()) return;
  std::vector<CGridCCursor> cursors;
  for (const GridC& polyline : polylines) cursors.emplace_back(polyline.View());
  std::vector<CBox3f> boxes;
  for (CGridCCursor& cursor : cursors) boxes.push_back(PolylineBox(points, cursor));
  // The cursors are all in place before the span is taken, since growing the vector afterwards
  // would leave the span pointing at released memory.
  ToolBoxSetRaw set(points, std::span<CGridCCursor>(cursors), -1.0, true, true, true);
  set.BuildBoxes(database, true, 10.0f, 1.0f);
  ProfileNestingInput in = InputFromBoxes(boxes);
  NestProfiles(&set, in, &points, regions);
}
