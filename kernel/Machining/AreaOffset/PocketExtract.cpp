// One pocket's boundary loops into the profile builder: each node kept where the boundary follows a real tool
// contact on an allowed cutter segment and within the slope band, short dropped stretches kept anyway, and with
// weave subdivision the place where the contact changes found by probing across the segment.

#include "Machining/AreaOffset/PocketExtract.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Machining/Weave/CutterLineQuery.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/AreaOffset/ZLevelState.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"

namespace {

constexpr double kMinMoveLength = 0.0003;
constexpr int32_t kFirstLoopCode = 15;
constexpr int32_t kOtherLoopCode = 14;

double Distance(const CVector2f& p, const CVector2f& q) { return std::hypot(double(q.x) - p.x, double(q.y) - p.y); }

// Both limits belong to the band, and a band whose lower limit exceeds its upper one holds
// nothing.
bool InBand(double z, const double band[2]) { return band[0] <= z && z <= band[1]; }

}  // namespace

// Segment 0 is never above. With limit 2, segment 3 is above, segment 1 is not, and segment 2 is
// just when both strict and slope are set. With limit 0 or -1, every segment from 1 up is above.
bool ContactSegmentAbove(int segment, bool slope, int limit, bool strict) {
  if (segment == 0) return false;
  if (limit == 0 || segment > limit) return true;
  if (segment == limit) return strict && slope;
  return false;
}

double ChordDeviationTowardsPart(const ProbePoint& p, const ProbePoint& q) {
  const double dx = q.pos.x - p.pos.x, dy = q.pos.y - p.pos.y;
  const double d = std::hypot(dx, dy);
  if (d == 0.0) return 0.0;
  // The sine of the angle at which the chord leaves the contour's tangent towards the part, at one end.
  const auto towardsPart = [&](const ProbePoint& end, double sign) {
    const double nx = end.normal.x, ny = end.normal.y;
    const double h = std::hypot(nx, ny);
    // A normal without a horizontal part gives no contour direction. The default (0, 0, 1) of a
    // point without a contact ends here too, so such an end adds no deviation.
    if (h < 1e-6) return 0.0;
    return std::max(0.0, sign * (dx * nx + dy * ny) / (d * h));
  };
  // The signs differ because the chord leaves p and arrives at q: cutting into the part means
  // running against the normal at p but along it at q. The cap at 1 keeps rounding from putting a
  // negative number under the root below.
  const double s = std::min(1.0, std::max(towardsPart(p, -1.0), towardsPart(q, 1.0)));
  // Uses tan(a / 2) = sin a / (1 + cos a), so no angle has to be computed. For d = 2 and s = 0.6
  // the root is 0.8 and the result is 0.6 / 1.8, about 0.33.
  return 0.5 * d * s / (1.0 + std::sqrt(1.0 - s * s));
}

bool NeedsSubdivision(const CStepCriteria& criteria, const ProbePoint& p, const ProbePoint& q, bool checkBand,
                      const double band[2], double chordTolerance) {
  const double dx = q.pos.x - p.pos.x, dy = q.pos.y - p.pos.y;
  const double d2 = dx * dx + dy * dy;
  const double minChange = CStepCriteria::IsOff(criteria.minHorizontalChange) ? 0.0 : criteria.minHorizontalChange;
  // Comes first so that no later criterion can split a stretch this short. With the minimum off,
  // coincident points alone stop here.
  if (d2 <= minChange * minChange) return false;
  // One end inside the slope band and the other outside means the border lies between them,
  // whatever the tolerances say.
  if (checkBand && InBand(p.normal.z, band) != InBand(q.normal.z, band)) return true;
  if (!CStepCriteria::IsOff(criteria.contactChordChange)) {
    const double nx = double(p.normal.x) - q.normal.x, ny = double(p.normal.y) - q.normal.y,
                 nz = double(p.normal.z) - q.normal.z;
    if (nx * nx + ny * ny + nz * nz > criteria.contactChordChange * criteria.contactChordChange) return true;
  }
  // A tolerance of exactly 0 can't be met by any chord, so the stretch is split until the minimum
  // length ends it.
  if (criteria.machTolerance == 0.0) return true;
  if (!CStepCriteria::IsOff(criteria.maxHorizontalChange) &&
      d2 > criteria.maxHorizontalChange * criteria.maxHorizontalChange)
    return true;
  if (CStepCriteria::IsOff(criteria.machTolerance)) return false;
  // In the level's plane the cutter profile's deviation of a step is 0: what leaves thin stock is the contour
  // bending round a convex corner beyond the chord.
  if (chordTolerance > 0.0 && ChordDeviationTowardsPart(p, q) > chordTolerance) return true;
  return criteria.DeviationSquared(d2, 0.0) > criteria.machTolerance * criteria.machTolerance;
}

bool CZLevelState::KeepInner(const CWeaveNode& node) const { return KeepInBand(node, innerLo, innerHi); }

bool CZLevelState::KeepOuter(const CWeaveNode& node) const { return KeepInBand(node, outerLo, outerHi); }

