/*
 * Builds the parameter set of a linking plan as expression texts: every parameter gets an id, a
 * base type, a quantity kind, a value text, a validation text and an enabling text. The
 * constructor declares the inputs, the entities taken from the passes plan and the start, safe and
 * home positions. The group methods add the rest, and have to be started from a derived
 * constructor because they are virtual. Typed helpers funnel their declarations into Declare,
 * which also reports new ids to the recorder active on the thread. The texts name one another,
 * often before the named parameter is declared, so dropping or renaming one can break expressions
 * in another group.
 */
#include "Plans/Linking/GeneralLinkerPlan.h"

#include <cmath>

#include "Database/Archive/EntityArchive.h"
#include "Database/TessBoundaryCollection.h"
#include "PlanFramework/ByName.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

using QuantityKind::Angle;
using QuantityKind::Length;
using QuantityKind::None;
using namespace link_validation;

// Innermost living recorder of this thread, or null when none is collecting. Plans built on other
// threads do not reach it.
thread_local LinkingDeclarationRecorder* tRecorder = nullptr;

// A metre: more than the travel of the machines the linker's moves are made for.
constexpr const char16_t* kLongestTangent = u"1000";

constexpr std::int32_t kDrillingCycleLinking = 5223;

// The extents of the surfaces plan's first output in the orientation given by three angle texts.
CString SurfaceExtents(const char16_t* angles) {
  return u"GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), " + CString(angles) + u")";
}

// Builds text such as GetXPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0,
// 0, 0), 0)). The last argument picks the corner of the extents: AboveTop takes corner 1 for the
// top, and Centre averages corners 0 and 1.
CString Corner(const char16_t* axis, const char16_t* angles, const char16_t* corner) {
  return u"Get" + CString(axis) + u"Position(GetSinglet(" + SurfaceExtents(angles) + u", " + corner + u"))";
}

CString Centre(const char16_t* axis) {
  return u"RoundUp((" + Corner(axis, u"0, 0, 0", u"0") + u" + " + Corner(axis, u"0, 0, 0", u"1") + u") / 2)";
}

CString AboveTop(const char16_t* angles) {
  return u"RoundUp(" + Corner(u"Z", angles, u"1") +
         u" + LinkClearSurfaceBy() + max(LinkCurlOverradius(), LinkCurlDownRadius()))";
}

}  // namespace

// Recorders nest like a stack: the new one remembers its predecessor and takes over, so the outer
// one collects nothing while the inner one lives.
LinkingDeclarationRecorder::LinkingDeclarationRecorder() : previous_(tRecorder) { tRecorder = this; }
// Hands collection back to the outer recorder. This holds only if recorders are destroyed on their
// own thread in reverse order of construction, as local variables are.
LinkingDeclarationRecorder::~LinkingDeclarationRecorder() { tRecorder = previous_; }

// The virtual groups are not called here: during this constructor the derived overrides are not
// yet in force, and DeclareSurfaceLinkParameters has no body at this level.
CGeneralLinkerPlan::CGeneralLinkerPlan(std::int32_t planType) : CMachiningBasePlan(planType) {
  for (ParameterId input :
       {ParameterId::MachiningPasses, ParameterId::LinkClampSurfaces, ParameterId::TrimBoundaries}) {
    // Inputs go through AddInput and bypass Declare, so they are recorded here. The test has to
    // come before AddInput, since afterwards the id would already count as declared.
    if (tRecorder && !HasParameter(input)) tRecorder->ids_.push_back(input);
    AddInput(input, PlanLinkKind::Dependency, CEntityKey(), true);
  }
  EntityExpr(ParameterId::Surfaces, ByName<u"EvaluateE(MachiningPasses(), Surfaces)">);
  // Clamp surfaces given to the linker win over the protected surfaces of the passes plan; a null
  // key falls back to the latter.
  EntityExpr(ParameterId::ProtectedSurfaces,
             ByName<u"!IsNullKey(LinkClampSurfaces()) ? LinkClampSurfaces() : EvaluateE(MachiningPasses(), "
                    u"ProtectedSurfaces)">);
  EntityExpr(ParameterId::ConstraintBoundaries, ByName<u"EvaluateE(MachiningPasses(), ConstraintBoundaries)">);
  // Used by the default LinkRampHeightOffset, which then takes the Stepdown of the passes, and by
  // the horizontal area plan to switch overshoot off.
  BoolExpr(ParameterId::InputPassesAxiallyOffset, u"PlanTypeNumber(MachiningPasses()) == 5179");
  DeclareParameters(planType);
  DeclarePositionParameters(planType);
  // Lets expression texts write Pi(), as DropPerHelixRevolution does.
  Real(ParameterId::Pi, None, std::acos(-1.0));
}

