#include "Plans/Linking/LinkingGridPlans.h"

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace {

using QuantityKind::Angle;
using QuantityKind::Length;
using QuantityKind::None;
using namespace link_validation;

constexpr std::int32_t kVersion = 1;
constexpr const char16_t* kLocalNorth =
    u"(LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3) && LinkDMMaintainDirection()";
constexpr const char16_t* kLargerConstantStepover =
    u"max(EvaluateR(MachiningPasses(), 7085), EvaluateR(MachiningPasses(), 7086))";

void ReadVersion(EntityArchive& archive) {
  if (archive.ReadInt() != kVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

}  // namespace

// ---- the grid base

void CGridLinkingPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kVersion);
  WriteGeneralRecord(archive);
}

void CGridLinkingPlan::Read(EntityArchive& archive) {
  ReadVersion(archive);
  ReadGeneralRecord(archive);
}

void CGridStrategyLinkingPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kVersion);
  CGridLinkingPlan::Write(archive);
}

void CGridStrategyLinkingPlan::Read(EntityArchive& archive) {
  // Archives of version 4.0 were written before the strategies had a record of their own.
  if (!archive.IsVersion4_0()) ReadVersion(archive);
  CGridLinkingPlan::Read(archive);
}

void CGridLinkingPlan::DeclareCuttingDirectionParameters(const CString& style) {
  Bool(6766, false);
  IntExpr(6768, style);
  Bool(6763, false, u"", u"LinkDirectionStyle() == 0");
}

void CGridLinkingPlan::DeclareSurfaceLinkParameters() {
  DeclareSurfaceRampGroup({.stayOnSurface = u"LinkRampDownToPasses() ? 0.0 : (EvaluateR(MachiningPasses(), 6873) * 2)",
                           .tangentFactor = u"EvaluateR(MachiningPasses(), 6873)"});
}

void CGridLinkingPlan::DeclareRampDownParameters() {
  BoolExpr(7402, u"InputPassesAxiallyOffset()");
  Real(6734, Angle, 2, Angle90Ex);
  RealExpr(6774, Length, u"1.1 * ToolShaftRadius()", MinDEx);
  RealExpr(6777, Length, u"ProfileRampScanForward() * tan(MaxRampAngle())", MinDEx);
}

void CGridLinkingPlan::DeclareSurfaceOrder() {
  const CString overlap = u"EvaluateR(MachiningPasses(), 6873) * 1.5";
  Bool(6926, false);
  BoolExpr(6805, u"!LinkReverseOrder()");
  Bool(6767, false);
  Bool(6927, true);
  RealExpr(6928, Length, overlap, MinD);
  Bool(6929, false);
  Bool(6930, true);
  RealExpr(6931, Length, overlap, MinD);
  Bool(6932, true);
  Bool(6933, false);
  BoolExpr(6934, kLocalNorth);
  Bool(6935, true);
  BoolExpr(6936, u"LinkORLocalNorth()");
  Bool(6937, false);
  Bool(6938, false);
  DeclareClusterRows(u"0.3 * LinkORAdjacentLevelOverlap() / 2.0");
}

void CGridLinkingPlan::DeclareProfileOrder() {
  Bool(6926, false);
  Bool(6805, true);
  Bool(6767, false);
  Bool(6927, false);
  Real(6928, Length, 0, MinD);
  Bool(6929, false);
  Bool(6930, false);
  Real(6931, Length, 0, MinD);
  Bool(6932, true);
  Bool(6933, false);
  Bool(6934, false);
  Bool(6935, true);
  BoolExpr(6936, u"LinkORLocalNorth()");
  Bool(6937, false);
  Bool(6938, false);
  DeclareClusterRows(u"0.3");
}

// ---- the strategies

CRasterLinkingPlan::CRasterLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(u"1"); });
}

CRadialLinkingPlan::CRadialLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(u"1"); });
}

CSpiralLinkingPlan::CSpiralLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(); });
}

CMorphedLinkingPlan::CMorphedLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(); });
}

CBoundaryLinkingPlan::CBoundaryLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(); });
}

void CBoundaryLinkingPlan::DeclareSurfaceLinkParameters() {
  DeclareSurfaceRampGroup({.stayOnSurface = u"LinkRampDownToPasses() ? 0.0 : 2.0",
                           .style = 0,
                           .angle = 30,
                           .tangentFactor = u"LinkMaxStayOnSurface() / 2.0",
                           .tangentValidation = StayOrPositive});
}

CPencilLinkingPlan::CPencilLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] {
    Bool(6766, false);
    IntExpr(7355, u"2 - 1");
    Bool(7326, true);
    BoolExpr(6763, u"!LinkClimbMilling()");
    IntExpr(6768, u"LinkPencilDirectionStyle() > 0 ? LinkPencilDirectionStyle() + 1 : LinkPencilDirectionStyle()");
  });
}

void CPencilLinkingPlan::DeclareSurfaceLinkParameters() {
  DeclareSurfaceRampGroup({.stayOnSurface = u"2",
                           .style = 0,
                           .angleEnabled = u"SurfaceRampStyle() == 1",
                           .tangentFactor = u"LinkMaxStayOnSurface() / 2.0",
                           .tangentValidation = StayOrPositive});
}

CConstantStepoverLinkingPlan::CConstantStepoverLinkingPlan() : CGridStrategyLinkingPlan(kTypeNumber) {
  DeclareGridPlan([this] { DeclareCuttingDirectionParameters(); });
}

void CConstantStepoverLinkingPlan::DeclareOrderParameters() {
  Bool(6972, false);
  BoolExpr(6926, u"DisableIntelligentOrder()");
  BoolExpr(6805, u"LinkReverseOrder()");
  Bool(6767, false);
  Bool(6927, true);
  RealExpr(6928, Length, CString(kLargerConstantStepover) + u" * 1.5", MinD);
  Bool(6929, false);
  Bool(6930, true);
  RealExpr(6931, Length, u"LinkORSameLevelOverlap()", MinD);
  Bool(6932, true);
  Bool(6933, true);
  BoolExpr(6934, kLocalNorth);
  Bool(6935, false);
  BoolExpr(6936, u"LinkORLocalNorth()");
  Bool(6937, false);
  Bool(6938, false);
  DeclareClusterRows(u"0.3 * LinkORAdjacentLevelOverlap() / 2.0");
}

void CConstantStepoverLinkingPlan::DeclareSurfaceLinkParameters() {
  DeclareSurfaceRampGroup({.stayOnSurface = CString(kLargerConstantStepover) + u" * sqrt(1.0 + 1.0 / tan(1.0))",
                           .angle = 30,
                           .angleEnabled = u"SurfaceRampStyle() == 1",
                           .maxDeviation = 0.0005,
                           .tangentFactor = CString(kLargerConstantStepover) + u" * 0.75"});
}
