/*
 * Turns a pencil chain into the stations, segments and end profiles from which the strips and
 * junction patches are made. Build creates and scores one link per chain link, then ChooseSegments
 * groups the scores into stretches; the closed flag and the caps are read off those segments, so
 * they come after it. CrossSectionProfile traces the cutter between a link's two contacts. Build
 * keeps its result for capped ends, and JunctionEdgeCurve later reads those stored points again
 * relative to a junction centre.
 */
#include "Machining/Pencil/FilletPaths.h"

#include <cmath>
#include <numbers>

#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Pencil/PencilBiTangentCriteria.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/Pencil/PencilNetModel.h"

namespace {

double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }
double Length(const CVector2d& v) { return std::sqrt(v.Dot(v)); }
CVector2d Xy(const CVector3d& v) { return {v.x, v.y}; }

// A single correction is enough because the callers pass atan2 results, which lie within half a
// turn of zero: -135 degrees becomes 225.
double IntoFullTurn(double angle) {
  constexpr double turn = 2.0 * std::numbers::pi;
  if (angle < 0.0) angle += turn;
  else if (angle >= turn) angle -= turn;
  return angle;
}

// Equal ends return the value itself, since a * (1 - s) + a * s could differ from it by rounding.
CVector2d Blend(const CVector2d& a, const CVector2d& b, double s) {
  return a == b ? a : a * (1.0 - s) + b * s;
}

bool IsFlatContact(const CVector3d& direction, const CPencilBiTangentCriteria& criteria) {
  return -direction.z >= criteria.cosFlatAngle;
}

// Positive as soon as one criterion is exceeded, because the larger excess is returned. The slot
// test joins in only when a slot limit is set and both contacts are flat; otherwise d2 stays
// negative and cannot make the score positive.
double CriteriaScore(const CPencilPathLink& link, const CPencilBiTangentCriteria& criteria) {
  const double d1 = Length(link.directionA - link.directionB) - criteria.contactChordChange;
  double d2 = -1.0;
  if (criteria.slotLimit2 != -1.0 && IsFlatContact(link.directionA, criteria) &&
      IsFlatContact(link.directionB, criteria))
    d2 = Length(link.centreA - link.centreB) - criteria.slotLimit;
  return std::max(d1, d2);
}

}  // namespace

CPencilPathLink::CPencilPathLink(const CPencilChainLink& link, double cornerRadius, const CCutterShape& fillet)
    : chainLink(&link) {
  const CPencilPoint& a = *link.a;
  const CPencilPoint& b = *link.b;
  centreA = {a.x, a.y, static_cast<double>(a.z) + cornerRadius};
  centreB = {b.x, b.y, static_cast<double>(b.z) + cornerRadius};
  offsetA = a.contact.Offset(fillet);
  offsetB = b.contact.Offset(fillet);
  directionA = -ToVector3d(a.contact.Normal(fillet));
  directionB = -ToVector3d(b.contact.Normal(fillet));
  // Equal heights count as a, so Centre() is defined for ties too.
  lowerIsA = !(centreA.z > centreB.z);
}

// Works in two passes: 2n + 2 dense samples from contact a to contact b with their running chord
// length, then n + 1 points picked at equal steps of that length. Even spacing in angle would not
// give even spacing on the surface where flat, corner arc and bulge meet.
std::vector<CVector2d> CPencilPathLink::CrossSectionProfile(const CCutterShape& fillet, int facets) const {
  const int n = facets;
  const CVector3d down(0.0, 0.0, -1.0);
  // A contact direction pointing exactly down belongs to a flat contact. The samples then follow
  // the straight XY line between the offsets, as turning the direction would not move a point
  // across the flat.
  const bool floor = directionA == down || directionB == down;
  const CVector3d m = directionA == directionB ? directionA : (directionA + directionB) * 0.5;
  const double ml = Length(m);
  const CVector3d d = ml == 0.0 ? CVector3d(0.0, 0.0, 1.0) : m / ml;
  const CVector3d w = -d;
  const CVector3d span = directionB - directionA;
  CVector3d t = span - w * span.Dot(w);
  const double tl = Length(t);
  t = tl == 0.0 ? CVector3d(1.0, 0.0, 0.0) : t / tl;
  // Angles are measured from w, opposite to the mean direction, so both lie around half a turn and
  // the sweep between them does not cross the wrap at zero. Directions 90 degrees apart give J =
  // 225 and K = 135, and the samples pass through the mean at 180.
  const double J = IntoFullTurn(std::atan2(t.Dot(directionA), w.Dot(directionA)));
  const double K = IntoFullTurn(std::atan2(t.Dot(directionB), w.Dot(directionB)));

  struct Dense {
    CVector3d p;
    double length;
  };
  const int count = 2 * n + 2;
  std::vector<Dense> dense(static_cast<size_t>(count));
  dense[0] = {offsetA, 0.0};
  const double rc = fillet.cornerRadius, rf = fillet.flatRadius;
  for (int i = 1; i < count; ++i) {
    const double s = static_cast<double>(i) / (2 * n + 1);
    const bool last = i == count - 1;
    CVector3d p;
    if (last) {
      p = offsetB;
    } else {
      CVector2d xy;
      double c;
      if (floor) {
        xy = Blend(Xy(offsetA), Xy(offsetB), s);
        c = Length(xy);
      } else {
        const double angle = J == K ? J : (1.0 - s) * J + s * K;
        const CVector3d u = t * std::sin(angle) + w * std::cos(angle);
        c = Length(Xy(u));
        // Directions on the corner side of the join slope, or a cutter without bulge, use the
        // corner arc: rc along the direction plus the flat radius outwards. The others lie on the
        // bulge, whose radius scales the direction alone. The division guards a vertical
        // direction, where c is zero.
        if (fillet.bulgeDepth == 0.0 || c >= -(u.z * fillet.bulgeJoinSlope)) {
          xy = Xy(u) * rc + Xy(u) * (rf / (c == 0.0 ? 1.0 : c));
          c = rf + c * rc;
        } else {
          xy = Xy(u) * fillet.bulgeRadius;
          c *= fillet.bulgeRadius;
        }
      }
      p = CVector3d(xy, fillet.HeightAtRadiusSquared(c * c) - rc);
    }
    const Dense& before = dense[static_cast<size_t>(i - 1)];
    // Lengths are accumulated chords, so they never decrease, and the search below relies on that.
    dense[static_cast<size_t>(i)] = {p, before.length + Length(p - before.p)};
  }

  std::vector<CVector2d> profile(static_cast<size_t>(n + 1));
  profile[0] = Xy(offsetA);
  const double total = dense.back().length;
  int k = 1;
  for (int i = 1; i < n; ++i) {
    // Targets grow with i, so k carries on from the previous point instead of restarting. With n =
    // 4 and a total of 8 they are 2, 4 and 6. Coinciding samples give a zero gap, which is
    // replaced by 1 to avoid dividing by it.
    const double at = total * i / n;
    while (k < count - 1 && dense[static_cast<size_t>(k)].length < at) ++k;
    const Dense& lo = dense[static_cast<size_t>(k - 1)];
    const Dense& hi = dense[static_cast<size_t>(k)];
    const double gap = hi.length - lo.length;
    profile[static_cast<size_t>(i)] = Blend(Xy(lo.p), Xy(hi.p), (at - lo.length) / (gap == 0.0 ? 1.0 : gap));
  }
  profile[static_cast<size_t>(n)] = Xy(offsetB);
  return profile;
}

