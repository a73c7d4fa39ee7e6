/*
 * Turns a plan's tool parameters into a profile and shape that can be drawn, and in holder-check
 * mode compares them with the tool that made the passes being edited. BuildFromPlan drives it all:
 * it reads the parameters, clamps them, builds the plan's profile and shape, clears the old
 * reference, looks for a new one and fits the view last, because the view must enclose both tools.
 * SetReference also works out the body length needed to clear the reference's holder. Draw only
 * reads what the last successful build left behind.
 */
#include "Plans/Tools/CutterPicture.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Database/Lists.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/ToolpathToolData.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/Toolpaths/CutterProfile.h"
#include "Machining/Toolpaths/CutterDisplayPicture.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kEditPassesToSurfaces = 5151;
constexpr std::int32_t kEditPassesToToolholder = 5209;

// Stops at the first value that cannot be evaluated, which leaves the input partly filled; the
// caller must then discard it. The shaft is read as a radius, but flute and shank as diameters.
bool ReadInput(EvaPlan& evaluator, CCutterPictureInput& input) {
  const std::pair<ParameterId, double*> reals[] = {
      {ParameterId::ToolShaftRadius, &input.shaftRadius},         {ParameterId::ToolCornerRadius, &input.cornerRadius},
      {ParameterId::ToolTaperAngle, &input.taperAngle},           {ParameterId::ToolFluteLength, &input.fluteLength},
      {ParameterId::ToolShankDiameter, &input.shankDiameter},     {ParameterId::FluteDiameter, &input.fluteDiameter},
      {ParameterId::ToolBodyLength, &input.bodyLength},           {ParameterId::ToolThicknessXY, &input.thicknessXY},
      {ParameterId::ToolThicknessZ, &input.thicknessZ},           {ParameterId::ToolHolderThickness, &input.holderThickness}};
  for (const auto& [id, value] : reals)
    if (!evaluator.GetParameter(id, *value)) return false;
  if (!evaluator.GetParameter(ParameterId::FluteBodyState, input.fluteBodyState)) return false;
  RealList holder;
  if (!evaluator.GetListParameter(ParameterId::ToolHolderDefinition, holder)) return false;
  input.holderDefinition = holder.Elements();
  return true;
}

}  // namespace

// For example {20, 10, -5, 5, 30} loses the unpaired 30, the diameter -5 becomes 0 and the height
// 5 is raised to 10, giving {20, 10, 0, 10}. Each height is compared with the clamped one before
// it, so one bad height cannot lower those after it.
std::vector<double> ClampHolderDefinition(const std::vector<double>& values) {
  std::vector<double> pairs(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2 * 2));
  double previousHeight = 0.0;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    // A diameter or height that is no number is as unusable as a negative or lower one.
    if (!(std::isfinite(pairs[i]) && pairs[i] >= 0.0)) pairs[i] = 0.0;
    // Written as a negated condition so that NaN and infinity take the same path as a height that
    // is too low.
    if (!(std::isfinite(pairs[i + 1]) && pairs[i + 1] >= previousHeight)) pairs[i + 1] = previousHeight;
    previousHeight = pairs[i + 1];
  }
  return pairs;
}

CCutterPictureValues ClampCutterPictureValues(const CCutterPictureInput& input) {
  CCutterPictureValues values;
  values.radius = std::max(input.shaftRadius, 0.0);
  values.bodyState = input.fluteBodyState;
  // With different thicknesses the radius changes by their difference and the body state is worked
  // out anew; with equal ones the plan's state is kept. For shaft radius 5, flute and shank
  // diameter 10, XY 0.5 and Z 0.2, d is 0.3, the radius 4.7 and the flute diameter 9.4. That is
  // narrower than the shank, so the state is 1; a wider flute gives -1, and one within 0.001 gives
  // 0.
  if (input.thicknessXY != input.thicknessZ) {
    const double d = input.thicknessXY - input.thicknessZ;
    values.radius = std::max(values.radius - d, 0.0);
    const double fluteDiameter = std::max(input.fluteDiameter - 2 * d, 0.0);
    if (std::fabs(fluteDiameter - input.shankDiameter) < 0.001)
      values.bodyState = 0;
    else
      values.bodyState = fluteDiameter > input.shankDiameter ? -1 : 1;
  }
  // Must follow the radius change above: the corner may not exceed the final radius, and
  // std::clamp needs an upper bound that is not below 0.
  values.cornerRadius = std::clamp(input.cornerRadius, 0.0, values.radius);
  values.taperAngle = std::clamp(input.taperAngle, 0.0, 90.0);
  // The height at which the corner arc meets the tapered flank. A corner radius of 2 with a taper
  // of 30 degrees gives 2 * (1 - cos 60°) = 1, and without taper the arc rises the full 2. The
  // flute is made at least this long and the body at least as long as the flute, so these clamps
  // depend on their order.
  const double cornerTop = values.taperAngle != 0.0
                               ? values.cornerRadius * (1 - std::cos(DegreesToRadians(90.0 - values.taperAngle)))
                               : values.cornerRadius;
  values.fluteLength = std::max(input.fluteLength, cornerTop);
  values.shankDiameter = std::max(input.shankDiameter, 0.0);
  values.bodyLength = std::max(input.bodyLength, values.fluteLength);
  // A negative thickness may shrink the tool by no more than its corner radius: -3 with a corner
  // of 2 becomes -2.
  values.drawThicknessXY = std::max(input.thicknessXY, -values.cornerRadius);
  values.holderThickness = std::max(input.holderThickness, 0.0);
  values.holderDefinition = ClampHolderDefinition(input.holderDefinition);
  return values;
}

