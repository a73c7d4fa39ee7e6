/*
 * Connects collections and boundaries to toolpath frags: it cuts a toolpath into frags, reports a
 * frag's move class and length, and turns a frag back into a boundary of its own. The boundary
 * copy runs the frag's moves through an iterator into a new entity and then cuts that entity
 * again, so callers get a frag key back and not a boundary key. InstallToolpathMemberServices must
 * run before these answers are available through the installed hooks.
 */
#include "Machining/Toolpaths/ToolpathMemberServices.h"

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/WorkPlane.h"

namespace {

// Used as both the planar and the vertical tolerance when a frag's moves are copied.
constexpr double kBoundaryArcTolerance = 0.001;

EvaluatorHolder<EvaToolpathFrag> FragEvaluator(CEntityDatabase* database, CEntityKey key) {
  EvaluatorHolder<EvaToolpathFrag> evaluator;
  evaluator.Assign(CreateTessEvaluator(database, key, CQuaternion(), 0));
  return evaluator;
}

// Cuts the boundary and returns the first frag, or a default key when cutting gives none. Any
// further frags stay in the local list and are not reported.
CEntityKey FirstFragOf(CEntityDatabase* database, CEntityKey boundaryKey) {
  EntityList frags(false);
  {
    const CTypedDtbObjectPtrR<CTessToolpath> boundary(database, boundaryKey, true);
    CreateFrags(*boundary.get(), frags, true, false);
  }
  return frags.GetCount() > 0 ? frags[0] : CEntityKey();
}

// A new boundary holding the frag's moves rotated, under an identity work plane, cut into its first frag.
CEntityKey BoundaryOfFrag(CEntityDatabase* database, CEntityKey fragKey, const CQuaternion& rotation) {
  EvaluatorHolder<EvaToolpathFrag> frag = FragEvaluator(database, fragKey);
  CEntityKey plane;
  {
    // The block closes the write holder at once: only the key of the new plane is needed.
    CEntityHolderW<CTessWorkPlane> workPlane(database, plane, CTessWorkPlane::kTypeNumber);
  }
  CEntityKey key;
  {
    const CTypedDtbObjectPtrR<CEntityBase> source(database, frag->Frag().sourceKey, true);
    CEntityHolderW<CTessBoundary> boundary(database, key, CTessBoundary::kTypeNumber);
    ToolpathMoveIterator it;
    // The iterator is opened on the frag's evaluator, which therefore has to live until the copy
    // is finished.
    it.Open(*frag, false);
    // The frag's source decides the copy: a boundary goes through CopyBoundaryFrom, any other
    // toolpath through CopyFromMoves, with the same arguments.
    if (dynamic_cast<const CTessBoundary*>(source.get())) {
      boundary->CopyBoundaryFrom(it, *source.get(), plane, kBoundaryArcTolerance, kBoundaryArcTolerance, &rotation,
                                 nullptr);
    } else {
      boundary->CopyFromMoves(it, *source.get(), plane, kBoundaryArcTolerance, kBoundaryArcTolerance, &rotation,
                              nullptr);
    }
  }
  // The plane served only the copy, so it is removed once the copy is done. The new boundary's
  // write holder is closed by now, before FirstFragOf opens the boundary for reading.
  database->RemoveEntity(plane);
  database->MarkEntityChanged(key);
  return FirstFragOf(database, key);
}

}  // namespace

void CToolpathMemberServices::CreateFragments(CEntityDatabase& database, CEntityKey boundary, bool,
                                              EntityList& fragments) const {
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(&database, boundary, true);
  CreateFrags(*toolpath.get(), fragments, true, false);
}

void CToolpathMemberServices::GetFragmentIndexAndLength(CEntityDatabase& database, CEntityKey fragment, int& index,
                                                        double& length) const {
  EvaluatorHolder<EvaToolpathFrag> evaluator = FragEvaluator(&database, fragment);
  index = evaluator->Frag().moveClass;
  length = evaluator->GetLength();
}

void InstallToolpathMemberServices() {
  SetCollectionMemberServices(std::make_shared<const CToolpathMemberServices>());
  SetBoundaryFragMaker(FirstFragOf);
  SetBoundaryFromFragMaker(BoundaryOfFrag);
}
