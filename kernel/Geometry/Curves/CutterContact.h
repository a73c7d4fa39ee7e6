#pragma once
// Where a cutter touches the part, packed into a float azimuth and one code word stored with each tool
// position: bits 0-23 a position share (0..0xFFFFFF read as share / 0xFFFFFF), bit 24 the slope flag, bits
// 25-30 the profile segment. Segment 0 is the flat bottom (share = radial distance / R) or, with the slope
// flag, the corner radius (share = slope share of the surface normal); segment k > 0 is profile segment k
// (share = parameter along it) or, with the slope flag, profile point k.

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"

struct CCutterContact {
  float azimuth = 0.0f;  // diamond angle of the contact's horizontal offset from the tool axis, in [0, 4)
  uint32_t code = 0;

  static constexpr uint32_t kShareMask = 0xFFFFFF;
  static constexpr uint32_t kSlopeBit = 1u << 24;

  void Encode(const CVector3d& offset, const CVector3d& normal, int segment, bool slope, const CCutterShape& cutter);
  void SetUndefined() { code |= 0x1FFFFFF; }
  bool IsUndefined() const { return (code & 0x1FFFFFF) == 0x1FFFFFF; }
  int Segment() const { return static_cast<int>((code >> 25) & 63); }
  bool Slope() const { return (code & kSlopeBit) != 0; }
  double Share() const { return (code & kShareMask) / 16777215.0; }

  // From the tool tip to the contact point.
  CVector3d Offset(const CCutterShape& cutter) const;
  // The unit surface normal at the contact.
  CVector3f Normal(const CCutterShape& cutter) const;
  // The normal from the azimuth and the code alone, for when the cutter is not at hand.
  CVector3f NormalWithoutCutter() const;
  // The horizontal direction of the azimuth on the unit diamond (not of unit length).
  CVector2d AzimuthDirection() const;
};

struct CToolPosition {
  double x = 0.0, y = 0.0, z = 0.0;
  CCutterContact contact;
};
