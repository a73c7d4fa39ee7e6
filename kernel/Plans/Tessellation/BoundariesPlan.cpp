/*
 * Declares the parameters of the boundary plans, their archive records and their output. Most
 * defaults and checks are expression texts that name other parameters, so renaming or removing one
 * affects the others that mention it. CBoundariesPlan supplies the tool and rotation parameters,
 * and CBoundingBoxPlan builds a box from the extents of its surfaces on top of them. Records nest,
 * with each class writing its version ahead of its base's data.
 */
#include "Plans/Tessellation/BoundariesPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/TessBoundaryCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kLength = QuantityKind::Length;
constexpr std::int32_t kAngle = QuantityKind::Angle;
const char16_t* const kRotationRange = u"DDV_MinMaxReal(%1, -360.0, 360.0)";
// A shaft radius of 0 passes at once. Otherwise the limit is minus the shaft radius, which leaves
// room for negative thicknesses.
const char16_t* const kThicknessCheck = u"(ToolShaftRadius() == 0) || DDV_MinDistanceEx(%1, -ToolShaftRadius())";

// Builds the expression that picks one of the three angles GetABCRotation returns; any index other
// than 0 or 1 picks the third.
CString ToolRotationDefault(int index) {
  return u"GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
         u"DisplayGlobalRotation()), " +
         CString(index == 0 ? u"0" : index == 1 ? u"1" : u"2") + u")";
}

}  // namespace

CBoundariesPlan::CBoundariesPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::BoundariesIn, PlanLinkKind::Reference);
  DeclareToolParameters();
  DeclareRotationParameters();
}

// For derived plan types: it declares the tool parameters only. The derived constructor adds its
// own inputs and, where it needs them, the rotation parameters.
CBoundariesPlan::CBoundariesPlan(std::int32_t planType) : CPlanBase(planType) { DeclareToolParameters(); }

void CBoundariesPlan::DeclareToolParameters() {
  AddRealParameter(ParameterId::ToolCutterDiameter, kLength, 0, u"DDV_MinDistance(%1, 0)");
  AddRealExpressionParameter(ParameterId::ToolCutterDiameterAdjusted, kLength, u"ToolCutterDiameter()",
                             u"DDV_MinDistance(%1, 0)");
  AddRealParameter(ParameterId::ToolCornerRadius, kLength, 0, u"DDV_MinDistance(%1, 0)");
  AddRealParameter(ParameterId::ToolTaperAngle, kAngle, 0, u"DDV_MinMaxReal(%1, 0, 90)");
  // Half the flat width under the cutter, with a small tolerance. Diameter 10 with corner radius 5
  // gives 0 and counts as ball nosed; corner radius 1 gives 4 and does not.
  AddExpressionParameter(ParameterId::ToolIsBallNosed, CMacroType::Bool, QuantityKind::None,
                         u"(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2)) / 2 < 0.001");
  // Without taper the added term vanishes, so diameter 10 gives a radius of 5. A taper widens the
  // shaft beyond half the diameter in proportion to the corner radius.
  AddRealExpressionParameter(
      ParameterId::ToolShaftRadius, kLength,
      u"ToolIsBallNosed() ? ToolCornerRadius() : ToolCutterDiameterAdjusted() / 2.0 + ToolCornerRadius() * "
      u"(tan(ToolTaperAngle()) * (1.0 - sin(ToolTaperAngle())) + (1.0 - cos(ToolTaperAngle())))",
      u"DDV_MinDistance(%1, ToolCornerRadius())");
  // The lower limit is the height at which the corner arc ends. Corner radius 2 with a taper of 30
  // gives 2 - 2 * cos(60) = 1; without taper it is the full corner radius.
  AddRealExpressionParameter(ParameterId::ToolFluteLength, kLength, u"ToolCornerRadius()",
                             u"DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - "
                             u"ToolCornerRadius() * cos(90.0 - ToolTaperAngle())))");
  // The width where the corner ends plus what the taper adds over the rest of the flute, doubled.
  // Diameter 10, corner radius 1 and no taper give 2 * (1 + 4) = 10.
  AddRealExpressionParameter(ParameterId::ToolShankDiameter, kLength,
                             u"2 * ((ToolCornerRadius() * cos(ToolTaperAngle()) + ToolFlatRadius()) + (ToolFluteLength() "
                             u"- (ToolCornerRadius() * (1 - sin(ToolTaperAngle())))) * tan(ToolTaperAngle()))",
                             u"DDV_MinDistance(%1, 0)");
  AddRealExpressionParameter(ParameterId::ToolBodyLength, kLength, u"ToolFluteLength()",
                             u"DDV_MinDistance(%1, ToolFluteLength())");
  AddRealParameter(ParameterId::ToolThickness, kLength, 0, kThicknessCheck);
  // The defaults form a chain: XY follows the general thickness and Z follows XY. A thickness of
  // 0.5 alone sets both, while an XY of 0.3 carries over to Z as well.
  AddRealExpressionParameter(ParameterId::ToolThicknessXY, kLength, u"ToolThickness()", kThicknessCheck);
  AddRealExpressionParameter(ParameterId::ToolThicknessZ, kLength, u"ToolThicknessXY()", kThicknessCheck);
  AddRealExpressionParameter(ParameterId::ToolFlatRadius, kLength,
                             u"ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()",
                             u"DDV_MinDistance(%1, 0.0)");
  AddParameter(ParameterId::ToolHolderDefinition, CMacroType(CMacroType::Real, 0), kLength, u"[r: ]",
               u"DDV_ToolHolderDefinition(%1)", u"true", 0);
  AddRealParameter(ParameterId::ToolHolderThickness, kLength, 1, u"DDV_MinDistance(%1, 0)");
}

