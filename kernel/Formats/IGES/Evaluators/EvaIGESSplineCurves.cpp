// The IGES spline evaluators: the parametric spline of cubic segments and the rational B-spline, which hands
// its entity's data to the kernel's B-spline through its setters.
#include <algorithm>
#include <cmath>

#include "Evaluator/EvaluatorLog.h"
#include "Formats/IGES/Evaluators/EvaIGESCurve.h"
#include "Formats/IGES/Entities/Curves/IGESParametricSplineCurve.h"
#include "Formats/IGES/Entities/Curves/IGESRationalBSplineCurve.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/Ids.h"

namespace {

constexpr double kTerminalPointTolerance = 0.001;
constexpr double kStraightTolerance = 0.001;

double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }

// Whether every sample lies on the chord p0-p1 within the straightness tolerance.
bool SamplesOnChord(EvaCurve& curve, const CVector3d& p0, const CVector3d& p1, const std::vector<double>& samples) {
  for (double t : samples) {
    const CVector3d q = curve.ToModelCoordinates(curve.PointAt(t));
    // The cross product's length is the chord length times the sample's distance from the chord's
    // line, so a chord 10 long passes samples up to 0.0001 away. An empty sample list passes.
    if (Length(CrossProduct(q - p0, p1 - q)) > kStraightTolerance) return false;
  }
  return true;
}

}  // namespace

// Parametric spline.

EvaIGESParametricSplineCurve::EvaIGESParametricSplineCurve(CEntityDatabase* database, const CEntityKey& key,
                                                           const CEntityKey& workPlaneKey, int depth, int reserved,
                                                           const CEntityKey& parentKey)
    : EvaCurve(database, key, workPlaneKey, depth, reserved, parentKey),
      spline_(dynamic_cast<const IGESParametricSplineCurve*>(Entity())) {
  if (!spline_) ThrowAtSourceLocation("IGES Geometry\\EvaIGESParametricSplineCurve", 20, MessageId::EntityWrongTypeInEvaluator);
  n_ = spline_->n;
  // SegmentPoint and LocateSegment index these lists without checks, so n segments must come with
  // n + 1 breaks and n entries in each coefficient list.
  bool complete = n_ >= 1 && spline_->breaks.size() == static_cast<std::size_t>(n_) + 1;
  for (const auto& list : spline_->coefficients) complete = complete && list.size() == static_cast<std::size_t>(n_);
  if (!complete) ThrowAtSourceLocation("IGES Geometry\\EvaIGESParametricSplineCurve", 25, MessageId::BadInputData);
  range_ = {spline_->breaks.front(), spline_->breaks.back()};
  lo_ = 0;
  hi_ = n_ + 1;
  const CVector3d end = SegmentPoint(n_ - 1, spline_->breaks[static_cast<std::size_t>(n_)] -
                                                 spline_->breaks[static_cast<std::size_t>(n_) - 1]);
  const auto& tp = spline_->terminal;
  // The entity gives the curve's end twice, through the last cubic and as the terminal point. If
  // they differ by more than 0.001 and the test on the sending system also holds, PointAt goes by
  // the cubic.
  if (Length(end - CVector3d{tp[0], tp[4], tp[8]}) > kTerminalPointTolerance &&
      SplineTerminalPointTest(SendingSystemOf(*this)))
    useTerminalPoint_ = false;
}

CVector3d EvaIGESParametricSplineCurve::SegmentPoint(int segment, double s) const {
  const auto& c = spline_->coefficients;
  // Index n_ stands for the terminal data, four values per axis with the point first and the first
  // derivative second; s is ignored there.
  if (segment >= n_) {
    const auto& tp = spline_->terminal;
    return {tp[0], tp[4], tp[8]};
  }
  const auto i = static_cast<std::size_t>(segment);
  const auto cubic = [&](int axis) {
    const int at = 4 * axis;
    // Four lists per axis, in rising powers of s, which is measured from the segment's own break.
    // Coefficients 1, 2, 0, 1 at s 2 give 1 + 2 * (2 + 2 * (0 + 2 * 1)) = 13.
    return c[at][i] + s * (c[at + 1][i] + s * (c[at + 2][i] + s * c[at + 3][i]));
  };
  return {cubic(0), cubic(1), cubic(2)};
}

CVector3d EvaIGESParametricSplineCurve::SegmentDerivative(int segment, double s) const {
  const auto& c = spline_->coefficients;
  if (segment >= n_) {
    const auto& tp = spline_->terminal;
    return {tp[1], tp[5], tp[9]};
  }
  const auto i = static_cast<std::size_t>(segment);
  const auto derivative = [&](int axis) {
    const int at = 4 * axis;
    // The same coefficients 1, 2, 0, 1 at s 2 give 2 + 2 * (0 + 3 * 2 * 1) = 14.
    return c[at + 1][i] + s * (2.0 * c[at + 2][i] + 3.0 * s * c[at + 3][i]);
  };
  return {derivative(0), derivative(1), derivative(2)};
}

int EvaIGESParametricSplineCurve::LocateSegment(double t, int side, double& s) {
  const auto& b = spline_->breaks;
  const auto B = [&](int i) { return b[static_cast<std::size_t>(i)]; };
  if (!(B(lo_) <= t && (hi_ == n_ + 1 || t < B(hi_)))) {
    lo_ = 0;
    hi_ = n_ + 1;
    // Bisection that keeps B(mid) <= t on the low side. An upper bound of n_ + 1 lies past the
    // last break but is never read, as mid stays below hi_. With breaks 0, 1, 3 and t 3 it ends at
    // index 2, the terminal data.
    while (hi_ > lo_ + 1) {
      const int mid = (lo_ + hi_) / 2;
      if (B(mid) <= t)
        lo_ = mid;
      else
        hi_ = mid;
    }
  }
  int index = lo_;
  // At a break two cubics meet and their derivatives may differ; side -1 takes the earlier one at
  // its full width. With breaks 0, 1, 3, located segment 1 and t 1, that is segment 0 at s 1
  // instead of segment 1 at s 0.
  if (t == B(lo_) && side == -1 && lo_ > 0) index = lo_ - 1;
  s = t - B(index);
  return index;
}

