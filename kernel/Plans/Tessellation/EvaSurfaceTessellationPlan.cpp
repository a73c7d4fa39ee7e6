/*
 * Tessellates the surfaces, curves and meshes of the Geometry input and collects the results, with
 * broken ones also listed separately. Execute prepares settings, work plane and reuse map, then
 * takes each member either from an earlier plan's results or through TessellateMember, which picks
 * the method by role. Finished keys move to the outputs through AddToOutputs as the run proceeds.
 * Datum points are made last, from the operators behind the selection. The reader for their frames
 * is installed from outside and shared by all evaluators.
 */
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"

#include <atomic>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/EntityTypeTable.h"
#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Database/TessCollection.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/Tessellation/EvaCurveTessellationPlan.h"
#include "Plans/Tessellation/SurfaceEvaluators.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Tessellation/UntrimSurfacesPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/WorkPlaneCopy.h"
#include "Tessellation/Holes/DatumPoint.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessNet.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kBrokenTrimmedTriangulation = 5042;
constexpr std::int32_t kTrimmedFilledSurface = 5032;
constexpr std::int32_t kDetectTopSurfacesPlan = 5155;
constexpr std::int32_t kTransformationOperator3D = 2036;

// Atomic because the reader may be installed on one thread while a plan runs on another.
std::atomic<DatumFrameReader> datumFrameReader{nullptr};

CVector3f Narrow(const CVector3d& v) {
  return CVector3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

}  // namespace

void RegisterDatumFrameReader(DatumFrameReader reader) { datumFrameReader.store(reader); }

// Walks back from the plan's first input to the loader that feeds it and makes one datum point for
// each changed transformation operator in the loader's geometry. It returns without output when
// the input is not a plan of type 5155 or a link of the chain is null.
void EvaSurfaceTessellationPlan::CreateDatumPoints() {
  CEntityDatabase* database = GetDatabase();
  const CEntityKey selection = Plan().GetInputKeyAt(0);
  if (selection.IsNull() || database->GetEntityTypeNumber(selection) != kDetectTopSurfacesPlan) return;
  const DatumFrameReader reader = datumFrameReader.load();
  // The member list is taken out in a block of its own, so the read holders on both plans and the
  // collection are released before the loop creates entities.
  EntityList members;
  {
    // A selection that reads from no loader has no operators behind it.
    CEntityKey loaderKey;
    {
      const CTypedDtbObjectPtrR<CPlanBase> top(database, selection, true);
      loaderKey = top->GetInputKeyAt(0);
    }
    if (loaderKey.IsNull()) return;
    const CTypedDtbObjectPtrR<CPlanBase> loader(database, loaderKey, true);
    const CEntityKey geometryKey = loader->GetOutputKey(ParameterId::Geometry);
    if (geometryKey.IsNull()) return;
    const CTypedDtbObjectPtrR<CEntityCollection> geometry(database, geometryKey, true);
    members = geometry->members;
  }
  for (CEntityKey key : members) {
    if (database->GetEntityTypeNumber(key) != kTransformationOperator3D || !database->IsEntityChanged(key)) continue;
    CDatumFrame frame;
    {
      const CTypedDtbObjectPtrR<CEntityBase> entity(database, key, true);
      // Without a reader, or when the reader rejects the entity, the operator is passed over and
      // no empty datum point is left behind, because the entity is created only after this test.
      if (!reader || !reader(*entity, frame)) continue;
    }
    CEntityKey point;
    if (!database->CreateEntity(CDatumPoint::kTypeNumber, point))
      ThrowAtSourceLocation("Templates\\EntityHolderW", 87, MessageId::FailedToCreateEntity);
    {
      CTypedDtbObjectPtrW<CDatumPoint> datum(database, point, true);
      datum->Set(Narrow(frame.origin), Narrow(frame.axis1), Narrow(frame.axis2), Narrow(frame.axis3));
    }
    CopyAttributes(database, key, point);
    database->MarkEntityChanged(point);
    AddKeyToOutputCollection(ParameterId::DatumPoints, point);
  }
}

// Roles 0 and 1 share one case because the new triangulation handles trimmed and untrimmed
// surfaces alike; the older path has to tell them apart by type. The progress scope and end are
// used only by the new triangulation, whose stage runs up to end.
CEntityKey EvaSurfaceTessellationPlan::TessellateMember(CEntityKey key, TessellationReuseMap& map,
                                                        bool newTriangulation, CProgressScope& progress, float end) {
  switch (TessellationRoleOfType(GetDatabase()->GetEntityTypeNumber(key))) {
    case 0:
    case 1:
      if (newTriangulation) {
        CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::MainStage, end);
        return TriangulateSurface(key, map, stage);
      }
      if (IsTrimmedSurfaceType(GetDatabase()->GetEntityTypeNumber(key))) return TessellateTrimmedSurface(key, map);
      return TessellateUntrimmedSurface(key, nullptr, map);
    case 2:
      // Curves keep to the surfaces' tolerance here, not the curve tolerance.
      return TessellateCurve(key, map, surfaceSettings_);
    case 3:
      return TessellatePCurve(key, nullptr, map);
    case 4:
      return TessellateMesh(key, map);
    default:
      return CEntityKey();
  }
}

