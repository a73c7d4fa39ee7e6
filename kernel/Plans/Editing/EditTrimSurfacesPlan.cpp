/*
 * Maps a collection of tessellations back to the geometry behind it. The plan class declares one
 * input link and one output collection; the evaluator follows the link to output 0 of the input
 * plan, takes that collection's members and sorts them by entity type number. Members whose type
 * is in neither list are passed over without an error.
 */
#include "Plans/Editing/EditTrimSurfacesPlan.h"

#include <algorithm>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Plans/Boundaries/PlanRecordVersion.h"
#include "PlanFramework/PlanParameter.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBase.h"

namespace {

// Tessellations made from a surface, which give that surface; meshes read from a file give themselves.
constexpr std::int32_t kTessellatedSurfaceTypes[] = {5030, 5032, 5042, 5045, 5046};
// Keep the two lists disjoint: the surface list is tested first, so a number in both would give
// its source key.
constexpr std::int32_t kMeshTypes[] = {5034, 5038};

bool IsOneOf(std::int32_t type, std::span<const std::int32_t> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

CEditTrimSurfacesPlan::CEditTrimSurfacesPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::Tessellations, PlanLinkKind::Dependency);
}

void CEditTrimSurfacesPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CEditTrimSurfacesPlan::Read(EntityArchive& archive) {
  // Takes the version word before the base record, in the order Write puts them.
  ReadPlanRecordVersion(archive, kClassVersion);
  CPlanBase::Read(archive);
}

bool CEditTrimSurfacesPlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  return AddOutput(ParameterId::Geometry, CollectionType::Entity);
}

bool EvaEditTrimSurfacesPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey collection;
  {
    const CTypedDtbObjectPtrR<CPlanBase> input(database, Plan().GetInputKey(ParameterId::Tessellations), true);
    collection = input->GetOutputKeyAt(0);
  }
  EntityList members;
  {
    const CTypedDtbObjectPtrR<CEntityCollection> tessellations(database, collection, true);
    // Taken into a local so that the collection's pointer ends before the loop opens members one
    // by one.
    members = tessellations->members;
  }
  const int n = members.GetCount();
  for (int i = 0; i < n; ++i) {
    const CEntityKey member = members[i];
    const std::int32_t type = database->GetEntityTypeNumber(member);
    if (IsOneOf(type, kTessellatedSurfaceTypes)) {
      CEntityKey source;
      {
        const CTypedDtbObjectPtrR<CTessGeometryBase> surface(database, member, true);
        source = surface->sourceKey;
      }
      AddKeyToPrimaryOutput(source);
    } else if (IsOneOf(type, kMeshTypes)) {
      AddKeyToPrimaryOutput(member);
    }
    // Using i + 1 brings the last member to exactly 1: four members give 0.25, 0.5, 0.75 and 1. An
    // empty collection skips the loop, so n is never a zero divisor.
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  return true;
}
