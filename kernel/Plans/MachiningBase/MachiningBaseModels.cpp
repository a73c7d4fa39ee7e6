#include <algorithm>
#include <cmath>
#include <utility>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/CutterQueries/ToolBoxDropQuery.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Weave/Weave.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/SystemQueries.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace types = machining_plan_types;

namespace {

constexpr float kSkipMargin = 10.0f;
constexpr double kDefaultChordTolerance = 0.01;
// How far below the facets a smoothed drop may stand: rounding only.
constexpr double kSmoothingClearance = 1e-6;

// The share of the machine's memory budget one machining model may take.
constexpr std::uint64_t kModelShareOfBudget = 4;

CString Megabytes(std::uint64_t bytes) { return FormatReal(double(bytes) * 1e-6, 2, false, u".", true, false); }

[[noreturn]] void RefuseUnbuiltModel(const EvaMachLocBasePlan& plan, const EvaBoxSet& set, const CBox3f& box,
                                     float margin) {
  const EvaBoxSet::CBuildAttempt& last = set.LastAttempt();
  const std::int32_t type = plan.Plan().GetStoredType();
  const auto length = [](double v) { return FormatReal(v, 1, false, u".", true, false); };
  throw CPlanAbortException(FormatResourceString(
      MessageId::MachiningModelTooLarge, type, GetEntityTypeName(type),
      length(double(box.xmax) - box.xmin + 2.0 * margin), length(double(box.ymax) - box.ymin + 2.0 * margin),
      Megabytes(last.need), FormatReal(last.width, 3, false, u".", true, false), Megabytes(last.limit)));
}

bool HasSurfaces(const EvaluatorHolder<EvaBoxSet>& set) { return set && set->AreaCount() > 0; }

bool AnyFacetSmoothed(const EvaBoxSet& set) {
  for (int i = 0; i < set.AreaCount(); ++i)
    for (const std::uint32_t word : set.Area(i)->EdgeFlags())
      if (word & (AreaEdgeFlag::ForwardSmoothed | AreaEdgeFlag::ReverseSmoothed)) return true;
  return false;
}

// The box set of a model over the box's plan extent, its facets first and, when asked, smoothed normals.
void BuildModelBoxSet(EvaMachLocBasePlan& plan, EvaBoxSet& set, const CBox3f& box, float margin, MessageId firstStage,
                      MessageId lastStage, CProgressScope& progress) {
  set.Prepare();
  std::size_t facetBytes = 0;
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, firstStage, 0.3f);
    facetBytes = set.BuildEdgeTables(false, stage, set.BuildThreadCount());
  }
  if (set.Grid().smoothingFlag) {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::SmoothNormalsStage, 0.5f);
    CSmoothingParameters smoothing;
    smoothing.minProportionSmoothed = plan.ReadReal(ParameterId::PosSmoothMinProportionSmoothed);
    smoothing.triangleExpandLimit = plan.ReadReal(ParameterId::PosSmoothTriangleExpandLimit);
    smoothing.flatSmoothTol = plan.ReadReal(ParameterId::PosFlatSmoothTol);
    smoothing.smoothTol = plan.ReadReal(ParameterId::PosSmoothTol);
    smoothing.cosSurroundNormalDeviation = std::cos(plan.ReadAngle(ParameterId::PosSmoothSurroundNormalDeviation));
    smoothing.cosEdgeAngleThreshold = std::cos(plan.ReadAngle(ParameterId::PosSmoothEdgeAngleThreshold));
    smoothing.cosAngThreshold = std::cos(plan.ReadAngle(ParameterId::PosSmoothAngThreshold));
    smoothing.cosZNormLimitV = std::cos(plan.ReadAngle(ParameterId::PosSmoothZNormLimitV));
    smoothing.cosZNormLimit = std::cos(plan.ReadAngle(ParameterId::PosSmoothZNormLimit));
    set.SmoothAreas(set.Grid().cutter, smoothing, stage);
    // When every area keeps its plain facets (a kink or a fold refuses the smoothing), the drops are those of an
    // unsmoothed model and need no check below a smoothed surface.
    set.Grid().smoothingFlag = AnyFacetSmoothed(set);
  }
  CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag, plan.GetDatabase())
      .AppendText(u"efak memory ")
      .AppendDouble(double(facetBytes) * 1e-6);
  const float floor = set.floorHeight;
  const float zRange[2] = {floor - 1.0f, std::max(floor, set.AreaBox().zmax) + 1.0f};
  const float xRange[2] = {box.xmin, box.xmax}, yRange[2] = {box.ymin, box.ymax};
  CProgressScope stage = CProgressScope::ConstructStage(progress, lastStage, 1.0f);
  const float width = static_cast<float>(plan.ReadReal(ParameterId::SurfaceBoxWidth));
  // The rest of the budget is the passes', the links' and the surfaces' own.
  set.memoryCeiling = GetMemoryBudget() / kModelShareOfBudget;
  set.Build(xRange, yRange, margin, zRange, width, false, stage);
  // Without its cells every drop would miss the model and cut through it.
  if (!set.Built()) RefuseUnbuiltModel(plan, set, box, margin);
}

