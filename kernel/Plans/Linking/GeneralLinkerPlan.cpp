#include "Plans/Linking/GeneralLinkerPlan.h"

#include <cmath>

#include "Database/Archive/EntityArchive.h"
#include "Database/TessBoundaryCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

using QuantityKind::Angle;
using QuantityKind::Length;
using QuantityKind::None;
using namespace link_validation;

thread_local LinkingDeclarationRecorder* tRecorder = nullptr;

constexpr std::int32_t kDrillingCycleLinking = 5223;

// The extents of the surfaces plan's first output in the orientation given by three angle texts.
CString SurfaceExtents(const char16_t* angles) {
  return u"GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), " + CString(angles) + u")";
}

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

LinkingDeclarationRecorder::LinkingDeclarationRecorder() : previous_(tRecorder) { tRecorder = this; }
LinkingDeclarationRecorder::~LinkingDeclarationRecorder() { tRecorder = previous_; }

CGeneralLinkerPlan::CGeneralLinkerPlan(std::int32_t planType) : CMachiningBasePlan(planType) {
  for (std::int32_t input : {ParameterId::MachiningPasses, ParameterId::LinkClampSurfaces, ParameterId::TrimBoundaries}) {
    if (tRecorder && !HasParameter(input)) tRecorder->ids_.push_back(input);
    AddInput(input, PlanLinkKind::Dependency, CEntityKey(), true);
  }
  EntityExpr(6831, u"EvaluateE(MachiningPasses(), 6831)");
  EntityExpr(7288, u"!IsNullKey(LinkClampSurfaces()) ? LinkClampSurfaces() : EvaluateE(MachiningPasses(), 7288)");
  EntityExpr(6977, u"EvaluateE(MachiningPasses(), 6977)");
  BoolExpr(7403, u"PlanTypeNumber(MachiningPasses()) == 5179");
  DeclareParameters(planType);
  DeclarePositionParameters(planType);
  Real(6795, None, std::acos(-1.0));
}

void CGeneralLinkerPlan::DeclarePositionParameters(std::int32_t planType) {
  const bool drilling = planType == kDrillingCycleLinking;
  const char16_t* home = u"LnkStartFromHomePoint() || LinkReturnToHomePoint()";
  RealExpr(6753, Length, drilling ? Corner(u"X", u"0, 0, 0", u"0") : Centre(u"X"));
  RealExpr(6754, Length, drilling ? Corner(u"Y", u"0, 0, 0", u"0") : Centre(u"Y"));
  RealExpr(6755, Length, AboveTop(u"0, 0, 0"));
  RealExpr(6756, Length, AboveTop(u"ToolARotation(), ToolBRotation(), ToolCRotation()"));
  Bool(7432, false);
  RealExpr(7391, Length, u"RoundUp(LinkStartX())", u"", home);
  RealExpr(7392, Length, u"RoundUp(LinkStartY())", u"", home);
  RealExpr(7393, Length, u"RoundUp(LinkSafeZ() + 50)", u"", home);
  Bool(7431, false);
}

void CGeneralLinkerPlan::DeclareRefurbishGroups() {
  DeclareRefurbishParameters();
  DeclareSpikeParameters();
  DeclareDirectionParameters();
}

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
  BoolExpr(6918, u"LinkRFMinPassLength() > 0");
  Real(6919, Length, keepShort ? 0.0 : 0.02, MinD);
  BoolExpr(6920, u"LinkRFMinProfileDiameter() > 0");
  Real(6921, Length, 0, MinD);
}

void CGeneralLinkerPlan::DeclareSpikeParameters() {
  const char16_t* spikes = u"LinkRFDiscardSpikes()";
  Bool(6922, false);
  Bool(6923, true, u"", spikes);
  Real(6924, Angle, 85, u"DDV_MinMaxDistance(%1, 0, 90)", spikes);
  Real(6925, Length, 1, MinD, spikes);
}

void CGeneralLinkerPlan::DeclareDirectionParameters() {
  const char16_t* downMilling = u"LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3";
  BoolExpr(6910, u"LinkDirectionStyle() == 2", u"", downMilling);
  Real(6911, Length, 0.8, MinD, downMilling);
  RealExpr(6912, Length, u"LinkDMExtendStart()", MinD, downMilling);
  Real(6913, Angle, 5, MinD, downMilling);
  Real(6914, Length, 0.02, MinDEx, downMilling);
  Int(6915, 100, u"DDV_MinMaxInt(%1, 0, 10000)", downMilling);
  Real(6916, None, 2, u"DDV_MinMaxReal(%1, 0, 100)", downMilling);
  Bool(6917, true, u"", downMilling);
}

void CGeneralLinkerPlan::DeclareLeadParameters() { DeclareLeadGroup({}); }

void CGeneralLinkerPlan::DeclareLeadGroup(const LeadVariant& variant) {
  Int(6940, variant.trimmingStyle);
  RealExpr(6941, Length, u"LinkMaxAllowedTrimming() / 100", MinD);
  RealExpr(6942, Length, u"max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()) * 1.1", MinD,
           variant.trimmingFollowsStyle ? u"LinkTrimmingStyle() != 0" : u"");
  Real(6945, Length, variant.verticalLeadInRadius, MinD);
  RealExpr(6946, Length, u"LinkVerticalLeadInRadius()", MinD);
  RealExpr(6909, Length, variant.horizontalLeadIn, MinD);
  RealExpr(6962, Length, variant.horizontalLeadOut, MinD);
  Real(6804, Angle, variant.liftAngle, MinD);
}

