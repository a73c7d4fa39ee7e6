#pragma once
// Stand-in pencil nets build their chains from lists of tip points: one chain per list, one link per point.

#include <deque>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Machining/Pencil/PencilNet.h"

inline void AppendPencilChains(const std::vector<std::vector<CVector3f>>& shapes, CPencilChainList& chains,
                               std::deque<CPencilPoint>& points) {
  for (const std::vector<CVector3f>& shape : shapes) {
    CPencilChain& chain = chains.emplace_back();
    for (const CVector3f& tip : shape) {
      CPencilPoint& point = points.emplace_back();
      point.x = tip.x, point.y = tip.y, point.z = tip.z;
      chain.links.push_back({&point, &point, false, nullptr});
    }
  }
}
