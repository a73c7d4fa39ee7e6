/*
 * Recovers angle triples from a rotation by trial. Inverse sines and cosines of a few matrix terms
 * leave several answers, so the generators list them, KeepRebuilding turns each back into a
 * quaternion and compares, and ChooseAngleCandidate picks one for the model. Both quaternion
 * conversions go through Convert and differ in the matrix terms and the rebuild function, which
 * must match each other. FromFrame and TwoAxisDecomposition use the same candidate list with their
 * own selection or generator. Near gimbal lock only a combination of the outer angles is
 * determined, so one of them is set to zero.
 */
#include "Geometry/RotaryAngles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/AngleConstants.h"

namespace {

// Beyond this sine, or this cosine in TwoAxisDecomposition, the divisor for the outer angles falls
// below about 1.4e-5 and they can no longer be told apart.
constexpr double kGimbalLock = 0.9999999999;
constexpr double kRebuildTolerance = 0.00001;
// Two middle angles times two choices for each outer angle fill the list exactly; Add does not
// test for room.
constexpr int kMaxCandidates = 8;

// Brings an angle from up to 3 pi / 2 into (-pi, pi].
double Fold(double angle) { return angle > kPi ? angle - kTwoPi : angle; }

// A negated folded angle lies in [-pi, pi); the half turn is kept as +pi.
double NegatedFold(double angle) {
  const double negated = -Fold(angle);
  return negated <= -kPi ? negated + kTwoPi : negated;
}

// Rounding can carry a quotient just past 1, where asin would give NaN.
double ClampedAsin(double v) { return std::asin(std::clamp(v, -1.0, 1.0)); }
double ClampedAcos(double v) { return std::acos(std::clamp(v, -1.0, 1.0)); }

struct CandidateList {
  CRotationAngles items[kMaxCandidates];
  int count = 0;
  void Add(double a, double b, double c) { items[count++] = CRotationAngles(a, b, c); }
  // The span points into this list, which must outlive it.
  std::span<const CRotationAngles> View() const { return {items, static_cast<size_t>(count)}; }
};

// Candidate angle sets from the four matrix terms: S the sine of the middle angle, Q and R the terms of the
// outer angles, V the term that survives in gimbal lock.
CandidateList GenerateCandidates(double S, double Q, double R, double V, int model) {
  CandidateList list;
  if (std::fabs(S) < kGimbalLock) {
    const double B0 = ClampedAsin(S);
    const double radicand = 1.0 - S * S;
    const double cB = radicand < 0.0 ? 0.0 : std::sqrt(radicand);
    const double A0 = ClampedAsin(Q / cB), C0 = ClampedAsin(R / cB);
    // A sine fits both B0 and pi - B0. The second has the opposite cosine, so the outer sines
    // change sign with it, and each outer arcsine again has two solutions. S = 0.5 gives the
    // middle angles -pi/6 and -5pi/6 after negation, with four triples each.
    for (int flip = 0; flip < 2; ++flip) {
      const double b = flip == 0 ? B0 : Fold(kPi - B0);
      const double A = flip == 0 ? A0 : -A0, C = flip == 0 ? C0 : -C0;
      for (const double a : {A, Fold(kPi - A)})
        for (const double c : {C, Fold(kPi - C)}) list.Add(NegatedFold(a), NegatedFold(b), NegatedFold(c));
    }
    return list;
  }
  // The sign of S fixes the middle angle and V gives one combined outer angle. Models 4 and 6
  // prefer a small a, so there c carries the turn; otherwise a does. S = 1, V = 0 and model 1 give
  // (0, -pi/2, 0) and (pi, -pi/2, 0).
  const double P = S > 0.0 ? kHalfPi : -kHalfPi;
  const double D = S > 0.0 ? ClampedAsin(V) : -ClampedAsin(V);
  for (const double d : {D, Fold(kPi - D)}) {
    const double minusD = NegatedFold(d);
    if (model == 4)
      list.Add(0.0, -P, P > 0.0 ? minusD : d);
    else if (model == 6)
      list.Add(0.0, -P, P > 0.0 ? d : minusD);
    else
      list.Add(minusD, -P, 0.0);
  }
  return list;
}

// Keeps the candidates that rebuild the rotation, or failing that the nearest ones.
template <typename Rebuild>
CandidateList KeepRebuilding(const CandidateList& candidates, const CQuaternion& target, Rebuild rebuild) {
  CandidateList exact, nearest;
  double best = std::numeric_limits<double>::infinity();
  for (const auto& c : candidates.View()) {
    const double d = rebuild(c).Distance(target);
    if (d < kRebuildTolerance) exact.items[exact.count++] = c;
    // A better distance restarts the fallback list and a slightly worse one joins it: after 0.2, a
    // distance of 0.200005 is appended, while 0.1 clears the list. A NaN distance enters neither
    // list.
    if (d < best) {
      best = d;
      nearest.count = 0;
      nearest.items[nearest.count++] = c;
    } else if (d <= best + kRebuildTolerance) {
      nearest.items[nearest.count++] = c;
    }
  }
  return exact.count > 0 ? exact : nearest;
}

// The constant for other models makes all candidates tie, which leaves the choice to the sum of
// magnitudes.
double ModelQuantity(const CRotationAngles& t, int model) {
  switch (model) {
    case 0: return std::max({std::fabs(t.a), std::fabs(t.b), std::fabs(t.c)});
    case 1:
    case 3: return std::fabs(t.c);
    case 2:
    case 5: return std::fabs(t.b);
    case 4:
    case 6: return std::fabs(t.a);
    default: return 0.0;
  }
}

template <typename Rebuild>
CRotationAngles Convert(double S, double Q, double R, double V, int model, const CQuaternion& target,
                        Rebuild rebuild) {
  const CandidateList kept = KeepRebuilding(GenerateCandidates(S, Q, R, V, model), target, rebuild);
  const int chosen = ChooseAngleCandidate(kept.View(), model);
  // The generator emits at least two candidates, so the zero triple appears only when no distance
  // could be compared.
  return chosen < 0 ? CRotationAngles() : kept.items[chosen];
}

}  // namespace

