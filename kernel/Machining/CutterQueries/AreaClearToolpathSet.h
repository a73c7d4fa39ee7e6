#pragma once
// The frag linker's table of area-clear levels for one link run: one area-clear evaluator per toolpath, with
// its tool-box grid built and its corner clearances computed, found again by toolpath key or by the waterline
// key its frags are filed under, and the Z of every level with the Z of the level that follows it.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"

struct CAreaClearLevelPair {
  float z = 0.0f;
  float nextZ = 0.0f;
};

class CAreaClearToolpathSet {
public:
  CAreaClearToolpathSet() = default;
  // One evaluator per horizontal-area toolpath key, its box grid built and its corners measured against the
  // clearance; the level pairs follow the adjacency from each area-clearance or core-roughing level.
  CAreaClearToolpathSet(CEntityDatabase* database, const EntityList& toolpathKeys, const EvaFragAdjacency& adjacency,
                        double clearance)
      : CAreaClearToolpathSet(database, toolpathKeys, &adjacency, clearance) {}
  // Without an adjacency every level pairs with the top Z.
  CAreaClearToolpathSet(CEntityDatabase* database, const EntityList& toolpathKeys, const EvaFragAdjacency* adjacency,
                        double clearance);

  // The evaluator of a toolpath key or of a waterline key (the first toolpath carrying it); null for neither.
  EvaTessToolpathAreaClear* Find(CEntityKey key);

  EntityList keys{false};
  // At the position of each key: the waterline key of that toolpath, 0 when it has none.
  EntityList waterlineKeys{false};
  int foundIndex = 0;
  CEntityKey foundKey;
  float topZ = 0.0f;
  // One pair per area-clearance or core-roughing level, in key order; other toolpaths add none.
  std::vector<CAreaClearLevelPair> levelPairs;
  std::vector<EvaluatorHolder<EvaTessToolpathAreaClear>> evaluators;
};
