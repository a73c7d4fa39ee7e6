#pragma once
// A small VDA-FS model written from the card formats, with the closed forms its geometry must evaluate to:
// a surface of 2 x 2 bicubic patches, a face on it with a four-segment boundary and a square hole, a circle, a
// two-segment cubic curve, and a copy of the surface moved by a TMAT.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "VDACards.h"

namespace vda_testing {

struct PowerCurve {
  std::vector<double> parameters;
  // [segment][coordinate][power]
  std::vector<std::array<std::vector<double>, 3>> coefficients;

  std::size_t Segment(double t) const {
    std::size_t i = 0;
    while (i + 2 < parameters.size() && t >= parameters[i + 1]) ++i;
    return i;
  }
  std::array<double, 3> Point(double t) const {
    const std::size_t i = Segment(t);
    const double x = (t - parameters[i]) / (parameters[i + 1] - parameters[i]);
    std::array<double, 3> p{};
    for (int c = 0; c < 3; ++c)
      for (std::size_t k = 0; k < coefficients[i][c].size(); ++k) p[c] += coefficients[i][c][k] * std::pow(x, k);
    return p;
  }
  std::vector<std::string> Values() const {
    std::vector<std::string> values{std::to_string(coefficients.size())};
    for (const double p : parameters) values.push_back(Real(p));
    for (const auto& segment : coefficients) {
      values.push_back(std::to_string(segment[0].size()));
      for (const auto& coordinate : segment)
        for (const double c : coordinate) values.push_back(Real(c));
    }
    return values;
  }
};

struct PowerSurface {
  std::vector<double> u, v;
  // [patch = iv * nps + iu][coordinate][j * 4 + i] for u^i v^j, bicubic.
  std::vector<std::array<std::array<double, 16>, 3>> patches;

  std::array<double, 3> Point(double s, double t) const {
    std::size_t iu = 0, iv = 0;
    while (iu + 2 < u.size() && s >= u[iu + 1]) ++iu;
    while (iv + 2 < v.size() && t >= v[iv + 1]) ++iv;
    const double a = (s - u[iu]) / (u[iu + 1] - u[iu]), b = (t - v[iv]) / (v[iv + 1] - v[iv]);
    const auto& patch = patches[iv * (u.size() - 1) + iu];
    std::array<double, 3> p{};
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) p[c] += patch[c][j * 4 + i] * std::pow(a, i) * std::pow(b, j);
    return p;
  }
  std::vector<std::string> Values() const {
    std::vector<std::string> values{std::to_string(u.size() - 1), std::to_string(v.size() - 1)};
    for (const double p : u) values.push_back(Real(p));
    for (const double p : v) values.push_back(Real(p));
    for (const auto& patch : patches) {
      values.push_back("4");
      values.push_back("4");
      for (const auto& coordinate : patch)
        for (const double c : coordinate) values.push_back(Real(c));
    }
    return values;
  }
};

// A smooth bump: each patch the power form of its own piece of one function, so the surface is continuous
// only where the test needs it not to be; the evaluators are judged patch by patch.
inline PowerSurface BicubicSurface() {
  PowerSurface s;
  s.u = {0.0, 1.5, 4.0};
  s.v = {-1.0, 0.5, 2.0};
  for (int patch = 0; patch < 4; ++patch) {
    std::array<std::array<double, 16>, 3> p{};
    const double u0 = s.u[patch % 2], lu = s.u[patch % 2 + 1] - u0;
    const double v0 = s.v[patch / 2], lv = s.v[patch / 2 + 1] - v0;
    // x = u, y = v, z = 0.1 (u^3 - u v^2) + 0.2 v, each in the patch's local parameters.
    p[0][0] = u0, p[0][1] = lu;
    p[1][0] = v0, p[1][4] = lv;
    // u = u0 + lu a, v = v0 + lv b.
    const double cu[4] = {u0 * u0 * u0, 3 * u0 * u0 * lu, 3 * u0 * lu * lu, lu * lu * lu};
    for (int i = 0; i < 4; ++i) p[2][i] += 0.1 * cu[i];
    const double uu[2] = {u0, lu};
    const double vv[3] = {v0 * v0, 2 * v0 * lv, lv * lv};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j) p[2][j * 4 + i] -= 0.1 * uu[i] * vv[j];
    p[2][0] += 0.2 * v0;
    p[2][4] += 0.2 * lv;
    s.patches.push_back(p);
  }
  return s;
}

