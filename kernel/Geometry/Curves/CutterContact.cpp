/*
 * Packs a cutter contact into an azimuth and a code word, and rebuilds the contact's offset and
 * surface normal from them. Encode picks the share's meaning from the segment and slope flag, and
 * Offset and Normal branch on the same pair, so the three have to change together. Decoding works
 * in a (radial, vertical) pair that is then turned to the azimuth, and it needs the cutter shape
 * used for encoding, except in NormalWithoutCutter.
 */
#include "Geometry/Curves/CutterContact.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Interpolation.h"
#include "Geometry/Curves/Segment.h"

namespace {

constexpr double kShareScale = 16777215.0;

uint32_t QuantiseShare(double share) {
  // The half rounds to the nearest step. The range is checked before the cast, because converting
  // an out-of-range value or NaN to an integer is undefined.
  const double scaled = share * kShareScale + 0.5;
  if (!(scaled >= 0.0)) return 0;  // negative or not a number
  if (scaled >= kShareScale) return CCutterContact::kShareMask;
  return static_cast<uint32_t>(scaled);
}

// A horizontal length along the azimuth direction, with its height.
CVector3d AlongAzimuth(const CVector2d& d, double radial, double height) {
  const double length = std::sqrt(d.Dot(d));
  if (length == 0.0) return {0.0, 0.0, height};
  // The azimuth direction lies on the unit diamond, so its length has to be divided out: at 45
  // degrees it is (0.5, 0.5), about 0.707 long.
  const CVector2d h = d * (radial / length);
  return {h.x, h.y, height};
}

// The unit normal from a (radial, vertical) pair.
CVector3f NormalFromPair(const CVector2d& d, double radial, double vertical) {
  const double n = std::sqrt(radial * radial + vertical * vertical);
  if (n == 0.0) return {0.0f, 0.0f, 1.0f};
  const CVector3d v = AlongAzimuth(d, radial / n, vertical / n);
  return ToVector3f(v);
}

CVector2d ProfilePointAt(const CCutterShape& cutter, int k) {
  if (cutter.profileTable.empty()) return {};
  return cutter.profileTable[std::min<size_t>(static_cast<size_t>(k), cutter.profileTable.size() - 1)];
}

}  // namespace

CVector2d CCutterContact::AzimuthDirection() const {
  const double a = azimuth;
  // Checked before the conversion to int; NaN fails as well. Values from 4 up to 5 wrap onto the
  // first quadrant.
  if (!(a >= 0.0 && a < 5.0)) return {0.0, 0.0};
  const int i = static_cast<int>(a);
  const double u = a - i;
  switch (i) {
    case 0:
    case 4: return {1.0 - u, u};
    case 1: return {-u, 1.0 - u};
    case 2: return {u - 1.0, -u};
    case 3: return {u, u - 1.0};
    default: return {0.0, 0.0};
  }
}

void CCutterContact::Encode(const CVector3d& offset, const CVector3d& normal, int segment, bool slope,
                            const CCutterShape& cutter) {
  float angle = static_cast<float>(CVector2d(offset.x, offset.y).DiamondAngle());
  if (angle >= 4.0f) angle = 0.0f;  // rounding to float can reach a full turn
  azimuth = angle;
  const double horizontal = std::sqrt(offset.x * offset.x + offset.y * offset.y);
  const int points = static_cast<int>(cutter.profileTable.size());
  double share = 0.0;
  if (slope) {
    const double s = std::sqrt(normal.x * normal.x + normal.y * normal.y);
    // Normal recovers the pair from the share alone: a normal of 0.6 across and 0.8 up gives 0.6 /
    // 1.4 = 0.429, and (-0.429, 0.571) scales back to (-0.6, 0.8).
    share = s / (s + normal.z);
  } else if (segment == 0) {
    share = horizontal / cutter.radius;
  } else if (segment > 0 && segment < points) {
    const CVector2d& a = cutter.profileTable[segment - 1];
    const CVector2d& b = cutter.profileTable[segment];
    share = CSegment2d(a, b).ProjectParameter({horizontal, offset.z});
  }
  // The tag fills bits 24 to 30, and the share cannot carry into it. Segment 3 with slope gives 7.
  const uint32_t tag = static_cast<uint32_t>(std::clamp(2 * segment + (slope ? 1 : 0), 0, 127));
  code = QuantiseShare(share) + (tag << 24);
}

CVector3d CCutterContact::Offset(const CCutterShape& cutter) const {
  const double share = Share();
  const int k = Segment();
  const CVector2d d = AzimuthDirection();
  const int points = static_cast<int>(cutter.profileTable.size());
  auto atPoint = [&](int index) {
    const CVector2d p = ProfilePointAt(cutter, index);
    return AlongAzimuth(d, p.x, p.y);
  };
  if (k == 0 && !Slope()) return AlongAzimuth(d, share * cutter.radius, 0.0);
  if (k == 0) {
    if (cutter.kind == CCutterShape::Flat) return atPoint(0);
    // The contact lies one corner radius from the corner's centre, against the normal (-share, 1 -
    // share) / w. Share 0 gives the flat's edge at height 0, share 1 the full radius at the
    // corner's height.
    const double w = std::sqrt(share * share + (share - 1.0) * (share - 1.0));
    const double rc = cutter.cornerRadius;
    return AlongAzimuth(d, share * rc / w + cutter.flatRadius, rc * ((share - 1.0) / w + 1.0));
  }
  if (Slope() || k >= points) return atPoint(k);
  const CVector2d& a = cutter.profileTable[k - 1];
  const CVector2d& b = cutter.profileTable[k];
  return AlongAzimuth(d, LerpScalar(share, a.x, b.x), LerpScalar(share, a.y, b.y));
}

CVector3f CCutterContact::Normal(const CCutterShape& cutter) const {
  const double share = Share();
  const int k = Segment();
  const CVector2d d = AzimuthDirection();
  if (Slope()) return NormalFromPair(d, -share, 1.0 - share);
  if (k > 0) {
    const int points = static_cast<int>(cutter.profileTable.size());
    if (k >= points) return NormalFromPair(d, -1.0, 0.0);
    const CVector2d& a = cutter.profileTable[k - 1];
    const CVector2d& b = cutter.profileTable[k];
    // The segment's direction turned a quarter, so that the normal of a rising segment leans
    // towards the axis.
    return NormalFromPair(d, -(b.y - a.y), b.x - a.x);
  }
  if (cutter.bulgeDepth == 0.0) return {0.0f, 0.0f, 1.0f};
  // The normal of the bulge's ellipsoid, whose height falls by bulgeFactor * sqrt(bulgeRadius^2 -
  // rho^2) from its centre.
  const double rho = share * cutter.radius;
  const double rise = cutter.bulgeRadius * cutter.bulgeRadius - rho * rho;
  return NormalFromPair(d, -rho * cutter.bulgeFactor, rise < 0.0 ? 0.0 : std::sqrt(rise));
}

CVector3f CCutterContact::NormalWithoutCutter() const {
  if ((code & (0x7Fu << 24)) == 0) return {0.0f, 0.0f, 1.0f};
  const double share = Share();
  if (Slope()) return NormalFromPair(AzimuthDirection(), -share, 1.0 - share);
  // The segment's slope is not in the code, so a profile segment counts as a vertical wall.
  return NormalFromPair(AzimuthDirection(), -1.0, 0.0);
}
