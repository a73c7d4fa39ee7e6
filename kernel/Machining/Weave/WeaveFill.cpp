// Filling a weave: contact fills push segments, arcs and triangles into the fibres near them with the exact
// tool contact along each fibre; line-query fills hand every fibre to a cover query of a tool box set.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/SortedLists.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Weave/Weave.h"
#include "Machining/Weave/WeaveContact.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadParts.h"
#include "Tessellation/Evaluators/StoredTriangleRuns.h"

namespace {

// A banded fill gives each thread at least this many fibres of each family.
constexpr int kFibresPerBand = 16;
// Triangles a worker of a banded fill pushes between looks at the run's stop.
constexpr std::size_t kTrianglesPerStopLook = 4096;

// The fibre's own frame: along its direction, across from it, height above the level.
struct FibreFrame {
  // Zero means the fibre runs along y at a fixed x; otherwise it runs along x at a fixed y. The
  // coordinate is that fixed value.
  uint8_t orientation;
  float coordinate;
  // The height is passed in rather than read from p.z, because the caller has already measured it
  // from the level, downward for an upward weave. With orientation 0 and coordinate 10, the point
  // (12, 5) becomes (5, 2, z). The subtraction is done in double to keep small offsets across the
  // fibre accurate.
  CVector3d Local(const CVector3f& p, double z) const {
    return orientation == 0 ? CVector3d(p.y, double(p.x) - coordinate, z) : CVector3d(p.x, double(p.y) - coordinate, z);
  }
  // Along and Across must stay the inverse of Local: a contact found at local (x, y) is turned
  // back into world axes as x·along + y·across.
  CVector2f Along() const { return orientation == 0 ? CVector2f(0, 1) : CVector2f(1, 0); }
  CVector2f Across() const { return orientation == 0 ? CVector2f(1, 0) : CVector2f(0, 1); }
};

// The fibres of the band within reach of an element whose coarse candidate is not already covered, each handed
// to `push` with its frame.
template <class Push>
void ForFibresInReach(const CWeaveFibreSet& set, const CWeaveFibreBand& band, CFloatRange across, float radius,
                      CFloatRange along, Push push) {
  // The margin only widens the choice of candidates; a fibre that is really out of reach is
  // dropped below by its distance. BandMeets uses the same margin and has to change together with
  // this one.
  const float grow = radius + 0.003f;
  int first = 0, last = 0;
  if (!set.FibreRange({across.lo - grow, across.hi + grow}, first, last)) return;
  // A band may hold only a run of the family, and its array starts at band.first, so the range
  // must be cut to the band before it is used as an index.
  first = std::max(first, band.first);
  last = std::min(last, band.last);
  if (first > last) return;
  const double r2 = double(radius) * radius;
  // Visited counts the fibres in range before the distance and cover tests; exact counts the ones
  // that pass both and go to push.
  band.counts->visited += last - first + 1;
  for (int i = first; i <= last; ++i) {
    CWeaveFibre& fibre = band.fibres[i - band.first];
    const float e = fibre.coordinate;
    // Distance across from the fibre to the element's range, zero inside it. For a range of 10 to
    // 12, radius 5 and a fibre at 15, d is 3, t is 25 - 9 = 16 and w is 4, so an element spanning
    // 0 to 2 along the fibre can be touched from -4 to 6 at most.
    const double d = e < across.lo ? double(across.lo) - e : (e > across.hi ? double(e) - across.hi : 0.0);
    const double t = r2 - d * d;
    if (t < 0.0) continue;
    const float w = static_cast<float>(std::sqrt(t));
    // No point of the element is nearer across than d, so a tool of this radius cannot touch it
    // beyond w past its ends. If the fibre already covers that coarse range, the exact contact
    // could add nothing, and the costly step is skipped.
    if (fibre.CoversRange(along.lo - w, along.hi + w)) continue;
    ++band.counts->exact;
    push(fibre, FibreFrame{set.orientation, e});
  }
}

// Merges the extremes held by the accumulator into the fibre. Both ends must have been found, and
// with this same frame, since the frame turns the contacts back to world axes.
void Unite(const CWeaveFibreSet& set, CWeaveFibre& fibre, const FibreFrame& frame, const CFibreContactAccumulator& acc,
           const CCutterShape& cutter) {
  const float lo = std::max(static_cast<float>(acc.lowX), set.extentLo);
  const float hi = std::min(static_cast<float>(acc.highX), set.extentHi);
  // An end inside an existing interval is absorbed by the union with the contact already there: only the ends
  // outside the cover are encoded, and an interval the fibre already covers changes nothing.
  const auto& list = fibre.intervals;
  const auto first = FirstIntervalEndingAtOrAfter(list, lo);
  // The search for hi can start at the interval found for lo, because the intervals are kept in
  // ascending order.
  const auto last = FirstIntervalEndingAtOrAfter(first, list.end(), hi);
  // With [0, 4] and [10, 14] on the fibre and a new range of 3 to 8, lo falls in the first
  // interval and needs no contact, while hi falls in the gap before 10 and has to be encoded.
  const bool loInside = first != list.end() && first->lo <= lo;
  const bool hiInside = last != list.end() && last->lo <= hi;
  // The interval found for hi ends at or after hi; if it also starts at or before lo, it alone
  // spans the new range. A range of 11 to 13 against [10, 14] returns here.
  if (lo < hi && hiInside && last->lo <= lo) return;
  const CWeaveInterval interval = WeaveIntervalFromContact(acc, set.extentLo, set.extentHi, frame.Along(),
                                                           frame.Across(), cutter, !loInside, !hiInside);
  // Clipping to the extent can leave nothing, for instance when the contact lies wholly beyond the
  // fibre's end.
  if (interval.lo < interval.hi) fibre.AddInterval(interval);
}

}  // namespace