// With `stamps` the set is only read, so that drops on several threads can share it.
CDropCutterQuery DropOn(EvaBoxSet& set, const CCutterShape& cutter, const CVector2d& point, double start,
                        bool alwaysFacets, bool smoothing, bool correct, CDropVisitStamps* stamps = nullptr) {
  CDropCutterQuery query(point.x, point.y, start, cutter);
  query.alwaysFacets = alwaysFacets;
  query.smoothing = smoothing;
  if (stamps) DropCutterOnBoxSet(query, std::as_const(set), *stamps);
  else DropCutter(query, set);
  if (smoothing) {
    // Over hollows the smoothed tool surface sags below the facets, and the cutter (grown by the thickness)
    // would stand in the part there: the plain facets, dropped from where the smoothed surface holds it, lift it
    // back. Where the smoothed surface stands higher, nothing lies above it and it is kept. The set lists smoothed
    // facets at their plain offsets too, so this drop takes the walk of an unsmoothed set.
    CDropCutterQuery plain(point.x, point.y, query.z, cutter);
    if (stamps) DropCutterOnBoxSet(plain, std::as_const(set), *stamps);
    else DropCutter(plain, set);
    if (plain.z > query.z + kSmoothingClearance) query = plain;
  }
  if (correct && cutter.bulgeDepth != 0.0 && query.z > start) query.CorrectCornerContact(false);
  return query;
}

}  // namespace

void EvaMachLocBasePlan::BuildMachiningBoxSet(const CBox3f& box, float margin, CProgressScope& progress) {
  const float total = static_cast<float>(2.0 * ReadReal(ParameterId::SurfaceBoxWidth) + margin + 0.1);
  // A boundary far larger than the model must not cost cells (memory, time) that no drop can use.
  model->windowToAreas = true;
  BuildModelBoxSet(*this, *model, box, total, MessageId::BuildFacetsStage, MessageId::FitMemoryStage, progress);
  model->ComputeSkipSpans(kSkipMargin);
}

void EvaMachLocBasePlan::BuildProtectedBoxSet(const CBox3f& box, float margin, CProgressScope& progress) {
  if (!HasSurfaces(protectedModel)) return;
  BuildModelBoxSet(*this, *protectedModel, box, static_cast<float>(margin + 0.1), MessageId::BuildBoxSetStage,
                   MessageId::BuildBoxSetStage, progress);
}

