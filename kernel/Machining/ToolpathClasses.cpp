#include "Machining/ToolpathClasses.h"

#include "Machining/AreaClearEvaluator.h"
#include "Machining/EvaToolpathFrag.h"
#include "Machining/FragAdjacency.h"
#include "Machining/FragAdjacencyTree.h"
#include "Machining/FragNatives.h"
#include "Machining/ToolBoxFragSets.h"
#include "Machining/ToolpathCollectionDisplay.h"
#include "Machining/ToolpathKinds.h"

void RegisterToolpathClasses() {
  RegisterToolpathEntityClasses();
  RegisterToolpathEvaluators();
  RegisterToolBoxFragEvaluators();
  RegisterToolpathCollectionDisplay();
  RegisterFragNatives();
  RegisterFragAdjacencyClass();
  RegisterFragAdjacencyEvaluator();
  RegisterAreaClearEvaluators();
}
