#pragma once
// Registers an evaluator class of tessellated entities with both evaluator factories: its machining
// constructor (database, key, rotation, depth) and its display constructor (database, key, drawType,
// transparentDrawType, depth).

#include <cstdint>

#include "Evaluator/TessEvaluatorFactory.h"

template <class Evaluator>
void RegisterTessEvaluatorClass(std::int32_t typeNumber) {
  RegisterTessEvaluator(typeNumber, [](CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                                       int depth) -> EvaBase* { return new Evaluator(database, key, rotation, depth); });
  RegisterDisplayEvaluator(typeNumber, [](CEntityDatabase* database, const CEntityKey& key, int drawType,
                                          int transparentDrawType, int depth) -> EvaBase* {
    return new Evaluator(database, key, drawType, transparentDrawType, depth);
  });
}