// ---- contact fills ----

const CFibreContactTool& CWeave::ContactTool() const {
  // The tool tables are built on first use and again when the cutter no longer matches. This const
  // method therefore writes to the weave, so the tables must already be current before several
  // threads call it. A rebuild drops this weave's hold on the previous tool, so don't keep the
  // reference across a change of cutter.
  if (!contactTool_ || !contactTool_->Matches(cutter)) contactTool_ = std::make_shared<CFibreContactTool>(cutter);
  return *contactTool_;
}

void CWeaveFibreSet::PushSegment(CFloatRange across, float radius, CFloatRange along, const CVector3f& p,
                                 const CVector3f& q, const CCutterShape& cutter, double zLevel, bool upward) {
  // Builds the tool tables for this one call; a caller with many segments for one cutter does
  // better to build them once and use the other overload.
  PushSegment(across, radius, along, p, q, CFibreContactTool(cutter), cutter, zLevel, upward);
}

void CWeaveFibreSet::PushSegment(CFloatRange across, float radius, CFloatRange along, const CVector3f& p,
                                 const CVector3f& q, const CFibreContactTool& tool, const CCutterShape& cutter,
                                 double zLevel, bool upward) {
  // In an upward weave both ends get the depth of the higher end below the level, so the segment
  // is treated as flat: at level 10, ends at 4 and 7 both get 3. Otherwise each end keeps its own
  // signed height: at level 10, ends at 12 and 9 get 2 and -1.
  const double top = std::max(p.z, q.z);
  const double zp = upward ? zLevel - top : double(p.z) - zLevel;
  const double zq = upward ? zLevel - top : double(q.z) - zLevel;
  // One end above the tip is enough to go on. In an upward weave a cutter other than a ball goes
  // on even at height zero.
  if (!(zp > 0.0 || zq > 0.0 || (upward && cutter.kind != CCutterShape::Ball))) return;
  CFibreContactAccumulator acc(tool);
  ForFibresInReach(*this, WholeBand(), across, radius, along, [&](CWeaveFibre& fibre, const FibreFrame& frame) {
    // One accumulator serves all the fibres and keeps extremes over everything it is given, so
    // without the reset the previous fibre's ends would leak into this one.
    acc.Reset();
    if (!acc.GatherEdge(frame.Local(p, zp), frame.Local(q, zq))) return;
    Unite(*this, fibre, frame, acc, cutter);
  });
}