void CGeneralLinkerPlan::DeclareSurfaceRampGroup(const SurfaceRampVariant& variant) {
  const bool full = !variant.stayOnSurface.IsEmpty();
  if (full) RealExpr(6943, Length, variant.stayOnSurface, MinD);
  Int(6785, variant.style);
  Real(6735, Angle, variant.angle, Angle90Ex, variant.angleEnabled);
  if (full) Bool(6944, true, u"", u"SurfaceRampStyle() == 1");
  Int(6792, 10, AtLeastOne);
  Real(6783, None, 10, PositiveEx);
  Real(6784, Length, variant.maxDeviation, PositiveEx);
  RealExpr(7009, Length, variant.tangentFactor, variant.tangentValidation);
  RealExpr(7419, Length, u"2.1 * StepMachTolerance()", MinD);
}

void CGeneralLinkerPlan::DeclareClusterRows(const char16_t* weaveResolution, const char16_t* preOrder) {
  BoolExpr(7398, preOrder);
  RealExpr(7395, Length, weaveResolution, MinDEx);
  RealExpr(7396, Length, u"1.0", MinDEx);
  RealExpr(7397, Length, u"LinkORAdjacentLevelOverlap() / 2.0 + LinkORClusterCurveTolerance()", MinDEx);
}

void CGeneralLinkerPlan::DeclareRetractParameters() { DeclareRetractGroup({}); }

void CGeneralLinkerPlan::DeclareRetractGroup(const RetractVariant& variant) {
  const char16_t* curl = variant.curlEnabled;
  Int(6939, 1);
  RealExpr(6947, Length, u"LinkClearSurfaceBy()* 1.1", MinD, curl);
  RealExpr(6948, Length, u"LinkCurlOverradius()", MinD, curl);
  RealExpr(6949, Length, u"min(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())", MinD, curl);
  Real(6950, Angle, 175, u"DDV_MinMaxReal(%1, 0, 180)");
  Real(6951, Length, 2, MinD, curl);
  RealExpr(6952, Length, variant.clearSurfaceBy, MinD, u"LinkRetractStyle() != 2");
  Real(6953, None, 0.02, variant.narrowValidation);
  Real(6954, Angle, 3, MinD);
  Real(6955, Length, 0.1, MinD);
  RealExpr(6956, Length, variant.rampHeightOffset, MinD);
  Bool(7339, false);
  Real(7338, Length, 10000, MinDEx);
}

void CGeneralLinkerPlan::DeclareWanderParameters() {
  RealExpr(6957, Length, u"max(0.006, (StepMachTolerance() * 1.1))", MinDEx);
  Real(6958, None, 2, u"DDV_MinMaxReal(%1, 0, LinkWanderDistanceRatioHi())");
  Real(6959, None, 30, u"DDV_MinReal(%1, LinkWanderDistanceRatioLo())");
}

void CGeneralLinkerPlan::Declare(std::int32_t id, int base, std::int32_t quantityKind, const CString& expression,
                                 const char16_t* validation, const char16_t* enabled) {
  if (tRecorder && !HasParameter(id)) tRecorder->ids_.push_back(id);
  const CString validationText = *validation ? CString(validation) : CString(u"true");
  const CString enabledText = *enabled ? CString(enabled) : CString(u"true");
  AddExpressionParameter(id, base, quantityKind, expression, validationText, enabledText);
}

void CGeneralLinkerPlan::Bool(std::int32_t id, bool value, const char16_t* validation, const char16_t* enabled) {
  Declare(id, CMacroType::Bool, None, value ? u"true" : u"false", validation, enabled);
}

void CGeneralLinkerPlan::BoolExpr(std::int32_t id, const CString& expression, const char16_t* validation,
                                  const char16_t* enabled) {
  Declare(id, CMacroType::Bool, None, expression, validation, enabled);
}

void CGeneralLinkerPlan::Int(std::int32_t id, std::int32_t value, const char16_t* validation, const char16_t* enabled) {
  Declare(id, CMacroType::Int, None, IntToString(value), validation, enabled);
}

void CGeneralLinkerPlan::IntExpr(std::int32_t id, const CString& expression, const char16_t* validation,
                                 const char16_t* enabled) {
  Declare(id, CMacroType::Int, None, expression, validation, enabled);
}

void CGeneralLinkerPlan::Real(std::int32_t id, std::int32_t quantityKind, double value, const char16_t* validation,
                              const char16_t* enabled) {
  Declare(id, CMacroType::Real, quantityKind, FormatRealConstant(value), validation, enabled);
}

void CGeneralLinkerPlan::RealExpr(std::int32_t id, std::int32_t quantityKind, const CString& expression,
                                  const char16_t* validation, const char16_t* enabled) {
  Declare(id, CMacroType::Real, quantityKind, expression, validation, enabled);
}

void CGeneralLinkerPlan::EntityExpr(std::int32_t id, const CString& expression) {
  Declare(id, CMacroType::Entity, None, expression, u"", u"");
}

bool CGeneralLinkerPlan::CreateOutputs(EvaPlan& evaluator) {
  if (!CMachiningBasePlan::CreateOutputs(evaluator)) return false;
  return AddOutput(ParameterId::Toolpath, CollectionType::Toolpath, true);
}

void CGeneralLinkerPlan::WriteGeneralRecord(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CGeneralLinkerPlan::ReadGeneralRecord(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

void CGeneralLinkerPlan::Write(EntityArchive& archive) const { WriteGeneralRecord(archive); }
void CGeneralLinkerPlan::Read(EntityArchive& archive) { ReadGeneralRecord(archive); }

CCommonParametersLinkingPlan::CCommonParametersLinkingPlan() : CGeneralLinkerPlan(kTypeNumber) { DeclareLinkGroups(); }

void CCommonParametersLinkingPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(1);
  WriteGeneralRecord(archive);
}

void CCommonParametersLinkingPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != 1) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadGeneralRecord(archive);
}
