/*
 * Finds the plane, direction and sweep of a circular arc and turns them into points, a bounding
 * box or pieces cut at the axis crossings. GetArcAngles projects the arc into the plane its normal
 * selects and gives a sweep that is never negative. InterpolateArc turns the start's radius vector
 * through that sweep about the normal, whose sign sets the sense, and GetArcBounds boxes the
 * resulting points. SplitArcAtQuadrants walks the same angles in eighths of a circle.
 */
#include "geometry/ArcInterpolator.h"

#include <cmath>

#include "base/GeneralUtils.h"

namespace {

// The arccosine of 0.9999 is about 0.8 degrees: a unit normal tilted further than that from every
// axis has no plane.
constexpr double kAlongAxis = 0.9999;
constexpr float kFullTurn = 6.2831855f;
constexpr double kDegrees = 180 / 3.1415926535897932385;

// The plane as the angle routines find it: Y first, then X, then Z; 0 for none.
int AnglePlane(const TVector3f& n) {
  if (std::fabs(n.Y) > kAlongAxis) return 18;
  if (std::fabs(n.X) > kAlongAxis) return 19;
  if (std::fabs(n.Z) > kAlongAxis) return 17;
  return 0;
}

// Plane 0 takes the default too, so the radius of a tilted arc comes from its X and Y parts alone.
void InPlane(int plane, const TVector3f& v, double& u, double& w) {
  switch (plane) {
    case 18: u = v.X; w = v.Z; break;
    case 19: u = v.Y; w = v.Z; break;
    default: u = v.X; w = v.Y; break;
  }
}

TVector3f Minus(const TVector3f& a, const TVector3f& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TVector3f Plus(const TVector3f& a, const TVector3f& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
float Dot(const TVector3f& a, const TVector3f& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
float Length(const TVector3f& a) { return std::sqrt(Dot(a, a)); }

// Right-handed turn of v about the unit axis k.
struct Rotation {
  Rotation(const TVector3f& axis, float angle) {
    const float length = Length(axis);
    // The turn formula needs a unit axis; a zero axis would divide by zero, so Z stands in.
    k = length > 0 ? TVector3f{axis.X / length, axis.Y / length, axis.Z / length} : TVector3f{0, 0, 1};
    c = std::cos(angle);
    s = std::sin(angle);
  }
  TVector3f operator()(const TVector3f& v) const {
    const TVector3f cross{k.Y * v.Z - k.Z * v.Y, k.Z * v.X - k.X * v.Z, k.X * v.Y - k.Y * v.X};
    const float along = Dot(k, v) * (1 - c);
    return {v.X * c + cross.X * s + k.X * along, v.Y * c + cross.Y * s + k.Y * along,
            v.Z * c + cross.Z * s + k.Z * along};
  }
  TVector3f k;
  float c, s;
};

}  // namespace

TArcPlane GetArcPlaneCode(double nx, double ny, double nz) {
  if (std::fabs(nz) > kAlongAxis) return {17, nz > kAlongAxis ? 3 : 2};
  if (std::fabs(ny) > kAlongAxis) return {18, ny < -kAlongAxis ? 2 : 3};
  if (std::fabs(nx) > kAlongAxis) return {19, nx < -kAlongAxis ? 2 : 3};
  return {999, 2};
}

bool LeavesArcPlane(const TArcPlane& code, const TVector3f& start, const TVector3f& end) {
  constexpr float kLastDigit = 0.0005f;
  switch (code.Plane) {
    case 17: return std::fabs(end.Z - start.Z) > kLastDigit;
    case 18: return std::fabs(end.Y - start.Y) > kLastDigit;
    case 19: return std::fabs(end.X - start.X) > kLastDigit;
    default: return false;
  }
}

TArcAngles GetArcAngles(const TVector3f& start, const TVector3f& end, const TVector3f& centre, const TVector3f& normal) {
  TArcAngles a;
  const int plane = AnglePlane(normal);
  double du, dv, eu, ev;
  InPlane(plane, Minus(start, centre), du, dv);
  InPlane(plane, Minus(end, centre), eu, ev);
  a.Radius = std::sqrt(du * du + dv * dv);
  if (plane == 0) return a;
  // The Y sign is reversed because angles here run from X towards Z, and a right-handed turn about
  // +Y goes from Z towards X. For that normal GetArcPlaneCode still gives direction 3.
  a.Clockwise = normal.X < -kAlongAxis || normal.Y > kAlongAxis || normal.Z < -kAlongAxis;
  a.StartAngle = VectorAngle(du, dv);
  a.EndAngle = VectorAngle(eu, ev);
  // The second form of each pair carries the sweep through angle 0: counter-clockwise from 270 to
  // 90 degrees gives 90 + (360 - 270) = 180.
  if (a.Clockwise)
    a.Sweep = a.EndAngle <= a.StartAngle ? a.StartAngle - a.EndAngle : a.StartAngle + (kFullTurn - a.EndAngle);
  else
    a.Sweep = a.EndAngle >= a.StartAngle ? a.EndAngle - a.StartAngle : a.EndAngle + (kFullTurn - a.StartAngle);
  // Equal start and end angles mean a closed circle, not an empty arc.
  if (a.Sweep == 0) a.Sweep = kFullTurn;
  return a;
}

void InterpolateArc(const TVector3f& start, const TVector3f& end, const TVector3f& centre, TAffineVectorList* list,
                    double stepSize, const TVector3f& normal) {
  if (!list) return;
  list->clear();
  const TVector3f rs = Minus(start, centre), re = Minus(end, centre);
  const float radius = Length(rs);
  double sweep;
  if (AnglePlane(normal) != 0) {
    sweep = GetArcAngles(start, end, centre, normal).Sweep;
  } else {
    const float lengths = Length(rs) * Length(re);
    // Without an axis plane the sweep is the angle between the two radii, so at most half a turn;
    // a zero radius gives 0.
    sweep = SafeArcCos(lengths > 0 ? Dot(rs, re) / lengths : 1);
  }
  const double arcLength = radius * sweep;
  const float quotient = static_cast<float>(arcLength / stepSize);
  // Rounds to the nearest count, so spacing can exceed stepSize: a quotient of 2.4 gives 2 steps
  // of 1.2 times the size. A zero stepSize makes the quotient non-finite and leaves one step.
  long n = std::isfinite(quotient) ? std::labs(std::lrint(quotient)) : 1;
  double stepAngle = sweep;
  if (n < 1) n = 1;
  else stepAngle = sweep / static_cast<double>(n);
  const Rotation whole(normal, static_cast<float>(sweep));
  const TVector3f turned = whole(rs);
  const float share = 1.0f / static_cast<float>(n);
  // What the pure turn misses of the end, such as a rise along the normal or a differing end
  // radius, is shared among the steps: a rise of 2 over 4 steps adds 0.5 each.
  const TVector3f drift{(re.X - turned.X) * share, (re.Y - turned.Y) * share, (re.Z - turned.Z) * share};
  const Rotation step(normal, static_cast<float>(stepAngle));
  list->reserve(static_cast<std::size_t>(n) + 1);
  list->push_back(start);
  TVector3f w = rs;
  for (long k = 1; k < n; ++k) {
    w = Plus(step(w), drift);
    list->push_back(Plus(centre, w));
  }
  // The given end is stored, not the last turned point, so rounding built up in w never reaches
  // it.
  list->push_back(end);
}

void GetArcBounds(const TVector3f& start, const TVector3f& end, const TVector3f& centre, const TVector3f& normal,
                  TVector3f& min, TVector3f& max) {
  min = {9e29f, 9e29f, 9e29f};
  max = {-9e29f, -9e29f, -9e29f};
  TAffineVectorList points;
  // The box holds sampled points, so a crest between two samples is cut slightly: about 0.00003 at
  // radius 10.
  InterpolateArc(start, end, centre, &points, 0.05, normal);
  for (const TVector3f& p : points) {
    min = {std::min(min.X, p.X), std::min(min.Y, p.Y), std::min(min.Z, p.Z)};
    max = {std::max(max.X, p.X), std::max(max.Y, p.Y), std::max(max.Z, p.Z)};
  }
}

int GetAngleOctant(double angleDegrees) {
  const float q = static_cast<float>(angleDegrees / 90);
  const float whole = std::trunc(q);
  int octant = static_cast<int>(std::fmod(2 * static_cast<double>(whole), 8.0));
  if (octant < 0) octant += 8;
  // Even results lie on an axis, odd ones between two: 90 gives 2, 135 gives 3, and 360 wraps to
  // 0.
  return octant + (q != whole ? 1 : 0);
}

void SplitArcAtQuadrants(const TVector3f& start, const TVector3f& end, const TVector3f& centre,
                         TAffineVectorList* list, const TVector3f& normal) {
  if (!list) return;
  list->clear();
  const TArcAngles a = GetArcAngles(start, end, centre, normal);
  const auto octantOf = [](double radians) {
    // Rounding to thousandths of a degree puts an angle such as 89.9999 on its axis; otherwise it
    // would count as inside the quadrant.
    return GetAngleOctant(std::nearbyint(static_cast<float>(radians * kDegrees * 1000)) / 1000);
  };
  const int o0 = octantOf(a.StartAngle), o1 = octantOf(a.EndAngle);
  // Crossings are laid out in X and Y at the end's Z whatever the normal is, so the arc must turn
  // about Z.
  const auto addQuadrantPoint = [&](int degrees) {
    const float r = static_cast<float>(a.Radius);
    switch (degrees % 360) {
      case 0: list->push_back({centre.X + r, centre.Y, end.Z}); break;
      case 90: list->push_back({centre.X, centre.Y + r, end.Z}); break;
      case 180: list->push_back({centre.X - r, centre.Y, end.Z}); break;
      case 270: list->push_back({centre.X, centre.Y - r, end.Z}); break;
      default: break;
    }
  };
  // Equal octants with a long sweep mean almost a full circle, hence the test after the step.
  // Counter-clockwise from 45 to 200 degrees runs from octant 1 to 5 and adds the points at 90 and
  // 180.
  if (o0 != o1 || std::fabs(a.Sweep) * kDegrees > 90) {
    int o = o0;
    do {
      o = a.Clockwise ? (o + 7) % 8 : (o + 1) % 8;
      if (o % 2 == 0) addQuadrantPoint(o * 45);
    } while (o != o1);
  }
  // An end on an axis was already added by the walk as its last crossing.
  if (o1 % 2 == 1) list->push_back(end);
}
