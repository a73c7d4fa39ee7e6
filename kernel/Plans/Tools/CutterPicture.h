#pragma once
// The picture of a plan's tool on its tool page: the tool values brought into a shape the machining code can
// build (clamped, never reported), the cutter's profile and shape as the machining code builds them, and the
// box and zoom that fit them into the picture. Drawing is the host's.

#include <cstdint>
#include <vector>

#include "Geometry/Curves/CutterShape.h"

class EvaPlan;

// The tool parameters the picture reads.
struct CCutterPictureInput {
  double shaftRadius = 0;
  double cornerRadius = 0;
  double taperAngle = 0;  // degrees
  double fluteLength = 0;
  double shankDiameter = 0;
  double fluteDiameter = 0;
  double bodyLength = 0;
  double thicknessXY = 0;
  double thicknessZ = 0;
  double holderThickness = 0;
  std::int32_t fluteBodyState = 0;
  std::vector<double> holderDefinition;  // (diameter, height) pairs
};

// The same values after clamping.
struct CCutterPictureValues {
  double radius = 0;
  double cornerRadius = 0;
  double taperAngle = 0;  // degrees, 0 to 90
  double fluteLength = 0;
  double shankDiameter = 0;
  double bodyLength = 0;
  double drawThicknessXY = 0;
  double holderThickness = 0;
  std::int32_t bodyState = 0;
  std::vector<double> holderDefinition;
};

CCutterPictureValues ClampCutterPictureValues(const CCutterPictureInput& input);

// The holder pairs as they can be drawn: an odd last value dropped, a negative or undefined diameter 0, and
// every height at least the one before it (the first at least 0), an undefined one taking that height.
std::vector<double> ClampHolderDefinition(const std::vector<double>& values);

// The length the tool's body needs so that `shape`, its own holder included, clears the reference holder
// `outline` ((diameter, height) pairs above the reference body length `bodyLength`); 0 without an own holder.
double ComputeRequiredBodyLength(const CCutterShape& shape, const std::vector<double>& outline, double bodyLength,
                                 double clearance, double heightOffset, const std::vector<double>& ownHolderDefinition);

class CCutterImageCtrl {
public:
  CCutterImageCtrl(EvaPlan* evaluator, bool holderCheck) : evaluator_(evaluator), holderCheck_(holderCheck) {}

  // Reads the plan's tool and rebuilds profile, shape and view; false, with the picture as it was, when a
  // value cannot be evaluated.
  bool BuildFromPlan();
  // The picture's size in model units, from which the zoom is taken.
  void SetWindowSize(double width, double height) {
    windowWidth_ = width;
    windowHeight_ = height;
  }

  const CCutterPictureValues& Values() const { return values_; }
  const std::vector<CutterProfileSegment>& Profile() const { return profile_; }
  const CCutterShape& Shape() const { return shape_; }
  double ViewWidth() const { return viewWidth_; }
  double ViewBottom() const { return viewBottom_; }
  double ViewTop() const { return viewTop_; }
  float Zoom() const { return zoom_; }
  // The reference tool of the passes being edited is not drawn: only the plan's own tool.
  bool ReferenceShown() const { return false; }
  double RequiredBodyLength() const { return 0.0; }
  bool HolderCheck() const { return holderCheck_; }

private:
  EvaPlan* evaluator_;
  bool holderCheck_;
  CCutterPictureValues values_;
  std::vector<CutterProfileSegment> profile_;
  CCutterShape shape_;
  double windowWidth_ = 1;
  double windowHeight_ = 1;
  double viewWidth_ = 0;
  double viewBottom_ = 0;
  double viewTop_ = 0;
  float zoom_ = 1;
};