int ChooseAngleCandidate(std::span<const CRotationAngles> candidates, int model) {
  int chosen = -1;
  double bestQuantity = 0.0, bestSum = 0.0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const CRotationAngles& t = candidates[i];
    const double quantity = ModelQuantity(t, model);
    const double sum = std::fabs(t.a) + std::fabs(t.b) + std::fabs(t.c);
    if (chosen < 0 || quantity < bestQuantity || (quantity == bestQuantity && sum < bestSum)) {
      chosen = static_cast<int>(i);
      bestQuantity = quantity;
      bestSum = sum;
    }
  }
  return chosen;
}

bool CompareAngleTriples(const CRotationAngles& p, const CRotationAngles& q) {
  if (p.a != q.a) return p.a < q.a;
  if (p.b != q.b) return p.b < q.b;
  return p.c < q.c;
}

// Z.x is the sine of -b, which is why the generator negates its angles: for b = 0.5 the arcsine is
// -0.5 and NegatedFold restores 0.5. The signs of the other terms follow the same pattern.
CRotationAngles CQuaternion::ToRotationAngles(int model) const {
  const CVector3d X = InverseAxisX(), Y = InverseAxisY(), Z = InverseAxisZ();
  return Convert(Z.x, -Z.y, -Y.x, X.y, model, *this, [](const CRotationAngles& t) { return CQuaternion(t); });
}

// With the turns in the opposite order, the middle sine comes from X.z and the outer terms from
// Y.z and X.y.
CRotationAngles CQuaternion::ToRotationAnglesReversed(int model) const {
  const CVector3d X = InverseAxisX(), Y = InverseAxisY();
  return Convert(-X.z, Y.z, X.y, Y.x, model, *this,
                 [](const CRotationAngles& t) { return CQuaternion::FromReversedAngles(t); });
}

// The result follows the fixed-axis order of CRotationAngles, so its a and b need not equal the
// head angles passed in. When both are zero, atan2 receives two zeros and the completing turn is
// zero.
CRotationAngles RotationAnglesFromHeadAngles(double a, double b, int model) {
  const CQuaternion qA(CVector3d(1, 0, 0), a), qB(CVector3d(0, 1, 0), b);
  const CQuaternion p = qA * qB;
  // The direction, from +Y towards +X, of the tool axis's horizontal projection.
  const double c0 = std::atan2(2.0 * (p.y * p.w + p.z * p.x), 2.0 * (p.y * p.z - p.w * p.x));
  const CQuaternion q = qA * (qB * CQuaternion(CVector3d(0, 0, 1), c0));
  return q.ToRotationAngles(model);
}