// Drops the shape at the origin onto the reference holder's outline and reads the needed length
// from the height the query ends with.
double ComputeRequiredBodyLength(const CCutterShape& shape, const std::vector<double>& outline, double bodyLength,
                                 double clearance, double heightOffset, const std::vector<double>& ownHolderDefinition) {
  if (ownHolderDefinition.empty()) return 0.0;
  CDropCutterQuery query(0.0, 0.0, 0.0, shape);
  const auto point = [&](std::size_t i) {
    // The outline holds diameters and heights above the body's end, so the pair (40, 10) on a body
    // of 50 becomes the point x = 20, z = 60.
    return CVector3f(static_cast<float>(outline[i] / 2.0), 0.0f, static_cast<float>(outline[i + 1] + bodyLength));
  };
  // Each step needs two whole pairs. Adding 3 to the index, instead of subtracting it from the
  // unsigned size, keeps the test right for an outline with fewer than three values; a single pair
  // makes no segment and is not tested.
  for (std::size_t i = 0; i + 3 < outline.size(); i += 2) {
    const CVector3f p = point(i), q = point(i + 2);
    query.DropOnVertex(p, false, false);
    query.DropOnVertex(q, false, false);
    query.DropOnEdge(p, q, false);
  }
  const double f = query.z;
  // Clearance and offset count only when the query ends above 0. With a body of 50, clearance 1
  // and offset 0.2, a height of 3 gives 54.2, while 0 gives 50 and -2 gives 48.
  return f <= 0.0 ? f + bodyLength : f + bodyLength + clearance + heightOffset;
}

bool CCutterImageCtrl::BuildFromPlan() {
  CCutterPictureInput input;
  // Everything is read into a local first, so a failed read returns before any member has changed.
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
  // Cleared on every rebuild because BuildReference returns early in many cases, and an older
  // reference would otherwise remain on show.
  referenceProfile_.clear();
  referenceShape_ = CCutterShape();
  referenceShown_ = false;
  requiredBodyLength_ = 0.0;
  if (holderCheck_) BuildReference();
  FitView();
  return true;
}

// Finds the tool data stored with the relevant passes and hands it to SetReference. Every early
// return leaves the picture without a reference, which is a normal outcome and not an error.
void CCutterImageCtrl::BuildReference() {
  bool enabled = false;
  if (!evaluator_->HasParameter(ParameterId::ShaftProfileEnable) ||
      !evaluator_->GetParameter(ParameterId::ShaftProfileEnable, enabled) || !enabled)
    return;
  CEntityDatabase* database = evaluator_->GetDatabase();
  const CPlanBase& plan = evaluator_->Plan();
  CEntityKey passes;
  const std::int32_t stored = plan.GetStoredType();
  if ((stored == kEditPassesToSurfaces || stored == kEditPassesToToolholder) && plan.Outputs().empty()) {
    // A new edit has no passes of its own yet: the passes it is about to edit were made with the reference.
    CEntityKey source;
    // The source passes come from the evaluated parameter where there is one, otherwise from the
    // plan's stored input link.
    if (evaluator_->HasParameter(ParameterId::MachiningPassesIn)) {
      if (!evaluator_->GetParameter(ParameterId::MachiningPassesIn, source)) return;
    } else {
      source = plan.GetInputKey(ParameterId::MachiningPassesIn);
    }
    if (source.IsNull()) return;
    const CEntityHolderR<CPlanBase> sourcePlan(database, source, true);
    if (sourcePlan.get()) passes = sourcePlan->GetOutputKeyAt(0);
  } else {
    // An edit plan that already has outputs also comes here and takes the tool from its own first
    // output, provided its type has one of these roles.
    const int role = GetEntityTypeRole(plan.GetPlanType());
    if (role == 6 || role == 7 || role == 8) passes = plan.GetOutputKeyAt(0);
  }
  if (passes.IsNull()) return;
  const CEntityHolderR<CEntityBase> entity(database, passes, true);
  // A cast from a null pointer gives null, so the test below covers a failed open as well as an
  // entity of another kind.
  const auto* collection = dynamic_cast<const CTessBoundaryCollection*>(entity.get());
  if (!collection || !collection->toolData.HasKind() || collection->toolData.IsUnset()) return;
  SetReference(collection->toolData);
}