// Builds the result from a net over the base surface and a polyline for each trimming loop, then
// joins them. An earlier result is looked up first, so a surface listed twice need not be
// tessellated twice.
CEntityKey EvaSurfaceTessellationPlan::TessellateTrimmedSurface(CEntityKey key, TessellationReuseMap& map) {
  // A broken trimming (5042) is never reused.
  CEntityKey result = FindReusable(map, key, kTrimmedFilledSurface, GetDatabase());
  if (!result.IsNull()) return result;
  std::int32_t preference = 0;
  GetParameter(ParameterId::TrimmingPreference, preference);
  EvaluatorHolder<EvaTrimmedSurface> trimmed = MakeTrimmedSurfaceEvaluator(GetDatabase(), key, workPlaneKey_, preference);
  EvaSurface* base = trimmed->BaseSurface();
  // The exception is caught in Execute, so a trimmed surface without a base is reported and
  // skipped and the other members still run.
  if (!base) ThrowAtSourceLocation("Plans\\EvaSurfaceTessellationPlan", 120, MessageId::EntityWrongTypeInEvaluator);
  MeasureRuledRails(base, map);
  // The net is told how many loops will cut it: an exterior indicator of 1 with two inner
  // boundaries gives 3.
  const int loops = trimmed->ExteriorBoundaryIndicator() + trimmed->InteriorBoundaryCount();
  const CEntityKey net = MakeSurfaceNet(*base, map, loops);
  // The outer loop goes in before the inner ones. Each call also passes the evaluator that the
  // trimmed surface already holds.
  EntityList boundaries(false);
  if (trimmed->ExteriorBoundaryIndicator() > 0 && trimmed->OuterBoundary())
    boundaries.Append(TessellatePCurve(trimmed->OuterBoundary()->Entity()->Key(), trimmed->OuterBoundary(), map));
  for (const EvaluatorHolder<EvaPCurve>& inner : trimmed->InnerBoundaries())
    if (inner) boundaries.Append(TessellatePCurve(inner->Entity()->Key(), inner.get(), map));
  CTrimSurfaceSettings settings;
  double convergence = 0;
  GetParameter(ParameterId::MaxNodesPerPatch, settings.maxInsertions);
  GetParameter(ParameterId::LargeTriangleTolerance, settings.largeTriangleTolerance);
  GetParameter(ParameterId::LargeTriangleSegmentLength, settings.largeTriangleSegmentLength);
  GetParameter(ParameterId::Tolerance, settings.tolerance);
  GetParameter(ParameterId::ParameterSpaceConvergenceLimit, convergence);
  result = CreateTrimmedSurfaceTessellation(GetDatabase(), *trimmed, net, boundaries, convergence, settings);
  // Entered under the surface's own key, which is what the lookup at the top of this method
  // searches for.
  EnterReusable(map, key, result);
  return result;
}