CQuaternion CQuaternion::FromFrame(const CVector3d& /*xAxis*/, const CVector3d& yAxis, const CVector3d& zAxis) {
  // The x axis follows from y and z, so a roughly orthogonal frame is repaired with z kept.
  const CVector3d z = UnitVector3d(zAxis);
  // Only the part of yAxis across z counts, so the two must not be parallel.
  const CVector3d x = UnitVector3d(CrossProduct(yAxis, z));
  const CVector3d y = UnitVector3d(CrossProduct(z, x));
  // These are the terms ToRotationAnglesReversed uses, so the candidates must be rebuilt with
  // FromReversedAngles.
  const CandidateList candidates = GenerateCandidates(-x.z, y.z, x.y, y.x, 0);
  auto distance = [](const CVector3d& p, const CVector3d& q) { return std::sqrt((p - q).Dot(p - q)); };
  int chosen = -1;
  double bestError = 0.0;
  for (int i = 0; i < candidates.count; ++i) {
    const CQuaternion q = FromReversedAngles(candidates.items[i]);
    // The worst of the three axis errors decides.
    const double error =
        std::max({distance(q.InverseAxisX(), x), distance(q.InverseAxisY(), y), distance(q.InverseAxisZ(), z)});
    if (chosen < 0 || error < bestError) {
      chosen = i;
      bestError = error;
    }
  }
  return FromReversedAngles(chosen < 0 ? CRotationAngles() : candidates.items[chosen]);
}

CTwoAxisAngles TwoAxisDecomposition(bool bodyAxes, const CVector3d& u, const CVector3d& v,
                                    const CQuaternion& rotation) {
  const CVector3d w = CrossProduct(u, v);
  const CVector3d Mu = rotation.InverseRotate(u), Mw = rotation.InverseRotate(w);
  const double m = Mu.Dot(u), f = Mw.Dot(w);
  // The same two products swap roles with the flag, because turns about body axes compose in the
  // reverse order.
  const double e = bodyAxes ? Mw.Dot(u) : -Mu.Dot(w);
  const double c = bodyAxes ? -w.Dot(Mu) : Mw.Dot(u);
  CandidateList candidates;
  if (std::fabs(m) < kGimbalLock) {
    const double sB = std::sqrt(1.0 - m * m);
    const double B = std::acos(m), H = ClampedAcos(e / sB), G = ClampedAcos(c / sB);
    // An arccosine loses the sign, so both signs of each outer angle are tried. Reversing the
    // middle angle negates its sine and with it both outer cosines, hence pi - H and pi - G.
    for (int l = 0; l < 2; ++l) {
      const double angle2 = Fold(l == 0 ? -B : B);
      const double o = Fold(l == 0 ? H : kPi - H), g = Fold(l == 0 ? G : kPi - G);
      for (const double so : {o, -o})
        for (const double sg : {g, -g}) candidates.Add(so, angle2, sg);
    }
  } else {
    // The first axis maps onto itself or its opposite, so the first angle takes the whole
    // remaining turn. A half turn about v has m = f = -1, giving E = 0 and the angles (0, -pi, 0).
    const double angle2 = m > 0.0 ? 0.0 : -kPi;
    const double E = m > 0.0 ? ClampedAcos(f) : ClampedAcos(-f);
    candidates.Add(E, angle2, 0.0);
    candidates.Add(-E, angle2, 0.0);
  }
  CTwoAxisAngles record;
  record.bodyAxes = bodyAxes;
  record.firstAxis = u;
  record.secondAxis = v;
  auto withAngles = [record](const CRotationAngles& t) {
    CTwoAxisAngles r = record;
    r.angle1 = t.a;
    r.angle2 = t.b;
    r.angle3 = t.c;
    return r;
  };
  const CandidateList kept = KeepRebuilding(candidates, rotation, [&withAngles](const CRotationAngles& t) {
    return CQuaternion::FromTwoAxisAngles(withAngles(t));
  });
  // Model 1 looks for a vanishing third angle, held in c. If even the least exceeds 1e-10, the
  // choice is made again by least largest magnitude.
  int chosen = ChooseAngleCandidate(kept.View(), 1);
  if (chosen >= 0 && std::fabs(kept.items[chosen].c) > 1e-10) chosen = ChooseAngleCandidate(kept.View(), 0);
  return chosen < 0 ? record : withAngles(kept.items[chosen]);
}
