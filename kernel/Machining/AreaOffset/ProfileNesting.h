#pragma once
// How closed planar profiles nest into regions: each region is an outer profile followed by its holes. Test
// lines are shot through the profiles and the order in which they cross them tells which profiles bound one
// region; when no line settles a profile, a containment test per profile decides, and as a last resort every
// profile forms one region.

#include <cstdint>
#include <vector>

#include "Geometry/Interval.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/SortedLists.h"

class CBox3f;
class CEntityDatabase;
class CToolBoxFrag;
class ToolBoxSet;

// Regions as lists of profile indices, the outer profile first and its holes after it.
using ProfileRegions = std::vector<std::vector<std::int32_t>>;

// The profiles of a tool box set: the frags of a frag set or the polylines of a raw set (which must keep its
// source). Elements must carry their tags (a tagged set, or one without a grid).
void NestToolBoxProfiles(ProfileRegions& regions, ToolBoxSet* set);
// Closed polylines over one point store, through a tagged raw set of their own.
void NestRawProfiles(CEntityDatabase* database, const CMsArrayView& points, const std::vector<GridC>& polylines,
                     ProfileRegions& regions);

// A test line's stretch inside the profiles: from its entry crossing to its exit crossing.
struct InsideSpan {
  std::int32_t entry = 0;
  std::int32_t exit = 0;
};

// What the nesting knows of the profiles: their sort records (Y extent, index), their X and Y intervals, the
// widened overall intervals and the working tolerance.
struct ProfileNestingInput {
  std::vector<CValueIndexPair> records;
  std::vector<CIntervalF> x, y;
  CIntervalF overallX, overallY;
  double tolerance = 0.0;
};

// Every profile exactly once.
bool IsLoopPartition(const ProfileRegions& regions, int profileCount);
// Spans chained exit to entry, each chain a list of span indices.
void ChainInsideSpans(const std::vector<InsideSpan>& spans, std::vector<std::vector<int>>& chains);
// Appends the chains' profiles to the regions; returns how many profiles it placed.
int GroupChains(const std::vector<InsideSpan>& spans, std::vector<std::uint8_t>& placed,
                const std::vector<std::vector<int>>& chains, ProfileRegions& regions);
// False when some profile was settled by no test line; the tolerance may shrink on the way.
bool NestProfilesByRays(ToolBoxSet* set, ProfileNestingInput& input, ProfileRegions& regions);
// The fallback over the profiles as polylines (arc centres as centre words), measured against the set.
void NestProfilesByContainment(const CMsArrayView& points, const std::vector<WorkGridC>& polylines, ToolBoxSet* set,
                               ProfileRegions& regions);
// Per profile the vertex farthest from every other profile (the first on ties), arc centres passed over.
void PickProfileTestPoints(const CMsArrayView& points, const std::vector<WorkGridC>& polylines, ToolBoxSet* set,
                           std::vector<CVector2d>& testPoints);
void ExtendBoxByFragMoves(const CToolBoxFrag& frag, CBox3f& box);
