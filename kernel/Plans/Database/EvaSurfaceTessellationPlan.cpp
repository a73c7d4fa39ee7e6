#include "Plans/Database/EvaSurfaceTessellationPlan.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Evaluator/EvaSurface.h"
#include "Database/TessCollection.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/Framework/PlanProgress.h"
#include "Plans/Database/SurfaceEvaluators.h"
#include "Plans/Database/TessellationPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/WorkPlaneCopy.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessNet.h"

namespace ids = TessellationIds;

namespace {

constexpr int kInvalidEntityMessage = 307;
constexpr int kUnableToRedoMessage = 311;
constexpr int kNothingTessellatedMessage = 62006;
constexpr int kStageMain = 39001;
constexpr std::int32_t kSimpleNet = 5020;
constexpr std::int32_t kFilledSurface = 5030;
constexpr std::int32_t kBrokenTrimmedTriangulation = 5042;
constexpr std::int32_t kBadTriangulatedSurface = 5046;
constexpr std::int32_t kRawTriangulation = 5038;
constexpr double kPi = 3.14159265358979323846;

CString DisplayNameOf(CEntityDatabase* database, CEntityKey key) {
  CEntityAttributesHolderR attributes(database, key, true);
  return attributes ? attributes->GetDisplayName() : CString();
}

}  // namespace

int TessellationRoleOfType(std::int32_t type) {
  switch (type) {
    case 108: case 114: case 118: case 120: case 122: case 128: case 140: case 158: case 190: case 192: case 194:
    case 196: case 198: case 1003: case 1004: case 1005: case 1006: case 1007: case 1012: case 1017: case 1025:
    case 2002: case 2003: case 2004: case 2019: case 2071: case 2074: case 2076: case 2099: case 8114:
      return 0;
    case 143: case 144: case 1100: case 2001: case 2093: case 8143:
      return 1;
    case 100: case 102: case 104: case 106: case 110: case 112: case 126: case 130: case 1002: case 1008: case 1009:
    case 1010: case 1011: case 1024: case 2014: case 2018: case 2020: case 2023: case 2037: case 2054: case 2098:
    case 8100: case 8106: case 8107: case 8112:
      return 2;
    case 141: case 142: case 1013: case 2006: case 2008: case 8141: case 8142:
      return 3;
    case 5034: case 5038:
      return 4;
    default:
      return -1;
  }
}

CEntityKey FindReusable(const TessellationReuseMap& map, CEntityKey key, std::int32_t type,
                        CEntityDatabase* database) {
  const auto found = map.find(key);
  if (found == map.end()) return CEntityKey();
  for (CEntityKey made : found->second)
    if (database->GetEntityTypeNumber(made) == type) return made;
  return CEntityKey();
}

void EnterReusable(TessellationReuseMap& map, CEntityKey key, CEntityKey tessellation) {
  if (tessellation.IsNull()) return;
  map[key].Add(tessellation);
}

void EvaSurfaceTessellationPlan::ReadSettings() {
  double values[11] = {};
  // Read in the plan's order, stored in the tolerance record's order.
  const std::int32_t order[] = {ids::LargeTriangleTolerance,     ids::LargeTriangleSegmentLength,
                                ids::TwistVectorAngleTolerance,  ids::TangentAngleTolerance,
                                ids::MaxTangentSegmentLength,    ids::ParameterSpaceAngleTolerance,
                                ids::AngleTolerance,             ids::MinSegmentLength,
                                ids::MaxSegmentLength,           ids::Tolerance,
                                ids::CurveTolerance};
  for (int i = 0; i < 11; ++i) GetParameter(order[i], values[i]);
  auto radians = [](double degrees) { return degrees * 2.0 * kPi / 360.0; };
  auto fill = [&](CTessTolerances& settings, double tolerance) {
    settings.Set(tolerance, values[8], values[7], radians(values[6]), radians(values[5]), values[4],
                 radians(values[3]), radians(values[2]), values[1], values[0]);
  };
  fill(surfaceSettings_, values[9]);
  fill(curveSettings_, values[10]);
}

CEntityKey EvaSurfaceTessellationPlan::TessellateMesh(CEntityKey key, TessellationReuseMap& map) {
  // A mesh needs no work without a work plane: its own key is the tessellation; with one, a moved copy is.
  if (workPlaneKey_.IsNull()) return key;
  CEntityKey copy = FindReusable(map, key, kRawTriangulation, GetDatabase());
  if (!copy.IsNull()) return copy;
  copy = CopyThroughWorkPlane(GetDatabase(), key, workPlaneKey_);
  EnterReusable(map, key, copy);
  return copy;
}

CEntityKey EvaSurfaceTessellationPlan::MakeSurfaceNet(EvaSurface& evaluator, TessellationReuseMap& map,
                                                      int loopCount) {
  const CEntityKey source = evaluator.Entity() ? evaluator.Entity()->Key() : CEntityKey();
  CEntityKey net = FindReusable(map, source, kSimpleNet, GetDatabase());
  if (!net.IsNull()) return net;
  CSimpleNetSettings settings;
  GetParameter(ids::MaxNodesPerPatch, settings.maxNodesPerPatch);
  GetParameter(ids::MinParameterSpaceStep, settings.minParameterStep);
  settings.boundaryCount = loopCount;
  net = CreateSimpleNet(GetDatabase(), evaluator, surfaceSettings_, settings);
  EnterReusable(map, source, net);
  return net;
}

