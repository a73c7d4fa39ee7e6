#pragma once
// The thinning of the outlines a weave traces, from a plan's tolerances with its angles in degrees.

#include <cmath>
#include <numbers>

#include "Machining/Toolpaths/ToolpathBuilder.h"

struct WeaveThinningSettings {
  double curveTolerance = 0.0;  // 0: no thinning
  bool arcs = false;
  double angleDegrees = 0.0;
  double segmentLengthMin = 0.0;
  double segmentLengthMax = -1.0;
  bool straightLines = false;
  double straightLineDegrees = 0.0;
};

inline ToolpathBuilderParameters WeaveThinning(const WeaveThinningSettings& s) {
  const auto cosine = [](double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); };
  ToolpathBuilderParameters p;
  p.thinningMode = s.curveTolerance == 0.0 ? 0 : s.arcs ? 2 : 1;
  p.thinCurveTolerance = s.curveTolerance;
  p.cosAngleTolerance = cosine(s.angleDegrees);
  p.thinSegmentLengthMin = s.segmentLengthMin;
  p.segmentLengthMax = s.segmentLengthMax;
  p.straightLineEnable = s.straightLines ? 1 : 0;
  p.cosStraightLineAngle = cosine(s.straightLineDegrees);
  return p;
}
