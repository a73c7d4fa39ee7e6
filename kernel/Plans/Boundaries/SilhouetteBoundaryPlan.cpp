#include "Plans/Boundaries/SilhouetteBoundaryPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/TessBoundaryCollection.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Plans/Boundaries/ConvertToBoundaryPlan.h"
#include "Plans/Boundaries/PlanRecordVersion.h"
#include "Plans/Boundaries/WeaveThinning.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kLength = QuantityKind::Length;
constexpr std::int32_t kAngle = QuantityKind::Angle;

// Every segment and arc of the profiles, cut by the weave's cutter.
void FeedProfiles(CWeave& weave, const WorkMsArray& store, const std::vector<WorkGridC>& polylines) {
  const CMsArrayView points = store.View();
  for (const WorkGridC& polyline : polylines) {
    CGridCCursor cursor(polyline.View());
    const int n = cursor.Count();
    for (int j = 1; j < n; ++j) {
      const CGridVal word = cursor.GetVertex(j);
      if (GridVal::IsPlanarArcCentre(word) && j + 1 < n) {
        const CVector3f start = points.Get(GridVal::Index(cursor.GetVertex(j - 1)));
        const CVector3f end = points.Get(GridVal::Index(cursor.GetVertex(j + 1)));
        weave.OnArc(GridVal::Kind(word) == GridVal::kClockwiseCentre ? 1 : 0, start, points.Get(GridVal::Index(word)),
                    end);
        ++j;
        continue;
      }
      weave.AddSegment(points.Get(GridVal::Index(cursor.GetVertex(j - 1))), points.Get(GridVal::Index(word)));
    }
  }
}

}  // namespace

CSilhouetteBoundaryPlan::CSilhouetteBoundaryPlan() : CMachiningBasePlan(kTypeNumber) {
  AddInput(ParameterId::ConstraintBoundaries, PlanLinkKind::Dependency, {}, true);
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency, {}, true);
  AddRealParameter(ParameterId::ToolShaftRadius, kLength, 0.1, u"DDV_MinDistance(%1, 0)");
  AddRealParameter(ParameterId::MachWeaveResolution, kLength, 0.3, u"DDV_MinDistanceEx(%1, 0)");
  AddRealParameter(ParameterId::MachBoundaryArcTolerance, kLength, -1);
  AddBoolParameter(ParameterId::EnableTrimToBoundaries, false);
  AddBoolParameter(ParameterId::EnableTrimToZRange, false);
  AddParameter(ParameterId::Extents, CMacroType(CMacroType::Point, 0), QuantityKind::None,
               u"GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), ToolBRotation(), ToolCRotation())",
               u"true", u"true", 0);
  AddRealExpressionParameter(ParameterId::PosZLo, kLength, u"GetZPosition(GetSinglet(Extents(), 0)) - 10.0",
                             u"DDV_MaxDistance(%1, PosZHi())");
  AddRealExpressionParameter(ParameterId::PosZHi, kLength, u"GetZPosition(GetSinglet(Extents(), 1)) + 10.0",
                             u"DDV_MinDistance(%1, PosZLo())");
  DeclareInputRotation(*this, ParameterId::ConstraintBoundaries);
  AddRealExpressionParameter(ParameterId::ThinCurveTolerance, kLength, u"0.1 * MachWeaveResolution()",
                             u"DDV_MinDistance(%1, 0)");
  AddRealParameter(ParameterId::ThinSegmentLengthMin, kLength, 0.0005, u"DDV_MinDistanceEx(%1, 0)");
  AddRealParameter(ParameterId::ThinSegmentLengthMax, kLength, -1,
                   u"ThinSegmentLengthMax() == -1 || DDV_MinDistance(%1, ThinSegmentLengthMin())");
  AddRealParameter(ParameterId::ThinAngleTolerance, kAngle, 45, u"DDV_MinMaxReal(%1, 0, 180)");
  AddBoolParameter(ParameterId::StraightLineEnable, true);
  AddRealParameter(ParameterId::StraightLineAngleTolerance, kAngle, 0.1, u"DDV_MinMaxReal(%1, 0, 180)");
  AddBoolParameter(ParameterId::ThinArcEnable, true);
  AddRealParameter(ParameterId::WeaveThinCurveTolerance, kLength, 0.005, u"DDV_MinDistance(%1, 0)");
  AddRealParameter(ParameterId::WeaveThinSegmentLengthMin, kLength, 0.0005, u"DDV_MinDistanceEx(%1, 0)");
  AddRealParameter(ParameterId::WeaveThinSegmentLengthMax, kLength, -1,
                   u"WeaveThinSegmentLengthMax() == -1 || DDV_MinDistance(%1, WeaveThinSegmentLengthMin())");
  AddRealParameter(ParameterId::WeaveThinAngleTolerance, kAngle, 45, u"DDV_MinMaxReal(%1, 0, 180)");
  AddBoolParameter(ParameterId::WeaveThinStraightLineEnable, true);
  AddRealParameter(ParameterId::WeaveThinStraightLineAngleTolerance, kAngle, 0.1, u"DDV_MinMaxReal(%1, 0, 180)");
  AddExpressionParameter(ParameterId::WeaveThinEnableArcs, CMacroType::Bool, QuantityKind::None, u"false",
                         u"DDV_MinMaxInt(%1, 0, 0)");
  AddRealParameter(ParameterId::MinDiameter, kLength, 0, u"DDV_MinDistance(%1, 0)");
}

void CSilhouetteBoundaryPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CSilhouetteBoundaryPlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, kClassVersion);
  CMachiningBasePlan::Read(archive);
}

bool CSilhouetteBoundaryPlan::CreateOutputs(EvaPlan& evaluator) {
  CMachiningBasePlan::CreateOutputs(evaluator);
  return AddOutput(ParameterId::Boundaries, CollectionType::Boundary);
}

EvaSilhouetteBoundaryPlan::EvaSilhouetteBoundaryPlan(CEntityDatabase* database, const CEntityKey& key,
                                                     const CPlanRecord* record)
    : EvaMachLocBasePlan(database, key, record) {
  weaveThinning_ = WeaveThinning(
      {ReadReal(ParameterId::WeaveThinCurveTolerance), ReadBool(ParameterId::WeaveThinEnableArcs),
       ReadReal(ParameterId::WeaveThinAngleTolerance), ReadReal(ParameterId::WeaveThinSegmentLengthMin),
       ReadReal(ParameterId::WeaveThinSegmentLengthMax), ReadBool(ParameterId::WeaveThinStraightLineEnable),
       ReadReal(ParameterId::WeaveThinStraightLineAngleTolerance)});
}

bool EvaSilhouetteBoundaryPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  const float zHigh = static_cast<float>(ReadReal(ParameterId::PosZHi)),
              zLow = static_cast<float>(ReadReal(ParameterId::PosZLo));
  const float R = static_cast<float>(ReadReal(ParameterId::ToolShaftRadius));
  const float r = static_cast<float>(ReadReal(ParameterId::MachWeaveResolution));
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& root = progress ? static_cast<CProgressScope&>(*progress) : silent;

  ToolBoxSet& region = *boundaryEvaluator;
  region.BuildBoxes(database, true, -1.0f, 1.0f);
  working_.ConstructOverBox(region, (r + R) * 2.0f, r);
  {
    CProgressScope stage = CProgressScope::ConstructStage(root, MessageId::AreaStage, 0.2f);
    // Everything outside the constraint area grown by the cylinder is not wanted.
    working_.FillFromToolBoxSet(region, R, 1, true, nullptr);
  }
  const CWeaveFibreSet& xs = working_.families[0];
  const CWeaveFibreSet& ys = working_.families[1];
  working_.box = CBox3f();
  working_.box.AddPoint(CVector3f(xs.spreadLo - R, ys.spreadLo - R, zLow));
  working_.box.AddPoint(CVector3f(xs.spreadHi + R, ys.spreadHi + R, zHigh));
  working_.cutter = CCutterShape(R, 0.0);
  constraint_ = working_;
  {
    CProgressScope stage = CProgressScope::ConstructStage(root, MessageId::HackWeaveStage, 0.9f);
    working_.SetZLevelAndAddSurfaces(zLow, *model, stage);
  }
  // The free area where the cylinder fits, grown back by the cylinder: what it can reach. The outlines are
  // fed from the top of the query region, where the cylinder's whole radius meets them.
  builder.Setup(weaveThinning_, 0, static_cast<double>(0.0003f));
  working_.ToProfiles(builder, zHigh);
  working_.Invert(false);
  if (!builder.FirstSet().empty()) {
    WorkMsArray store;
    std::vector<WorkGridC> polylines;
    builder.ExtractProfiles(store, polylines, true);
    FeedProfiles(working_, store, polylines);
  }
  builder.Clear();
  working_.UniteWith(constraint_);
  builder.Setup(builderParameters, 0, static_cast<double>(0.0003f));
  working_.ToProfiles(builder, 0.0);
  EntityList keys(false);
  builder.StoreBoundaries(database, keys, LoadResourceString(MessageId::SilhouetteName),
                          ReadReal(ParameterId::MinDiameter));
  {
    CEntityHolderW<CTessBoundaryCollection> output(database, Plan().GetOutputKey(ParameterId::Boundaries), true);
    output->AddAll(keys);
  }
  root.SetProgress(1.0f);
  return true;
}