int EvaIGESParametricSplineCurve::GetBreakPoints(std::vector<double>& breaks) {
  breaks = spline_->breaks;
  return static_cast<int>(breaks.size());
}

CVector3d EvaIGESParametricSplineCurve::PointAt(double t) {
  // Side -1 asks for the segment before the last break, so that a terminal point ruled out by the
  // constructor is not returned.
  const int side = !useTerminalPoint_ && t == spline_->breaks.back() ? -1 : 0;
  double s = 0.0;
  const int segment = LocateSegment(t, side, s);
  return ApplyTransformToPoint(SegmentPoint(segment, s));
}

CVector3d EvaIGESParametricSplineCurve::DerivativeAt(double t, int side) {
  double s = 0.0;
  const int segment = LocateSegment(t, side, s);
  return ApplyTransformToVector(SegmentDerivative(segment, s));
}

bool EvaIGESParametricSplineCurve::GetLine(CVector3d& origin, CVector3d& direction) {
  const auto& b = spline_->breaks;
  const CVector3d p0 = ToModelCoordinates(PointAt(b.front()));
  const CVector3d p1 = ToModelCoordinates(PointAt(b.back()));
  const CVector3d chord = p1 - p0;
  // The length is squared, so ends closer than 0.000001, as on a closed curve, give no line. The
  // output arguments are written only on success.
  if (chord.Dot(chord) < 1e-12) return false;
  // In IGES terms, a linear spline of one segment, or one whose slope is continuous across
  // segments, is straight by its type and needs no sampling.
  if (!(spline_->ctype == 1 && (n_ == 1 || spline_->h >= 1))) {
    std::vector<double> samples;
    for (int i = 0; i < n_; ++i)
      samples.push_back(0.321 * b[static_cast<std::size_t>(i)] + 0.679 * b[static_cast<std::size_t>(i) + 1]);
    if (!SamplesOnChord(*this, p0, p1, samples)) return false;
  }
  const double length = Length(chord);
  origin = p0;
  direction = chord / (length == 0.0 ? 1.0 : length);
  return true;
}

// Rational B-spline.

EvaIGESRationalBSplineCurve::EvaIGESRationalBSplineCurve(CEntityDatabase* database, const CEntityKey& key,
                                                         const CEntityKey& workPlaneKey, int depth, int reserved,
                                                         const CEntityKey& parentKey)
    : EvaRationalBSplineCurve(database, key, workPlaneKey, depth, reserved, parentKey) {
  const auto* spline = dynamic_cast<const IGESRationalBSplineCurve*>(Entity());
  if (!spline) ThrowAtSourceLocation("IGES Geometry\\EvaIGESRationalBSplineCurve", 20, MessageId::EntityWrongTypeInEvaluator);
  const std::int32_t record = spline->GetDirectorySequenceNumber();
  SetRecordNumber(record);
  // IGES defines n as 1 + k - m, so k 0 and m 0 with n 1 is consistent and goes on. The two
  // combinations caught here become a point, and spanKnots_ stays empty.
  if ((spline->k == 0 && spline->m == 0 && spline->n != 1) || (spline->k == -1 && spline->m == -1 && spline->n == 1)) {
    MakeDegeneratePoint();
    return;
  }
  SetSizes(spline->k, spline->m, spline->n);
  SetControlPoints(spline->x, spline->y, spline->z);
  const auto& knots = spline->knots.values;
  for (std::size_t i = 1; i < knots.size(); ++i)
    if (knots[i] < knots[i - 1]) {
      // Only the first decreasing pair is reported, and construction continues with the knots as
      // they are.
      LogEvaluatorMessage(EvaluatorLogSeverity::Warning, FormatResourceString(MessageId::DecreasingKnots, record));
      break;
    }
  SetKnots(spline->knots);
  SetPlanarity(spline->prop1 == 1, spline->normal, spline->prop2 == 1);
  SetWeights(spline->prop3 == 1, spline->weights);
  SetParameterRange(spline->v0, spline->v1);
  // Read back from the spline and not from the entity, so that the spans match the knots it holds.
  const CKnotVector& mended = Spline().Knots();
  // T(0) to T(n) bound the n spans. Indices are offset by firstIndex: if that is -3, T(0) is the
  // fourth stored value. The second condition stops at the end of a short list.
  for (int j = 0; j <= spline->n && j - mended.firstIndex < static_cast<int>(mended.values.size()); ++j)
    spanKnots_.push_back(mended.T(j));
}

bool EvaIGESRationalBSplineCurve::GetLine(CVector3d& origin, CVector3d& direction) {
  const CVector3d p0 = ToModelCoordinates(PointAt(ParameterRange().lo));
  const CVector3d p1 = ToModelCoordinates(PointAt(ParameterRange().hi));
  const CVector3d chord = p1 - p0;
  if (chord.Dot(chord) < 1e-12) return false;
  std::vector<double> samples;
  // Each span is sampled at 0.369 of its width, again off the middle; a repeated knot merely
  // samples the knot itself.
  for (std::size_t j = 0; j + 1 < spanKnots_.size(); ++j) samples.push_back(0.631 * spanKnots_[j] + 0.369 * spanKnots_[j + 1]);
  if (!SamplesOnChord(*this, p0, p1, samples)) return false;
  origin = p0;
  direction = chord / Length(chord);
  return true;
}
