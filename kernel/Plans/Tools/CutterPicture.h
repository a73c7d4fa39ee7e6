#pragma once
// The picture of a plan's tool on its tool page: the tool values brought into a shape the machining code can
// build (clamped, never reported), the cutter's profile and shape as the machining code builds them, and the
// box and zoom that fit them into the picture. In holder-check mode (editing passes to the tool holder) also the
// tool of the passes being edited and the body length the plan's tool needs to reach past that tool's holder.

#include <cstdint>
#include <vector>

#include "Geometry/Curves/CutterShape.h"

class CGLDrawContext;
class EvaPlan;
struct CToolpathToolData;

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
  bool ReferenceShown() const { return referenceShown_; }
  double RequiredBodyLength() const { return requiredBodyLength_; }
  const std::vector<CutterProfileSegment>& ReferenceProfile() const { return referenceProfile_; }
  // The reference is drawn in the warning colour when the plan's body is too short to reach past its holder.
  bool BodyTooShort() const { return referenceShown_ && requiredBodyLength_ > values_.bodyLength; }
  bool HolderCheck() const { return holderCheck_; }
  EvaPlan* Evaluator() const { return evaluator_; }

  // The plan's tool as a shaded solid, then the reference's outline on both sides of the axis.
  void Draw(CGLDrawContext& context) const;

  // Colour entries of the drawing: the reference's outline, and the same when the body is too short.
  static constexpr int kReferenceColour = 0;
  static constexpr int kWarningColour = 6;

private:
  void BuildReference();
  void SetReference(const CToolpathToolData& tool);
  void FitView();

  EvaPlan* evaluator_;
  bool holderCheck_;
  CCutterPictureValues values_;
  std::vector<CutterProfileSegment> profile_;
  CCutterShape shape_;
  std::vector<CutterProfileSegment> referenceProfile_;
  CCutterShape referenceShape_;
  bool referenceShown_ = false;
  double requiredBodyLength_ = 0.0;
  double windowWidth_ = 1;
  double windowHeight_ = 1;
  double viewWidth_ = 0;
  double viewBottom_ = 0;
  double viewTop_ = 0;
  float zoom_ = 1;
};