void CWeaveFibreSet::PushTriangle(CFloatRange across, float radius, CFloatRange along, const CVector3f& a,
                                  const CVector3f& b, const CVector3f& c, const CCutterShape& cutter, double zLevel) {
  PushTriangle(across, radius, along, a, b, c, CFibreContactTool(cutter), cutter, zLevel);
}

void CWeaveFibreSet::PushTriangle(CFloatRange across, float radius, CFloatRange along, const CVector3f& a,
                                  const CVector3f& b, const CVector3f& c, const CFibreContactTool& tool,
                                  const CCutterShape& cutter, double zLevel) {
  PushTriangleInBand(WholeBand(), across, radius, along, a, b, c, tool, cutter, zLevel);
}

// Writes only through the band, to its fibres and its counts, and leaves the set itself alone.
// That is what lets several threads push into separate bands of one family at the same time.
void CWeaveFibreSet::PushTriangleInBand(const CWeaveFibreBand& band, CFloatRange across, float radius,
                                        CFloatRange along, const CVector3f& a, const CVector3f& b, const CVector3f& c,
                                        const CFibreContactTool& tool, const CCutterShape& cutter,
                                        double zLevel) const {
  CFibreContactAccumulator acc(tool);
  ForFibresInReach(*this, band, across, radius, along, [&](CWeaveFibre& fibre, const FibreFrame& frame) {
    acc.Reset();
    // Heights are signed and measured up from the level, so a triangle that crosses the level is
    // handed over whole, with negative heights for the vertices below it.
    if (!acc.GatherTriangle(frame.Local(a, a.z - zLevel), frame.Local(b, b.z - zLevel),
                            frame.Local(c, c.z - zLevel)))
      return;
    Unite(*this, fibre, frame, acc, cutter);
  });
}

void CWeave::AddSegment(const CVector3f& p, const CVector3f& q) {
  const CBox3f B(p, q);
  // The comparisons are strict, so a segment that just touches the edge of the weave's box is
  // kept.
  if (B.xmin > box.xmax || box.xmin > B.xmax || B.ymin > box.ymax || box.ymin > B.ymax) return;
  // The height that sets the reach is taken at the segment's highest point, as in PushSegment. A
  // height of zero still passes here, whereas TriangleReach asks for more than zero.
  const double h = upward ? zLevel - B.zmax : B.zmax - zLevel;
  if (h < 0.0) return;
  const float r = static_cast<float>(cutter.RadiusAtHeight(h));
  const CFibreContactTool& tool = ContactTool();
  // The first family is spread over x and runs along y, the second the other way round, so the two
  // ranges swap roles between the calls.
  families[0].PushSegment({B.xmin, B.xmax}, r, {B.ymin, B.ymax}, p, q, tool, cutter, zLevel, upward);
  families[1].PushSegment({B.ymin, B.ymax}, r, {B.xmin, B.xmax}, p, q, tool, cutter, zLevel, upward);
}

// Uses the same two steps as the banded fill, TriangleReach and then PushTriangleInBands, but with
// bands that span the whole families.
void CWeave::AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c) {
  float reach = 0.0f;
  if (!TriangleReach(a, b, c, reach)) return;
  const CWeaveFibreBand bands[2] = {families[0].WholeBand(), families[1].WholeBand()};
  PushTriangleInBands(a, b, c, reach, bands);
}

// Sets reach only when it returns true. It reads the box, level and cutter without touching the
// cached contact tool, so the gathering threads can call it on a shared weave.
bool CWeave::TriangleReach(const CVector3f& a, const CVector3f& b, const CVector3f& c, float& reach) const {
  const CBox3f B(a, b, c);
  if (B.xmin > box.xmax || box.xmin > B.xmax || B.ymin > box.ymax || box.ymin > B.ymax) return false;
  const double h = B.zmax - zLevel;
  // Written as a negation so that a NaN height is rejected too.
  if (!(h > 0.0)) return false;
  reach = static_cast<float>(cutter.RadiusAtHeight(h));
  return true;
}

