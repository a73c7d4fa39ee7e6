#pragma once
// Evaluators made through the two factories and held as the kernel holds them.

#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Tessellation/Evaluators/EvaTessBase.h"

namespace tess_testing {

inline EvaluatorHolder<EvaTessBase> DisplayEvaluator(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                                     int transparentDrawType) {
  EvaluatorHolder<EvaTessBase> holder;
  holder.Assign(CreateDisplayEvaluator(database, key, drawType, transparentDrawType, 0));
  return holder;
}

inline EvaluatorHolder<EvaTessBase> MachiningEvaluator(CEntityDatabase* database, const CEntityKey& key,
                                                       const CQuaternion& rotation) {
  EvaluatorHolder<EvaTessBase> holder;
  holder.Assign(CreateTessEvaluator(database, key, rotation, 0));
  return holder;
}

}  // namespace tess_testing
