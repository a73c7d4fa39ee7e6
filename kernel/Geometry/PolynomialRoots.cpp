/*
 * Solves quadratics, cubics and quartics in closed form. A quartic is shifted to lose its cubic
 * term, and FactorDepressed splits the result into two quadratics with the help of one resolvent
 * root from CubicRealRoot. When the linear term is small it also tries a biquadratic split and
 * lets QuarticResidual decide which factors fit better. FactorQuartic drops to a lower degree when
 * leading coefficients vanish or are relatively tiny.
 */
#include "Geometry/PolynomialRoots.h"

#include <algorithm>
#include <cmath>

namespace {

// The single-precision value of 1e-5: how small a leading coefficient must be to count as nearly linear.
constexpr double kNearlyLinear = static_cast<double>(1e-5f);

double QuadraticValue(double a, double b, double c, double x) { return a * x * x + 2.0 * b * x + c; }

double QuarticValue(double p, double q, double r, double y) {
  const double y2 = y * y;
  return y2 * y2 + p * y2 + q * y + r;
}

// y^4 + p y^2 + q y + r via the resolvent cubic, with the biquadratic split as a fallback when q is small.
CDepressedQuarticFactors FactorDepressed(double p, double q, double r) {
  bool candidate = false;
  double z1 = -1.0, z2 = -1.0, candidateResidual = 0.0;
  if (std::fabs(q) < 0.05) {
    const double disc = p * p / 4.0 - r;
    if (disc >= 0.0) {
      // Solves for y^2 as if q were 0: y^4 - 5 y^2 + 4 gives 2.5 +- 1.5, so y^2 is 4 or 1.
      z1 = -p / 2.0 + std::sqrt(disc);
      z2 = -p / 2.0 - std::sqrt(disc);
      candidate = z1 >= 0.0 || z2 >= 0.0;
    }
    if (candidate) {
      candidateResidual = QuarticResidual(0.0, z1, z2, p, q, r);
      if (q == 0.0) return {0.0, z1, z2};
    }
  }
  const double g = p / 3.0;
  const double cubicQ = g * (4.0 * r - g * g) - q * q / 2.0;
  const double w = cubicQ == 0.0 ? 0.0 : CubicRealRoot(-g * g - 4.0 * r / 3.0, cubicQ);
  // W satisfies (W - p)(W^2 - 4r) = q^2, which makes the quartic a difference of two squares; E =
  // W - p is then (2s)^2. Where W and p nearly cancel, E is taken from the same condition with W
  // replaced by p.
  const double W = w + g;
  double E = W - p;
  if (std::fabs(E) < 1e-9 * std::max(std::fabs(W), std::fabs(p))) E = q * q / (p * p - 4.0 * r);
  // E = 0 needs q = 0, which without a biquadratic split means no real roots; an undefined E has none either.
  if (!(E > 0.0)) return {0.0, -1.0, -1.0};
  const double rootE = std::sqrt(E);
  const double s = rootE / 2.0;
  const double F = -(p + W) / 4.0;
  const double U = q / (2.0 * rootE);
  const CDepressedQuarticFactors factors{s, F - U, F + U};
  // The split wins only over factors whose real roots fit worse; resolvent factors without real
  // roots are returned as they stand.
  if (candidate && (factors.d1 >= 0.0 || factors.d2 >= 0.0) &&
      QuarticResidual(factors.s, factors.d1, factors.d2, p, q, r) > candidateResidual)
    return {0.0, z1, z2};
  return factors;
}

}  // namespace

int SolveQuadratic(double a, double b, double c, double limit, bool touch, double& x1, double& x2) {
  if (a == 0.0) {
    if (b == 0.0) {
      if (c != 0.0) return 0;
      // Any x solves 0 = 0, and zero is reported for all of them.
      x1 = x2 = 0.0;
      return 1;
    }
    x1 = x2 = -c / (2.0 * b);
    return 1;
  }
  const double D = b * b - a * c;
  if (D < 0.0) {
    if (!touch) return 0;
    x1 = x2 = -b / a;
    return 1;
  }
  const double rootD = std::sqrt(D);
  if (rootD == 0.0) {
    x1 = x2 = -b / a;
    return 1;
  }
  // The roots are not sorted when a is negative: a = -1, b = 0, c = 4 gives x1 = 2 and x2 = -2.
  x1 = (-b - rootD) / a;
  x2 = (rootD - b) / a;
  double A = 0.0;
  bool single = false;
  if (std::fabs(x1) > limit) {
    // A is the root to test against the linear one: the other root lies beyond the limit.
    A = x2;
    single = b != 0.0 && std::fabs(x2) < limit;
  } else if (std::fabs(x2) > limit) {
    A = x1;
    single = b != 0.0 && std::fabs(x1) < limit;
  }
  if (std::fabs(a) > kNearlyLinear * std::max(std::fabs(b), std::fabs(c))) {
    if (!single) return 2;
  } else if (!single) {
    A = std::fabs(x2) > std::fabs(x1) ? x1 : x2;
  }
  if (b == 0.0) return 2;
  // A nearly linear equation loses its small root to cancellation: the linear root may fit better.
  const double L = -c / (2.0 * b);
  // With a = 1e-20 and b = c = 1, rootD rounds to 1 and the small root comes out as 0, leaving a
  // residual of 1. The linear root -0.5 fits, so it replaces both roots and the far one is
  // dropped.
  if (std::fabs(QuadraticValue(a, b, c, A)) > std::fabs(QuadraticValue(a, b, c, L))) {
    x1 = x2 = L;
    return 1;
  }
  return 2;
}