void CGeneralLinkerPlan::DeclarePositionParameters(std::int32_t planType) {
  // Drilling starts over corner 0 of the extents, other plans over the middle. For X extents from
  // 0 to 81 that is 0 against 40.5 before rounding.
  const bool drilling = planType == kDrillingCycleLinking;
  // The home point counts as soon as it is used at either end, so one condition enables all three
  // coordinates.
  const char16_t* home = u"LnkStartFromHomePoint() || LinkReturnToHomePoint()";
  RealExpr(ParameterId::LinkStartX, Length, drilling ? Corner(u"X", u"0, 0, 0", u"0") : Centre(u"X"));
  RealExpr(ParameterId::LinkStartY, Length, drilling ? Corner(u"Y", u"0, 0, 0", u"0") : Centre(u"Y"));
  RealExpr(ParameterId::LinkSafeZ, Length, AboveTop(u"0, 0, 0"));
  // Same height rule as LinkSafeZ, but measured on the extents turned by the tool rotation angles,
  // so the two differ once the tool is tilted.
  RealExpr(ParameterId::LinkZClearance, Length, AboveTop(u"ToolARotation(), ToolBRotation(), ToolCRotation()"));
  Bool(ParameterId::LnkStartFromHomePoint, false);
  RealExpr(ParameterId::LinkHomePointX, Length, u"RoundUp(LinkStartX())", u"", home);
  RealExpr(ParameterId::LinkHomePointY, Length, u"RoundUp(LinkStartY())", u"", home);
  // Keeps the home point at least 50 above LinkSafeZ by default, and moves with it when the
  // clearance or curl radii change.
  RealExpr(ParameterId::LinkHomePointZ, Length, u"RoundUp(LinkSafeZ() + 50)", u"", home);
  Bool(ParameterId::LinkReturnToHomePoint, false);
}

void CGeneralLinkerPlan::DeclareRefurbishGroups() {
  DeclareRefurbishParameters();
  DeclareSpikeParameters();
  DeclareDirectionParameters();
}

// Must be called from the constructor of a concrete plan. Virtual calls then reach the overrides
// of the class being constructed, but not those of a class derived further from it.
void CGeneralLinkerPlan::DeclareLinkGroups() {
  DeclareLeadParameters();
  DeclareSurfaceLinkParameters();
  DeclareRetractParameters();
  DeclareWanderParameters();
}

void CGeneralLinkerPlan::DeclareRefurbishParameters() {
  // Area passes keep their short pieces: a short piece of a level is still material to clear.
  const std::int32_t type = GetTypeNumber();
  const bool keepShort = type == 5149 || type == 5196 || type == 5217;
  // The switch follows from the length: the usual 0.02 turns discarding on, while the 0.0 of the
  // keepShort types turns it off.
  BoolExpr(ParameterId::LinkRFDiscardShortPass, u"LinkRFMinPassLength() > 0");
  Real(ParameterId::LinkRFMinPassLength, Length, keepShort ? 0.0 : 0.02, MinD);
  BoolExpr(ParameterId::LinkRFDiscardSmallProfile, u"LinkRFMinProfileDiameter() > 0");
  Real(ParameterId::LinkRFMinProfileDiameter, Length, 0, MinD);
}

