#pragma once
// The polyline groups of an area toolpath: polylines that share a partner in the toolpath's polyline pairs
// form a group, and an open polyline pulls the group that lists it as a partner into its own. Only frags of
// one group are compared when the orderer looks for near frags.

#include <cstdint>
#include <utility>
#include <vector>

#include "Database/EntityKey.h"

// Operations on ascending vectors.
bool SortedIntersects(const std::vector<int>& a, const std::vector<int>& b);
// dst gains src's elements without a second copy of one it held before; src is emptied.
void SortedMergeInto(std::vector<int>& dst, std::vector<int>& src);
void SortedInsertUnique(std::vector<int>& v, int x);
void SortedErase(std::vector<int>& v, int x);

struct PolylineGroupFrag {
  CEntityKey key;
  std::int32_t polylineIndex = 0;
  bool closed = false;
};

// polylineCount polylines, the stored pairs in order, the frags in ascending key order. Pairs and frags whose
// polyline index is out of range are skipped. Groups come in the order of their heads, keys ascending.
std::vector<std::vector<CEntityKey>> BuildPolylineGroups(int polylineCount,
                                                         const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs,
                                                         const std::vector<PolylineGroupFrag>& frags);
