#include "Plans/Database/EvaSurfaceTessellationPlan.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/Framework/PlanProgress.h"
#include "Plans/Database/TessellationPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/WorkPlaneCopy.h"

namespace ids = TessellationIds;

namespace {

constexpr int kInvalidEntityMessage = 307;
constexpr std::int32_t kBrokenTrimmedTriangulation = 5042;
constexpr int kNothingTessellatedMessage = 62006;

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

CEntityKey EvaSurfaceTessellationPlan::TessellateMember(CEntityKey key, bool workPlane) {
  const int role = TessellationRoleOfType(GetDatabase()->GetEntityTypeNumber(key));
  if (role < 0) return CEntityKey();
  // A mesh needs no work without a work plane: its own key is the tessellation; with one, a moved copy is.
  if (role == 4) return workPlane ? CopyThroughWorkPlane(GetDatabase(), key, workPlaneKey_) : key;
  // Triangulating CAD geometry is not built yet; each such member is reported as one that could not be
  // tessellated.
  ThrowAtSourceLocation("Plans\\EvaSurfaceTessellationPlan", 70, MessageId::GenericAlgorithmFailure);
}

bool EvaSurfaceTessellationPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  const EntityList members = GetInputPlanOutputMembers(ids::Geometry, ids::Geometry);
  if (members.IsEmpty()) return true;
  RealList workPlane;
  GetListParameter(ids::Workplane, workPlane);
  if (!workPlane.IsEmpty()) workPlaneKey_ = CreateWorkPlaneEntity(database, workPlane, 1);
  EntityList tessellations, broken;
  int done = 0, skipped = 0;
  for (CEntityKey key : members) {
    // Each member is one step of the run; a report is also where a cancelled run stops.
    if (progress) progress->SetProgress(static_cast<float>(done++) / static_cast<float>(members.GetCount()));
    if (key.IsNull()) continue;
    CEntityKey result;
    try {
      result = TessellateMember(key, !workPlane.IsEmpty());
    } catch (const CExceptionSourceLocation&) {
      CLogFilePtr(LogSeverity::Warning, database)
          .AppendString(FormatResourceString(kInvalidEntityMessage, DisplayNameOf(database, key)));
      ++skipped;
      continue;
    }
    if (result.IsNull()) continue;
    tessellations.Append(result);
    if (database->GetEntityTypeNumber(result) == kBrokenTrimmedTriangulation) broken.Append(result);
  }
  {
    CEntityHolderW<CEntityCollection> output(database, Plan().GetOutputKey(ids::Tessellations), true);
    for (CEntityKey key : tessellations) output->Add(key);
  }
  if (!broken.IsEmpty()) {
    CEntityHolderW<CEntityCollection> output(database, Plan().GetOutputKey(ids::BrokenSurfaces), true);
    for (CEntityKey key : broken) output->Add(key);
  }
  // A model none of whose surfaces could be tessellated would be machined as an empty billet: the plan fails.
  if (tessellations.IsEmpty() && skipped > 0) {
    CLogFilePtr(LogSeverity::Error, database).AppendString(FormatResourceString(kNothingTessellatedMessage, skipped));
    return false;
  }
  return true;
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