void EvaMachLocBasePlan::BuildProtectedSurfacesModel(CProgressScope& progress) {
  const CEntityKey protectedPlan = ReadPlanKey(ParameterId::ProtectedSurfaces);
  CEntityKey tessellations;
  if (!protectedPlan.IsNull()) {
    const CEntityHolderR<CPlanBase> plan(GetDatabase(), protectedPlan, true);
    tessellations = plan->GetOutputKey(ParameterId::Tessellations);
  }
  if (tessellations.IsNull()) return;
  CBox3f box;
  {
    const CEntityHolderR<CEntityBase> entity(GetDatabase(), tessellations, true);
    if (const auto* geometry = dynamic_cast<const CTessCollection*>(entity.get())) box = geometry->Box();
  }
  const bool keepExterior = ReadBool(ParameterId::SurfaceTrimKeepExterior);
  surfaceTrimmer.perLevel = ReadBool(ParameterId::TrimToSurfacePerZLevel) && !keepExterior;
  const std::int32_t type = Plan().GetStoredType();
  if (surfaceTrimmer.perLevel && (type == types::EditPassesToSurfaces || type == types::EditPassesToToolholder) &&
      !surfaceTrimmer.inputPasses.IsNull()) {
    surfaceTrimmer.SortPassesByZ(surfaceTrimmer.inputPasses);
    if (!surfaceTrimmer.inputBox.IsEmpty()) box = surfaceTrimmer.inputBox;
  }

  const float grow = static_cast<float>((keepExterior ? ReadReal(ParameterId::ToolThicknessZ) : 0.0) +
                                        ReadReal(ParameterId::OverThickness) + ReadReal(ParameterId::ToolShaftRadius) +
                                        ReadReal(ParameterId::DefragmentThickness) + 1.0);
  box.xmin -= grow, box.xmax += grow, box.ymin -= grow, box.ymax += grow, box.zmin -= grow, box.zmax += grow;

  protectedModel.Assign(CreateTessEvaluator(GetDatabase(), tessellations, SurfaceRotation(), Depth()));
  protectedModel->cutterRadius = cutter.radius;
  protectedModel->cornerRadius = cutter.cornerRadius;
  protectedModel->Grid().facetListFlag = true;
  protectedModel->Grid().cutter = CCutterShape(cutter.radius, cutter.cornerRadius);
  protectedModel->Grid().smoothingFlag = false;
  protectedModel->floorHeight = model->floorHeight;

  const auto reachOf = [](const CCutterShape& c) { return c.profileTable.empty() ? 0.0 : c.profileTable.back().x; };
  const double reach = reachOf(cutter);
  bool shaftProfile = false;
  GetParameter(ParameterId::ShaftProfileEnable, shaftProfile);
  double margin =
      shaftProfile ? std::max(reach, ReadReal(ParameterId::ShaftProfileMaxShaftRadius)) : std::max(reach, 0.0);
  // The trimming cutters reach farther than the plan's. A drop whose reach leaves the grid offers it every
  // protected element, so the grid takes in the reach of theirs about every point within it of the surfaces.
  if (surfaceTrimmer.IsSetUp())
    margin = std::max(margin, 2.0 * std::max(reachOf(surfaceTrimmer.surfaceCutter), reachOf(surfaceTrimmer.defragmentCutter)));
  CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::BuildBoxSetStage, 1.0f);
  BuildProtectedBoxSet(box, static_cast<float>(margin), stage);
}

void EvaMachLocBasePlan::StoreWeaveAsBoundaries(ToolBoxSet& region, float offset, const CString& name,
                                                 const CEntityKey& collection) {
  CEntityHolderW<CEntityCollection> target(GetDatabase(), collection, true);
  const double a = ReadAngle(ParameterId::ToolARotation), b = ReadAngle(ParameterId::ToolBRotation),
               c = ReadAngle(ParameterId::ToolCRotation);
  if (auto* boundaries = dynamic_cast<CTessBoundaryCollection*>(target.get()))
    boundaries->toolData = CToolpathToolData::Unset(a, b, c);
  if (region.box.IsEmpty()) return;
  // The region at the offset is the free part of an inverted fill; its loops are the outlines.
  CWeave weave;
  weave.ConstructOverBox(region, offset, static_cast<float>(ReadReal(ParameterId::MachWeaveResolution)));
  region.BuildBoxes(GetDatabase(), true, -1.0f, 1.0f);
  weave.FillFromToolBoxSetSigned(region, offset, true);
  ToolpathBuilder builder;
  builder.Setup(builderParameters, 0, static_cast<double>(0.0003f));
  weave.ToProfiles(builder, 0.0);
  EntityList keys;
  builder.StoreBoundaries(GetDatabase(), keys, name, 0.0);
  target->AddAll(keys);
}