void CPencilPath::Build(const CPencilChain& chain_, double cornerRadius, ToolBoxSet* boundaries, double epsilon,
                        const CPencilBiTangentCriteria* criteria, const CCutterShape& fillet, int facets) {
  // The path keeps pointers to the chain and its links, so the chain must outlive it. Links are
  // appended without clearing, which expects a path that has not been built before.
  chain = &chain_;
  links.reserve(chain_.links.size());
  for (const CPencilChainLink& link : chain_.links) {
    CPencilPathLink& added = links.emplace_back(link, cornerRadius, fillet);
    added.score = criteria ? CriteriaScore(added, *criteria)
                           : SignedDistanceToToolBoxSet(Xy(added.Centre()), epsilon + 1.0, boundaries);
  }
  ChooseSegments(epsilon);
  const std::int32_t lastLink = static_cast<std::int32_t>(links.size()) - 1;
  // Closed needs one segment over all links as well as a chain that returns to its starting key; a
  // loop with a stretch left out is treated as open.
  closed = segments.size() == 1 && segments[0].first == 0 && segments[0].last == lastLink &&
           chain_.startKey == chain_.endKey && chain_.startKind == 2 && chain_.endKind == 2;
  startCap = !closed && !segments.empty() && segments.front().first == 0;
  endCap = !closed && !segments.empty() && segments.back().last == lastLink;
  if (startCap) startProfile = links.front().CrossSectionProfile(fillet, facets);
  if (endCap) endProfile = links.back().CrossSectionProfile(fillet, facets);
}

// Neighbouring links of equal sign form a run holding its most extreme score. A run above epsilon
// seeds a segment, which then spreads over neighbours above -epsilon, so shallow dips are bridged.
// With epsilon 0.1, scores 0.5, -0.05, 0.2, -0.3 give one segment, links 0 to 2.
void CPencilPath::ChooseSegments(double epsilon) {
  struct Run {
    std::int32_t first, last;
    double value;
  };
  std::vector<Run> runs;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(links.size()); ++i) {
    const double score = links[static_cast<size_t>(i)].score;
    const bool positive = score > 0.0;
    if (!runs.empty() && (runs.back().value > 0.0) == positive) {
      Run& run = runs.back();
      run.last = i;
      run.value = positive ? std::max(run.value, score) : std::min(run.value, score);
    } else {
      runs.push_back({i, i, score});
    }
  }
  segments.clear();
  const size_t count = runs.size();
  for (size_t r = 0; r < count; ++r) {
    if (!(runs[r].value > epsilon)) continue;
    size_t lo = r, hi = r;
    while (lo > 0 && runs[lo - 1].value > -epsilon) --lo;
    while (hi + 1 < count && runs[hi + 1].value > -epsilon) ++hi;
    const CPencilPathSegment segment{runs[lo].first, runs[hi].last};
    // A single link is dropped because a strip needs two sections to span.
    if (segment.first != segment.last) segments.push_back(segment);
    // Continues after the absorbed runs, so a later seed among them does not produce the same
    // segment twice.
    r = hi;
  }
}

// Needs the cap at the chosen end, since the profile is empty without it, and the same facet count
// as Build. The shift moves offsets from the link's reference centre to the junction's; at the
// path's end the points are also reversed, running from contact b to contact a.
std::vector<CVector2d> CPencilPath::JunctionEdgeCurve(bool atEnd, const CVector3d& centre, int facets) const {
  const size_t n = static_cast<size_t>(facets);
  std::vector<CVector2d> curve(n + 1);
  const CPencilPathLink& link = atEnd ? links.back() : links.front();
  const CVector2d shift = Xy(link.Centre() - centre);
  const std::vector<CVector2d>& profile = atEnd ? endProfile : startProfile;
  for (size_t i = 0; i <= n; ++i) curve[atEnd ? n - i : i] = shift + profile[i];
  return curve;
}