CEntityKey EvaSurfaceTessellationPlan::TessellateUntrimmedSurface(CEntityKey key, EvaSurface* evaluator,
                                                                  TessellationReuseMap& map) {
  CEntityKey result = FindReusable(map, key, kFilledSurface, GetDatabase());
  if (!result.IsNull()) return result;
  EvaluatorHolder<EvaSurface> holder;
  if (!evaluator) {
    holder = MakeSurfaceEvaluator(GetDatabase(), key, workPlaneKey_);
    evaluator = holder.get();
  }
  const CEntityKey net = MakeSurfaceNet(*evaluator, map, 0);
  CTrimSurfaceSettings settings;
  GetParameter(ids::MaxNodesPerPatch, settings.maxInsertions);
  GetParameter(ids::LargeTriangleTolerance, settings.largeTriangleTolerance);
  GetParameter(ids::LargeTriangleSegmentLength, settings.largeTriangleSegmentLength);
  GetParameter(ids::Tolerance, settings.tolerance);
  result = CreateUntrimmedSurfaceTessellation(GetDatabase(), *evaluator, net, settings);
  EnterReusable(map, key, result);
  return result;
}

CEntityKey EvaSurfaceTessellationPlan::TessellateMember(CEntityKey key, TessellationReuseMap& map,
                                                        bool newTriangulation, CProgressScope& progress, float end) {
  const int role = TessellationRoleOfType(GetDatabase()->GetEntityTypeNumber(key));
  switch (role) {
    case 0:
    case 1:
      if (newTriangulation) {
        CProgressScope stage = CProgressScope::ConstructStage(progress, kStageMain, end);
        return TriangulateSurface(key, map, stage);
      }
      if (role == 0) return TessellateUntrimmedSurface(key, nullptr, map);
      break;
    case 4:
      return TessellateMesh(key, map);
    case -1:
      return CEntityKey();
    default:
      break;
  }
  // Trimmed surfaces by the net and the curves are triangulated by the paths still to come; each such member
  // is reported as one that could not be tessellated.
  ThrowAtSourceLocation("Plans\\EvaSurfaceTessellationPlan", 70, MessageId::GenericAlgorithmFailure);
}

bool EvaSurfaceTessellationPlan::Execute(CPlanProgress* planProgress) {
  CEntityDatabase* database = GetDatabase();
  bool newTriangulation = true;
  GetParameter(ids::NewTessellationPlan, newTriangulation);
  const EntityList members = GetInputPlanOutputMembers(ids::Geometry, ids::Geometry);
  if (members.IsEmpty()) return true;
  ReadSettings();
  RealList workPlane;
  GetListParameter(ids::Workplane, workPlane);
  if (!workPlane.IsEmpty()) workPlaneKey_ = CreateWorkPlaneEntity(database, workPlane, 1);

  // Redo: only the listed members are tessellated afresh, the others keep the earlier plan's results.
  bool redo = false;
  CEntityKey earlierPlan;
  IntList indices;
  GetParameter(ids::RedoTriangulation, redo);
  GetParameter(ids::Surfaces, earlierPlan);
  GetListParameter(ids::SurfaceIndices, indices);
  redo = redo && !earlierPlan.IsNull() && !indices.IsEmpty();
  EntityList earlier;
  if (redo) {
    earlier = GetInputPlanOutputMembers(ids::Surfaces, ids::Tessellations);
    if (earlier.GetCount() != members.GetCount()) {
      CLogFilePtr(LogSeverity::Error, database).AppendString(LoadResourceString(kUnableToRedoMessage));
      redo = false;
    }
  }

  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& progress = planProgress ? *planProgress : silent;
  TessellationReuseMap map;
  EntityList tessellations, broken;
  const int n = members.GetCount();
  int skipped = 0, listed = 0;
  for (int u = 0; u < n; ++u) {
    const CEntityKey key = members[u];
    const float end = static_cast<float>(u + 1) / static_cast<float>(n);
    CEntityKey result;
    if (redo && !indices.Contains(u)) {
      result = earlier[u];
    } else if (!key.IsNull()) {
      try {
        result = TessellateMember(key, map, newTriangulation, progress, end);
      } catch (const CExceptionSourceLocation&) {
        CLogFilePtr(LogSeverity::Warning, database)
            .AppendString(FormatResourceString(kInvalidEntityMessage, DisplayNameOf(database, key)));
        ++skipped;
      }
    }
    if (!result.IsNull()) {
      tessellations.Append(result);
      ++listed;
      const std::int32_t type = database->GetEntityTypeNumber(result);
      if (type == kBrokenTrimmedTriangulation || type == kBadTriangulatedSurface) broken.Append(result);
    }
    // Each member is one step of the run; a report is also where a cancelled run stops, keeping what is
    // finished.
    if (planProgress) {
      AddToOutputs(tessellations, broken);
      planProgress->SetProgress(end);
    }
  }
  AddToOutputs(tessellations, broken);
  // A model none of whose surfaces could be tessellated would be machined as an empty billet: the plan fails.
  if (listed == 0 && skipped > 0) {
    CLogFilePtr(LogSeverity::Error, database).AppendString(FormatResourceString(kNothingTessellatedMessage, skipped));
    return false;
  }
  return true;
}

void EvaSurfaceTessellationPlan::AddToOutputs(EntityList& tessellations, EntityList& broken) {
  CEntityDatabase* database = GetDatabase();
  if (!tessellations.IsEmpty()) {
    CEntityHolderW<CEntityCollection> output(database, Plan().GetOutputKey(ids::Tessellations), true);
    for (CEntityKey key : tessellations) output->Add(key);
    tessellations.Clear();
  }
  if (!broken.IsEmpty()) {
    CEntityHolderW<CEntityCollection> output(database, Plan().GetOutputKey(ids::BrokenSurfaces), true);
    for (CEntityKey key : broken) output->Add(key);
    broken.Clear();
  }
}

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
    return true;
  }();
  (void)registered;
}
