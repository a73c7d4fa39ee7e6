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

void ReadVersion(EntityArchive& archive) {
  if (archive.ReadInt() != CTessellationPlan::kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

}  // namespace

CTessellationPlan::CTessellationPlan(std::int32_t planType) : CPlanBase(planType) {
  AddInput(ParameterId::Geometry, PlanLinkKind::Dependency);
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency);
  std::int32_t id = ParameterId::CurveTolerance;
  const CString tolerance = FormatParameterCall(ParameterId::Tolerance);
  AddRealParameter(ParameterId::Tolerance, kLength, 0.02, kPositiveDistance);
  AddRealExpressionParameter(id++, kLength, tolerance + u" / 3", kPositiveDistance);
  AddIntParameter(id++, 0);
  AddRealParameter(id++, kNone, 2e-06, kPositiveReal);
  const std::int32_t minSegmentLength = id;
  AddRealParameter(id++, kLength, 0.001, kPositiveDistance);
  AddRealParameter(id++, kLength, 100.0, u"DDV_MinDistance(%1, " + FormatParameterCall(minSegmentLength) + u")");
  AddRealParameter(id++, kLength, 2.0, kPositiveDistance);
  AddRealParameter(id++, kAngle, 19.0, kAngleTolerance);
  AddRealParameter(id++, kAngle, 45.0, kAngleTolerance);
  AddRealParameter(id++, kAngle, 2.0, kAngleTolerance);
  AddRealParameter(id++, kAngle, 6.0, kAngleTolerance);
  AddRealParameter(id++, kNone, 3.5e-05, kPositiveReal);
  AddRealParameter(id++, kLength, 100.0, u"DDV_MinDistance(%1, 0)");
  AddRealExpressionParameter(id++, kLength, tolerance + u" / 4", kPositiveDistance);
  AddIntParameter(id++, 2800, u"DDV_MinIntEx(%1, 0)");
  AddParameter(ParameterId::Workplane, CMacroType(CMacroType::Real, 0), kNone, u"[r: ]", u"(size(%1) %% 5) == 0", u"true", 1);
  AddBoolParameter(id++, true);
  AddBoolParameter(id++, false);
  const std::int32_t smallAngle = id;
  AddRealParameter(id++, kAngle, 1.0, u"DDV_MinMaxReal(%1, -360, 360)");
  AddIntParameter(id++, 0);
  AddStringParameter(id++, CString());
  AddBoolParameter(id++, true);
  AddRealExpressionParameter(id++, kLength, u"max(10.0, min(100.0, 5000.0 * " + tolerance + u"))", kPositiveDistance);
  AddExpressionParameter(id++, CMacroType::Real, kNone, u"1.0 / sin(" + FormatParameterCall(smallAngle) + u")",
                         kPositiveReal);
  AddRealParameter(id++, kNone, 0.1, kPositiveReal);
  AddIntParameter(id++, 1000, u"DDV_MinIntEx(%1, 0)");
  AddIntParameter(id++, 10, u"DDV_MinIntEx(%1, 0)");
  AddRealParameter(id++, kLength, 20.0, kPositiveDistance);
  AddRealParameter(id++, kAngle, 1.0, kPositiveDistance);
  AddBoolParameter(id++, false, u"true", u"false", 1);
  AddParameter(id++, CMacroType(CMacroType::Int, 0), kNone, u"[i: ]", u"true", u"true", 1);
  AddBoolParameter(id++, false, u"true", u"false", 1);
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

bool CCurveTessellationPlan::CreateOutputs(EvaPlan& evaluator) {
  return CPlanBase::CreateOutputs(evaluator) && AddOutput(ParameterId::Tessellations, CollectionType::Tess);
}
