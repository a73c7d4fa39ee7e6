#pragma once
// The order of drilling frags, which the linker neither refurbishes nor orders by cluster: a greedy tour over
// the frags' start points, starting with the frag nearest in plan view to the linker's start position and
// going on each time to the nearest frag not visited yet. Distances are computed as they are needed, so the
// memory stays linear in the number of frags.

#include <vector>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Machining/Ordering/FragStageHost.h"

class NearestStartOrderer {
public:
  explicit NearestStartOrderer(const FragStageHost& linker) : linker_(linker) {}

  // Appends every frag key once to the output, in tour order; a key given twice is two frags.
  void Order(const EntityList& frags, EntityList& out);

  // The 3D distance between the start points of frags i and k of the last order.
  double Distance(int i, int k) const;

private:
  const FragStageHost& linker_;
  std::vector<CVector3d> starts_;
};
