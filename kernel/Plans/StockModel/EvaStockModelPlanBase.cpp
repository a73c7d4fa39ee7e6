/*
 * Prepares what both stock model evaluators work from: the orientation and Z range read in the
 * constructor, and a gridded tool box set per machining plan. The constructor also stamps the
 * rotation on the output collection. PrepareToolpathSets then has to run before toolpathSets and
 * groupNumbers are used. It loads the sets, numbers their tools, grids them around the stock
 * region and finally compares the tool axes. A false result means the run has to stop.
 */
#include "Plans/StockModel/EvaStockModelPlanBase.h"

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Quaternion.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr const char16_t* kToolAxisMismatch =
    u"Stock model abort: mismatch between toolpath toolaxis and boundary toolaxis";

// The Z axis of the orientation given by the collection's three angles. A set without a collection
// counts as unrotated and gives +Z.
CVector3d ToolAxisOf(const EvaToolBoxFrags& set) {
  if (!set.collection) return {0.0, 0.0, 1.0};
  const CTessBoundaryCollection& c = *set.collection;
  return CQuaternion(CRotationAngles(c.GetRotationA(), c.GetRotationB(), c.GetRotationC())).AxisZ();
}

}  // namespace

// A cutter without outline segments falls back to its radius at the height of its corner radius,
// so radius 5 with corner radius 1 gives (5, 1).
CVector2d CuttingTop(const CCutterShape& cutter) {
  if (!cutter.profileSegments.empty()) return cutter.profileSegments.front().end;
  return {cutter.radius, cutter.cornerRadius};
}

// Zero marks a tool without a number yet, which also ends the inner search at the first match.
// Tools A, B, A, C give 1, 2, 1, 3. The fields are compared exactly, so a rounding difference
// starts a new group.
std::vector<std::int32_t> StockToolGroups(const std::vector<CStockToolKey>& tools) {
  std::vector<std::int32_t> groups(tools.size(), 0);
  std::int32_t next = 1;
  for (std::size_t i = 0; i < tools.size(); ++i) {
    for (std::size_t j = 0; j < i && groups[i] == 0; ++j)
      if (tools[j].radius == tools[i].radius && tools[j].cornerRadius == tools[i].cornerRadius &&
          tools[j].thicknessDifference == tools[i].thicknessDifference)
        groups[i] = groups[j];
    if (groups[i] == 0) groups[i] = next++;
  }
  return groups;
}

// For radius 6 and resolution 0.5 this is 6 + 0.5 + 2 = 8.5.
float StockBoxWidth(float radius, float resolution) { return radius + resolution + radius / 3.0f; }

EvaStockModelPlanBase::EvaStockModelPlanBase(CEntityDatabase* database, const CEntityKey& key,
                                             const CPlanRecord* record)
    : EvaMachBoundaryBasePlan(database, key, record, true) {
  aRotation = ReadAngle(ParameterId::ToolARotation);
  bRotation = ReadAngle(ParameterId::ToolBRotation);
  cRotation = ReadAngle(ParameterId::ToolCRotation);
  zLow = static_cast<float>(ReadReal(ParameterId::PosZLo));
  zHigh = static_cast<float>(ReadReal(ParameterId::PosZHi));
  CTypedDtbObjectPtrW<CTessSurfaceCollection> output(database, Plan().GetOutputKey(ParameterId::Tessellations), true);
  output->rotationA = aRotation;
  output->rotationB = bRotation;
  output->rotationC = cRotation;
}

EvaStockModelPlanBase::~EvaStockModelPlanBase() = default;