void CWeave::PushTriangleInBands(const CVector3f& a, const CVector3f& b, const CVector3f& c, float reach,
                                 const CWeaveFibreBand (&bands)[2]) const {
  const CBox3f B(a, b, c);
  // On worker threads this must find the tool already built; FillInBands sees to that before it
  // starts them.
  const CFibreContactTool& tool = ContactTool();
  families[0].PushTriangleInBand(bands[0], {B.xmin, B.xmax}, reach, {B.ymin, B.ymax}, a, b, c, tool, cutter, zLevel);
  families[1].PushTriangleInBand(bands[1], {B.ymin, B.ymax}, reach, {B.xmin, B.xmax}, a, b, c, tool, cutter, zLevel);
}

void CWeave::OnArc(int direction, const CVector3f& start, const CVector3f& centre, const CVector3f& end) {
  const CArc2d arc(CVector2d(start.x, start.y), CVector2d(centre.x, centre.y), CVector2d(end.x, end.y), direction != 0);
  // A tolerance of zero or less gives a single chord from start to end.
  const int n = chordTolerance > 0.0 ? std::max(arc.SegmentCount(chordTolerance), 1) : 1;
  const double zs = start.z, ze = end.z;
  CVector3f previous = start;
  // Only the inner points are computed. With n = 4 they lie at fractions 0.25, 0.5 and 0.75, and
  // the last chord ends on the given end point itself, so no rounding opens a gap to the next
  // element.
  for (int i = 1; i < n; ++i) {
    const double t = double(i) / n;
    const CVector2d p = arc.PointAtFraction(t);
    // Height changes linearly with the fraction of the arc. A level arc keeps its z exactly, where
    // the blend could round it to slightly different values.
    const double z = zs == ze ? zs : zs * (1.0 - t) + ze * t;
    const CVector3f point(float(p.x), float(p.y), float(z));
    AddSegment(previous, point);
    previous = point;
  }
  AddSegment(previous, end);
}

void CWeave::OnArcOtherLayout(int direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end) {
  const CVerticalArc arc(start, centre, end, direction != 0);
  const double turn = arc.endAngle - arc.startAngle;
  // The turn is signed: its size sets the number of chords, while its sign carries the direction
  // into the stepping below.
  const int n = chordTolerance > 0.0 ? std::max(ArcSegmentCount(arc.radius, std::fabs(turn), chordTolerance), 1) : 1;
  const auto toFloat = [](const CVector3d& p) { return CVector3f(float(p.x), float(p.y), float(p.z)); };
  CVector3f previous = toFloat(start);
  for (int i = 1; i < n; ++i) {
    const CVector3f point = toFloat(arc.PointAtAngle(arc.startAngle + turn * i / n));
    AddSegment(previous, point);
    previous = point;
  }
  AddSegment(previous, toFloat(end));
}

namespace {

// A worker's copies of its run of fibres of one family, off the weave's heap (the worker may not use it).
struct CBandCopy {
  int first = 0;
  std::vector<CWeaveFibre> fibres;
  // Kept for each copy, so that workers never write to a shared counter; Return adds it to the
  // family's.
  CWeaveFillCounts counts;