inline PowerCurve CubicCurve() {
  PowerCurve c;
  c.parameters = {0.0, 0.5, 2.0};
  c.coefficients.push_back({{{1, 2, -1, 0.5}, {0, 1, 0, 0}, {2, 0, 3, -1}}});
  c.coefficients.push_back({{{2.5, 1, 0.25, -2}, {0.5, 1.5, 0, 1}, {4, -2, 0, 0.125}}});
  return c;
}

// One linear segment over [p0, p1] from (u0, v0) to (u1, v1).
inline std::vector<std::string> LineCons(const std::string& surface, const std::string& curve, double p0, double p1,
                                         double u0, double v0, double u1, double v1, double s1, double s2) {
  return {surface, curve, Real(s1), Real(s2), "1", Real(p0), Real(p1), "2", Real(u0), Real(u1 - u0), Real(v0),
          Real(v1 - v0)};
}

inline const std::array<double, 12> kMatrix = {0, -1, 0, 1, 0, 0, 0, 0, 1, 10, 20, 30};  // a quarter turn about z

inline std::string ModelText() {
  VDACards cards;
  cards.Header(20);
  cards.Statement("S1", "SURF", BicubicSurface().Values());
  // The outer boundary clockwise in (u, v); K1 runs over [0, 2], K3 is given backwards.
  cards.Statement("K1", "CONS", LineCons("S1", "", 0, 2, 0.2, -0.8, 0.2, 1.8, 0, 2));
  cards.Statement("K2", "CONS", LineCons("S1", "", 0, 1, 0.2, 1.8, 3.8, 1.8, 0, 1));
  cards.Statement("K3", "CONS", LineCons("S1", "", 0, 1, 3.8, -0.8, 3.8, 1.8, 0, 1));
  cards.Statement("K4", "CONS", LineCons("S1", "", 0, 1, 3.8, -0.8, 0.2, -0.8, 0, 1));
  // The hole counter-clockwise.
  cards.Statement("H1", "CONS", LineCons("S1", "", 0, 1, 1, 0, 2, 0, 0, 1));
  cards.Statement("H2", "CONS", LineCons("S1", "", 0, 1, 2, 0, 2, 1, 0, 1));
  cards.Statement("H3", "CONS", LineCons("S1", "", 0, 1, 2, 1, 1, 1, 0, 1));
  cards.Statement("H4", "CONS", LineCons("S1", "", 0, 1, 1, 1, 1, 0, 0, 1));
  cards.Statement("F1", "FACE", {"S1", "2", "4", "K1", "0", "2", "K2", "0", "1", "K3", "0", "1", "K4", "0", "1", "4", "H1",
                                 "0", "1", "H2", "0", "1", "H3", "0", "1", "H4", "0", "1"});
  cards.Statement("C1", "CIRCLE", Reals({1, 2, 3, 2, 1, 0, 0, 0, 0, 1, 0, 3.141592653589793}));
  cards.Statement("CU1", "CURVE", CubicCurve().Values());
  std::vector<double> matrix(kMatrix.begin(), kMatrix.end());
  cards.Statement("T1", "TMAT", Reals(matrix));
  cards.Statement("S2", "SURF", BicubicSurface().Values());
  cards.Statement("K5", "CONS", LineCons("S2", "", 0, 1, 0.5, 0, 3.5, 1.5, 0, 1));
  cards.Statement("L1", "TLIST", {"T1", "2", "S2", "K5"});
  return cards.End().Text();
}

inline std::array<double, 3> Moved(const std::array<double, 3>& p) {
  const auto& m = kMatrix;
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[9], m[3] * p[0] + m[4] * p[1] + m[5] * p[2] + m[10],
          m[6] * p[0] + m[7] * p[1] + m[8] * p[2] + m[11]};
}

}  // namespace vda_testing
