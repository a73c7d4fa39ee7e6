// Rotary angles A, B, C re-expressed for two-axis heads as three turns about an axis pair (first axis, second
// axis, first axis again), and the packing of text into CL-data words.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Runtime/NumericHelpers.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

// A unit quaternion, starting as no turn. In a product p * q the turn q acts first and p second,
// so the order of factors matters.
struct Rotation {
  double x = 0, y = 0, z = 0, w = 1;
  Rotation operator*(const Rotation& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // The right-handed turn by `angle` about the unit axis, acting on column vectors.
  static Rotation About(const CVector3d& axis, double angle) {
    // Half the angle goes in: 90 degrees about Z gives z = w = 0.7071, and Apply then takes
    // (1,0,0) to (0,1,0).
    const double s = std::sin(angle / 2.0);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0)};
  }
  CVector3d Apply(const CVector3d& v) const {
    const CVector3d u(x, y, z);
    const CVector3d t = CrossProduct(u, v) * 2.0;
    return v + t * w + CrossProduct(u, t);
  }
  // Negating the vector part inverts the turn only because the quaternion has length one.
  CVector3d ApplyInverse(const CVector3d& v) const { return Rotation{-x, -y, -z, w}.Apply(v); }
  // A quaternion and its negative are the same turn, so both signs are compared and the nearer
  // counts. A full turn of 360 degrees has w = -1, yet its distance from no turn is 0.
  double DistanceTo(const Rotation& o) const {
    const double minus = std::max({std::fabs(x - o.x), std::fabs(y - o.y), std::fabs(z - o.z), std::fabs(w - o.w)});
    const double plus = std::max({std::fabs(x + o.x), std::fabs(y + o.y), std::fabs(z + o.z), std::fabs(w + o.w)});
    return std::min(minus, plus);
  }
};

struct DegreeAngles {
  double a, b, c;
};

struct Candidate {
  double angle1, angle2, angle3;
};

// Largest difference allowed in a quaternion component, not an angle; for small turns it is
// roughly 0.001 degree.
constexpr double kSameRotation = 0.00001;
const double kPi = std::acos(-1.0);

// Rounding can push a cosine just past 1, where acos would give NaN.
double ClampedAcos(double value) { return std::acos(std::clamp(value, -1.0, 1.0)); }

// With global set the third turn acts first on a vector, otherwise the first one does. Candidates
// must use the same convention, or its right answers fail the check.
Rotation Compose(const CVector3d& axis1, const CVector3d& axis2, const Candidate& c, bool global) {
  const Rotation first = Rotation::About(axis1, c.angle1), second = Rotation::About(axis2, c.angle2),
                 third = Rotation::About(axis1, c.angle3);
  return global ? first * second * third : third * second * first;
}

// Solves for the three angles from cosines, which leave the signs open; the caller has to test the
// results with Compose. The axes must be perpendicular unit vectors.
std::vector<Candidate> Candidates(const Rotation& r, const CVector3d& axis1, const CVector3d& axis2, bool global) {
  const CVector3d axis3 = CrossProduct(axis1, axis2);
  // M, the transpose of R, is R's inverse.
  const CVector3d mAxis1 = r.ApplyInverse(axis1), mAxis3 = r.ApplyInverse(axis3);
  // m is the cosine of the second angle. e and c are the cosines of the first and third angles,
  // scaled by the sine of the second.
  const double m = axis1.Dot(mAxis1), f = axis3.Dot(mAxis3);
  const double e = global ? axis1.Dot(mAxis3) : -mAxis1.Dot(axis3);
  const double c = global ? -axis3.Dot(mAxis1) : axis1.Dot(mAxis3);
  // Here the sine of the second angle is almost zero and the divisions by s below would be
  // meaningless. Turning 30 degrees about X for the pair X, Y gives m = 1 and the candidates (30,
  // 0, 0) and (-30, 0, 0).
  if (std::fabs(m) >= 0.9999999999) {
    // The two turns about the first axis cannot be told apart: all of it goes into the first.
    const double g = m > 0 ? ClampedAcos(f) : ClampedAcos(-f);
    const double angle2 = m > 0 ? 0.0 : -kPi;
    return {{g, angle2, 0.0}, {-g, angle2, 0.0}};
  }
  const double t2 = std::acos(m), s = std::sqrt(1.0 - m * m);
  const double h1 = ClampedAcos(e / s), h3 = ClampedAcos(c / s);
  const auto wrap = [](double angle) { return angle > kPi ? angle - 2.0 * kPi : angle; };
  std::vector<Candidate> candidates;
  for (int half = 0; half < 2; ++half) {
    // Reversing the second angle flips the sign of its sine, so the outer angles become 180
    // degrees minus their former values.
    const double angle2 = half == 0 ? -t2 : t2;
    const double p = half == 0 ? h1 : wrap(kPi - h1), q = half == 0 ? h3 : wrap(kPi - h3);
    // Four sign pairs for each half make eight candidates. For c = 90 alone on X, Y with global
    // set, only (90, 90, -90) and (-90, -90, 90) rebuild the turn.
    for (const auto& [a1, a3] : {std::pair{p, q}, std::pair{p, -q}, std::pair{-p, q}, std::pair{-p, -q}})
      candidates.push_back({a1, angle2, a3});
  }
  return candidates;
}

