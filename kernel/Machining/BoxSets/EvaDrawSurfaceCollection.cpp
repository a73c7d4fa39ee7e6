/*
 * Draws a surface collection through the box set's class without building a grid. Construction
 * copies the collection's rotation and then lets the entity go; while no rotation could be taken,
 * UpdateChildren tries again, with rotationKnown_ carrying that state between calls. SpoolSegments
 * walks the member areas and hands their edges and triangles to a segment processor through a
 * small adapter, after the draw type has decided whether triangles are wanted.
 */
#include "Machining/BoxSets/EvaDrawSurfaceCollection.h"

#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"

namespace {

// The walk's operations onto a segment processor: edges as segments, triangles unless wireframe only.
class CSegmentFeed {
public:
  explicit CSegmentFeed(CSegmentProcessor& processor) : processor_(processor) {}
  bool Accept(const CBox3f& box) { return processor_.AcceptBox(box); }
  bool TrianglePass() const { return !processor_.wireframeOnly; }
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int kind, int tag) {
    processor_.AddTriangle(a, b, c, kind, tag);
  }
  void OnEdge(const CVector3f& a, const CVector3f& b, bool continues, int tag) {
    processor_.AddSegment(a, b, continues, tag);
  }
  // Table edges stand alone, so none is marked as continuing the segment before it.
  void OnElementEdge(const CAreaEdge& e) { processor_.AddSegment(*e.lo, *e.hi, false, 0); }
  void OnElementFacet(const CAreaEdgeView& v) {
    processor_.AddTriangle(*v.a, *v.b, *v.c, SurfaceKind::kTriangleIndependent, 0);
  }

private:
  CSegmentProcessor& processor_;
};

}  // namespace

// The base is told not to release the entity, because the rotation is still to be read from it;
// the release follows once that is done.
EvaDrawSurfaceCollection::EvaDrawSurfaceCollection(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                                   int transparentDrawType, int depth)
    : EvaBoxSet(database, key, drawType, transparentDrawType, depth, false) {
  TakeSurfaceRotation();
  ReleaseEntity();
}

void EvaDrawSurfaceCollection::TakeSurfaceRotation() {
  // A null entity, one of another type and an empty collection all end the same way: the angles
  // stay as they were and the rotation counts as unknown.
  const auto* surfaces = dynamic_cast<const CTessSurfaceCollection*>(Entity());
  if (!surfaces || surfaces->members.IsEmpty()) {
    rotationKnown_ = false;
    return;
  }
  SetRotationAngles(surfaces->GetRotationA(), surfaces->GetRotationB(), surfaces->GetRotationC());
  rotationKnown_ = true;
}

bool EvaDrawSurfaceCollection::SetDrawTypes(int drawType, int transparentDrawType) {
  if (drawType == DrawType::Quadrics &&
      (transparentDrawType == DrawType::Wireframe || transparentDrawType == DrawType::HiddenLine))
    transparentDrawType = DrawType::Quadrics;
  const bool changed = EvaBoxSet::SetDrawTypes(drawType, transparentDrawType);
  if (drawType == DrawType::Quadrics) {
    // The plan only has to exist: the drawing's cutter and parameters are fixed.
    const CTypedDtbObjectPtrR<CEntityBase> plan(GetDatabase(), quadricPlanKey, true);
    // Runs even when the draw types did not change, so children added since the last call are set
    // up too.
    for (int i = 0; i < GetChildCount(); ++i)
      if (auto* area = dynamic_cast<EvaTessArea*>(Child(i))) area->SetUpQuadricDrawing();
  }
  return changed;
}

void EvaDrawSurfaceCollection::UpdateChildren(bool releaseEntity) {
  // The base is given rotationKnown_ in place of the caller's flag, which counts only while the
  // rotation is still unknown.
  EvaBoxSet::UpdateChildren(rotationKnown_);
  if (rotationKnown_) return;
  // The entity stays held until the collection has members to take the rotation from.
  TakeSurfaceRotation();
  if (releaseEntity && Entity()) ReleaseEntity();
}

void EvaDrawSurfaceCollection::SpoolSegments(CSegmentProcessor& processor) {
  // Must be set before the walk, since the feed's TrianglePass reads it.
  processor.wireframeOnly = drawType_ == DrawType::Wireframe || drawType_ == DrawType::HiddenLine;
  CSegmentFeed feed(processor);
  ForEachFedMember(
      *this, nullptr, [&](const CBox3f& box) { return feed.Accept(box); },
      [&](EvaTessArea& area) {
        // An area without an edge table is walked from its surface; otherwise the table supplies
        // the edges, and the facets unless wireframe only.
        if (area.Edges().empty()) {
          FeedSurface(feed, &area, false);
          return;
        }
        FeedEdgeTable(feed, area, true, !processor.wireframeOnly);
      });
}

void RegisterSurfaceCollectionEvaluators() {
  RegisterBoxSetEvaluator();
  RegisterDisplayEvaluator(CollectionType::Surface, [](CEntityDatabase* db, const CEntityKey& key, int d, int t,
                                                       int depth) -> EvaBase* {
    return new EvaDrawSurfaceCollection(db, key, d, t, depth);
  });
}