// Returns true for an empty input and also when every member is null or of a role that gives no
// result. It fails only if at least one member was skipped with an exception and nothing at all
// was listed.
bool EvaSurfaceTessellationPlan::Execute(CPlanProgress* planProgress) {
  CEntityDatabase* database = GetDatabase();
  bool newTriangulation = true;
  GetParameter(ParameterId::NewTessellationPlan, newTriangulation);
  const EntityList members = GetInputPlanOutputMembers(ParameterId::Geometry, ParameterId::Geometry);
  if (members.IsEmpty()) return true;
  ReadSettings();
  MakeWorkPlane();

  // Redo: only the listed members are tessellated afresh, the others keep the earlier plan's results.
  bool redo = false;
  CEntityKey earlierPlan;
  IntList indices;
  GetParameter(ParameterId::RedoTriangulation, redo);
  GetParameter(ParameterId::Surfaces, earlierPlan);
  GetListParameter(ParameterId::SurfaceIndices, indices);
  // Redo needs all three: the flag, an earlier plan and at least one index. If one is missing,
  // every member is tessellated.
  redo = redo && !earlierPlan.IsNull() && !indices.IsEmpty();
  EntityList earlier;
  if (redo) {
    earlier = GetInputPlanOutputMembers(ParameterId::Surfaces, ParameterId::Tessellations);
    // Earlier results are matched to members by position alone, so differing counts would pair a
    // member with another one's tessellation. The run then logs the problem and falls back to a
    // full tessellation.
    if (earlier.GetCount() != members.GetCount()) {
      CLogFilePtr(LogSeverity::Error, database).AppendString(LoadResourceString(MessageId::UnableToRedo));
      redo = false;
    }
  }

  {
    // Only members that will really be computed count towards the size check. With five members
    // and indices {2}, the list holds just member 2 and the other four are taken from the earlier
    // plan.
    EntityList afresh;
    for (int u = 0; u < members.GetCount(); ++u)
      if (!redo || indices.Contains(u)) afresh.Append(members[u]);
    CheckTessellationSize(afresh);
  }

  // Declared before the reference below because that may bind to it; it stands in when the caller
  // gives no progress, so the member methods need no null test.
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& progress = planProgress ? *planProgress : silent;
  runProgress_ = planProgress;
  TessellationReuseMap map;
  GatherReusableTessellations(map);
  EntityList tessellations, broken;
  const int n = members.GetCount();
  int skipped = 0, listed = 0;
  for (int u = 0; u < n; ++u) {
    const CEntityKey key = members[u];
    // The share of the run finished once this member is done: for the second of four members, 2 /
    // 4 = 0.5.
    const float end = static_cast<float>(u + 1) / static_cast<float>(n);
    CEntityKey result;
    if (redo && !indices.Contains(u)) {
      result = earlier[u];
    } else if (!key.IsNull()) {
      try {
        result = TessellateMember(key, map, newTriangulation, progress, end);
      } catch (const CExceptionSourceLocation&) {
        ReportInvalidMember(key);
        ++skipped;
      }
    }
    if (!result.IsNull()) {
      tessellations.Append(result);
      // Results kept from the earlier plan count too, so a redo whose only fresh member fails
      // still succeeds if others were kept.
      ++listed;
      const std::int32_t type = database->GetEntityTypeNumber(result);
      // A bad triangulated surface (5046) was listed as broken when it was made.
      if (type == kBrokenTrimmedTriangulation) broken.Append(result);
    }
    // Each member is one step of the run; a report is also where a cancelled run stops, keeping what is
    // finished.
    if (planProgress) {
      // The outputs are written before SetProgress because that call may not return here.
      AddToOutputs(tessellations, broken);
      planProgress->SetProgress(end);
    }
  }
  // Without a progress object this is the call that writes everything; otherwise the lists were
  // already emptied in the loop and it adds nothing.
  AddToOutputs(tessellations, broken);
  CreateDatumPoints();
  // A model none of whose surfaces could be tessellated would be machined as an empty billet: the plan fails.
  if (listed == 0 && skipped > 0) {
    CLogFilePtr(LogSeverity::Error, database)
        .AppendString(FormatResourceString(MessageId::NothingTessellated, skipped));
    return false;
  }
  return true;
}

// Moves the collected keys into the two output collections and clears both lists, so repeated
// calls during a run do not add a key twice. A collection is opened for writing only when there is
// something to add. A broken result is in both lists and so ends up in both collections.
void EvaSurfaceTessellationPlan::AddToOutputs(EntityList& tessellations, EntityList& broken) {
  CEntityDatabase* database = GetDatabase();
  if (!tessellations.IsEmpty()) {
    CEntityHolderW<CEntityCollection> output(database, Plan().GetOutputKey(ParameterId::Tessellations), true);
    for (CEntityKey key : tessellations) output->Add(key);
    tessellations.Clear();
  }
  if (!broken.IsEmpty()) {
    CEntityHolderW<CEntityCollection> output(database, Plan().GetOutputKey(ParameterId::BrokenSurfaces), true);
    for (CEntityKey key : broken) output->Add(key);
    broken.Clear();
  }
}

// Runs its body once per process, whichever thread comes first. Collection kinds are registered
// only if no class is there yet, which keeps one installed earlier by other code; the plan classes
// and their evaluators are registered without that check.
void RegisterTessellationPlans() {
  static const bool registered = [] {
    if (!HasRegisteredEntityClass(CollectionType::Surface))
      RegisterEntityClass(CollectionType::Surface, [](std::int32_t) -> CEntityBase* { return new CTessSurfaceCollection(); });
    if (!HasRegisteredEntityClass(CollectionType::Tess))
      RegisterEntityClass(CollectionType::Tess, [](std::int32_t) -> CEntityBase* { return new CTessCollection(); });
    RegisterEntityClass(CSurfaceTessellationPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CSurfaceTessellationPlan(); });
    RegisterEntityClass(CCurveTessellationPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CCurveTessellationPlan(); });
    RegisterPlanEvaluatorClass<EvaSurfaceTessellationPlan>(CSurfaceTessellationPlan::kTypeNumber);
    RegisterPlanEvaluatorClass<EvaCurveTessellationPlan>(CCurveTessellationPlan::kTypeNumber);
    if (!HasRegisteredEntityClass(CollectionType::Entity))
      RegisterEntityClass(CollectionType::Entity, [](std::int32_t) -> CEntityBase* { return new CEntityCollection(); });
    RegisterEntityClass(CUntrimSurfacesPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CUntrimSurfacesPlan(); });
    RegisterPlanEvaluatorClass<EvaUntrimSurfacesPlan>(CUntrimSurfacesPlan::kTypeNumber);
    return true;
  }();
  (void)registered;
}
