#pragma once
// The storing of a level's offset profiles by the z-level plans: one toolpath per connected group of a
// profile's outlines, with the region toolpath of a trimmed area profile beside it.

#include <cstdint>
#include <vector>

#include "Machining/AreaOffset/ZLevelState.h"

class CEntityDatabase;

// The polylines marked kept, in groups that belong together: each joins the one its first point lies inside.
std::vector<std::vector<int>> GroupConnectedPolylines(const CMsArrayView& store,
                                                      const std::vector<WorkGridC>& polylines,
                                                      const std::vector<bool>& kept);

// Copies of the source polylines appended to the target list, their points copied into the target store.
void RebasePolylines(WorkMsArray& target, std::vector<WorkGridC>& targetPolylines, const CMsArrayView& source,
                     const std::vector<WorkGridC>& sourcePolylines);

// Stores the record's second geometry as one toolpath per connected group of its outlines, each numbered by
// the counter (which advances per group, stored or not); the keys in order, 0 for a group without passes.
// In clearance mode every pass inside an outline goes with every group, and a trimmed profile gets a region
// toolpath of its untrimmed geometry as the stored toolpath's parent.
EntityList StoreGroupedToolpaths(ZPocketResult& record, CEntityDatabase* database, std::int32_t& counter,
                                 bool clearance, bool trimmed);
