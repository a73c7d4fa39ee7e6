#pragma once
// The two ways evaluators of tessellated entities are made: the machining form (a rotation) and the display
// form (two draw types). Each subsystem registers the evaluator classes of its own entity types.

#include <cstdint>
#include <memory>

#include "Database/EntityKey.h"
#include "Geometry/Quaternion.h"

class CEntityDatabase;
class EvaTessBase;

using DisplayEvaluatorCreator = EvaTessBase* (*)(CEntityDatabase* database, const CEntityKey* key, int drawType,
                                                 int transparentDrawType, int depth);
using TessEvaluatorCreator = EvaTessBase* (*)(CEntityDatabase* database, const CEntityKey* key,
                                              const CQuaternion& rotation, int depth);

void RegisterDisplayEvaluator(std::int32_t typeNumber, DisplayEvaluatorCreator creator);
void RegisterTessEvaluator(std::int32_t typeNumber, TessEvaluatorCreator creator);

// The display evaluator of the entity's type, built with depth + 1; null (with error line 9 logged) for a type
// without one.
std::unique_ptr<EvaTessBase> CreateDisplayEvaluator(CEntityDatabase* database, const CEntityKey* key, int drawType,
                                                    int transparentDrawType, int depth);
std::unique_ptr<EvaTessBase> CreateTessEvaluator(CEntityDatabase* database, const CEntityKey* key,
                                                 const CQuaternion& rotation, int depth);