CDropCutterQuery EvaMachLocBasePlan::DropCutterAt(const CVector2d& point) {
  return DropCutterFromHeight(point, model->floorHeight);
}

CDropCutterQuery EvaMachLocBasePlan::DropCutterAt(const CVector2d& point, CDropVisitStamps& stamps) {
  return DropOn(*model, cutter, point, model->floorHeight, false, model->Grid().smoothingFlag, true, &stamps);
}

CDropCutterQuery EvaMachLocBasePlan::DropCutterFromHeight(const CVector2d& point, double startHeight) {
  return DropOn(*model, cutter, point, startHeight, false, model->Grid().smoothingFlag, true);
}

CDropCutterQuery EvaMachLocBasePlan::DropSelectedCutterFromHeight(const CVector2d& point, double startHeight) {
  if (mainCutterForSelectedDrops) return DropCutterFromHeight(point, startHeight);
  return DropOn(*model, secondCutter, point, startHeight, true, false, false);
}

double EvaMachLocBasePlan::LiftOverProtectedSurfaces(CCutterLocation& location) {
  if (!HasSurfaces(protectedModel)) return 0.0;
  const CDropCutterQuery query = DropOn(*protectedModel, cutter, CVector2d(location.tip.x, location.tip.y),
                                        location.tip.z, false, false, true);
  const double lift = query.z - location.tip.z;
  if (lift > 0.0) location.contact = CCutterLocation(query).contact;
  return lift;
}

double EvaMachLocBasePlan::LiftOverProtectedSurfaces(CCutterLocation& location, CDropVisitStamps& stamps) {
  if (!HasSurfaces(protectedModel)) return 0.0;
  const CDropCutterQuery query = DropOn(*protectedModel, cutter, CVector2d(location.tip.x, location.tip.y),
                                        location.tip.z, false, false, true, &stamps);
  const double lift = query.z - location.tip.z;
  if (lift > 0.0) location.contact = CCutterLocation(query).contact;
  return lift;
}

EvaMachLocBasePlan::CCheckWorker EvaMachLocBasePlan::CheckWorker(CDropVisitStamps& modelStamps) {
  CCheckWorker worker;
  worker.modelStamps = &modelStamps;
  if (restCheck && fourthCutter.kind != CCutterShape::Unset)
    worker.referenceOverOffsetInZ = ReadReal(ParameterId::ReferenceOverOffsetInZ);
  return worker;
}

bool EvaMachLocBasePlan::ChecksRunInParallel() const {
  if (constraintCheck) return false;
  for (const EvaluatorHolder<ToolBoxSet>& set : referenceToolBoxes)
    if (!set->built) return false;
  return true;
}

double EvaMachLocBasePlan::CheckCutterLocation(const CCutterLocation& location, bool wide) {
  return CheckCutterLocation(location, wide, nullptr);
}