// The contact test comes first because the segment and the normal describe a contact. With the
// slope band off the limits are ignored, so the inner and outer tests agree and a node dropped by
// one fails the other as well.
bool CZLevelState::KeepInBand(const CWeaveNode& node, double lo, double hi) const {
  const CZLevel& level = *currentLevel;
  if (!CWeaveNode::IsContact(node, level)) return false;
  if (CWeaveNode::ContactAboveSegment(node, level, cutterSegmentLimit, strictFlag)) return false;
  if (!slopeBandOn) return true;
  const double z = CWeaveNode::ContactNormal(node, level).z;
  return lo <= z && z <= hi;
}

// Works in two passes over the group. The first settles every keepFlag and the second writes the
// loops; they can't be merged, because a gap may reach across the start node and a segment is
// written from the flags of both its ends.
void CZLevelState::ExtractSinglePocket(CProgressScope& progress) {
  CZLevel& level = *currentLevel;
  std::vector<CWeaveNode>& nodes = level.nodes;
  const CWeaveLoopGroup& group = level.groups.at(static_cast<size_t>(currentPocket));
  const auto node = [&](int32_t k) -> CWeaveNode& { return nodes.at(static_cast<size_t>(k)); };
  const auto point = [&](int32_t k) { return CWeaveNode::Point(node(k), level); };
  // A sound ring closes within this many steps. A longer walk means the next links never return to
  // where they began, and it ends in an exception instead of an endless loop.
  const size_t bound = nodes.size() + 1;
  const auto fail = [] { ThrowAtSourceLocation(kZLevelSourceFile, kZLevelExtractLine, MessageId::GenericAlgorithmFailure); };

  for (const auto& [loop, start] : group) {
    // a. The inner test round the loop, from the node after the start back to the start.
    int32_t firstKept = -1;
    int32_t k = start;
    size_t steps = 0;
    do {
      k = node(k).next;
      if (k < 0 || ++steps > bound) fail();
      node(k).keepFlag = KeepInner(node(k));
      if (firstKept == -1 && node(k).keepFlag) firstKept = k;
    } while (k != start);
    // With nothing kept there is no gap between kept nodes to close. The loop is still written
    // below, with all its nodes dropped.
    if (firstKept == -1) continue;
    // b. Gaps of dropped nodes between kept ones: kept unless long and failing the outer test somewhere.
    int32_t d = firstKept;
    steps = 0;
    do {
      const int32_t s = node(d).next;
      if (node(s).keepFlag) {
        d = s;
      } else {
        double length = Distance(point(d), point(s));
        bool outerFails = false;
        int32_t w = s;
        while (!node(w).keepFlag) {
          if (!KeepOuter(node(w))) outerFails = true;
          length += Distance(point(w), point(node(w).next));
          w = node(w).next;
          if (++steps > bound) fail();
        }
        // With PassesJoinGaps at 2, a gap of 1.5 is kept in any case, and one of 3 is kept if all
        // its nodes pass the outer test. The length includes the steps from and to the kept
        // neighbours.
        if (!(outerFails && length >= parameters.PassesJoinGaps))
          for (int32_t g = s; g != w; g = node(g).next) node(g).keepFlag = true;
        d = w;
      }
      if (++steps > bound) fail();
    } while (d != firstKept);
  }

  profileBuilder.Setup(profileBuilderParameters, 0, kMinMoveLength);
  profileBuilder.Options().followFlagChanges = toolHolderDefinition ? 0 : 1;
  profileBuilder.Options().andFlags = toolHolderDefinition ? 1 : 0;
  profileBuilder.Options().thinningOption = 1;
  const auto at = [&](int32_t k) {
    const CVector2f p = point(k);
    return CVector3d(p.x, p.y, 0.0);
  };
  bool firstLoop = true;
  for (const auto& [loop, start] : group) {
    profileBuilder.AddPoint(at(start), node(start).keepFlag, firstLoop ? kFirstLoopCode : kOtherLoopCode, false);
    firstLoop = false;
    int32_t e = start;
    size_t steps = 0;
    do {
      const int32_t i = node(e).next;
      const int32_t j = node(i).next;
      const CVector2f pe = point(e), pj = point(j);
      // When the node after i lies exactly on e, the boundary runs out to i and straight back, and
      // the line to i is left out. The next line then ends at the point already reached. A loop of
      // two nodes (j == e) is still written.
      if (j == e || !(pj.x == pe.x && pj.y == pe.y)) {
        if (WeaveSubdivision && node(e).bridge == -1 && (node(e).keepFlag || node(i).keepFlag))
          ResolveLoopSegment(e, i);
        profileBuilder.AddLineTo(at(i), node(i).keepFlag);
      }
      e = i;
      if (++steps > bound) fail();
    } while (e != start);
    profileBuilder.EndProfile();
  }
  progress.SetProgress(-1.0f);
}

