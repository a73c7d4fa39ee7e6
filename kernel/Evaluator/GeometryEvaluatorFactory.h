#pragma once
// Turns the type number of a CAD geometry entity into its evaluator. The table is filled by each area for
// its own classes while the kernel starts; a type without a row is logged and gives no evaluator.

#include <cstdint>

#include "Evaluator/EvaBase.h"
#include "Evaluator/EvaluatorHolder.h"

#include "Evaluator/EvaSurface.h"

// Which of the optional inputs a row's evaluator receives; the others are handed on blank.
namespace GeometryEvaluatorInputs {
constexpr int Common = 0;                       // curves, points, transformation matrices
constexpr int Parent = 1;                       // surfaces
constexpr int SurfaceRepresentationParent = 2;  // curves on surfaces
constexpr int Representation = 3;               // bounded and trimmed surfaces
}  // namespace GeometryEvaluatorInputs

struct CGeometryEvaluatorArgs {
  CEntityDatabase* database = nullptr;
  CEntityKey key;
  CEntityKey workPlane;
  int depth = 0;  // the depth the evaluator is built at (the caller's plus one)
  int reserved = 0;
  EvaluatorHolder<EvaSurface>* surface = nullptr;  // never null
  int representation = -1;
  CEntityKey parent;
};

using GeometryEvaluatorCreator = EvaBase* (*)(const CGeometryEvaluatorArgs& args);

// Registers (or replaces) the evaluator of a type number.
void RegisterGeometryEvaluator(std::int32_t typeNumber, int inputs, GeometryEvaluatorCreator creator);
bool HasGeometryEvaluator(std::int32_t typeNumber);

// A new evaluator (owned by the caller) built at depth + 1, or null after logging message 9 for a type
// without evaluator; a placeholder entity is reported with the type it stands for.
EvaBase* CreateGeometryEvaluator(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlane,
                                 int depth, int reserved, EvaluatorHolder<EvaSurface>& surface,
                                 int representation, const CEntityKey& parent);