void CGeneralLinkerPlan::DeclareSpikeParameters() {
  const char16_t* spikes = u"LinkRFDiscardSpikes()";
  Bool(ParameterId::LinkRFDiscardSpikes, false);
  Bool(ParameterId::LinkRGEndSpikesOnly, true, u"", spikes);
  Real(ParameterId::LinkRFMaxSpikeAngle, Angle, 85, u"DDV_MinMaxDistance(%1, 0, 90)", spikes);
  Real(ParameterId::LinkRFMaxSpikeSearchLength, Length, 1, MinD, spikes);
}

void CGeneralLinkerPlan::DeclareDirectionParameters() {
  // Styles 2 and 3 enable the whole group, but LinkDownMilling itself defaults to true only for
  // style 2.
  const char16_t* downMilling = u"LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3";
  BoolExpr(ParameterId::LinkDownMilling, u"LinkDirectionStyle() == 2", u"", downMilling);
  Real(ParameterId::LinkDMExtendStart, Length, 0.8, MinD, downMilling);
  RealExpr(ParameterId::LinkDMExtendEnd, Length, u"LinkDMExtendStart()", MinD, downMilling);
  Real(ParameterId::LinkDMShallowSlope, Angle, 5, MinD, downMilling);
  Real(ParameterId::LinkDMMoveBreaks, Length, 0.02, MinDEx, downMilling);
  Int(ParameterId::LinkDMMoveIteration, 100, u"DDV_MinMaxInt(%1, 0, 10000)", downMilling);
  Real(ParameterId::LinkDMMergePercentage, None, 2, u"DDV_MinMaxReal(%1, 0, 100)", downMilling);
  Bool(ParameterId::LinkDMMaintainDirection, true, u"", downMilling);
}

void CGeneralLinkerPlan::DeclareLeadParameters() { DeclareLeadGroup({}); }

// Defaults form a chain: with both vertical radii at 1, the allowed trimming is 1 * 1.1 = 1.1 and
// the least overlap difference 1.1 / 100 = 0.011. Raising the lead-in radius to 2 doubles both, as
// the lead-out radius follows it.
void CGeneralLinkerPlan::DeclareLeadGroup(const LeadVariant& variant) {
  Int(ParameterId::LinkTrimmingStyle, variant.trimmingStyle);
  RealExpr(ParameterId::LinkTrimMinOverlapDiff, Length, u"LinkMaxAllowedTrimming() / 100", MinD);
  RealExpr(ParameterId::LinkMaxAllowedTrimming, Length,
           u"max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()) * 1.1", MinD,
           variant.trimmingFollowsStyle ? u"LinkTrimmingStyle() != 0" : u"");
  Real(ParameterId::LinkVerticalLeadInRadius, Length, variant.verticalLeadInRadius, MinD);
  RealExpr(ParameterId::LinkVerticalLeadOutRadius, Length, u"LinkVerticalLeadInRadius()", MinD);
  RealExpr(ParameterId::HorizontalLeadInRadius, Length, variant.horizontalLeadIn, MinD);
  RealExpr(ParameterId::HorizontalLeadOutRadius, Length, variant.horizontalLeadOut, MinD);
  Real(ParameterId::LiftAngle, Angle, variant.liftAngle, MinD);
}

