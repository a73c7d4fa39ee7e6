#include "Plans/Utility/ParameterSpacePlan.h"

#include <algorithm>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

struct Pieces {
  EntityList pCurves, untrimmed, trimmed;
};

// The surface tessellation plan whose first output lists `triangulation`; null when none does.
CEntityKey OwningTessellationPlan(CEntityDatabase* database, CEntityKey triangulation) {
  EntityList plans;
  database->GetKeysOfType(plans, CSurfaceTessellationPlan::kTypeNumber);
  for (CEntityKey key : plans) {
    CEntityKey output;
    {
      const CTypedDtbObjectPtrR<CPlanBase> plan(database, key, true);
      if (plan->Outputs().empty()) continue;
      output = plan->GetOutputKeyAt(0);
    }
    const CTypedDtbObjectPtrR<CTessCollection> members(database, output, true);
    if (members->members.Contains(triangulation)) return key;
  }
  return CEntityKey();
}

// A new piece over the full triangulation `full` of `surface`, carrying the surface's attributes.
template <class Piece>
CEntityKey CreatePiece(CEntityDatabase* database, std::int32_t type, CEntityKey full, CEntityKey surface,
                       const CEntityBase& surfaceEntity, std::int32_t loop = 0) {
  CEntityKey key;
  if (!database->CreateEntity(type, key))
    ThrowAtSourceLocation("Plans\\ParameterSpacePlan", __LINE__, MessageId::FailedToCreateEntity);
  {
    CTypedDtbObjectPtrW<Piece> piece(database, key, true);
    piece->sourceKey = full;
    piece->surfaceKey = surface;
    piece->CopyAttributesFrom(surfaceEntity);
    if constexpr (std::is_same_v<Piece, CTriangulatedSurfacePCurve>) piece->curveSetIndex = loop;
  }
  database->MarkEntityChanged(key);
  return key;
}

void AddTriangulatedSurface(CEntityDatabase* database, CEntityKey member, Pieces& pieces) {
  CEntityKey surface;
  {
    const CTypedDtbObjectPtrR<CTriangulatedSurface> triangulation(database, member, true);
    surface = triangulation->sourceKey;
  }
  const CEntityKey owner = OwningTessellationPlan(database, member);
  if (owner.IsNull()) return;
  std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(database, owner);
  auto* tessellation = dynamic_cast<EvaSurfaceTessellationPlan*>(evaluator.get());
  if (!tessellation) return;
  TessellationReuseMap reuse;
  CProgressScope silent = CProgressScope::ConstructSilent();
  const CEntityKey full = tessellation->FindOrMakeFullTriangulation(surface, reuse, silent);
  if (full.IsNull()) return;
  std::size_t loops = 0;
  {
    const CTypedDtbObjectPtrR<CFullTriangulatedSurface> triangulation(database, full, true);
    if (triangulation->isTrimmed) pieces.trimmed.Append(full);
    loops = triangulation->trimCurveSets.size();
  }
  const CDtbObjectPtrR<CEntityBase> surfaceEntity = database->OpenForRead(surface, true);
  if (!surfaceEntity) ThrowAtSourceLocation("Plans\\ParameterSpacePlan", __LINE__, MessageId::FailedToCreateEntity);
  pieces.untrimmed.Append(CreatePiece<CUntrimmedTriangulatedSurface>(database, TriangulatedSurfaceType::Untrimmed,
                                                                      full, surface, *surfaceEntity));
  for (std::size_t loop = 0; loop < loops; ++loop)
    pieces.pCurves.Append(CreatePiece<CTriangulatedSurfacePCurve>(database, TriangulatedSurfaceType::PCurve, full,
                                                                   surface, *surfaceEntity,
                                                                   static_cast<std::int32_t>(loop)));
}

}  // namespace

CParameterSpacePlan::CParameterSpacePlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::Geometry, PlanLinkKind::Dependency);
}

void CParameterSpacePlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CParameterSpacePlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CParameterSpacePlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  bool made = true;
  for (ParameterId id : {ParameterId::TrimPCurves, ParameterId::UntrimmedArea, ParameterId::TrimmedArea})
    made = AddOutput(id, CollectionType::Tess, true) && made;
  return made;
}

bool EvaParameterSpacePlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey geometry;
  GetParameter(ParameterId::Geometry, geometry);
  EntityList members;
  {
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, geometry, true);
    const CTypedDtbObjectPtrR<CEntityCollection> output(database, plan->GetOutputKeyAt(0), true);
    members = output->members;
  }
  Pieces pieces;
  const int count = members.GetCount();
  for (int i = 0; i < count; ++i) {
    const CEntityKey member = members[i];
    switch (database->GetEntityTypeNumber(member)) {
      case TessGridSurfaceType::Untrimmed: pieces.trimmed.Append(member); break;
      case TessGridSurfaceType::Trimmed:
      case TessGridSurfaceType::BrokenTrimmed: {
        const CTypedDtbObjectPtrR<CTessTrimmedSurface> surface(database, member, true);
        pieces.untrimmed.Append(surface->netKey);
        if (!surface->exteriorPCurveKey.IsNull()) pieces.pCurves.Append(surface->exteriorPCurveKey);
        for (CEntityKey pCurve : surface->interiorPCurveKeys) pieces.pCurves.Append(pCurve);
        pieces.trimmed.Append(member);
        break;
      }
      case TriangulatedSurfaceType::Plain:
      case TriangulatedSurfaceType::Bad: AddTriangulatedSurface(database, member, pieces); break;
      default: break;
    }
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(count));
  }
  AddListToOutputCollection(ParameterId::TrimPCurves, pieces.pCurves);
  AddListToOutputCollection(ParameterId::UntrimmedArea, pieces.untrimmed);
  AddListToOutputCollection(ParameterId::TrimmedArea, pieces.trimmed);
  return true;
}
