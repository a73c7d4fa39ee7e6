/*
 * Declares the tessellation parameters with their defaults and condition strings, archives the
 * plans and names their output collections. Some defaults are formulas over other parameters,
 * built from the text FormatParameterCall returns. An archive record is nested: a concrete plan
 * puts a version number in front of the shared tessellation record, which puts its own in front of
 * the CPlanBase data. Reading has to follow the same order, and each version must match before
 * anything behind it is read.
 */
#include "Plans/Tessellation/TessellationPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/TessCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kNone = QuantityKind::None;
constexpr std::int32_t kLength = QuantityKind::Length;
constexpr std::int32_t kAngle = QuantityKind::Angle;
const char16_t* const kPositiveDistance = u"DDV_MinDistanceEx(%1, 0)";
const char16_t* const kPositiveReal = u"DDV_MinRealEx(%1, 0)";
const char16_t* const kAngleTolerance = u"DDV_MinRealEx(%1, 0) && DDV_MaxReal(%1, 180)";

// Accepts exactly kClassVersion, so a lower number is refused just as a higher one is. The
// concrete plans inherit the same constant for their own version, so changing it alters both
// numbers of a record and makes archives written before the change unreadable here.
void ReadVersion(EntityArchive& archive) {
  if (archive.ReadInt() != CTessellationPlan::kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

}  // namespace

CTessellationPlan::CTessellationPlan(std::int32_t planType) : CPlanBase(planType) {
  AddInput(ParameterId::Geometry, PlanLinkKind::Dependency);
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency);
  // This is the text of a formula term, not the tolerance's value, so it can be taken before the
  // parameter is added. At the default of 0.02 the formulas give about 0.0067 for CurveTolerance
  // and 0.005 for LargeTriangleTolerance.
  const CString tolerance = FormatParameterCall(ParameterId::Tolerance);
  AddRealParameter(ParameterId::Tolerance, kLength, 0.02, kPositiveDistance);
  AddRealExpressionParameter(ParameterId::CurveTolerance, kLength, tolerance + u" / 3", kPositiveDistance);
  AddIntParameter(ParameterId::TrimmingPreference, 0);
  AddRealParameter(ParameterId::MinParameterSpaceStep, kNone, 2e-06, kPositiveReal);
  AddRealParameter(ParameterId::MinSegmentLength, kLength, 0.001, kPositiveDistance);
  // The condition names MinSegmentLength instead of a fixed number, so the bound moves with that
  // parameter.
  AddRealParameter(ParameterId::MaxSegmentLength, kLength, 100.0,
                   u"DDV_MinDistance(%1, " + FormatParameterCall(ParameterId::MinSegmentLength) + u")");
  AddRealParameter(ParameterId::MaxTangentSegmentLength, kLength, 2.0, kPositiveDistance);
  AddRealParameter(ParameterId::AngleTolerance, kAngle, 19.0, kAngleTolerance);
  AddRealParameter(ParameterId::ParameterSpaceAngleTolerance, kAngle, 45.0, kAngleTolerance);
  AddRealParameter(ParameterId::TangentAngleTolerance, kAngle, 2.0, kAngleTolerance);
  AddRealParameter(ParameterId::TwistVectorAngleTolerance, kAngle, 6.0, kAngleTolerance);
  AddRealParameter(ParameterId::ParameterSpaceConvergenceLimit, kNone, 3.5e-05, kPositiveReal);
  AddRealParameter(ParameterId::LargeTriangleSegmentLength, kLength, 100.0, u"DDV_MinDistance(%1, 0)");
  AddRealExpressionParameter(ParameterId::LargeTriangleTolerance, kLength, tolerance + u" / 4", kPositiveDistance);
  AddIntParameter(ParameterId::MaxNodesPerPatch, 2800, u"DDV_MinIntEx(%1, 0)");
  // The list's length must be a multiple of five; the empty default passes, since a size of 0
  // leaves no remainder.
  AddParameter(ParameterId::Workplane, CMacroType(CMacroType::Real, 0), kNone, u"[r: ]", u"(size(%1) %% 5) == 0",
               u"true", 1);
  AddBoolParameter(ParameterId::NewTessellationPlan, true);
  AddBoolParameter(ParameterId::NewTessellationAnalyse, false);
  AddRealParameter(ParameterId::NewTessellationSmallAngle, kAngle, 1.0, u"DDV_MinMaxReal(%1, -360, 360)");
  AddIntParameter(ParameterId::NewTessellationValue, 0);
  AddStringParameter(ParameterId::NewTessellationSurface, CString());
  AddBoolParameter(ParameterId::NewTessellationAdjustGridCellSizes, true);
  // The cell size follows the tolerance between 10 and 100: 0.02 gives 5000 * 0.02 = 100, 0.01
  // gives 50, and 0.001 gives 5, which is raised to 10.
  AddRealExpressionParameter(ParameterId::NewTessellationMaxCellSize, kLength,
                             u"max(10.0, min(100.0, 5000.0 * " + tolerance + u"))", kPositiveDistance);
  AddExpressionParameter(ParameterId::NewTessellationMaxCellAspectRatio, CMacroType::Real, kNone,
                         u"1.0 / sin(" + FormatParameterCall(ParameterId::NewTessellationSmallAngle) + u")",
                         kPositiveReal);
  AddRealParameter(ParameterId::NewTessellationMinLengthForAspectCheck, kNone, 0.1, kPositiveReal);
  AddIntParameter(ParameterId::NewTessellationMaxSplitsForCellSize, 1000, u"DDV_MinIntEx(%1, 0)");
  AddIntParameter(ParameterId::NewTessellationMaxSplitsForAspectRatio, 10, u"DDV_MinIntEx(%1, 0)");
  AddRealParameter(ParameterId::NewTessellationTolAdjustAreaThreshold, kLength, 20.0, kPositiveDistance);
  AddRealParameter(ParameterId::NewTessellationTolAdjustAngleThreshold, kAngle, 1.0, kPositiveDistance);
  AddBoolParameter(ParameterId::NewTessellationEditTrimSurfaces, false, u"true", u"false", 1);
  AddParameter(ParameterId::NewTessellationEditTrimBoundaryList, CMacroType(CMacroType::Int, 0), kNone, u"[i: ]",
               u"true", u"true", 1);
  AddBoolParameter(ParameterId::RedoTriangulation, false, u"true", u"false", 1);
  AddParameter(ParameterId::SurfaceIndices, CMacroType(CMacroType::Int, 0), kNone, u"[i: ]", u"true", u"true", 1);
  AddBoolParameter(ParameterId::SuppressFail, false);
}