// Writes the points strictly between the two nodes; the caller adds the line to ib afterwards, so
// this call has to come before it. False means that the segment needed no subdivision and nothing
// was written.
bool CZLevelState::ResolveLoopSegment(int32_t ia, int32_t ib) {
  CZLevel& level = *currentLevel;
  const CWeaveNode& A = level.nodes.at(static_cast<size_t>(ia));
  const CWeaveNode& B = level.nodes.at(static_cast<size_t>(ib));
  const bool bothContacts = CWeaveNode::IsContact(A, level) && CWeaveNode::IsContact(B, level);
  // The segment limit and the band matter here when a node was dropped although both ends are
  // contacts, since then the place of the change is wanted. Otherwise the limit is -1 and the band
  // is not looked at.
  const bool check = (!A.keepFlag || !B.keepFlag) && bothContacts;
  const bool checkBand = check && slopeBandOn;
  const int32_t limit = check ? cutterSegmentLimit : -1;
  const double band[2] = {innerLo, innerHi};
  const auto end = [&](const CWeaveNode& n, float param) {
    ProbePoint p;
    const CVector2f xy = CWeaveNode::Point(n, level);
    p.pos = CVector3d(xy.x, xy.y, 0.0);
    if (CWeaveNode::IsContact(n, level)) {
      const CVector3d v = CWeaveNode::ContactNormal(n, level);
      p.normal = CVector3f(float(v.x), float(v.y), float(v.z));
    }
    p.aboveSegment = CWeaveNode::ContactAboveSegment(n, level, limit, strictFlag);
    p.param = param;
    return p;
  };
  std::vector<ProbePoint> list{end(A, 0.0f), end(B, 1.0f)};
  const CStepCriteria& criteria = *stepCriteria;
  // The builder's thinning may join two chords into one that bends off the contour by up to its curve
  // tolerance more: the chords written here keep that share of the machining tolerance free (at most half).
  const double thinning =
      profileBuilderParameters.thinningMode != 0 ? profileBuilderParameters.thinCurveTolerance : 0.0;
  // With a tolerance of 0.01, a thinning share of 0.003 leaves 0.007, while 0.008 would leave
  // 0.002 and is raised to half, 0.005.
  const double chordTolerance = criteria.machTolerance > 0.0
                                    ? std::max(criteria.machTolerance - thinning, 0.5 * criteria.machTolerance)
                                    : 0.0;
  if (!NeedsSubdivision(criteria, list[0], list[1], checkBand, band, chordTolerance)) return false;

  CutterLineQuery query;
  query.SetUpForSegment(level, A, B, level.cutter);
  const double minChange = CStepCriteria::IsOff(criteria.minHorizontalChange) ? 0.0 : criteria.minHorizontalChange;
  // After an insertion o stays put, so the left half is examined next, and it advances once a pair
  // needs or yields no further point. O and P refer into the list and must not be used after the
  // insert.
  for (size_t o = 0; o + 1 < list.size();) {
    const ProbePoint& O = list[o];
    const ProbePoint& P = list[o + 1];
    bool inserted = false;
    if ((double(P.param) - O.param) * query.segmentLength > minChange &&
        NeedsSubdivision(criteria, O, P, checkBand, band, chordTolerance)) {
      const float q = O.param == P.param ? O.param : (O.param + P.param) / 2.0f;
      // A parameter that no longer moves ends the refinement of this pair.
      if (q != O.param && q != P.param && surfaceBoxSet) {
        query.PlaceAt(q);
        RunCutterLineQuery(query, *surfaceBoxSet);
        float v = 0.0f;
        if (query.BoundaryCrossing(v)) {
          const CCutterContact& contact = query.intervals.back().hiContact;
          ProbePoint added;
          // The new point lies where the probe across the segment finds the boundary, which need
          // not be on the straight line from A to B.
          const CVector2d xy = query.PositionAt(v);
          added.pos = CVector3d(xy.x, xy.y, 0.0);
          const bool isContact = (contact.code & CWeaveInterval::kNoContact) == 0;
          if (isContact) {
            added.normal = contact.Normal(level.cutter);
            added.aboveSegment = ContactSegmentAbove(contact.Segment(), contact.Slope(), limit, strictFlag);
          }
          // Stores the place along the segment, not the crossing v, because the halving and the
          // length test both work on this parameter.
          added.param = q;
          list.insert(list.begin() + static_cast<std::ptrdiff_t>(o) + 1, added);
          inserted = true;
        }
      }
    }
    if (!inserted) ++o;
  }

  bool previous = A.keepFlag;
  for (size_t k = 1; k + 1 < list.size(); ++k) {
    const ProbePoint& p = list[k];
    // The flag changes at most once along the segment. If A is kept and B is not, probes stay kept
    // until the first one that fails, and from there on all of them take B's flag.
    const bool flag = previous == B.keepFlag ? B.keepFlag
                                             : (!p.aboveSegment && (!checkBand || InBand(p.normal.z, band)));
    profileBuilder.AddLineTo(p.pos, flag);
    previous = flag;
  }
  return true;
}
