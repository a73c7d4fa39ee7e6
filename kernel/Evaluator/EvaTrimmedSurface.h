#pragma once
// The base of every trimmed surface: a base surface with an outer and inner boundaries that are curves on it.
// It evaluates nothing itself; its one computation narrows the base surface's cylinder or cone to the face.

#include <vector>

#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaSurface.h"

class EvaTrimmedSurface : public EvaGeometryBase {
public:
  EvaTrimmedSurface(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                    int reserved, const CEntityKey& parentKey = CEntityKey());

  virtual int RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result);

  EvaSurface* BaseSurface() const { return baseSurface_.get(); }
  EvaPCurve* OuterBoundary() const { return outerBoundary_.get(); }
  const std::vector<EvaluatorHolder<EvaPCurve>>& InnerBoundaries() const { return innerBoundaries_; }
  // 1 when the surface has an exterior boundary curve.
  int ExteriorBoundaryIndicator() const { return outerBoundaryGiven_; }
  int InteriorBoundaryCount() const { return innerBoundaryCount_; }
  // A boundary whose curve evaluator could not be made.
  bool HasBrokenBoundary() const;
  // Interior boundary i turns out to be the exterior (a bounded surface names none): it moves there.
  void TakeInteriorAsExterior(int i);
  // Whether the new triangulation refines the surface as a bounded surface read from a file, whose loops may
  // be taken inside out once when their direction disagrees with the regions.
  virtual bool RefinesAsBoundedSurface() const { return false; }

protected:
  // 0: the outer boundary is the base surface's own; positive: the outer boundary curve is given.
  int outerBoundaryGiven_ = 0;
  int innerBoundaryCount_ = 0;
  EvaluatorHolder<EvaSurface> baseSurface_;
  EvaluatorHolder<EvaPCurve> outerBoundary_;
  std::vector<EvaluatorHolder<EvaPCurve>> innerBoundaries_;
};
