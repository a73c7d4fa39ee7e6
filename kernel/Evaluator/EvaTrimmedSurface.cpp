/*
 * Holds a face as a base surface plus boundary curves, and answers questions about that
 * combination. Recognition is delegated to the base surface, then narrowed with its ranges and,
 * where available, the outer boundary's (u, v) box.
 */
#include "Evaluator/EvaTrimmedSurface.h"

#include <algorithm>

#include "Evaluator/TrimmedRecognition.h"

namespace {

// Tabulated cylinders and the right circular cylinders and cones: their rulings run 2.5 past the face.
bool RulingRunsPastTheFace(std::int32_t type) { return type == 122 || type == 192 || type == 194; }

}  // namespace

EvaTrimmedSurface::EvaTrimmedSurface(CEntityDatabase* database, const CEntityKey& key,
                                     const CEntityKey& workPlaneKey, int depth, int reserved,
                                     const CEntityKey& parentKey)
    : EvaGeometryBase(database, key, workPlaneKey, depth, reserved, parentKey) {}

int EvaTrimmedSurface::RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result) {
  EvaSurface* base = baseSurface_.get();
  if (!base) return CylinderConeKind::NotRecognised;
  const int kind = base->RecogniseCylinderOrCone(query, result);
  if (kind == CylinderConeKind::NotRecognised) return kind;
  CTrimmedRegion region;
  region.uRange = base->URange();
  region.vRange = base->VRange();
  const CEntityBase* baseEntity = base->Entity();
  region.shrinkRuling = baseEntity && RulingRunsPastTheFace(baseEntity->GetTypeNumber());
  // GetParameterBox returns false for a boundary evaluated in model space, so the narrowing is
  // told that no box is known.
  if (outerBoundaryGiven_ > 0 && outerBoundary_)
    region.boundaryBoxKnown = outerBoundary_->GetParameterBox(region.uBox, region.vBox, false);
  return NarrowRecognitionToTrimmedRegion(kind, result, region, [base](double u, double v) { return base->PointAt(u, v); },
                                          query.distanceTolerance);
}

bool EvaTrimmedSurface::HasBrokenBoundary() const {
  if (outerBoundaryGiven_ == 1 && !outerBoundary_) return true;
  // Fewer holders than the declared count also means a broken boundary: three declared and two
  // stored gives true, even if both stored ones are valid.
  if (static_cast<int>(innerBoundaries_.size()) < innerBoundaryCount_) return true;
  for (const EvaluatorHolder<EvaPCurve>& boundary : innerBoundaries_)
    if (!boundary) return true;
  return false;
}

void EvaTrimmedSurface::TakeInteriorAsExterior(int i) {
  if (i < 0 || i >= static_cast<int>(innerBoundaries_.size())) return;
  // EvaluatorHolder declares only copy operations, so std::move copies here and both slots share
  // the evaluator until the erase drops the interior one. Erasing first would lose it.
  outerBoundary_ = std::move(innerBoundaries_[static_cast<std::size_t>(i)]);
  innerBoundaries_.erase(innerBoundaries_.begin() + i);
  outerBoundaryGiven_ = 1;
  innerBoundaryCount_ = std::max(innerBoundaryCount_ - 1, 0);
}
