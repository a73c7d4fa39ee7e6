#pragma once
// The numbers of straight and arc moves of a linked toolpath, counted over its frags before it is streamed.

#include <cstdint>

#include "Database/Lists.h"

class CEntityDatabase;
class ToolpathMoveIterator;

class ToolpathMoveCounts {
public:
  // Walks every frag of the list in list order; a key that is no frag stops with "Entity wrong type in
  // evaluator.".
  void AddFragments(CEntityDatabase* database, const EntityList& keys);
  std::int32_t GetSegmentCount() const { return segmentCount; }
  std::int32_t GetArcCount() const { return arcCount; }

  std::int32_t segmentCount = 0;
  std::int32_t arcCount = 0;  // planar and vertical arcs together
};

// Counts the valid moves of an open walk from its current move to its end.
void CountFragmentMoves(ToolpathMoveIterator& it, ToolpathMoveCounts& counts);
