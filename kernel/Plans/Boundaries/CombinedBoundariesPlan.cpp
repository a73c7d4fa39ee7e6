#include "Plans/Boundaries/CombinedBoundariesPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Plans/Boundaries/ConvertToBoundaryPlan.h"
#include "Plans/Boundaries/PlanRecordVersion.h"
#include "Plans/Boundaries/WeaveThinning.h"
#include "Plans/Tessellation/EvaBoundariesPlan.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {
}  // namespace

CCombinedBoundariesPlan::CCombinedBoundariesPlan(std::int32_t planType, const CombinedBoundariesDefaults& defaults)
    : CBoundariesPlan(planType) {
  AddInput(ParameterId::BoundariesIn, PlanLinkKind::Dependency, {}, true);
  DeclareWeaveParameters();
  DeclareInputRotation(*this, ParameterId::BoundariesIn);
  AddBoolParameter(ParameterId::BoundariesIntersect, defaults.intersect);
  DeclareOffsetParameters(defaults);
}

void CCombinedBoundariesPlan::DeclareWeaveParameters() {
  constexpr std::int32_t kLength = QuantityKind::Length;
  AddRealParameter(ParameterId::MachWeaveResolution, kLength, 0.5, u"DDV_MinDistanceEx(%1, 0)");
  AddRealParameter(ParameterId::MinDiameter, kLength, 0, u"DDV_MinDistance(%1, 0)");
  AddRealParameter(ParameterId::MachBoundaryArcTolerance, kLength, 0.005, u"(%1 > 0.0)");
  AddRealParameter(ParameterId::ThinCurveTolerance, kLength, 0.005, u"DDV_MinDistance(%1, 0)");
  AddRealParameter(ParameterId::ThinSegmentLengthMin, kLength, 0.0005, u"DDV_MinDistanceEx(%1, 0)");
  AddRealParameter(ParameterId::ThinSegmentLengthMax, kLength, -1,
                   u"ThinSegmentLengthMax() == -1 || DDV_MinDistance(%1, ThinSegmentLengthMin())");
  AddRealParameter(ParameterId::ThinAngleTolerance, QuantityKind::Angle, 30, u"DDV_MinMaxReal(%1, 0, 180)");
  AddBoolParameter(ParameterId::StraightLineEnable, false);
  AddRealParameter(ParameterId::StraightLineAngleTolerance, QuantityKind::Angle, 0.1, u"DDV_MinMaxReal(%1, 0, 180)");
  AddBoolParameter(ParameterId::ThinArcEnable, true);
  AddRealParameter(ParameterId::ExactOffsetTolerance, kLength, 0.000001, u"DDV_MinDistanceEx(%1, 0)");
}

void CCombinedBoundariesPlan::DeclareOffsetParameters(const CombinedBoundariesDefaults& defaults) {
  AddBoolParameter(ParameterId::EnableOffset, defaults.enableOffset);
  AddRealExpressionParameter(ParameterId::OffsetDistance, QuantityKind::Length,
                             FormatReal(defaults.distance, 6, false, u".", true, false), u"DDV_MinDistance(%1, 0)");
  AddIntParameter(ParameterId::OfffsetDirection, defaults.direction, u"DDV_MinMaxInt(%1, 0, 2)");
}

void CCombinedBoundariesPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  archive.WriteInt(kClassVersion);
  WriteBoundariesRecord(archive);
}

void CCombinedBoundariesPlan::Read(EntityArchive& archive) {
  if (!archive.IsVersion4_0()) ReadPlanRecordVersion(archive, kClassVersion);
  ReadPlanRecordVersion(archive, kClassVersion);
  ReadBoundariesRecord(archive);
}

