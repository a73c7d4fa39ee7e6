/*
 * Maps the tessellations in the first output of the input plan back to the geometry they were made
 * from and puts those keys into this plan's own output collection. Execute walks the members in
 * order and asks GeometryOf about each one, which chooses the lookup by the member's type number.
 * A null key means there is nothing to add, so a member of a type that GeometryOf does not handle
 * drops out without a report, while one that throws is reported.
 */
#include "Plans/Tessellation/UntrimSurfacesPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Plans/Tessellation/EvaTessellationPlan.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessSimpleNet.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Runtime/Ids.h"

CUntrimSurfacesPlan::CUntrimSurfacesPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::Tessellations, PlanLinkKind::Dependency, CEntityKey(), true);
}

void CUntrimSurfacesPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CUntrimSurfacesPlan::Read(EntityArchive& archive) {
  // The version comes first, as Write put it, and any number but the current one throws before the
  // base class reads its part.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CUntrimSurfacesPlan::CreateOutputs(EvaPlan& evaluator) {
  return CPlanBase::CreateOutputs(evaluator) && AddOutput(ParameterId::Geometry, CollectionType::Entity);
}

CEntityKey EvaUntrimSurfacesPlan::GeometryOf(CEntityKey member) const {
  CEntityDatabase* database = GetDatabase();
  switch (database->GetEntityTypeNumber(member)) {
    case TessGridSurfaceType::Untrimmed: {
      CTypedDtbObjectPtrR<CTessUntrimmedSurface> surface(database, member, true);
      return surface->sourceKey;
    }
    case TessGridSurfaceType::Trimmed:
    case TessGridSurfaceType::BrokenTrimmed: {
      // Only the net's key leaves the inner block, so the surface pointer is gone before the net
      // is opened.
      CEntityKey net;
      {
        CTypedDtbObjectPtrR<CTessTrimmedSurface> surface(database, member, true);
        net = surface->netKey;
      }
      // The net was made on the base surface, so its source is the surface without the trimming.
      CTypedDtbObjectPtrR<CTessSimpleNet> held(database, net, true);
      return held->sourceKey;
    }
    case 5034:
    case 5038:
      return member;
    case TriangulatedSurfaceType::Plain:
    case TriangulatedSurfaceType::Bad: {
      CEntityKey source;
      {
        CTypedDtbObjectPtrR<CTriangulatedSurface> surface(database, member, true);
        source = surface->sourceKey;
      }
      // Opening the source as geometry, instead of returning its key at once, makes a missing or
      // unsuitable source throw here, where Execute can still report the member.
      CTypedDtbObjectPtrR<CGeometryBase> geometry(database, source, true);
      return geometry->Key();
    }
    default:
      return CEntityKey();
  }
}

bool EvaUntrimSurfacesPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  EntityList members;
  {
    CTypedDtbObjectPtrR<CPlanBase> input(database, Plan().GetInputKey(ParameterId::Tessellations), true);
    CTypedDtbObjectPtrR<CEntityCollection> collection(database, input->GetOutputKeyAt(0), true);
    members = collection->members;
  }
  const int n = members.GetCount();
  for (int i = 0; i < n; ++i) {
    // Starts null for each member, so after an exception the add below is skipped and the progress
    // still moves on.
    CEntityKey geometry;
    try {
      geometry = GeometryOf(members[i]);
    } catch (const CExceptionSourceLocation&) {
      // A tessellation whose net or source is missing or of another kind loses only its own entry.
      ReportInvalidEntity(database, members[i]);
    }
    if (!geometry.IsNull()) AddKeyToPrimaryOutput(geometry);
    // With four members this reports 0.25, 0.5, 0.75 and 1; with none the loop never runs, so
    // there is no division by zero.
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  return true;
}
