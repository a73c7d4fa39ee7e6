#include "Plans/Tools/CutterPicture.h"

#include <algorithm>
#include <cmath>

#include "Database/Lists.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/Toolpaths/CutterProfile.h"
#include "Plans/Framework/EvaPlan.h"
#include "Runtime/NumericHelpers.h"

namespace {

constexpr std::int32_t kShaftRadius = 6846;
constexpr std::int32_t kCornerRadius = 6845;
constexpr std::int32_t kTaperAngle = 6995;
constexpr std::int32_t kFluteLength = 7000;
constexpr std::int32_t kShankDiameter = 7274;
constexpr std::int32_t kFluteDiameter = 7386;
constexpr std::int32_t kBodyLength = 6996;
constexpr std::int32_t kThicknessXY = 7457;
constexpr std::int32_t kThicknessZ = 7456;
constexpr std::int32_t kHolderThickness = 6998;
constexpr std::int32_t kFluteBodyState = 7387;
constexpr std::int32_t kHolderDefinition = 6968;

bool ReadInput(EvaPlan& evaluator, CCutterPictureInput& input) {
  const std::pair<std::int32_t, double*> reals[] = {
      {kShaftRadius, &input.shaftRadius},         {kCornerRadius, &input.cornerRadius},
      {kTaperAngle, &input.taperAngle},           {kFluteLength, &input.fluteLength},
      {kShankDiameter, &input.shankDiameter},     {kFluteDiameter, &input.fluteDiameter},
      {kBodyLength, &input.bodyLength},           {kThicknessXY, &input.thicknessXY},
      {kThicknessZ, &input.thicknessZ},           {kHolderThickness, &input.holderThickness}};
  for (const auto& [id, value] : reals)
    if (!evaluator.GetParameter(id, *value)) return false;
  if (!evaluator.GetParameter(kFluteBodyState, input.fluteBodyState)) return false;
  RealList holder;
  if (!evaluator.GetListParameter(kHolderDefinition, holder)) return false;
  input.holderDefinition = holder.Elements();
  return true;
}

}  // namespace

std::vector<double> ClampHolderDefinition(const std::vector<double>& values) {
  std::vector<double> pairs(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2 * 2));
  double previousHeight = 0.0;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    // A diameter or height that is no number is as unusable as a negative or lower one.
    if (!(std::isfinite(pairs[i]) && pairs[i] >= 0.0)) pairs[i] = 0.0;
    if (!(std::isfinite(pairs[i + 1]) && pairs[i + 1] >= previousHeight)) pairs[i + 1] = previousHeight;
    previousHeight = pairs[i + 1];
  }
  return pairs;
}

CCutterPictureValues ClampCutterPictureValues(const CCutterPictureInput& input) {
  CCutterPictureValues values;
  values.radius = std::max(input.shaftRadius, 0.0);
  values.bodyState = input.fluteBodyState;
  if (input.thicknessXY != input.thicknessZ) {
    const double d = input.thicknessXY - input.thicknessZ;
    values.radius = std::max(values.radius - d, 0.0);
    const double fluteDiameter = std::max(input.fluteDiameter - 2 * d, 0.0);
    if (std::fabs(fluteDiameter - input.shankDiameter) < 0.001)
      values.bodyState = 0;
    else
      values.bodyState = fluteDiameter > input.shankDiameter ? -1 : 1;
  }
  values.cornerRadius = std::clamp(input.cornerRadius, 0.0, values.radius);
  values.taperAngle = std::clamp(input.taperAngle, 0.0, 90.0);
  const double cornerTop = values.taperAngle != 0.0
                               ? values.cornerRadius * (1 - std::cos(DegreesToRadians(90.0 - values.taperAngle)))
                               : values.cornerRadius;
  values.fluteLength = std::max(input.fluteLength, cornerTop);
  values.shankDiameter = std::max(input.shankDiameter, 0.0);
  values.bodyLength = std::max(input.bodyLength, values.fluteLength);
  values.drawThicknessXY = std::max(input.thicknessXY, -values.cornerRadius);
  values.holderThickness = std::max(input.holderThickness, 0.0);
  values.holderDefinition = ClampHolderDefinition(input.holderDefinition);
  return values;
}

double ComputeRequiredBodyLength(const CCutterShape& shape, const std::vector<double>& outline, double bodyLength,
                                 double clearance, double heightOffset, const std::vector<double>& ownHolderDefinition) {
  if (ownHolderDefinition.empty()) return 0.0;
  CDropCutterQuery query(0.0, 0.0, 0.0, shape);
  const auto point = [&](std::size_t i) {
    return CVector3f(static_cast<float>(outline[i] / 2.0), 0.0f, static_cast<float>(outline[i + 1] + bodyLength));
  };
  for (std::size_t i = 0; i + 3 < outline.size(); i += 2) {
    const CVector3f p = point(i), q = point(i + 2);
    query.DropOnVertex(p, false, false);
    query.DropOnVertex(q, false, false);
    query.DropOnEdge(p, q, false);
  }
  const double f = query.z;
  return f <= 0.0 ? f + bodyLength : f + bodyLength + clearance + heightOffset;
}

bool CCutterImageCtrl::BuildFromPlan() {
  CCutterPictureInput input;
  if (!evaluator_ || !ReadInput(*evaluator_, input)) return false;
  values_ = ClampCutterPictureValues(input);
  RealList holder;
  for (double value : values_.holderDefinition) holder.Add(value);
  profile_.clear();
  std::int32_t cuttingSegments = 0;
  BuildCutterProfile(profile_, cuttingSegments, values_.radius, values_.cornerRadius, DegreesToRadians(values_.taperAngle),
                     values_.fluteLength, values_.shankDiameter / 2.0, values_.bodyState, values_.bodyLength, holder);
  shape_ = CCutterShape::ConstructWithProfile(values_.radius, values_.cornerRadius, profile_, cuttingSegments,
                                              values_.bodyState);
  double largestRadius = 0.0;
  for (const CutterProfileSegment& segment : profile_) largestRadius = std::max(largestRadius, segment.end.x);
  viewBottom_ = 0.0;
  viewTop_ = profile_.empty() ? 0.0 : profile_.back().end.y;
  viewWidth_ = 2.0 * largestRadius;
  if (viewTop_ == 0.0) viewTop_ = viewWidth_;
  const double heightRange = viewTop_ - viewBottom_;
  const double across = viewWidth_ == 0.0 ? 1.0 : windowWidth_ / (1.05 * viewWidth_);
  const double up = heightRange == 0.0 ? 1.0 : windowHeight_ / (1.05 * heightRange);
  zoom_ = static_cast<float>(std::min(across, up));
  return true;
}