double EvaMachLocBasePlan::CheckCutterLocation(const CCutterLocation& location, bool wide,
                                               const CCheckWorker* worker) {
  constexpr double kReject = -1.0;
  if (RejectedBeforeLimits(location)) return kReject;
  const double zt = thicknessZ + location.tip.z;
  if (!(wide ? wideZRange : zRange).Contains(zt)) return kReject;
  const CVector3f n = location.contact.Normal(cutter);
  if (!(wide ? wideContactRange : contactRange).Contains(n.z)) return kReject;
  if (rasterStepoverMode == 1) {
    const double along = n.y * rasterSine + n.x * rasterCosine;
    if (std::sqrt(double(n.z) * n.z + along * along) < stepoverLimit) return kReject;
  } else if (rasterStepoverMode == 2) {
    const double across = n.x * rasterSine - n.y * rasterCosine;
    if (SafeSqrt(double(n.z) * n.z + across * across) > stepoverLimit) return kReject;
  }
  if (contactOnlyRule != -1) {
    const int segment = location.contact.Segment();
    if (segment != 0) {
      if (contactOnlyRule != 1 || segment != 1) return kReject;
      if (!profileKind2 && location.contact.Slope()) return kReject;
    }
  }
  if (constraintCheck) {
    const double zc = location.tip.z - ReadReal(ParameterId::ConstraintSurfaceThickness);
    if (HasSurfaces(protectedModel)) {
      const CDropCutterQuery query =
          DropOn(*protectedModel, secondCutter, CVector2d(location.tip.x, location.tip.y), zc, false, false, true);
      if (query.z != zc) return kReject;
    }
    if (!ReadBool(ParameterId::BoundaryOffsetContactEnable)) return 0.0;
    const CVector3d c = location.tip + location.contact.Offset(cutter);
    const double d = ReadReal(ParameterId::BoundaryOffsetContact);
    const double distance = SignedDistanceToToolBoxSet(CVector2d(c.x, c.y), d + 1.0, boundaryEvaluator) - d;
    return distance < 0.0 ? kReject : distance;
  }
  if (!restCheck) return 0.0;

  const double start = std::fabs(thicknessZ) + model->AreaBox().zmax + 1.0;
  const CVector3d c = location.tip + location.contact.Offset(cutter);
  const auto referenceHeight = [&](ToolBoxSet& set, double from) {
    const CCutterShape shape = set.QueryCutterShape();
    CToolBoxDropQuery query(CVector2d(c.x, c.y), from, &shape,
                            set.arcTolerance > 0.0 ? set.arcTolerance : kDefaultChordTolerance);
    // Without the set's marks an element spanning cells is met again, which never lowers the height further.
    if (worker) QueryBuiltToolBoxSetNearToolShared(query, set);
    else QueryToolBoxSetNearTool(query, set);
    return query.bestHeight;
  };
  // The query only lowers its start height, so a result still at the start means no element of the toolpath
  // came near: that toolpath never reached the point and leaves no rest there.
  const auto leavesRest = [&](double l) { return l < start && l >= c.z; };
  double h = start;
  if (fourthCutter.kind != CCutterShape::Unset) {
    const CVector3d q = c - location.contact.Offset(fourthCutter);
    const double from = q.z + (worker ? worker->referenceOverOffsetInZ : ReadReal(ParameterId::ReferenceOverOffsetInZ));
    const CDropCutterQuery query =
        DropOn(*model, thirdCutter, CVector2d(q.x, q.y), from, true, false, true, worker ? worker->modelStamps : nullptr);
    // The drop never ends below its start: a reference tool, lifted by the over-offset, that is not raised
    // there clears the part, so it reaches the contact point and leaves nothing for this tool.
    if (!(query.z > from)) return kReject;
    if (!referenceToolBoxes.empty()) {
      h = referenceHeight(*referenceToolBoxes.front(), start);
      if (!leavesRest(h)) return kReject;
    }
  } else {
    // The material left after all previous toolpaths is bounded by the lowest of them.
    for (EvaluatorHolder<ToolBoxSet>& set : referenceToolBoxes) {
      const double l = referenceHeight(*set, start);
      if (!leavesRest(l)) return kReject;
      h = std::min(h, l);
    }
  }
  const double depth = h - c.z;
  if (zt + depth > zRange.hi) return std::max(zRange.hi - zt, 0.0);
  return depth;
}