EvaCombinedBoundariesPlan::EvaCombinedBoundariesPlan(CEntityDatabase* database, const CEntityKey& key,
                                                     const CPlanRecord* record)
    : EvaPlan(database, key, record) {
  CEntityKey inputPlan;
  GetParameter(ParameterId::BoundariesIn, inputPlan);
  CEntityKey boundaries;
  if (!inputPlan.IsNull()) {
    const CEntityHolderR<CPlanBase> plan(database, inputPlan, true);
    boundaries = plan->GetOutputKey(ParameterId::Boundaries);
  }
  // The factory logs the type it has no evaluator for; the run then fails.
  if (EvaBase* made = CreateTessEvaluator(database, boundaries, CQuaternion(), 0)) {
    inputSet_.Assign(made);
    input_ = inputSet_.get();
  }
  double distance = 0.0;
  GetParameter(ParameterId::OffsetDistance, distance);
  offsetDistance_ = static_cast<float>(distance);
  GetParameter(ParameterId::OfffsetDirection, offsetDirection_);

  double tolerance = 0.0, angle = 0.0, straightAngle = 0.0, minLength = 0.0, maxLength = -1.0, minDiameter = 0.0;
  bool arcs = true, straight = false;
  GetParameter(ParameterId::ThinCurveTolerance, tolerance);
  GetParameter(ParameterId::ThinArcEnable, arcs);
  GetParameter(ParameterId::ThinAngleTolerance, angle);
  GetParameter(ParameterId::StraightLineAngleTolerance, straightAngle);
  GetParameter(ParameterId::ThinSegmentLengthMin, minLength);
  GetParameter(ParameterId::ThinSegmentLengthMax, maxLength);
  GetParameter(ParameterId::StraightLineEnable, straight);
  thinning_ = WeaveThinning({tolerance, arcs, angle, minLength, maxLength, straight, straightAngle});
  GetParameter(ParameterId::MinDiameter, minDiameter);
  minDiameter_ = static_cast<float>(minDiameter);
}

RegionRequest EvaCombinedBoundariesPlan::Request(CString& name) {
  RegionRequest request;
  double chord = 0.005;
  GetParameter(ParameterId::MachBoundaryArcTolerance, chord);
  request.chordTolerance = chord;
  bool enableOffset = false;
  GetParameter(ParameterId::EnableOffset, enableOffset);
  if (!enableOffset) {
    bool intersect = false;
    GetParameter(ParameterId::BoundariesIntersect, intersect);
    request.operation = intersect ? RegionOperation::Intersection : RegionOperation::Union;
    name = LoadResourceString(intersect ? MessageId::IntersectionName : MessageId::UnionName);
    return request;
  }
  // The distance as the plan stores it, a float.
  request.distance = static_cast<double>(offsetDistance_);
  const CString distance = FormatDistance(offsetDistance_, 3, false, u".", true, false);
  switch (offsetDirection_) {
    case 0:
      request.operation = RegionOperation::Shrunk;
      name = FormatResourceString(MessageId::OffsetInName, distance);
      break;
    case 1:
      request.operation = RegionOperation::Grown;
      name = FormatResourceString(MessageId::OffsetOutName, distance);
      break;
    default:
      request.operation = offsetDistance_ != 0.0f ? RegionOperation::Band : RegionOperation::OddParity;
      name = offsetDistance_ != 0.0f ? FormatResourceString(MessageId::OffsetName, distance)
                                     : LoadResourceString(MessageId::SubtractionName);
      break;
  }
  return request;
}

bool EvaCombinedBoundariesPlan::Execute(CPlanProgress* progress) {
  if (!input_) return false;
  CEntityDatabase* database = GetDatabase();
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& root = progress ? static_cast<CProgressScope&>(*progress) : silent;
  CString name;
  const RegionRequest request = Request(name);
  std::vector<RegionLoop> region;
  {
    CProgressScope stage = CProgressScope::ConstructStage(root, MessageId::AreaStage, 0.9f);
    if (const auto* frags = dynamic_cast<const EvaToolBoxFrags*>(input_)) {
      if (request.operation == RegionOperation::Intersection) {
        region = IntersectFrags(*frags, request.chordTolerance);
      } else {
        const std::vector<RegionCurve> curves = CurvesOfFrags(*frags, request.chordTolerance);
        stage.SetProgress(0.5f);
        region = CombineCurves(curves, request);
      }
    }
    stage.SetProgress(1.0f);
  }
  ToolpathBuilder builder;
  builder.Setup(thinning_, 0, static_cast<double>(0.0003f));
  AddLoopProfiles(builder, region, 0.0);
  EntityList keys(false);
  builder.StoreBoundaries(database, keys, name, minDiameter_);
  {
    CEntityHolderW<CTessBoundaryCollection> output(database, Plan().GetOutputKey(ParameterId::Boundaries), true);
    output->AddAll(keys);
  }
  EvaBoundariesPlan::StoreBoundariesToolData(*this);
  root.SetProgress(1.0f);
  return true;
}
