/*
 * Picks the pair of positions, one on each of two rings, where a straight seam joins them best.
 * FindRingSeam runs three stages: every pair of vertices is scored by how evenly the seam splits
 * the angles at its ends, the pairs are tested from the best score on against crossing or grazing
 * either ring, and the survivors are compared by sliding the seam round both rings. The second
 * stage relies on the ascending order left by the first, and the pairs stay position indices
 * throughout.
 */
#include "Plans/Passes/MorphedPassesSeam.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Runtime/ThreadDatabase.h"

namespace {

constexpr double kSeamTrim = 0.01;
constexpr double kSeamClearance = 0.01;
constexpr double kAcceptedScoreLimit = 1.15;  // half the score: 2.3 in all
constexpr int kSeamSamples = 99;

// Both vectors must have unit length. Rounding can push their dot product just past 1, where acos
// would return NaN, hence the clamp.
double Angle(const CVector2d& a, const CVector2d& b) { return std::acos(std::clamp(a.Dot(b), -1.0, 1.0)); }

double Ratio(double a, double b) {
  if (a == 0.0 || b == 0.0) return -1.0;
  return std::max(a, b) / std::min(a, b);
}

// The unit directions from a ring position to its neighbours, along the arc where the neighbour is a centre.
struct RingDirections {
  CVector2d backward, forward;
};

// False when the ring is too short to have neighbours distinct from the position.
bool Neighbours(const MorphBoundary& ring, int i, int& prev, int& next) {
  // The last word of a ring repeats the first, so both ends skip over the duplicate: with five
  // words, position 0 and position 4 each have the neighbours 3 and 1.
  const int n = ring.Count();
  prev = i == 0 ? n - 2 : i - 1;
  next = i == n - 1 ? 1 : i + 1;
  return prev != i && next != i && prev >= 0 && next < n && prev < n && next >= 0;
}

RingDirections DirectionsAt(const MorphBoundary& ring, int i, int prev, int next) {
  const CVector2d p = ring.PointD(i);
  RingDirections d;
  d.backward = UnitVector2d(ring.PointD(prev) - p);
  // Towards a centre the vector is a radius, so a quarter turn makes it the tangent. On a
  // clockwise arc the centre lies to the right of travel, so the way back is a right turn from the
  // radius and the way on a left turn.
  if (ring.IsCentre(prev))
    d.backward = ring.Kind(prev) == GridVal::kClockwiseCentre ? PerpRight(d.backward) : PerpLeft(d.backward);
  d.forward = UnitVector2d(ring.PointD(next) - p);
  if (ring.IsCentre(next))
    d.forward = ring.Kind(next) == GridVal::kClockwiseCentre ? PerpLeft(d.forward) : PerpRight(d.forward);
  return d;
}

}  // namespace

