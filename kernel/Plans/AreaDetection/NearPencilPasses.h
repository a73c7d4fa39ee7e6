#pragma once
// Whether a point lies near the pencil passes of a pencil passes plan: within reach of the inside of a pass,
// or of a place where two passes meet. The reach is how far from a corner a reference corner radius R leaves
// material that a target corner radius r removes: (R - r) sqrt(R² + r²) / R.

#include <span>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Coordinates.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Plans/AreaDetection/PassReachGrid.h"

class CEntityDatabase;

// The reach; 0 (nothing is near) when R is 0.
double NearPencilPassReach(double targetCornerRadius, double referenceCornerRadius);

// The passes of the "MachiningPasses" output of the pencil passes plan; 8018 when the key names no entity,
// 8026 when it names no pencil passes plan or the output is no machining-passes collection.
EntityList PencilPassKeys(CEntityDatabase* database, const CEntityKey& pencilPlan);

class CNearPencilPasses {
public:
  CNearPencilPasses(CEntityDatabase* database, const EntityList& passes, double reach, int depth);
  // Measures the passes the grid lists near the point only.
  bool Near(const CVector3d& p) const;
  // The same decision measuring every pass, in their order.
  bool NearMeasuringEveryPass(const CVector3d& p) const;

private:
  // The decision over the passes of the indices, ascending: the others are beyond reach.
  template <class Indices>
  bool NearAmong(const CVector3d& p, const Indices& indices) const;

  std::vector<EvaluatorHolder<EvaToolpathFrag>> passes_;
  double reach_;
  CPassReachGrid grid_;
};