// Equal keys go to the smaller sum of absolute angles, then to the earlier candidate. The result
// points into the vector passed in and is null when that is empty.
template <class Key>
const Candidate* Smallest(const std::vector<Candidate>& kept, Key key) {
  const Candidate* best = nullptr;
  for (const Candidate& candidate : kept) {
    if (!best) {
      best = &candidate;
      continue;
    }
    const double k = key(candidate), bestKey = key(*best);
    const auto sum = [](const Candidate& c) { return std::fabs(c.angle1) + std::fabs(c.angle2) + std::fabs(c.angle3); };
    if (k < bestKey || (k == bestKey && sum(candidate) < sum(*best))) best = &candidate;
  }
  return best;
}

Candidate SplitIntoAxisPair(const DegreeAngles& abc, const CVector3d& axis1, const CVector3d& axis2, bool global) {
  // The a turn about X acts first, then b about the fixed Y, then c about the fixed Z.
  const Rotation r = Rotation::About({0, 0, 1}, DegreesToRadians(abc.c)) * Rotation::About({0, 1, 0}, DegreesToRadians(abc.b)) *
                     Rotation::About({1, 0, 0}, DegreesToRadians(abc.a));
  const std::vector<Candidate> candidates = Candidates(r, axis1, axis2, global);
  std::vector<Candidate> kept;
  for (const Candidate& candidate : candidates)
    if (Compose(axis1, axis2, candidate, global).DistanceTo(r) < kSameRotation) kept.push_back(candidate);
  // If rounding leaves no candidate within tolerance, the nearest is taken, together with later
  // ones almost as near, so that the choice below still has something to work on.
  if (kept.empty()) {
    double best = 0.0;
    for (const Candidate& candidate : candidates) {
      const double distance = Compose(axis1, axis2, candidate, global).DistanceTo(r);
      if (kept.empty() || distance < best) {
        best = distance;
        kept.assign(1, candidate);
      } else if (distance < best + kSameRotation) {
        kept.push_back(candidate);
      }
    }
  }
  // A third angle of zero wins, since two turns then suffice. Only when none is possible does the
  // smallest largest angle decide.
  const Candidate* chosen = Smallest(kept, [](const Candidate& c) { return std::fabs(c.angle3); });
  if (chosen && std::fabs(chosen->angle3) > 1e-10)
    chosen = Smallest(kept, [](const Candidate& c) {
      return std::max({std::fabs(c.angle1), std::fabs(c.angle2), std::fabs(c.angle3)});
    });
  return chosen ? *chosen : Candidate{0.0, 0.0, 0.0};
}

void ConvertToAxisPair(CMacroProgram& program, const CVector3d& axis1, const CVector3d& axis2) {
  // The inputs are read before an out-parameter is cleared, so one variable may serve as both.
  const DegreeAngles abc{RealArgument(program, 0), RealArgument(program, 1), RealArgument(program, 2)};
  const bool global = BoolArgument(program, 3);
  const Candidate angles = SplitIntoAxisPair(abc, axis1, axis2, global);
  SetRealOut(program, 4, RadiansToDegrees(angles.angle1));
  SetRealOut(program, 5, RadiansToDegrees(angles.angle2));
  SetRealOut(program, 6, RadiansToDegrees(angles.angle3));
}

const CVector3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

}  // namespace

// The letters give the axes: the first and last are the repeated axis, the middle one the second.
void Native_ppABCtoABA(CMacroProgram& program, CMacroList*) { ConvertToAxisPair(program, kX, kY); }
void Native_ppABCtoACA(CMacroProgram& program, CMacroList*) { ConvertToAxisPair(program, kX, kZ); }
void Native_ppABCtoBCB(CMacroProgram& program, CMacroList*) { ConvertToAxisPair(program, kY, kZ); }
void Native_ppABCtoBAB(CMacroProgram& program, CMacroList*) { ConvertToAxisPair(program, kY, kX); }
void Native_ppABCtoCAC(CMacroProgram& program, CMacroList*) { ConvertToAxisPair(program, kZ, kX); }
void Native_ppABCtoCBC(CMacroProgram& program, CMacroList*) { ConvertToAxisPair(program, kZ, kY); }

// Four bytes of the narrow text to a word, little-endian and unsigned, so that no text reads as a negative word.
void Native_ppPackCLDString(CMacroProgram& program, CMacroList* result) {
  const std::string bytes = StringArgument(program, 0).ToWindows1252();
  CString text;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    // The last word may have fewer than four bytes and keeps zeros above them. "ABCDE" becomes
    // "1145258561 69", and an empty text gives an empty result.
    for (std::size_t j = 0; j < 4 && i + j < bytes.size(); ++j)
      word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + j])) << (8 * j);
    if (!text.IsEmpty()) text += u' ';
    text += CString::FromUtf8(std::to_string(word));
  }
  SetResult(result, text);
}
