#pragma once
// The weave stack of the z-level plans: the regions of the part that descend level by level on their own, one
// weave each with the state of its current level. A region's entry is a Z level record; its pocket size (the
// free fibre length of its region when last cut down to its pockets) is the weave's gap measure.

#include <span>

#include "Machining/AreaOffset/ZLevelState.h"

using WeaveStackEntry = CZLevel;
using WeaveStack = std::list<WeaveStackEntry>;

// Cuts the weave down to the pockets' loops (keepOnly) or takes them out of it; the free fibre length left.
float RestrictToPockets(CWeave& weave, std::span<const CWeaveLoopEntry> loops, bool keepOnly);
float RestrictToPockets(CWeave& weave, std::span<const CWeaveLoopGroup> pockets, bool keepOnly);
