/*
 * Runs nine registration functions one after another in a fixed order, with the frag adjacency
 * class ahead of its evaluator. It keeps no state and returns nothing, so calling it just once is
 * up to the caller.
 */
#include "Machining/ToolpathClasses.h"

#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/FragNatives.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/Toolpaths/ToolpathCollectionDisplay.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Weave/HorizStockAttachment.h"

void RegisterToolpathClasses() {
  RegisterToolpathEntityClasses();
  RegisterToolpathEvaluators();
  RegisterToolBoxFragEvaluators();
  RegisterToolpathCollectionDisplay();
  RegisterFragNatives();
  RegisterFragAdjacencyClass();
  RegisterFragAdjacencyEvaluator();
  RegisterAreaClearEvaluators();
  RegisterHorizStockAttachment();
}
