#include "Tessellation/Surfaces/SurfaceTessellation.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

template <class T>
std::vector<T> Copied(const TrimArray<T>& values) {
  return std::vector<T>(values.begin(), values.end());
}

CEntityKey KeyOf(const EvaBase& evaluator) {
  const CEntityBase* entity = evaluator.Entity();
  return entity ? entity->Key() : CEntityKey();
}

}  // namespace

void CopyAttributes(CEntityDatabase* database, CEntityKey from, CEntityKey to) {
  if (from.IsNull() || database->GetAttributesKey(from).IsNull()) return;
  CEntityAttributesHolderR source(database, from, true);
  CEntityAttributesHolderW target(database, to, true);
  if (source && target) target->CopyFrom(*source);
}

CEntityKey CreateUntrimmedSurfaceTessellation(CEntityDatabase* database, EvaSurface& surface, CEntityKey netKey,
                                              const CTrimSurfaceSettings& settings) {
  CTessTrimSurfaceStructure structure(database, netKey, settings, surface);
  structure.ExtractGrid(-1.0);
  bool flagged = structure.HasFlaggedInput();
  structure.BuildUntrimmedGrid();
  if (!flagged && !structure.RefineGrid(flagged)) {
    structure.ReindexGrid(-1.0);
    structure.ClearNodesAndPatches();
    structure.BuildUntrimmedGrid();
  }
  CEntityKey key;
  {
    CEntityHolderW<CTessUntrimmedSurface> entity(database, key, TessGridSurfaceType::Untrimmed);
    entity->AssignGrid(Copied(structure.gridPoints), Copied(structure.gridParams), Copied(structure.patches),
                       surface.URange(), surface.VRange(), KeyOf(surface), flagged);
  }
  CopyAttributes(database, netKey, key);
  database->MarkEntityChanged(key);
  return key;
}

CEntityKey CreateTrimmedSurfaceTessellation(CEntityDatabase* database, EvaTrimmedSurface& surface, CEntityKey netKey,
                                            const EntityList& pcurveKeys, double convergenceLimit,
                                            const CTrimSurfaceSettings& settings) {
  CTessTrimSurfaceStructure structure(database, surface, netKey, pcurveKeys, settings);
  structure.ExtractGrid(convergenceLimit);
  structure.BuildTrimRegions(surface);
  bool flagged = structure.HasFlaggedInput();
  if (!flagged && !structure.RefineGrid(flagged)) {
    structure.ReindexGrid(convergenceLimit);
    structure.ClearNodesAndPatches();
    structure.BuildTrimRegions(surface);
  }
  const bool broken = TrimmedResultIsBroken(surface.HasBrokenBoundary(), flagged, structure.loopsBuilt,
                                            structure.failedCells);
  CEntityKey key;
  {
    CEntityHolderW<CTessTrimmedSurface> entity(
        database, key, broken ? TessGridSurfaceType::BrokenTrimmed : TessGridSurfaceType::Trimmed);
    entity->Assign(Copied(structure.gridPoints), Copied(structure.gridParams), Copied(structure.patches),
                   Copied(structure.strips), KeyOf(surface), netKey, structure.exteriorPCurveKey,
                   structure.interiorPCurveKeys, broken);
    if (auto* bad = dynamic_cast<CTessBadTrimmedSurface*>(entity.get())) {
      bad->regionsValid = structure.loopsBuilt ? -1 : 0;
      bad->failedCells = structure.failedCells;
      bad->maxRangeExcess = structure.maxRangeExcess;
    }
  }
  CopyAttributes(database, KeyOf(surface), key);
  database->MarkEntityChanged(key);
  return key;
}