std::vector<MorphScoredSeam> ScoreSeamCandidates(const MorphBoundary& first, const MorphBoundary& second) {
  std::vector<MorphScoredSeam> scored;
  if (first.Count() < 3 || second.Count() < 3) return scored;
  // The second ring's positions with their directions, worked out once for every position of the first.
  struct Position {
    int at;
    CVector2d point;
    RingDirections directions;
  };
  std::vector<Position> seconds;
  for (int j = 0; j < second.Count(); ++j) {
    if (second.IsCentre(j)) continue;
    int pj = 0, nj = 0;
    if (!Neighbours(second, j, pj, nj)) break;
    seconds.push_back({j, second.PointD(j), DirectionsAt(second, j, pj, nj)});
  }
  scored.reserve(static_cast<std::size_t>(first.Count()) * seconds.size());
  for (int i = 0; i < first.Count(); ++i) {
    if (first.IsCentre(i)) continue;
    int pi = 0, ni = 0;
    if (!Neighbours(first, i, pi, ni)) return {};
    const RingDirections at1 = DirectionsAt(first, i, pi, ni);
    const CVector2d p1 = first.PointD(i);
    for (const Position& to : seconds) {
      const RingDirections& at2 = to.directions;
      const CVector2d c = UnitVector2d(to.point - p1);
      MorphSeamCandidate candidate;
      candidate.first = i;
      candidate.second = to.at;
      // Each ratio is 1 when the seam halves the corner and grows as it leans to one side. With 60
      // and 120 degrees at the first ring and 90 and 90 at the second, the ratios are 2 and 1 and
      // the score is 3; the best possible score is 2.
      candidate.angle1 = Angle(c, at1.backward);
      candidate.angle2 = Angle(c, at1.forward);
      candidate.angle3 = Angle(-c, at2.backward);
      candidate.angle4 = Angle(-c, at2.forward);
      candidate.ratio1 = Ratio(candidate.angle1, candidate.angle2);
      candidate.ratio2 = Ratio(candidate.angle3, candidate.angle4);
      // A zero angle means the seam leaves along the ring itself. Dropping such pairs also keeps
      // the -1 from Ratio out of the scores.
      candidate.valid = candidate.angle1 != 0.0 && candidate.angle2 != 0.0 && candidate.angle3 != 0.0 &&
                        candidate.angle4 != 0.0;
      if (candidate.valid) scored.push_back({candidate.ratio1 + candidate.ratio2, candidate});
    }
  }
  std::sort(scored.begin(), scored.end(), [](const MorphScoredSeam& a, const MorphScoredSeam& b) {
    if (a.score != b.score) return a.score < b.score;
    if (a.candidate.first != b.candidate.first) return a.candidate.first < b.candidate.first;
    return a.candidate.second < b.candidate.second;
  });
  return scored;
}

std::vector<std::pair<int, int>> AcceptSeamCandidates(const std::vector<MorphScoredSeam>& scored,
                                                      const MorphBoundary& first, const MorphBoundary& second) {
  std::vector<std::pair<int, int>> accepted;
  if (scored.empty()) return accepted;
  // One box set over every polyline of both rings, the second ring's words moved past the first's points.
  MsArray store;
  for (const MorphBoundary* ring : {&first, &second})
    for (int i = 0; i < ring->store.Count(); ++i) store.Append(ring->store.Get(i));
  std::vector<GridC> polylines;
  int offset = 0;
  for (const MorphBoundary* ring : {&first, &second}) {
    for (const CGridCView& view : ring->polylines) {
      CGridCCursor cursor(view);
      GridC& copy = polylines.emplace_back();
      copy.tag = view.tag;
      for (int p = 0; p < cursor.Count(); ++p) {
        const CGridVal w = cursor.GetVertex(p);
        // Words index their own ring's points, so the second ring's are shifted: after a first
        // store of 40 points, index 3 becomes 43. The flags are carried over unchanged.
        copy.Append(static_cast<CGridVal>(GridVal::Index(w) + offset) | GridVal::Flags(w));
      }
      copy.closed = view.closed;
    }
    offset += ring->store.Count();
  }
  std::vector<CGridCCursor> cursors;
  for (const GridC& polyline : polylines) cursors.emplace_back(polyline);
  ToolBoxSetRaw set(store.View(), cursors, -1.0, true, false, false);
  set.BuildBoxes(GetThreadDatabase(), true, 5.0f, 1.0f);
  for (const MorphScoredSeam& seam : scored) {
    // Scores ascend, so nothing after this one can be within the limit either. Until a pair has
    // been accepted the search goes on past the limit, so a poor seam is still preferred to none.
    if (!accepted.empty() && seam.score * 0.5 > kAcceptedScoreLimit) break;
    const CVector2d a = first.PointD(seam.candidate.first), b = second.PointD(seam.candidate.second);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0.0) continue;
    // The trim is a fraction of the seam: 0.01 units on a longer one, so 0.002 at length 5, and
    // one percent on those shorter than 1. The zero test above protects this division.
    const double trim = (length < 1.0 ? kSeamTrim * length : kSeamTrim) / length;
    const CVector2d from = a + (b - a) * trim, to = b - (b - a) * trim;
    IntervalList near = MakeIntervalList();
    HitList crossings = MakeHitList();
    QueryToolBoxSetAlongSegment(&near, &crossings, from, to, kSeamClearance, &set, nullptr);
    // The trimmed ends lie the trim from the rings they join, so closeness there is the seam's own start;
    // what counts is a crossing, or passing close to a ring between the ends.
    const CInterval whole(0.0, 1.0);
    const bool touches =
        std::any_of(crossings.begin(), crossings.end(), [&](const CValueIndexPair& hit) { return whole.Contains(hit.value); }) ||
        std::any_of(near.begin(), near.end(), [](const CInterval& piece) { return piece.lo > 0.0 && piece.hi < 1.0; });
    if (!touches) accepted.emplace_back(seam.candidate.first, seam.candidate.second);
  }
  return accepted;
}

