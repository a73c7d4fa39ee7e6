#pragma once
// The entity classes and evaluators a machining plan evaluator over a triangulated model needs, for the
// machining-base tests and benchmarks.

#include "Database/CollectionRegistration.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"

inline void RegisterMachiningBaseClasses() {
  RegisterCollectionClasses();
  RegisterTessellationEntityClasses();
  RegisterTriangulatedSurfaceEvaluators();
  RegisterBoxSetEvaluator();
  RegisterToolpathClasses();
  RegisterFragAdjacencyClass();
  RegisterToolpathEvaluators();
  InstallToolpathMemberServices();
}
