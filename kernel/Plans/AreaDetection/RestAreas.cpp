/*
 * Finds the areas where earlier toolpaths left material. Execute builds the machining boxes,
 * follows the input plan to the earlier toolpaths, and turns each toolpath into a box set with an
 * offset cutter and a grid around the boundaries. It then requires the toolpaths' tool axes to
 * match that of the boundaries before DetectAreas runs. The sets collected in referenceToolBoxes
 * are the state that the detection's rest test works with.
 */
#include <algorithm>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Quaternion.h"
#include "Plans/AreaDetection/AreaDetectEvaluators.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Ids.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

const CQuaternion kIdentity(0, 0, 0, 1);

CString DistanceText(double value) {
  return FormatDistance(value, GetDisplayDecimalPlaces(), false, GetDecimalSeparator().str(), true, false);
}

// The direction a collection's tool points in, from the rotations it was made for.
CVector3d ToolAxisOf(const CTessCollection* collection) {
  // No collection counts as an unrotated one, with the tool along +Z.
  if (!collection) return CVector3d(0, 0, 1);
  const CRotationAngles angles(collection->GetRotationA(), collection->GetRotationB(), collection->GetRotationC());
  return CQuaternion(angles).InverseRotate(CVector3d(0, 0, 1));
}

}  // namespace

EvaAreaDetectRestPlan::EvaAreaDetectRestPlan(CEntityDatabase* database, const CEntityKey& key,
                                             const CPlanRecord* record)
    : EvaAreaDetectPlan(database, key, record) {
  // Switches on the rest test for this evaluator and for those derived from it.
  restCheck = true;
}

void EvaAreaDetectRestPlan::WarnOfCoarseTriangulation() {
  const double tolerance = ReadReal(ParameterId::Tolerance), depth = ReadReal(ParameterId::RestMinMaterialDepth);
  // Only a warning, and the run goes on: tolerance 0.1 with depth 0.05 warns, equal values do not.
  if (tolerance > depth)
    CLogFilePtr(LogSeverity::Warning, GetDatabase())
        .AppendString(FormatResourceString(MessageId::TriangulationAboveMaterialDepthWarning, DistanceText(tolerance),
                                           DistanceText(depth)));
}

bool EvaAreaDetectRestPlan::Execute(CPlanProgress* progress) {
  // Empty boundaries are a success with no areas; leaving here also spares looking up the previous
  // toolpaths.
  if (BoundaryHoldsNothing()) return true;
  CProgressScope silent = CProgressScope::ConstructSilent();
  // Without a caller's progress the stages report to a silent scope, so the code below need not
  // test for null.
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  CEntityDatabase* database = GetDatabase();
  {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::BuildBoxSetStage, 0.1f);
    BuildDetectionBoxSet(0.0, stage);
  }
  WarnOfCoarseTriangulation();

  std::vector<CEntityKey> toolpaths;
  {
    // Two levels are followed: the first output of the input plan is a collection of plans, and
    // the first output of each member is the toolpath. The keys are copied out so that the holders
    // are released before the evaluators are made.
    const CEntityHolderR<CPlanBase> previous(database, ReadPlanKey(ParameterId::MachiningPassesIn), true);
    const CEntityHolderR<CEntityCollection> plans(database, previous->GetOutputKeyAt(0), true);
    for (const CEntityKey& member : plans->members) {
      const CEntityHolderR<CPlanBase> plan(database, member, true);
      toolpaths.push_back(plan->GetOutputKeyAt(0));
    }
  }
  const double arcTolerance = ReadReal(ParameterId::ToolpathInterpolationArcTolerance);
  for (const CEntityKey& toolpath : toolpaths) {
    EvaluatorHolder<ToolBoxSet> set;
    set.Assign(CreateTessEvaluator(database, toolpath, kIdentity, Depth()));
    set->arcTolerance = arcTolerance;
    referenceToolBoxes.push_back(set);
  }

  const double depth = ReadReal(ParameterId::RestMinMaterialDepth);
  const CBox3f& bounds = boundaryEvaluator->box;
  for (std::size_t i = 0; i < referenceToolBoxes.size(); ++i) {
    ToolBoxSet& set = *referenceToolBoxes[i];
    // The cutter must be replaced before w is computed, since w reads its radius. The same depth
    // lowers the set through zOffset.
    set.cutter = CCutterShape::ConstructOffset(set.cutter, 0.0, depth, 0.0);
    set.zOffset = -depth;
    // The position in the list, so every set has a number of its own.
    set.zOrder = static_cast<std::int32_t>(i);
    // Half widths of both cutters plus 0.1 to spare: with radii 6 and 3 the grid reaches 9.1
    // beyond the boundaries, so moves outside them whose cutter still touches the area are
    // covered.
    const float w = static_cast<float>(set.cutter.radius + cutter.radius + 0.1);
    const float x[2] = {bounds.xmin - w, bounds.xmax + w};
    const float y[2] = {bounds.ymin - w, bounds.ymax + w};
    // Height comes from the toolpath's own box, not the boundaries', with 10 to spare at both
    // ends.
    const float z[2] = {set.box.zmin - 10.0f, set.box.zmax + 10.0f};
    set.BuildGrid(database, x, y, z, 10.0f, false, kIdentity);
  }

  const CVector3d boundaryAxis = ToolAxisOf(boundaryEvaluator->collection);
  for (const EvaluatorHolder<ToolBoxSet>& holder : referenceToolBoxes) {
    const auto* frags = dynamic_cast<const EvaToolBoxFrags*>(holder.get());
    // Sets of another kind have no collection to read an axis from here and are passed over.
    if (!frags) continue;
    const CVector3d axis = ToolAxisOf(frags->collection);
    // The components are compared exactly, without a tolerance. A mismatch ends the run with an
    // error in the log and no detection, because heights along different axes cannot be compared.
    if (axis.x != boundaryAxis.x || axis.y != boundaryAxis.y || axis.z != boundaryAxis.z) {
      CLogFilePtr(LogSeverity::Error, database)
          .AppendText(u"Rest area abort: mismatch between toolpath toolaxis and boundary toolaxis");
      return false;
    }
  }
  CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::DetectAreaAndOffsetStage, 1.0f);
  return DetectAreas(stage);
}