  CBandCopy(const CWeaveFibreSet& set, int first_, int end) : first(first_) {
    fibres.reserve(static_cast<std::size_t>(end - first_));
    for (int i = first_; i < end; ++i) {
      const CWeaveFibre& from = set.fibres[static_cast<std::size_t>(i)];
      CWeaveFibre& copy = fibres.emplace_back(HeapAllocator<CWeaveInterval>(nullptr));
      // The existing intervals are needed in the copy, both for the cover test that skips work and
      // for the union. Assigning the elements keeps the copy's own allocator, where copying the
      // whole fibre could bring in the weave's.
      copy.intervals.assign(from.intervals.begin(), from.intervals.end());
      copy.firstLoMark = from.firstLoMark;
      copy.lastHiMark = from.lastHiMark;
      copy.coordinate = from.coordinate;
    }
  }
  // The last index is inclusive, so an empty copy gives last = first - 1, which ForFibresInReach
  // turns away. The band points into this object, counts included, so take it only once the copy
  // has reached its final place.
  CWeaveFibreBand Band() { return {fibres.data(), first, first + static_cast<int>(fibres.size()) - 1, &counts}; }
  // Back into the family, on the weave's own thread and heap.
  void Return(CWeaveFibreSet& set) const {
    // Replaces the intervals rather than uniting them: the copy started from the family's own, so
    // it already holds them.
    for (std::size_t k = 0; k < fibres.size(); ++k)
      set.fibres[static_cast<std::size_t>(first) + k].intervals.assign(fibres[k].intervals.begin(),
                                                                       fibres[k].intervals.end());
    set.counts.Add(counts);
  }
};

// A triangle the level's fill pushes, with its reach, in the order of the walk.
struct CLevelTriangle {
  CVector3f a, b, c;
  float reach;
};

// What the surface walk hands a banded fill: the weave's box, and the triangles it would push, kept in order.
class CLevelTriangleCollector : public CWeaveFeedTarget {
public:
  explicit CLevelTriangleCollector(const CWeave& weave) : weave_(weave) {}
  const CBox3f& WeaveBox() const override { return weave_.box; }
  void AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c) override {
    float reach = 0.0f;
    // Applies the same test as CWeave::AddTriangle and keeps the reach, so the workers need not
    // work it out again.
    if (weave_.TriangleReach(a, b, c, reach)) triangles.push_back({a, b, c, reach});
  }
  std::vector<CLevelTriangle> triangles;

private:
  const CWeave& weave_;
};

// The level's triangles in pieces of the walk, each piece's in its own list, gathered on up to `threads` threads:
// the lists in order hold the triangles one walk gives, in its order.
std::vector<std::vector<CLevelTriangle>> GatherLevelTriangles(const CWeave& weave, EvaSurfaceCollection& surfaces,
                                                              CProgressScope& progress, int threads) {
  struct CPiece {
    // Points into the surface collection, which has to stay in place until the pieces have been
    // read below.
    const EvaTessArea* area;
    std::vector<CStoredTriangleRun> runs;
  };
  std::vector<CPiece> pieces;
  CLevelTriangleCollector accepting(weave);
  const feeding::CWeaveFeed filter(accepting);
  // This walk runs on the calling thread and only picks members by box and splits their triangles
  // into runs; the triangles are read in the parallel step that follows.
  ForEachFedMember(
      surfaces, &progress, [&](const CBox3f& box) { return filter.Accept(box); },
      [&](EvaTessArea& area) {
        for (std::vector<CStoredTriangleRun>& runs : SplitStoredTriangles(area, static_cast<std::size_t>(threads)))
          pieces.push_back({&area, std::move(runs)});
      });
  // Sized before the threads start, so each one writes to slots of its own and no lock is needed.
  std::vector<std::vector<CLevelTriangle>> lists(pieces.size());
  const int parts = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), pieces.size()));
  RunInParts(parts, [&](int part) {
    // Pieces are dealt out in turn: with 3 parts and 7 pieces, part 1 takes pieces 1 and 4.
    // Results are stored by piece, not by thread, so the order of the walk survives whatever the
    // timing.
    for (std::size_t i = static_cast<std::size_t>(part); i < pieces.size(); i += static_cast<std::size_t>(parts)) {
      PollStop();
      CLevelTriangleCollector collector(weave);
      feeding::CWeaveFeed feed(collector);
      for (const CStoredTriangleRun& run : pieces[i].runs) FeedStoredTriangleRun(feed, *pieces[i].area, run);
      lists[i] = std::move(collector.triangles);
    }
  });
  return lists;
}

// Whether fibres of the band may lie within the reach of [lo, hi] across them, as the fill's own fibre range
// finds them; a band with no fibres takes nothing.
bool BandMeets(const CBandCopy& band, float lo, float hi, float reach) {
  if (band.fibres.empty()) return false;
  const float grow = reach + 0.003f;
  // Relies on the fibres being in ascending order of coordinate. For a band from 10 to 20, a
  // triangle across 2 to 4 with reach 5 gets to 9.003 and is skipped. A margin smaller than the
  // one in ForFibresInReach could skip triangles that the push would have used.
  return !(hi + grow < band.fibres.front().coordinate || lo - grow > band.fibres.back().coordinate);
}

}  // namespace

