/*
 * Samples a curve so that its chords stay close to it, and tests whether such samples only follow
 * the sides of a surface's parameter box. The sampler walks the sorted break parameters, inserting
 * a new one wherever FindChordSplit finds a stray point, then makes a second pass that compares
 * neighbouring chord lengths. The box test evaluates the finished samples again in (u, v) and sums
 * the angle they turn through. Chord distances are measured in model coordinates and compared as
 * squares.
 */
#include "Plans/Tessellation/CurveSampling.h"

#include <algorithm>
#include <cmath>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaPCurve.h"
#include "Runtime/StopPoll.h"

namespace {

constexpr std::size_t kMaxCandidates = 100000;
constexpr double kPi = 3.14159265358979323846;

CVector3d ModelPointAt(EvaCurve& curve, double t) { return curve.ToModelCoordinates(curve.PointAt(t)); }

CVector3f Rounded(const CVector3d& p) {
  return CVector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// Squared distance from p to the segment a-b, not to the endless line. For a = (0,0,0), b =
// (2,0,0) and p = (3,1,0), s is 1.5 clamped to 1, so the result is 1 + 1 = 2. When both ends
// coincide s is 0, which avoids a division by zero and gives the distance to a.
double ChordDistance2(const CVector3d& p, const CVector3d& a, const CVector3d& b) {
  const CVector3d e = b - a;
  const double ee = e.Dot(e);
  const double s = ee == 0 ? 0 : std::clamp((p - a).Dot(e) / ee, 0.0, 1.0);
  const CVector3d d = p - (a + e * s);
  return d.Dot(d);
}

// The middle parameter when its point strays from the chord, else the first of up to six evenly spaced
// ones on a chord longer than 1 that does; false when none does.
bool FindChordSplit(EvaCurve& curve, double t0, const CVector3d& p0, double t1, const CVector3d& p1, double tolSq,
                    double& split, CVector3d& point) {
  const double mid = 0.5 * (t0 + t1);
  const CVector3d m = ModelPointAt(curve, mid);
  if (ChordDistance2(m, p0, p1) > tolSq) {
    split = mid, point = m;
    return true;
  }
  const double length = std::sqrt((p1 - p0).Dot(p1 - p0));
  // Compared as a double first: a chord of NaN or infinite length has no sample count.
  if (!(length > 1)) return false;
  // The middle alone can miss an S-shaped span that crosses its chord there, so longer chords are
  // probed further. A length of 2.5 gives 3 pieces and probes at 1/3 and 2/3; two pieces would
  // only repeat the middle. The cap of 7 comes before the cast, so a huge length cannot overflow
  // int.
  const double pieces = std::ceil(length);
  if (pieces < 3) return false;
  const int n = pieces > 7 ? 7 : static_cast<int>(pieces);
  for (int k = 1; k < n; ++k) {
    const double t = t0 + (static_cast<double>(k) / n) * (t1 - t0);
    const CVector3d q = ModelPointAt(curve, t);
    if (ChordDistance2(q, p0, p1) > tolSq) {
      split = t, point = q;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<CurveSample> SampleCurveByChordTolerance(EvaCurve& curve, double tolerance) {
  const double tolSq = tolerance * tolerance;
  std::vector<double> candidates;
  curve.GetBreakPoints(candidates);
  std::sort(candidates.begin(), candidates.end());
  // Insertions below change candidates, so the original breaks are kept apart to tell break
  // samples from added ones.
  const std::vector<double> breaks = candidates;
  std::vector<CurveSample> samples;
  if (candidates.empty()) return samples;
  CVector3d last = ModelPointAt(curve, candidates[0]);
  samples.push_back({candidates[0], Rounded(last), true});
  if (candidates.size() < 2) return samples;
  std::size_t nextBreak = 1;
  std::size_t i = 1;
  bool havePoint = false;
  CVector3d pending;
  while (i < candidates.size()) {
    PollStop();
    const double t = candidates[i];
    const CVector3d p = havePoint ? pending : ModelPointAt(curve, t);
    double split = 0;
    CVector3d splitPoint;
    // The split must lie strictly between the last sample and t. Otherwise a span with no double
    // left inside it would be split at its own end again and again until the limit is reached.
    if (FindChordSplit(curve, samples.back().t, last, t, p, tolSq, split, splitPoint) && split > samples.back().t &&
        split < t) {
      candidates.insert(candidates.begin() + static_cast<std::ptrdiff_t>(i), split);
      if (candidates.size() >= kMaxCandidates) return {};
      // The inserted parameter now sits at index i and is examined next, so its point is carried
      // over instead of being evaluated twice.
      pending = splitPoint;
      havePoint = true;
      continue;
    }
    bool isBreak = false;
    if (nextBreak < breaks.size() && t == breaks[nextBreak]) isBreak = true, ++nextBreak;
    samples.push_back({t, Rounded(p), isBreak});
    // The next chord starts from the unrounded point, which keeps float rounding out of the
    // tolerance test.
    last = p;
    havePoint = false;
    ++i;
  }
  // A long chord beside a short one gets a point half a tolerance from their junction.
  const std::size_t n = samples.size();
  // len[k] is the chord ending at sample k, so len[0] is the closing one from the last sample back
  // to the first.
  std::vector<double> len(n);
  for (std::size_t k = 0; k < n; ++k) {
    const CVector3f& a = samples[(k + n - 1) % n].point;
    const CVector3f& b = samples[k].point;
    len[k] = std::sqrt(static_cast<double>((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                           (b.z - a.z) * (b.z - a.z)));
  }
  std::vector<bool> startRefine(n), endRefine(n);
  for (std::size_t k = 0; k < n; ++k) {
    startRefine[k] = len[k] >= tolerance && len[(k + n - 1) % n] < tolerance;
    endRefine[k] = len[k] >= tolerance && len[(k + 1) % n] < tolerance;
  }
  std::vector<CurveSample> rebuilt;
  for (std::size_t k = 0; k < n; ++k) {
    rebuilt.push_back(samples[k]);
    const std::size_t w = k + 1 == n ? 0 : k + 1;
    const double tk = samples[k].t, tw = samples[w].t;
    for (const bool atStart : {true, false}) {
      if (atStart ? !startRefine[w] : !endRefine[w]) continue;
      // The offset is a share of the parameter span: tolerance 0.1 on a chord of length 2 gives f
      // = 0.025. Flagged chords are at least as long as the tolerance, so f is at most 0.5.
      const double f = tolerance * 0.5 / len[w];
      const double t = tk + (atStart ? f : 1 - f) * (tw - tk);
      rebuilt.push_back({t, Rounded(ModelPointAt(curve, t)), false});
    }
  }
  return rebuilt;
}

bool TestParameterBoxEdges(EvaPCurve& curve, const std::vector<CurveSample>& samples, bool& zeroTurning,
                           std::vector<CVector2d>& uv) {
  zeroTurning = false;
  EvaSurface* surface = curve.Surface();
  if (!surface) return false;
  std::vector<double> ub, vb;
  surface->GetUBreakPoints(ub);
  surface->GetVBreakPoints(vb);
  if (ub.empty() || vb.empty()) return false;
  const double umin = ub.front(), umax = ub.back(), vmin = vb.front(), vmax = vb.back();
  for (const CurveSample& s : samples) {
    const CVector3d q = curve.ParameterPointAt(s.t);
    uv.push_back({std::clamp(q.x, surface->URange().lo, surface->URange().hi),
                  std::clamp(q.y, surface->VRange().lo, surface->VRange().hi)});
  }
  if (uv.empty()) return false;
  for (std::size_t i = 0; i < uv.size(); ++i) {
    const CVector2d& a = uv[i];
    const CVector2d& b = uv[(i + 1) % uv.size()];
    // Both ends must equal the same side exactly; a segment cutting a corner from one side to the
    // next fails the test.
    const bool along = (a.x == umin && b.x == umin) || (a.x == umax && b.x == umax) || (a.y == vmin && b.y == vmin) ||
                       (a.y == vmax && b.y == vmax);
    if (!along) return false;
  }
  const double cu = 0.5 * (umin + umax), cv = 0.5 * (vmin + vmax);
  double turning = 0;
  for (std::size_t i = 0; i < uv.size(); ++i) {
    const CVector2d& p = uv[i];
    const CVector2d& q = uv[(i + uv.size() - 1) % uv.size()];
    // Wrapping keeps each step in (-180, 180]. Going from 135 to -135 degrees gives -270, which
    // becomes 90, so the four corners of a box add up to 360 in one direction and -360 in the
    // other.
    double d = (std::atan2(p.y - cv, p.x - cu) - std::atan2(q.y - cv, q.x - cu)) * 180.0 / kPi;
    if (d <= -180) d += 360;
    else if (d > 180) d -= 360;
    turning += d;
  }
  if (std::abs(turning - 360) < 1e-5 || std::abs(turning + 360) < 1e-5) return true;
  if (std::abs(turning) < 1e-5) {
    zeroTurning = true;
    return true;
  }
  return false;
}
