#pragma once
// Cutting passes back to a set of boundaries and to bands of heights. A pass is walked move by move; where it
// comes within the boundary thickness of the boundaries it has a zone, and the stretches between zones are
// kept or dropped by their side of the boundaries. Kept stretches become new frags; a pass that survives
// whole keeps its own key.

#include <list>
#include <span>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Quaternion.h"
#include "Geometry/WorkAllocator.h"
#include "Machining/Toolpaths/ToolpathFragEnd.h"

class CEntityDatabase;
class ToolBoxSet;
class ToolpathMoveIterator;

struct PassTrimOptions {
  // Chords of arc moves tested under a rotation keep within this of the arc.
  double arcChordTolerance = 0.01;
};

// Where a pass runs within the thickness of the boundaries, in travel order.
struct TrimZone {
  CToolpathFragEnd start;
  CToolpathFragEnd end;
  // Where the pass crosses a boundary inside the zone, in the order found.
  std::vector<CToolpathFragEnd, WorkAllocator<CToolpathFragEnd>> crossings{
      WorkAllocator<CToolpathFragEnd>(GetThreadHeap())};
  // The zone runs over the closing point of a closed pass.
  bool wraps = false;
};
using TrimZoneList = std::list<TrimZone, WorkAllocator<TrimZone>>;
inline TrimZoneList MakeTrimZoneList() { return TrimZoneList(WorkAllocator<TrimZone>(GetThreadHeap())); }

// A stretch of a pass to keep, in travel order.
struct KeptSpan {
  CToolpathFragEnd from;
  CToolpathFragEnd to;
  bool wraps = false;
  // The whole pass: from and to are then the walk's start and end.
  bool whole = false;
};

struct PassZRange {
  double lo = 0.0;
  double hi = 0.0;
};

// Points of the passes are turned first by the pass angles, then back by the boundary angles.
CQuaternion PassToBoundaryRotation(const CRotationAngles& passAngles, const CRotationAngles& boundaryAngles);

// Every frag of the list cut to the boundaries; a new unsorted list, frags in input order, each frag's kept
// stretches in travel order.
EntityList TrimFragsToBoundaries(CEntityDatabase* database, const EntityList& frags, double thickness,
                                 double joinGaps, bool keepExterior, ToolBoxSet* boundaries,
                                 const CRotationAngles& passAngles, const CRotationAngles& boundaryAngles,
                                 const PassTrimOptions& options);
// Appends the kept stretches of the pass the iterator walks (opened on a frag or on raw geometry).
void TrimPassToBoundaries(ToolpathMoveIterator& it, ToolBoxSet* boundaries, const CQuaternion& rotation,
                          double thickness, double joinGaps, std::vector<KeptSpan>& out, bool keepExterior,
                          const PassTrimOptions& options);
void FindBoundaryZones(ToolpathMoveIterator& it, double thickness, double joinGaps, ToolBoxSet* boundaries,
                       const CQuaternion& rotation, TrimZoneList& zones, const PassTrimOptions& options);
// Zones no farther apart along the pass than the join distance become one.
void JoinZonesAcrossGaps(ToolpathMoveIterator& it, TrimZoneList& zones, double joinGaps);
double LengthBetweenPositions(ToolpathMoveIterator& it, double wholeLength, const CToolpathFragEnd& a,
                              const CToolpathFragEnd& b);

// Each frag's stretches with lo <= z <= hi; a frag wholly inside keeps its own key.
EntityList TrimFragsToZRange(CEntityDatabase* database, const EntityList& frags, double lo, double hi);
// Per frag, every range in order, into one new unsorted list.
EntityList TrimFragsToZRanges(CEntityDatabase* database, const EntityList& frags, std::span<const PassZRange> ranges);
void TrimFragToZRange(CEntityDatabase* database, CEntityKey fragKey, const PassZRange& range, EntityList& out);
