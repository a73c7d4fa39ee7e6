/*
 * Evaluates a chain of planar spans, one between each pair of neighbouring nodes. Evaluate picks
 * the span from the parameter, fills a BiarcSpan from its two nodes and lets SetSingleArc or
 * SetBiarc derive the sweeps and the joint; one arc formula then gives point and tangent. Nothing
 * is kept between calls, so PointAt and DerivativeAt each rebuild the span. Angles are in radians.
 */
#include "Formats/ToolMaker/Evaluators/EvaTMBiarc.h"

#include <cmath>

#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"
#include "Formats/ToolMaker/Entities/TMBiarc.h"
#include "Formats/ToolMaker/Evaluators/AxisRotation.h"
#include "Formats/ToolMaker/Evaluators/EvaTMCurves.h"

namespace {

constexpr const char* kSource = "toolmaker\\EvaTMBiarc";
constexpr double kTolerance = static_cast<double>(0.002f);
constexpr double kToleranceSquared = kTolerance * kTolerance;
const double kPi = std::acos(-1.0);

double Length(const CVector2d& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
CVector2d Unit(const CVector2d& v) {
  const double length = Length(v);
  return length == 0.0 ? v : CVector2d(v.x / length, v.y / length);
}
double Dot(const CVector2d& a, const CVector2d& b) { return a.x * b.x + a.y * b.y; }
double Atan2(const CVector2d& v) { return std::atan2(v.y, v.x); }
CVector2d Direction(double angle) { return {std::cos(angle), std::sin(angle)}; }
double Sign(double radius) { return radius >= 0.0 ? 1.0 : -1.0; }

// The working state of one span's evaluation.
struct BiarcSpan {
  CVector2d S, E, J;
  // Radii are held positive; the signs tell the side of the centre, +1 being left of travel, a
  // counterclockwise arc.
  double r1 = 0.0, s1 = 1.0, r2 = 0.0, s2 = 1.0;
  double phi0 = 0.0, phi1 = 0.0;
  double span1 = 0.0, span2 = 0.0;
  bool singleArc = true;

  // The swept angle of an arc of radius r over a chord of half length `half`, taking the major arc unless the
  // chord runs along `direction`.
  static double Sweep(double r, double half, const CVector2d& chord, double direction) {
    // x is the centre's distance from the chord: radius 5 over half chord 3 gives 4 and a minor
    // sweep of about 1.287.
    const double x = SafeSqrt(r * r - half * half);
    if (x <= kTolerance) return kPi;
    const double sweep = std::fabs(2.0 * std::atan2(half, x));
    return Dot(Unit(chord), Direction(direction)) >= 0.0 ? sweep : 2.0 * kPi - sweep;
  }

  void SetSingleArc(bool major) {
    J = E;
    span2 = 0.0;
    singleArc = true;
    const CVector2d chord = E - S;
    const double half = Length(chord) / 2.0;
    // A chord longer than the diameter is cut to it, which makes x zero and the sweep a half
    // circle.
    const double hh = half >= r1 ? r1 : half;
    const CVector2d dir = Unit(chord);
    const double x = SafeSqrt(r1 * r1 - hh * hh);
    span1 = x > kTolerance ? std::fabs(2.0 * std::atan2(hh, x)) : kPi;
    double l = -1.0;
    if (major) {
      span1 = 2.0 * kPi - span1;
      l = 1.0;
    }
    const CVector2d M((S.x + E.x) / 2.0, (S.y + E.y) / 2.0);
    // The centre of a minor arc lies on the side named by s1, that of a major arc on the other.
    const CVector2d C = M - PerpLeft(dir) * (s1 * l * x);
    // The stored start angle is replaced by the tangent square to the radius: for a minor arc, S
    // (0, 0), E (6, 0), radius 5 and s1 = 1 give C (3, 4) and about -0.6435.
    phi0 = std::atan2(s1 * (S.x - C.x), s1 * (C.y - S.y));
  }

  void SecondRadius(const CVector2d& C1, const CVector2d& nE) {
    const CVector2d toEnd = E - C1;
    const double d = Length(toEnd);
    // Equating the centre distance with the sum or difference of the radii cancels the second
    // radius squared and leaves linear equations, whose solutions by size are g and h.
    const double e = 2.0 * d * std::fabs(std::cos(Atan2(Unit(toEnd)) - Atan2(nE)));
    const double q = r1 * r1 - d * d;
    double g = std::fabs(2.0 * r1 + e) >= kTolerance ? std::fabs(q / (2.0 * r1 + e)) : 0.0;
    if (g < kTolerance) g = 0.0;
    double h = std::fabs(e - 2.0 * r1) >= kTolerance ? std::fabs(q / (e - 2.0 * r1)) : 0.0;
    if (h < kTolerance) h = 0.0;
    // Circles touch from outside at the sum of their radii and from inside at the difference. The
    // candidates have lost their signs, so each is tried on both sides of E.
    const auto touches = [&](double distance, double radius) {
      return !(std::fabs(distance - (radius + r1)) >= kTolerance && std::fabs(distance - std::fabs(r1 - radius)) >= kTolerance);
    };
    const double A = Length(E - nE * g - C1), O = Length(E + nE * g - C1);
    const double H = Length(E - nE * h - C1), Q = Length(E + nE * h - C1);
    // Bit 1 marks a fit with the centre left of the end direction, bit 2 one on the right; 3 means
    // that both fit.
    const int P = (touches(A, g) ? 1 : 0) + (touches(O, g) ? 2 : 0);
    const int R = (touches(H, h) ? 1 : 0) + (touches(Q, h) ? 2 : 0);
    const double sg = P == 2 ? -1.0 : 1.0;
    double sv = 1.0;
    if (P == 3) {
      sv = -1.0;
      h = g;
    } else {
      sv = R == 2 ? -1.0 : 1.0;
    }
    bool takeG = false, takeH = false;
    const bool positive = r1 > 0.0;
    if (R == 0) {
      if (O < r1 && sg != s1 && g > 0.0 && positive) {
        r2 = 0.0;
        s2 = 1.0;
        return;
      }
      takeG = !(O > r1 && sg == s1 && g > 0.0 && positive);
    } else if (sg == sv) {
      takeG = sg != s1 && g > 0.0 && positive;
      takeH = sg == s1 && g > 0.0 && positive;
    } else if (O > r1) {
      takeG = sg != s1 && g > 0.0 && positive;
      takeH = sg == s1 && h > 0.0 && positive;
    } else {
      takeG = sg == s1 && g > 0.0 && positive;
      takeH = sg != s1 && h > 0.0 && positive;
    }
    if (takeG) {
      r2 = g;
      s2 = sg;
    } else if (takeH) {
      r2 = h;
      s2 = sv;
    } else {
      // A zero radius tells SetBiarc that there is no second arc.
      r2 = 0.0;
      s2 = 1.0;
    }
  }

  void SetBiarc() {
    singleArc = false;
    const CVector2d C1 = S + CVector2d(-std::sin(phi0), std::cos(phi0)) * (s1 * r1);
    const CVector2d nE(std::sin(phi1), -std::cos(phi1));
    SecondRadius(C1, nE);
    // Arcs of opposite sense touch between their centres; with equal sense and a larger second
    // circle, the joint lies on the side of C1 away from C2.
    const double f = s2 != s1 ? 1.0 : (r2 > r1 ? -1.0 : 1.0);
    const CVector2d C2 = E - nE * (s2 * r2);
    // From (0, 0) to (10, 10) with both angles 0, r1 = 5 and s1 = 1, the second arc gets radius 5
    // and sign -1; C1 is (0, 5), C2 is (10, 5), J is (5, 5) and each arc is a quarter turn.
    J = r2 == 0.0 ? C1 + nE * (s1 * r1) : C1 + Unit(C2 - C1) * (f * r1);
    span2 = 0.0;
    if (r2 != 0.0) {
      const double half2 = Length(E - J) / 2.0;
      const double x = SafeSqrt(std::fabs(r2 * r2 - half2 * half2));
      if (x > kTolerance) {
        span2 = std::fabs(2.0 * std::atan2(half2, x));
        if (!(Dot(Unit(E - J), Direction(phi1)) >= 0.0)) span2 = 2.0 * kPi - span2;
      } else {
        span2 = kPi;
      }
    }
    if (span2 == 0.0) singleArc = true;
    span1 = Sweep(r1, Length(J - S) / 2.0, J - S, phi0);
  }
};

}  // namespace

EvaTMBiarc::EvaTMBiarc(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      biarc_(dynamic_cast<const TMBiarc*>(Entity())) {
  if (!biarc_) ThrowAtSourceLocation(kSource, 32, MessageId::EntityWrongTypeInEvaluator);
  if (biarc_->nodes.empty()) ThrowAtSourceLocation(kSource, 37, MessageId::BadInputData);
  if (biarc_->uRange.min == biarc_->uRange.max) ThrowAtSourceLocation(kSource, 41, MessageId::BadInputData);
  // One node has no span to evaluate.
  if (biarc_->nodes.size() < 2) ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);
  range_ = {biarc_->uRange.min, biarc_->uRange.max};
}

int EvaTMBiarc::GetBreakPoints(std::vector<double>& breaks) { return TMIntegerBreaks(breaks, range_); }

void EvaTMBiarc::Evaluate(double t, CVector2d& point, CVector2d& tangent) const {
  const auto& nodes = biarc_->nodes;
  // With 4 nodes the last span is 2, so t = 3 gives w = 1 there and j + 1 stays in range; t at or
  // below 0 gives the first node.
  const int j = TMSpanIndex(t, static_cast<int>(nodes.size()) - 2);
  const double w = t > 0.0 ? t - j : 0.0;
  const TMBiarcNode& a = nodes[static_cast<std::size_t>(j)];
  const TMBiarcNode& b = nodes[static_cast<std::size_t>(j) + 1];
  BiarcSpan span;
  span.S = {a.x, a.y};
  span.E = {b.x, b.y};
  span.r1 = std::fabs(a.radius);
  span.s1 = Sign(a.radius);
  span.r2 = std::fabs(b.radius);
  span.s2 = Sign(b.radius);
  span.phi0 = a.angle;
  span.phi1 = b.angle;
  const CVector2d chord = span.E - span.S;
  // A zero radius means a straight span, and a chord under 0.002 is treated as one too.
  if (span.r1 == 0.0 || Dot(chord, chord) < kToleranceSquared) {
    point = span.S + chord * w;
    tangent = chord;
    return;
  }
  // Kind 0 builds two arcs, kind 2 the major arc and other values the minor arc.
  if (a.kind != 0)
    span.SetSingleArc(a.kind == 2);
  else
    span.SetBiarc();
  const auto arc = [&](const CVector2d& from, double r, double s, double phi, double sweep, double angle, double sense) {
    // Half the turned angle sets both the direction and the length of the chord from the starting
    // end; sense -1 walks back from the far end.
    point = from + Direction(phi + sense * s * angle) * (sense * 2.0 * r * std::sin(angle));
    tangent = Direction(phi + sense * 2.0 * s * angle) * (r * sweep);
  };
  // Tested after the build, because SetBiarc also sets it when the second sweep is zero.
  if (span.singleArc) {
    arc(span.S, span.r1, span.s1, span.phi0, span.span1, span.span1 * w / 2.0, 1.0);
  } else if (w <= 0.5) {
    // The first arc is used up at w = 0.5, so span1 * w is already half the turned angle.
    arc(span.S, span.r1, span.s1, span.phi0, span.span1, span.span1 * w, 1.0);
  } else {
    arc(span.E, span.r2, span.s2, span.phi1, span.span2, span.span2 * (1.0 - w), -1.0);
  }
}

CVector3d EvaTMBiarc::PointAt(double t) {
  CVector2d point, tangent;
  Evaluate(t, point, tangent);
  return ApplyTransformToPoint({point, 0.0});
}

CVector3d EvaTMBiarc::DerivativeAt(double t, int) {
  CVector2d point, tangent;
  Evaluate(t, point, tangent);
  return ApplyTransformToVector({tangent, 0.0});
}