void CCutterImageCtrl::SetReference(const CToolpathToolData& tool) {
  // The stored record carries the flute-body state in its shank-step word and its taper as stored.
  const std::int32_t bodyState = tool.shankStep;
  std::int32_t cuttingSegments = 0;
  BuildCutterProfile(referenceProfile_, cuttingSegments, tool.shaftRadius, tool.cornerRadius, tool.taperAngle,
                     tool.fluteLength, tool.shankDiameter / 2.0, bodyState, tool.bodyLength, tool.shaftProfile);
  referenceShape_ = CCutterShape::ConstructWithProfile(tool.shaftRadius, tool.cornerRadius, referenceProfile_,
                                                       cuttingSegments, bodyState);

  // The same tool under the plan's own holder, grown by the clearance, against the reference's holder.
  RealList ownHolder;
  for (double value : values_.holderDefinition) ownHolder.Add(value);
  std::vector<CutterProfileSegment> ownProfile;
  std::int32_t ownSegments = 0;
  BuildCutterProfile(ownProfile, ownSegments, tool.shaftRadius, tool.cornerRadius, tool.taperAngle, tool.fluteLength,
                     tool.shankDiameter / 2.0, bodyState, tool.bodyLength, ownHolder);
  // When the stored tool has a flute-body state, only the difference between the two holder
  // thicknesses is applied: 3 in the plan and 1 in the tool leave 2. The result is negative when
  // the tool's thickness is the larger.
  const double clearance =
      tool.fluteBodyState.IsEmpty() ? values_.holderThickness : values_.holderThickness - tool.holderThickness;
  const CCutterShape grown = CCutterShape::ConstructOffset(
      CCutterShape::ConstructProfileOnly(ownProfile, ownSegments, bodyState), clearance, 0.0, 0.0);
  requiredBodyLength_ = ComputeRequiredBodyLength(grown, tool.shaftProfile.Elements(), tool.bodyLength, clearance,
                                                  tool.thicknessZ, values_.holderDefinition);
  // Set after the profile and the length are ready, since FitView, Draw and BodyTooShort use them
  // only when this flag is true.
  referenceShown_ = true;
}

// Chooses the largest zoom at which both width and height fit with 5 percent to spare. A largest
// radius of 10 and heights from 0 to 80 in a window of 210 by 168 allow 210 / 21 = 10 across and
// 168 / 84 = 2 up, so the zoom is 2. Call it again after a change of window size, which does not
// update the zoom by itself.
void CCutterImageCtrl::FitView() {
  double largestRadius = 0.0;
  for (const CutterProfileSegment& segment : profile_) largestRadius = std::max(largestRadius, segment.end.x);
  viewBottom_ = 0.0;
  viewTop_ = profile_.empty() ? 0.0 : profile_.back().end.y;
  if (referenceShown_ && !referenceProfile_.empty()) {
    for (const CutterProfileSegment& segment : referenceProfile_) largestRadius = std::max(largestRadius, segment.end.x);
    viewBottom_ = std::min(viewBottom_, referenceProfile_.front().end.y);
    viewTop_ = std::max(viewTop_, referenceProfile_.back().end.y);
  }
  viewWidth_ = 2.0 * largestRadius;
  // A tool without height gets a view as tall as it is wide; if the width is 0 too, the tests
  // below use 1 instead of dividing by zero.
  if (viewTop_ == 0.0) viewTop_ = viewWidth_;
  const double heightRange = viewTop_ - viewBottom_;
  const double across = viewWidth_ == 0.0 ? 1.0 : windowWidth_ / (1.05 * viewWidth_);
  const double up = heightRange == 0.0 ? 1.0 : windowHeight_ / (1.05 * heightRange);
  zoom_ = static_cast<float>(std::min(across, up));
}

void CCutterImageCtrl::Draw(CGLDrawContext& context) const {
  if (profile_.empty()) return;
  CutterPictureView view;
  // One unit of room at each end keeps the tool's end faces inside the visible heights.
  view.visibleHeights = CInterval(viewBottom_ - 1.0, viewTop_ + 1.0);
  view.colourHeight1 = values_.fluteLength;
  view.colourHeight2 = values_.bodyLength;
  constexpr int kBands = 64, kSegments = 48;
  DrawCutterShaded(context, shape_, profile_, 1.0, kBands, kSegments, view, true, true, true);
  if (!referenceShown_) return;
  // Drawing order decides what is seen: the reference's outline over the plan's tool.
  const int colour = BodyTooShort() ? kWarningColour : kReferenceColour;
  // The profile describes one half as radius and height, so it is drawn twice, the second time
  // with x mirrored. The first segment of each side starts a new line and the later ones continue
  // it; ending the primitive after each side keeps the two halves from being joined by a stray
  // line.
  for (const double side : {1.0, -1.0}) {
    bool continues = false;
    for (const CutterProfileSegment& segment : referenceProfile_) {
      const CVector3f start(static_cast<float>(side * segment.start.x), 0.0f, static_cast<float>(segment.start.y));
      const CVector3f end(static_cast<float>(side * segment.end.x), 0.0f, static_cast<float>(segment.end.y));
      context.DrawLineSegment(start, end, continues, colour);
      continues = true;
    }
    context.EndPrimitive();
  }
}