void EvaStockModelPlanBase::AddToolpathSet(const CEntityKey& machiningPlan, double arcTolerance) {
  CEntityDatabase* database = GetDatabase();
  // The key is fetched in a block of its own, so the plan's holder is gone before the evaluator is
  // created.
  CEntityKey passes;
  {
    const CEntityHolderR<CPlanBase> plan(database, machiningPlan, true);
    passes = plan->GetOutputKeyAt(0);
  }
  // The reference stays valid only until toolpathSets grows again, so nothing below may add
  // another set.
  EvaluatorHolder<ToolBoxSet>& set = toolpathSets.emplace_back();
  set.Assign(CreateTessEvaluator(database, passes, CQuaternion(0, 0, 0, 1), Depth() + 1));
  EvaPlan source(database, machiningPlan, Depth() + 1);
  double xy = 0.0, z = 0.0;
  const bool thick =
      source.HasParameter(ParameterId::ToolThicknessXY) && source.HasParameter(ParameterId::ToolThicknessZ) &&
      source.GetParameter(ParameterId::ToolThicknessXY, xy) && source.GetParameter(ParameterId::ToolThicknessZ, z);
  // The excess counts only when both thicknesses exist and can be read: 0.3 in XY and 0.1 in Z
  // give 0.2. Otherwise it is 0, and so it is for equal thicknesses.
  set->thicknessExcess = thick ? xy - z : 0.0;
  set->arcTolerance = arcTolerance;
}

bool EvaStockModelPlanBase::PrepareToolpathSets(CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  boundaryEvaluator->BuildBoxes(database, true, -1.0f, 1.0f);

  const double arcTolerance = ReadReal(ParameterId::ToolpathInterpolationArcTolerance);
  const CEntityKey passesPlan = ReadPlanKey(ParameterId::MachiningPassesIn);
  // The member list is copied out, so the plan and the collection are released before
  // AddToolpathSet opens the members one by one.
  EntityList machiningPlans;
  {
    const CEntityHolderR<CPlanBase> plan(database, passesPlan, true);
    const CEntityHolderR<CEntityCollection> collection(database, plan->GetOutputKeyAt(0), true);
    machiningPlans = collection->members;
  }
  for (CEntityKey member : machiningPlans) AddToolpathSet(member, arcTolerance);

  const float resolution = static_cast<float>(ReadReal(ParameterId::MachWeaveResolution));
  const std::size_t n = toolpathSets.size();
  std::vector<CStockToolKey> tools;
  for (const EvaluatorHolder<ToolBoxSet>& set : toolpathSets)
    tools.push_back({set->cutter.radius, set->cutter.cornerRadius, set->thicknessExcess});
  // Entry i belongs to toolpathSets[i], so the two vectors must keep the same order and length.
  groupNumbers = StockToolGroups(tools);
  const CBox3f& region = boundaryEvaluator->box;
  for (std::size_t i = 0; i < n; ++i) {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::BuildBoxSetStage,
                                                          static_cast<float>(i + 1) / static_cast<float>(n));
    ToolBoxSet& set = *toolpathSets[i];
    // The region is widened by this on every side, because a tool centred outside the region can
    // still cut into it.
    const float w = StockBoxWidth(static_cast<float>(CuttingTop(set.cutter).x), resolution);
    // The minimum keeps the range at least 1 high even when the set lies above the stock: zHigh 10
    // with a lowest point of 12 gives 9 to 10, with a lowest point of -5 it gives -6 to 10.
    const float zRange[2] = {std::min(zHigh, set.box.zmin) - 1.0f, zHigh};
    if (HasStockRegion()) {
      const float xRange[2] = {region.xmin - w, region.xmax + w};
      const float yRange[2] = {region.ymin - w, region.ymax + w};
      set.BuildGrid(database, xRange, yRange, zRange, w, false, CQuaternion());
    }
    stage.SetProgress(-1.0f);
  }
  if (!ToolAxesAgree()) {
    CLogFilePtr(LogSeverity::Error, database).AppendText(kToolAxisMismatch);
    return false;
  }
  return true;
}

// Axis directions are compared, not the angles behind them, and the match must be exact. Sets that
// are not EvaToolBoxFrags are passed over.
bool EvaStockModelPlanBase::ToolAxesAgree() const {
  const CVector3d boundaryAxis = ToolAxisOf(*boundaryEvaluator);
  for (const EvaluatorHolder<ToolBoxSet>& holder : toolpathSets) {
    const auto* frags = dynamic_cast<const EvaToolBoxFrags*>(holder.get());
    if (!frags) continue;
    const CVector3d axis = ToolAxisOf(*frags);
    if (axis.x != boundaryAxis.x || axis.y != boundaryAxis.y || axis.z != boundaryAxis.z) return false;
  }
  return true;
}
