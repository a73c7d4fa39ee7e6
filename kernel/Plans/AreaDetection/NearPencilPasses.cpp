/*
 * Decides whether a point is near a set of pencil passes. PencilPassKeys follows a plan to the
 * keys of its passes, the constructor makes an evaluator for each key and a grid over them, and
 * Near measures the point against the passes its grid cell lists. Both queries share one decision,
 * so they differ only in which passes they measure.
 */
#include "Plans/AreaDetection/NearPencilPasses.h"

#include <cmath>
#include <numeric>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Plans/Passes/PencilPassesPlan.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedReferenceErrors.h"

namespace {
// Pass ends closer than this are one place.
constexpr double kEndTolerance = 0.01;
double Distance(const CVector3d& a, const CVector3d& b) {
  const CVector3d d = a - b;
  return std::sqrt(d.Dot(d));
}
}  // namespace

double NearPencilPassReach(double r, double R) {
  if (R == 0.0) return 0.0;
  // For r = 3 and R = 5 this is 2 * sqrt(34) / 5, about 2.33. It is 0 for equal radii and negative
  // when r is the larger, and then nothing counts as near.
  return (R - r) * std::sqrt(R * R + r * r) / R;
}

EntityList PencilPassKeys(CEntityDatabase* database, const CEntityKey& pencilPlan) {
  CEntityKey output;
  {
    const CEntityHolderR<CPencilPassesPlan> plan(database, pencilPlan, true);
    output = plan->GetOutputKey(ParameterId::MachiningPasses);
  }
  if (output.IsNull()) TypedReferenceError::ReadWrongClass();
  const CEntityHolderR<CMachiningPassesCollection> collection(database, output, true);
  return collection->members;
}

CNearPencilPasses::CNearPencilPasses(CEntityDatabase* database, const EntityList& passes, double reach, int depth)
    : reach_(reach) {
  const CQuaternion identity(0, 0, 0, 1);
  passes_.resize(static_cast<std::size_t>(passes.GetCount()));
  // Evaluator i belongs to key i; the grid's lists refer to the passes by this index.
  for (int i = 0; i < passes.GetCount(); ++i)
    passes_[static_cast<std::size_t>(i)].Assign(CreateTessEvaluator(database, passes[i], identity, depth));
  // Without a positive reach the grid stays empty, and both queries return before they would need
  // it.
  if (reach_ > 0.0) grid_ = CPassReachGrid(passes_, reach_);
}

bool CNearPencilPasses::Near(const CVector3d& p) const {
  // Without reach no pass can decide.
  if (!(reach_ > 0.0)) return false;
  return NearAmong(p, grid_.PassesNear(p));
}

bool CNearPencilPasses::NearMeasuringEveryPass(const CVector3d& p) const {
  if (!(reach_ > 0.0)) return false;
  std::vector<std::int32_t> all(passes_.size());
  std::iota(all.begin(), all.end(), 0);
  return NearAmong(p, all);
}

template <class Indices>
bool CNearPencilPasses::NearAmong(const CVector3d& p, const Indices& indices) const {
  bool endSeen = false;
  CVector3d end;
  for (const std::int32_t i : indices) {
    const EvaluatorHolder<EvaToolpathFrag>& pass = passes_[static_cast<std::size_t>(i)];
    // One nearest point stands for the whole pass, and its place on the pass decides how the pass
    // counts.
    const CVector3d q = pass->FindNearestPosition(p, false).point;
    if (!(Distance(q, p) < reach_)) continue;
    const CToolpathFrag& frag = pass->Frag();
    // Strictly inside the pass, 0.01 or more from both of its ends, one pass is enough.
    if (Distance(q, frag.GetStartPoint()) >= kEndTolerance && Distance(q, frag.GetEndPoint()) >= kEndTolerance)
      return true;
    // A single pass end does not decide. The first one in reach is remembered, and a later pass
    // whose nearest point is an end less than 0.01 from it marks a meeting place.
    if (!endSeen) {
      endSeen = true;
      end = q;
    } else if (Distance(end, q) < kEndTolerance) {
      return true;
    }
  }
  return false;
}