void CWeave::SetZLevelAndAddSurfaces(double z, EvaSurfaceCollection& surfaces, CProgressScope& progress,
                                     int threads) {
  // Must come first, because the reach and all the heights below are measured from this level.
  zLevel = z;
  // A thread count of zero or less stands for the machine's own.
  const int wanted = threads > 0 ? threads : MachineThreads();
  const int fibres = std::min(families[0].count, families[1].count);
  // The smaller family sets the limit: with 100 and 40 fibres and 8 threads wanted, 40 / 16 gives
  // 2. Below 32 fibres in either family the fill stays on one thread.
  const int used = std::min(wanted, fibres / kFibresPerBand);
  if (used <= 1 || !FeedsStoredMeshesOnly(surfaces)) {
    FeedWeaveCollection(*this, surfaces, progress);
    return;
  }
  FillInBands(surfaces, progress, used);
  // The banded fill gathers stored triangles only, so attached stock is fed afterwards, on this
  // thread and into the weave itself.
  FeedWeaveAttachedStock(*this, surfaces);
}

void CWeave::FillInBands(EvaSurfaceCollection& surfaces, CProgressScope& progress, int threads) {
  // Called for its side effect: it builds the cached tool now, so that the workers, which all ask
  // for it, only read it. Without this they would race to build it.
  ContactTool();
  // The level's triangles are gathered in order on every thread; each thread then pushes them into its own runs
  // of fibres.
  const std::vector<std::vector<CLevelTriangle>> level = GatherLevelTriangles(*this, surfaces, progress, threads);
  std::vector<std::array<CBandCopy, 2>> copies;
  copies.reserve(static_cast<std::size_t>(threads));
  const auto range = [&](int family, int part) {
    const int n = families[family].count;
    // Each run ends where the next begins, so every fibre falls in exactly one: 50 fibres over 3
    // threads give 0–16, 16–33 and 33–50, ends excluded. The product is taken in 64 bits so that
    // it cannot overflow.
    return std::pair<int, int>(static_cast<int>(std::int64_t(n) * part / threads),
                               static_cast<int>(std::int64_t(n) * (part + 1) / threads));
  };
  for (int part = 0; part < threads; ++part) {
    const auto [x0, x1] = range(0, part);
    const auto [y0, y1] = range(1, part);
    copies.push_back({CBandCopy(families[0], x0, x1), CBandCopy(families[1], y0, y1)});
  }
  const auto fill = [&](int part) {
    std::array<CBandCopy, 2>& own = copies[static_cast<std::size_t>(part)];
    // Taken here, after the vector of copies is complete, because a band holds pointers into its
    // copy.
    const CWeaveFibreBand bands[2] = {own[0].Band(), own[1].Band()};
    std::size_t looked = 0;
    // Each worker goes through all the triangles in the order of the walk and pushes those that
    // meet its own fibres. A fibre thus receives its triangles in the same order whatever the
    // number of threads.
    for (const std::vector<CLevelTriangle>& list : level)
      for (const CLevelTriangle& t : list) {
        if (++looked % kTrianglesPerStopLook == 0) PollStop();
        const CBox3f B(t.a, t.b, t.c);
        // Meeting one of the two bands is enough to push into both; for the other, the fibre range
        // comes out empty and costs little.
        if (BandMeets(own[0], B.xmin, B.xmax, t.reach) || BandMeets(own[1], B.ymin, B.ymax, t.reach))
          PushTriangleInBands(t.a, t.b, t.c, t.reach, bands);
      }
  };
  RunInParts(threads, fill);
  // Until this point the families have only been read. The copies go back one after another on the
  // calling thread, as the weave's heap requires.
  for (const auto& pair : copies)
    for (int family = 0; family < 2; ++family) pair[static_cast<std::size_t>(family)].Return(families[family]);
}

