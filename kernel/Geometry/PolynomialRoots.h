#pragma once
// Closed-form solvers for the equations of degree two to four that contact queries reduce to. Quartics are
// factored into two quadratics; each comes back as a root pair.

// (centre, discriminant): the roots centre -+ sqrt(discriminant) when the discriminant is >= 0 (a double root
// when 0), no real root when it is negative (-1 is written for a pair without roots).
struct CRootPair {
  double centre = 0.0;
  double discriminant = -1.0;
};

// y^4 + p y^2 + q y + r = ((y - s)^2 - d1) ((y + s)^2 - d2).
struct CDepressedQuarticFactors {
  double s = 0.0, d1 = -1.0, d2 = -1.0;
};

// The factors of the depressed form and the shift back: pairs (shift + s, d1) and (shift - s, d2).
struct CMonicQuarticFactors {
  double s = 0.0, d1 = -1.0, d2 = -1.0, shift = 0.0;
};

struct CQuarticRootPairs {
  CRootPair first, second;
};

// a x^2 + 2 b x + c = 0, guarded against nearly linear equations: a root beyond `limit` is checked against the
// linear root. With `touch`, an equation without real roots reports its point of closest approach. Returns the
// count (0, 1 or 2); x1 = x2 when it is 1.
int SolveQuadratic(double a, double b, double c, double limit, bool touch, double& x1, double& x2);
// One real root of t^3 + 3 P t + 2 Q = 0 (the largest when there are three).
double CubicRealRoot(double P, double Q);
// The largest |y^4 + p y^2 + q y + r| over the real roots of the pairs (s, d1) and (-s, d2); 0 without roots.
double QuarticResidual(double s, double d1, double d2, double p, double q, double r);
CDepressedQuarticFactors FactorDepressedQuartic(double p, double q, double r);
// x^4 + a x^3 + b x^2 + c x + d.
CMonicQuarticFactors FactorMonicQuartic(double a, double b, double c, double d);
// a4 x^4 + a3 x^3 + a2 x^2 + a1 x + a0, lowered to a cubic, quadratic or linear equation when the leading
// coefficients are negligible.
CQuarticRootPairs FactorQuartic(double a4, double a3, double a2, double a1, double a0);
