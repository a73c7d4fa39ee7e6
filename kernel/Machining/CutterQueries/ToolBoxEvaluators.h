#pragma once
// Tool box evaluators of stored entities: the areas that own toolpath-like entity types register how to walk
// them as a tool box set, so that queries reached from macros (MeasureMaxDist) can run over them.

#include <cstdint>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Database/EntityKey.h"
#include "Machining/CutterQueries/ToolBoxSet.h"

using ToolBoxEvaluatorFactory = std::unique_ptr<ToolBoxSet> (*)(CEntityDatabase* database, CEntityKey key);

// Registers (or, with null, removes) the evaluator of one entity type.
void RegisterToolBoxEvaluator(std::int32_t typeNumber, ToolBoxEvaluatorFactory factory);
// Null when the entity's type has no tool box evaluator.
std::unique_ptr<ToolBoxSet> CreateToolBoxEvaluator(CEntityDatabase* database, CEntityKey key);