void CBoundariesPlan::DeclareRotationParameters() {
  AddRealParameter(ParameterId::DisplayARotation, kAngle, 0, kRotationRange);
  AddRealParameter(ParameterId::DisplayBRotation, kAngle, 0, kRotationRange);
  AddRealParameter(ParameterId::DisplayCRotation, kAngle, 0, kRotationRange);
  AddBoolParameter(ParameterId::DisplayGlobalRotation, false);
  AddStringParameter(ParameterId::PreferredRotationModel, CString());
  // By default the tool axes follow the display rotation, one component each, so the display
  // parameters above feed all three.
  AddRealExpressionParameter(ParameterId::ToolARotation, kAngle, ToolRotationDefault(0), kRotationRange);
  AddRealExpressionParameter(ParameterId::ToolBRotation, kAngle, ToolRotationDefault(1), kRotationRange);
  AddRealExpressionParameter(ParameterId::ToolCRotation, kAngle, ToolRotationDefault(2), kRotationRange);
}

// Kept apart from the virtual Write so that a derived class can put its own version in front and
// then add this record.
void CBoundariesPlan::WriteBoundariesRecord(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CBoundariesPlan::ReadBoundariesRecord(EntityArchive& archive) {
  // Any other version throws before base data is read.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

void CBoundariesPlan::Write(EntityArchive& archive) const { WriteBoundariesRecord(archive); }
void CBoundariesPlan::Read(EntityArchive& archive) { ReadBoundariesRecord(archive); }

bool CBoundariesPlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  // The plain plan makes no collection: it publishes the entity given as its input. Other types
  // get a new collection, editable for one type number and ordinary for the rest.
  if (GetTypeNumber() == kTypeNumber)
    return AddExistingOutput(ParameterId::Boundaries, GetInputKey(ParameterId::BoundariesIn));
  const std::int32_t collectionType =
      GetTypeNumber() == kEditableTypeNumber ? CollectionType::EditableBoundary : CollectionType::Boundary;
  // A collection that cannot be made leaves the plan without its output: that is reported, not hidden.
  return AddOutput(ParameterId::Boundaries, collectionType);
}

CBoundingBoxPlan::CBoundingBoxPlan() : CBoundariesPlan(kTypeNumber) {
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency);
  // The base constructor used here leaves these out, and the extents expression below needs the
  // three tool angles.
  DeclareRotationParameters();
  // The extents are measured in the tool's orientation. Item 0 serves as the low corner and item 1
  // as the high corner in the expressions that follow.
  AddParameter(ParameterId::Extents, CMacroType(CMacroType::Point, 0), QuantityKind::None,
               u"GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), ToolBRotation(), ToolCRotation())",
               u"true", u"true", 0);
  AddRealParameter(ParameterId::OffsetDistance, kLength, 0);
  const auto edge = [&](ParameterId id, const char16_t* expression, const char16_t* validation) {
    AddRealExpressionParameter(id, kLength, expression, validation, u"true", 1);
  };
  // The offset widens the box in X and Y but not in Z. Extents of 0 to 100 with an offset of 5
  // give -5 to 105.
  edge(ParameterId::XMin, u"GetXPosition(GetSinglet(Extents(), 0)) - OffsetDistance()", u"true");
  edge(ParameterId::XMax, u"GetXPosition(GetSinglet(Extents(), 1)) + OffsetDistance()", u"DDV_MinDistance(%1, XMin())");
  edge(ParameterId::YMin, u"GetYPosition(GetSinglet(Extents(), 0)) - OffsetDistance()", u"true");
  edge(ParameterId::YMax, u"GetYPosition(GetSinglet(Extents(), 1)) + OffsetDistance()", u"DDV_MinDistance(%1, YMin())");
  edge(ParameterId::ZMin, u"GetZPosition(GetSinglet(Extents(), 0))", u"true");
  edge(ParameterId::ZMax, u"GetZPosition(GetSinglet(Extents(), 1))", u"DDV_MinDistance(%1, ZMin())");
  // Lengths and centres are computed from the limits, not from the extents, so a changed limit
  // carries through: -5 and 105 give a length of 110 and a centre of -5 + 55 = 50.
  edge(ParameterId::XLength, u"fabs(XMax() - XMin())", u"true");
  edge(ParameterId::YLength, u"fabs(YMax() - YMin())", u"true");
  edge(ParameterId::ZLength, u"fabs(ZMax() - ZMin())", u"true");
  edge(ParameterId::XCenter, u"XMin() + (XLength() / 2.0)", u"true");
  edge(ParameterId::YCenter, u"YMin() + (YLength() / 2.0)", u"true");
  edge(ParameterId::ZCenter, u"ZMin() + (ZLength() / 2.0)", u"true");
  AddExpressionParameter(ParameterId::InputIsLoadToolpathsPlan, CMacroType::Bool, QuantityKind::None,
                         u"IsFromLoadToolpathsPlan(Surfaces())");
}

// Two versions stand in front of the base plan's data, this class's first and then that of the
// boundaries record. Read has to follow the same order.
void CBoundingBoxPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  WriteBoundariesRecord(archive);
}

void CBoundingBoxPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadBoundariesRecord(archive);
}