double CubicRealRoot(double P, double Q) {
  if (Q == 0.0) return 0.0;
  const double D = P * P * P + Q * Q;
  if (D >= 0.0) {
    const double rootD = std::sqrt(D);
    // The sign makes the two terms add instead of cancel, which also keeps u3 away from 0 for the
    // division by u. For t^3 + 3t - 4, P = 1 and Q = -2 give u3 = 4.236, u = 1.618 and t = 1.618 -
    // 0.618 = 1.
    const double u3 = Q > 0.0 ? -Q - rootD : -Q + rootD;
    if (u3 > 0.0) {
      const double u = std::pow(u3, 1.0 / 3.0);
      return u - P / u;
    }
    // pow has no real result for a negative base with a fractional exponent, so the sign is taken
    // out first.
    const double u = std::pow(-u3, 1.0 / 3.0);
    return -u + P / u;
  }
  // Here P is negative and there are three real roots. theta ends up between 0 and pi, so
  // cos(theta / 3) is above 1/2 and selects the largest: t^3 - 7t + 6 has roots -3, 1 and 2 and
  // gives 2.
  double theta = std::atan(-std::sqrt(-D) / Q);
  if (Q > 0.0) theta += std::acos(-1.0);
  return 2.0 * std::sqrt(-P) * std::cos(theta / 3.0);
}

double QuarticResidual(double s, double d1, double d2, double p, double q, double r) {
  double worst = 0.0;
  if (d1 >= 0.0) {
    const double h = std::sqrt(d1);
    worst = std::max({worst, std::fabs(QuarticValue(p, q, r, s - h)), std::fabs(QuarticValue(p, q, r, s + h))});
  }
  if (d2 >= 0.0) {
    const double h = std::sqrt(d2);
    worst = std::max({worst, std::fabs(QuarticValue(p, q, r, -s - h)), std::fabs(QuarticValue(p, q, r, -s + h))});
  }
  return worst;
}

CDepressedQuarticFactors FactorDepressedQuartic(double p, double q, double r) { return FactorDepressed(p, q, r); }

CMonicQuarticFactors FactorMonicQuartic(double a, double b, double c, double d) {
  // Substituting x = y - h removes the cubic term. For roots 1, 2, 3, 4 (a = -10), h = -2.5 leaves
  // y^4 - 2.5 y^2 + 0.5625 with y = +-0.5 and +-1.5, and the shift 2.5 restores the roots.
  const double h = a / 4.0;
  const double p = b - 6.0 * h * h;
  const double q = 8.0 * h * h * h - 2.0 * h * b + c;
  const double r = h * h * (b - 3.0 * h * h) - h * c + d;
  const CDepressedQuarticFactors f = FactorDepressed(p, q, r);
  return {f.s, f.d1, f.d2, -h};
}

CQuarticRootPairs FactorQuartic(double a4, double a3, double a2, double a1, double a0) {
  // Beyond this ratio the shift t would exceed 2500 in size, and the x^4 term is ignored.
  if (a4 != 0.0 && std::fabs(a3 / a4) <= 10000.0) {
    const double t = a3 / (4.0 * a4);
    const double b = a2 / a4, c = a1 / a4, d = a0 / a4;
    const double p = b - 6.0 * t * t;
    const double q = c + 8.0 * t * t * t - 2.0 * t * b;
    const double r = t * t * (b - 3.0 * t * t) - c * t + d;
    const CDepressedQuarticFactors f = FactorDepressed(p, q, r);
    return {{-t + f.s, f.d1}, {-t - f.s, f.d2}};
  }
  if (a3 != 0.0 && !(a2 != 0.0 && std::fabs(a2 / a3) > 100000.0)) {
    const double K = a2 / a3, H = a1 / a3, E0 = a0 / a3, I = K / 3.0;
    const double J = (E0 - I * H) / 2.0 + I * I * I;
    const double t = J != 0.0 ? CubicRealRoot(H / 3.0 - I * I, J) : 0.0;
    const double x0 = t - I;
    const double c2 = -(x0 + K) / 2.0;
    // The real root x0 is returned as a pair with discriminant 0, and dividing it out leaves the
    // quadratic of the second pair. For x^3 - 6x^2 + 11x - 6, x0 = 2 leaves centre 2 and
    // discriminant 1, the roots 1 and 3.
    return {{x0, 0.0}, {c2, c2 * c2 - (x0 * (x0 + K) + H)}};
  }
  if (a2 != 0.0) {
    const double w = a1 / (2.0 * a2);
    return {{-w, w * w - a0 / a2}, {0.0, -1.0}};
  }
  return {{a1 != 0.0 ? -a0 / a1 : 0.0, 0.0}, {0.0, -1.0}};
}