// ---- line-query fills ----

namespace {

// Parameters along a fibre to positions on it.
float AlongFibre(const CWeaveFibreSet& set, double t) {
  // The parameter runs from 0 at extentLo to 1 at extentHi: for an extent of 0 to 80, t = 0.25
  // gives 20.
  if (set.extentLo == set.extentHi) return set.extentLo;
  return static_cast<float>(set.extentLo * (1.0 - t) + set.extentHi * t);
}

void FibreLine(const CWeaveFibreSet& set, int i, CVector2d& a, CVector2d& b) {
  // The line runs from the low to the high extent, which is what lets AlongFibre turn the query's
  // parameters back into positions.
  const double c = set[i].coordinate;
  if (set.orientation == 0) {
    a = CVector2d(c, set.extentLo);
    b = CVector2d(c, set.extentHi);
  } else {
    a = CVector2d(set.extentLo, c);
    b = CVector2d(set.extentHi, c);
  }
}

// The ranges found along a fibre as intervals clipped to the set's range along it.
void AppendCovered(CWeaveFibreSet& set, CWeaveFibre& fibre, const IntervalList& ranges, CFloatRange clip) {
  for (const CInterval& r : ranges) {
    const float lo = AlongFibre(set, r.lo), hi = AlongFibre(set, r.hi);
    // Drops ranges that are empty once rounded to float and those outside the clip. Without the
    // second test, a range of 12 to 15 against a clip of 0 to 10 would be stored reversed, as 12
    // to 10.
    if (!(lo < hi) || !(lo < clip.hi && hi > clip.lo)) continue;
    // Appended as found, without a union with what the fibre already holds; the CWeave fills call
    // Normalise once both families are done.
    fibre.intervals.push_back(CWeaveInterval::Plain(std::max(lo, clip.lo), std::min(hi, clip.hi)));
  }
}

CFloatRange ClipRange(const CWeaveFibreSet& set, const ToolBoxSet& toolSet, double widen) {
  // The clip is taken along the fibre, so orientation 0 uses the box's y range.
  const float w = static_cast<float>(widen);
  return set.orientation == 0 ? CFloatRange{toolSet.box.ymin - w, toolSet.box.ymax + w}
                              : CFloatRange{toolSet.box.xmin - w, toolSet.box.xmax + w};
}

}  // namespace

void CWeaveFibreSet::FillFromLineQuery(ToolBoxSet& set, double offset, int mode, bool invert, const CIntervalF* extra) {
  // Only mode 1 widens the clip by the offset. The clip applies to the covered ranges alone; an
  // inverted fill runs over the whole extent.
  const CFloatRange clip = ClipRange(*this, set, mode == 1 ? offset : 0.0);
  IntervalList ranges = MakeIntervalList();
  for (int i = 0; i < count; ++i) {
    PollStop();
    CVector2d a, b;
    FibreLine(*this, i, a, b);
    ranges.clear();
    QueryToolBoxSetAlongRay(&ranges, a, b, offset, mode, &set, extra);
    CWeaveFibre& fibre = (*this)[i];
    if (!invert) {
      AppendCovered(*this, fibre, ranges, clip);
      continue;
    }
    // Nothing found means that the whole fibre is the complement.
    if (ranges.empty()) {
      fibre.intervals.push_back(CWeaveInterval::Plain(extentLo, extentHi));
      continue;
    }
    // The complement is the gaps between the ranges, which must come sorted and apart. On an
    // extent of 0 to 100, ranges 0.2–0.4 and 0.6–1.0 give 0 to 20 and 40 to 60; a range that
    // starts at 0 or ends at 1 leaves no gap on that side.
    if (ranges.front().lo != 0.0) fibre.intervals.push_back(CWeaveInterval::Plain(extentLo, AlongFibre(*this, ranges.front().lo)));
    for (size_t k = 1; k < ranges.size(); ++k)
      fibre.intervals.push_back(
          CWeaveInterval::Plain(AlongFibre(*this, ranges[k - 1].hi), AlongFibre(*this, ranges[k].lo)));
    if (ranges.back().hi != 1.0) fibre.intervals.push_back(CWeaveInterval::Plain(AlongFibre(*this, ranges.back().hi), extentHi));
  }
}

