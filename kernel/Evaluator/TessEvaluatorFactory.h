#pragma once
// The two factories of the evaluators of tessellated entities, toolpaths and tool boxes: the machining form
// (built under a rotation, for the machining algorithms) and the display form (two draw types, for drawing).
// Each area registers the evaluator classes of its own entity types; a type without a class is logged and
// gives no evaluator, which the receiving holder turns into "Entity wrong type in evaluator.".

#include <cstdint>

#include "Evaluator/EvaBase.h"
#include "Geometry/Quaternion.h"

// Creators build at the depth they are given (the factory has already added one).
using TessEvaluatorCreator = EvaBase* (*)(CEntityDatabase* database, const CEntityKey& key,
                                          const CQuaternion& rotation, int depth);
using DisplayEvaluatorCreator = EvaBase* (*)(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                             int transparentDrawType, int depth);

// Registers (or replaces) the class of a type number.
void RegisterTessEvaluator(std::int32_t typeNumber, TessEvaluatorCreator creator);
void RegisterDisplayEvaluator(std::int32_t typeNumber, DisplayEvaluatorCreator creator);
bool HasTessEvaluator(std::int32_t typeNumber);
bool HasDisplayEvaluator(std::int32_t typeNumber);

// A new evaluator (owned by the caller) built at depth + 1, or null after logging message 9 with the type.
EvaBase* CreateTessEvaluator(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                             int depth);
EvaBase* CreateDisplayEvaluator(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                int transparentDrawType, int depth);
