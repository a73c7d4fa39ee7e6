#pragma once
// The shape of a milling cutter as contact decoding and step criteria read it. Heights are measured up from
// the tool tip; profile points run from the tip upwards.

#include <cstdint>
#include <vector>

struct CProfilePoint {
  double radius = 0.0;
  double height = 0.0;
};

struct CCutterShape {
  enum Kind : int32_t { Flat = 1, CornerRadiused = 2, Ball = 3, ProfileDefined = 4 };

  double radius = 0.0;        // R
  double cornerRadius = 0.0;  // rc
  int32_t kind = Flat;
  double flatRadius = 0.0;    // R - rc
  std::vector<CProfilePoint> profile;  // point k-1 to point k is profile segment k
  int32_t profileKind = 0;    // 0 for a plain cutter
  // A curved bottom: domeHeight 0 means flat.
  double domeHeight = 0.0;
  double domeRadius = 0.0;
  double domeFactor = 0.0;
};