void CGeneralLinkerPlan::DeclareSurfaceRampGroup(const SurfaceRampVariant& variant) {
  // An empty text means the caller has already declared LinkMaxStayOnSurface and
  // LinkSurfaceRampSmooth itself; the drilling plan works this way.
  const bool full = !variant.stayOnSurface.IsEmpty();
  if (full) RealExpr(ParameterId::LinkMaxStayOnSurface, Length, variant.stayOnSurface, MinD);
  Int(ParameterId::SurfaceRampStyle, variant.style);
  Real(ParameterId::SurfaceRampAngle, Angle, variant.angle, Angle90Ex, variant.angleEnabled);
  if (full) Bool(ParameterId::LinkSurfaceRampSmooth, true, u"", u"SurfaceRampStyle() == 1");
  Int(ParameterId::SurfaceRampSteps, 10, AtLeastOne);
  Real(ParameterId::SurfaceRampAngleDiff, None, 10, PositiveEx);
  Real(ParameterId::SurfaceRampMaxDeviation, Length, variant.maxDeviation, PositiveEx);
  // The tangent is a length along the passes' ends: one beyond a machine's travel makes a link that leaves the
  // machine, and its curve's points grow with the length until the memory runs out.
  const CString tangentValidation =
      CString(variant.tangentValidation) == MinD
          ? CString(u"DDV_MinMaxDistance(%1, 0, ") + kLongestTangent + u")"
          : CString(u"DDV_MaxDistance(%1, ") + kLongestTangent + u") && (" + variant.tangentValidation + u")";
  RealExpr(ParameterId::SurfaceRampTangentFactor, Length, variant.tangentFactor, tangentValidation.str().c_str());
  RealExpr(ParameterId::SurfaceRampMaxVerticalChange, Length, u"2.1 * StepMachTolerance()", MinD);
}

void CGeneralLinkerPlan::DeclareClusterRows(const char16_t* weaveResolution, const char16_t* preOrder) {
  BoolExpr(ParameterId::LinkORClusterEnablePreOrder, preOrder);
  RealExpr(ParameterId::LinkORClusterWeaveResolution, Length, weaveResolution, MinDEx);
  RealExpr(ParameterId::LinkORClusterCurveTolerance, Length, u"1.0", MinDEx);
  // Half the overlap plus the curve tolerance: an overlap of 6.6 gives 3.3 + 1.0 = 4.3.
  RealExpr(ParameterId::LinkORClusterWeaveOffset, Length,
           u"LinkORAdjacentLevelOverlap() / 2.0 + LinkORClusterCurveTolerance()", MinDEx);
}

void CGeneralLinkerPlan::DeclareRetractParameters() { DeclareRetractGroup({}); }

void CGeneralLinkerPlan::DeclareRetractGroup(const RetractVariant& variant) {
  const char16_t* curl = variant.curlEnabled;
  // With style 1 as the default, the curl rows start disabled unless the variant replaces their
  // condition, which asks for style 0. Their values still count, since AboveTop adds the larger
  // curl radius to the safe heights.
  Int(ParameterId::LinkRetractStyle, 1);
  RealExpr(ParameterId::LinkCurlOverradius, Length, u"LinkClearSurfaceBy()* 1.1", MinD, curl);
  RealExpr(ParameterId::LinkCurlDownRadius, Length, u"LinkCurlOverradius()", MinD, curl);
  RealExpr(ParameterId::LinkSmoothingRadius, Length, u"min(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())",
           MinD, curl);
  Real(ParameterId::LinkMinSmoothingAngle, Angle, 175, u"DDV_MinMaxReal(%1, 0, 180)");
  Real(ParameterId::LinkClearSurfaceWithin, Length, 2, MinD, curl);
  RealExpr(ParameterId::LinkClearSurfaceBy, Length, variant.clearSurfaceBy, MinD, u"LinkRetractStyle() != 2");
  Real(ParameterId::LinkCutterNarrowByPercent, None, 0.02, variant.narrowValidation);
  Real(ParameterId::LinkMinArcAngle, Angle, 3, MinD);
  Real(ParameterId::LinkMinThinningTolerance, Length, 0.1, MinD);
  RealExpr(ParameterId::LinkRampHeightOffset, Length, variant.rampHeightOffset, MinD);
  Bool(ParameterId::EnableMaxCuttingDist, false);
  Real(ParameterId::MaxCuttingDist, Length, 10000, MinDEx);
}

void CGeneralLinkerPlan::DeclareWanderParameters() {
  RealExpr(ParameterId::LinkWanderInitialOffset, Length, u"max(0.006, (StepMachTolerance() * 1.1))", MinDEx);
  // Each limit is validated against the other, so the low ratio cannot pass the high one; raising
  // both means raising the high one first.
  Real(ParameterId::LinkWanderDistanceRatioLo, None, 2, u"DDV_MinMaxReal(%1, 0, LinkWanderDistanceRatioHi())");
  Real(ParameterId::LinkWanderDistanceRatioHi, None, 30, u"DDV_MinReal(%1, LinkWanderDistanceRatioLo())");
}