void CTessellationPlan::WriteTessellationRecord(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CTessellationPlan::ReadTessellationRecord(EntityArchive& archive) {
  ReadVersion(archive);
  CPlanBase::Read(archive);
}

void CTessellationPlan::Write(EntityArchive& archive) const { WriteTessellationRecord(archive); }
void CTessellationPlan::Read(EntityArchive& archive) { ReadTessellationRecord(archive); }

void CSurfaceTessellationPlan::Write(EntityArchive& archive) const {
  // The first of two version numbers: the stream holds 1, 1 and then the base data. Read must take
  // both, or the base would start on the second version.
  archive.WriteInt(kClassVersion);
  WriteTessellationRecord(archive);
}

void CSurfaceTessellationPlan::Read(EntityArchive& archive) {
  ReadVersion(archive);
  ReadTessellationRecord(archive);
}

bool CSurfaceTessellationPlan::CreateOutputs(EvaPlan& evaluator) {
  if (CPlanBase::CreateOutputs(evaluator)) AddOutput(ParameterId::Tessellations, CollectionType::Surface);
  AddOutput(ParameterId::BrokenSurfaces, CollectionType::Surface);
  return AddOutput(ParameterId::DatumPoints, CollectionType::Tess);
}

void CCurveTessellationPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  WriteTessellationRecord(archive);
}

void CCurveTessellationPlan::Read(EntityArchive& archive) {
  ReadVersion(archive);
  ReadTessellationRecord(archive);
}

// The base outputs come first; if they fail, the short circuit leaves Tessellations out and the
// plan reports false.
bool CCurveTessellationPlan::CreateOutputs(EvaPlan& evaluator) {
  return CPlanBase::CreateOutputs(evaluator) && AddOutput(ParameterId::Tessellations, CollectionType::Tess);
}