MorphCurveView::MorphCurveView(const MorphBoundary& boundary) {
  for (int i = 0; i < boundary.Count(); ++i) {
    points_.push_back(boundary.PointD(i));
    // The points are copied in word order, so each word is renumbered to its own position and
    // keeps only its flags.
    words_.push_back(static_cast<CGridVal>(i) | GridVal::Flags(boundary.words[static_cast<std::size_t>(i)]));
  }
  double length = 0.0;
  parameters = NormalisedLengths(words_, points_, length);
}

double MorphCurveView::PerpendicularityRatio(double s, const CVector2d& u) const {
  if (words_.size() < 2) return -1.0;
  const std::size_t i = WordAtNormalisedLength(parameters, s);
  CVector2d direction = UnitVector2d(points_[i] - points_[i - 1]);
  if (GridVal::IsPlanarArcCentre(words_[i - 1])) direction = PerpRight(direction);
  const double angle = Angle(direction, u);
  if (angle == 0.0 || angle == std::numbers::pi) return -1.0;
  const double q = angle / (std::numbers::pi - angle);
  // Angles of 60 and 120 degrees both give 2, and a right angle gives 1, the best value. Folding
  // the quotient this way makes the sense of the direction irrelevant, so one turn of the radius
  // serves arcs of either kind.
  return q >= 1.0 ? q : 1.0 / q;
}

std::pair<int, int> ChooseSeam(const MorphBoundary& first, const MorphBoundary& second,
                               const std::vector<std::pair<int, int>>& pairs) {
  const MorphCurveView a(first), b(second);
  std::pair<int, int> best{0, 0};
  double bestWorst = std::numeric_limits<double>::infinity();
  bool any = false;
  for (const auto& [i, j] : pairs) {
    double s1 = a.ParameterOf(i), s2 = b.ParameterOf(j);
    double worst = -1.0;
    for (int k = 1; k <= kSeamSamples; ++k) {
      // The slide grows with each sample, so the samples spread round both rings.
      s1 += k * 0.01;
      s2 += k * 0.01;
      // A step is at most 0.99, so one subtraction is enough to bring the parameter back into
      // range.
      if (s1 > 1.0) s1 -= 1.0;
      if (s2 > 1.0) s2 -= 1.0;
      const CVector2d u = UnitVector2d(b.PointAt(s2) - a.PointAt(s1));
      worst = std::max({worst, a.PerpendicularityRatio(s1, u), b.PerpendicularityRatio(s2, -u)});
    }
    // Samples that all run along a curve say nothing good about the seam.
    if (worst == -1.0) worst = std::numeric_limits<double>::infinity();
    // Each pair is judged by its worst sample. The first pair is taken even at infinity, and a tie
    // keeps the earlier one, so the better scored pair wins.
    if (!any || worst < bestWorst) {
      best = {i, j};
      bestWorst = worst;
      any = true;
    }
  }
  return best;
}

std::pair<int, int> FindRingSeam(const MorphBoundary& first, const MorphBoundary& second) {
  std::vector<std::pair<int, int>> pairs = AcceptSeamCandidates(ScoreSeamCandidates(first, second), first, second);
  if (pairs.empty()) return {0, 0};
  // The two start positions compete as well. Standing last, they win only with a strictly lower
  // worst ratio than every accepted pair, whereas with no accepted pair they are returned without
  // comparison.
  pairs.emplace_back(0, 0);
  return ChooseSeam(first, second, pairs);
}