void CGeneralLinkerPlan::Declare(ParameterId id, int base, std::int32_t quantityKind, const CString& expression,
                                 const char16_t* validation, const char16_t* enabled) {
  // Tested before the parameter is added, so that a redeclaration, such as a strategy replacing a
  // shared default, leaves the recorded order alone.
  if (tRecorder && !HasParameter(id)) tRecorder->ids_.push_back(id);
  // Only the first character is looked at, so empty text means no condition. A null pointer is not
  // allowed here.
  const CString validationText = *validation ? CString(validation) : CString(u"true");
  const CString enabledText = *enabled ? CString(enabled) : CString(u"true");
  AddExpressionParameter(id, base, quantityKind, expression, validationText, enabledText);
}

void CGeneralLinkerPlan::Bool(ParameterId id, bool value, const char16_t* validation, const char16_t* enabled) {
  Declare(id, CMacroType::Bool, None, value ? u"true" : u"false", validation, enabled);
}

void CGeneralLinkerPlan::BoolExpr(ParameterId id, const CString& expression, const char16_t* validation,
                                  const char16_t* enabled) {
  Declare(id, CMacroType::Bool, None, expression, validation, enabled);
}

void CGeneralLinkerPlan::Int(ParameterId id, std::int32_t value, const char16_t* validation, const char16_t* enabled) {
  Declare(id, CMacroType::Int, None, IntToString(value), validation, enabled);
}

void CGeneralLinkerPlan::IntExpr(ParameterId id, const CString& expression, const char16_t* validation,
                                 const char16_t* enabled) {
  Declare(id, CMacroType::Int, None, expression, validation, enabled);
}

void CGeneralLinkerPlan::Real(ParameterId id, std::int32_t quantityKind, double value, const char16_t* validation,
                              const char16_t* enabled) {
  Declare(id, CMacroType::Real, quantityKind, FormatRealConstant(value), validation, enabled);
}

void CGeneralLinkerPlan::RealExpr(ParameterId id, std::int32_t quantityKind, const CString& expression,
                                  const char16_t* validation, const char16_t* enabled) {
  Declare(id, CMacroType::Real, quantityKind, expression, validation, enabled);
}

void CGeneralLinkerPlan::EntityExpr(ParameterId id, const CString& expression) {
  Declare(id, CMacroType::Entity, None, expression, u"", u"");
}

bool CGeneralLinkerPlan::CreateOutputs(EvaPlan& evaluator) {
  if (!CMachiningBasePlan::CreateOutputs(evaluator)) return false;
  // The base outputs come first, and a failure there ends the method before Toolpath is added.
  return AddOutput(ParameterId::Toolpath, CollectionType::Toolpath, true);
}

// The version word precedes the base data, and ReadGeneralRecord takes them back in the same
// order. A derived class puts its own version word before this record.
void CGeneralLinkerPlan::WriteGeneralRecord(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CGeneralLinkerPlan::ReadGeneralRecord(EntityArchive& archive) {
  // Only an exact match is accepted, so raising kClassVersion also needs a branch here for records
  // written with the old number.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

void CGeneralLinkerPlan::Write(EntityArchive& archive) const { WriteGeneralRecord(archive); }
void CGeneralLinkerPlan::Read(EntityArchive& archive) { ReadGeneralRecord(archive); }

// Only the link groups are declared, so this plan has no refurbish, spike or direction rows, and
// its surface-link group is empty.
CCommonParametersLinkingPlan::CCommonParametersLinkingPlan() : CGeneralLinkerPlan(kTypeNumber) { DeclareLinkGroups(); }

void CCommonParametersLinkingPlan::Write(EntityArchive& archive) const {
  // The record thus starts with two version words, this one and that of WriteGeneralRecord.
  archive.WriteInt(1);
  WriteGeneralRecord(archive);
}

void CCommonParametersLinkingPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != 1) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadGeneralRecord(archive);
}
