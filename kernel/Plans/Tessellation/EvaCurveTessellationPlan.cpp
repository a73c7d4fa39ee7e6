/*
 * Tessellates the members of the Geometry input one by one, choosing the method by each member's
 * role, and adds the results to the Tessellations output in one go after the loop. Settings, work
 * plane and the map of reusable results are prepared before the first member, since the member
 * methods work with them.
 */
#include "Plans/Tessellation/EvaCurveTessellationPlan.h"

#include "Database/EntityDatabase.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

// Role 1, the trimmed surfaces, falls to the default and yields a null key, which Execute leaves
// out of the results. The flag affects only roles 2 and 3.
CEntityKey EvaCurveTessellationPlan::TessellateMember(CEntityKey key, TessellationReuseMap& map, bool newTessellation) {
  switch (TessellationRoleOfType(GetDatabase()->GetEntityTypeNumber(key))) {
    case 0:
      return TessellateUntrimmedSurface(key, nullptr, map);
    case 2:
      return newTessellation ? SampledCurve(key, map, false) : TessellateCurve(key, map, surfaceSettings_);
    case 3:
      return newTessellation ? SampledCurve(key, map, true) : TessellatePCurve(key, nullptr, map);
    case 4:
      return TessellateMesh(key, map);
    default:
      return CEntityKey();
  }
}

bool EvaCurveTessellationPlan::Execute(CPlanProgress* progress) {
  bool newTessellation = true;
  GetParameter(ParameterId::NewTessellationPlan, newTessellation);
  const EntityList members = GetInputPlanOutputMembers(ParameterId::Geometry, ParameterId::Geometry);
  if (members.IsEmpty()) return true;
  ReadSettings();
  MakeWorkPlane();
  runProgress_ = progress;
  TessellationReuseMap map;
  GatherReusableTessellations(map);
  EntityList results(false);
  const int n = members.GetCount();
  for (int i = 0; i < n; ++i) {
    const CEntityKey key = members[i];
    if (!key.IsNull()) {
      try {
        const CEntityKey result = TessellateMember(key, map, newTessellation);
        if (!result.IsNull()) results.Append(result);
      } catch (const CExceptionSourceLocation&) {
        ReportInvalidMember(key);
      }
    }
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  AddListToOutputCollection(ParameterId::Tessellations, results);
  return true;
}