void CWeaveFibreSet::FillFromCutterLineQuery(ToolBoxSet& set, std::span<const CLevelRadius> levels) {
  if (levels.empty()) return;
  // The first record's radius widens the clip for all the levels, so the widest must come first; a
  // wider one later in the list would have its cover cut short.
  const CFloatRange clip = ClipRange(*this, set, levels.front().radius);
  LevelTable table;
  for (const CLevelRadius& l : levels) table.push_back({l.level, l.radius});
  IntervalList ranges = MakeIntervalList();
  for (int i = 0; i < count; ++i) {
    PollStop();
    CVector2d a, b;
    FibreLine(*this, i, a, b);
    ranges.clear();
    QueryToolBoxSetAlongRayByLevel(&ranges, a, b, &set, table);
    AppendCovered(*this, (*this)[i], ranges, clip);
  }
}

void CWeave::FillFromToolBoxSet(ToolBoxSet& set, float offset, int mode, bool invert, const CIntervalF* extra) {
  for (CWeaveFibreSet& family : families) family.FillFromLineQuery(set, offset, mode, invert, extra);
  Normalise();
}

void CWeave::FillFromToolBoxSetSigned(ToolBoxSet& set, float offset, bool invert) {
  // The sign becomes the mode and the query gets the size alone: -2 is passed as mode -1 with
  // offset 2.
  const int mode = offset > 0.0f ? 1 : (offset == 0.0f ? 0 : -1);
  for (CWeaveFibreSet& family : families) family.FillFromLineQuery(set, std::fabs(offset), mode, invert, nullptr);
  Normalise();
}

void CWeave::FillFromCutterLineQuery(ToolBoxSet& set, std::span<const CLevelRadius> levels) {
  for (CWeaveFibreSet& family : families) family.FillFromCutterLineQuery(set, levels);
  Normalise();
}

// ---- what probes read ----

std::unique_ptr<WeaveContactCalculator> CWeave::NewContactCalculator(const CCutterShape& shape) const {
  // The calculator holds its own copy of the cutter and its own tool tables, so it does not depend
  // on the weave's cached tool.
  return std::make_unique<CFibreContactCalculator>(shape);
}

// ---- stock ----

void UniteLevelCover(CWeave& target, CWeave& cache, ToolBoxSet& set, std::span<const CLevelRadius> levels) {
  if (levels.empty()) return;
  // A cache laid out for another weave would unite its fibres onto the wrong ones.
  if (!cache.SameLayout(target)) cache.CopySetup(target);
  // The fill appends to whatever the fibres hold, so leftovers from an earlier use would end up in
  // the target.
  cache.ClearIntervals();
  cache.FillFromCutterLineQuery(set, levels);
  target.UniteWith(cache);
  // Empties the cache but keeps its layout, so the next call for a weave of the same layout can
  // skip the setup.
  cache.ClearIntervals();
}

bool FeedStockIntoWeave(CWeave& target, CWeave& cache, ToolBoxSet& set, std::span<const double> levels) {
  std::vector<CLevelRadius> records;
  for (const double level : levels) {
    // Stopping at the first level below the weave's own assumes that the levels descend. This
    // order also puts the highest level, with the widest radius, first, as the clip in
    // FillFromCutterLineQuery needs.
    if (level < target.zLevel) break;
    const double radius = target.cutter.RadiusAtHeight(level - target.zLevel);
    // Of neighbouring levels with the same radius only the lowest stays. At weave level 0, levels
    // 30, 20 and 1 with radii 5, 5 and 3 leave the records (20, 5) and (1, 3).
    if (!records.empty() && records.back().radius == radius) records.pop_back();
    records.push_back({static_cast<float>(level), radius});
  }
  UniteLevelCover(target, cache, set, records);
  // True when at least one level lay at or above the weave's, whether or not its stock covered any
  // fibre.
  return !records.empty();
}
