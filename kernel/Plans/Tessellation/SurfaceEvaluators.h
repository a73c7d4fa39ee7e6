#pragma once
// The evaluators the tessellation plans build on their geometry. The factory's flag always says "for
// tessellation" (1) from these plans, and every evaluator is built through the run's work plane.

#include "Database/EntityKey.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorHolder.h"

class CEntityDatabase;

constexpr int kTessellationEvaluatorFlag = 1;

// An untrimmed surface's evaluator, its collapsed spans found; 8015 when the entity is no surface.
EvaluatorHolder<EvaSurface> MakeSurfaceEvaluator(CEntityDatabase* database, CEntityKey key, CEntityKey workPlane);
// A trimmed surface's evaluator with the trimming preference handed to its curves; its base surface's
// collapsed spans found; 8015 when the entity is no trimmed surface.
EvaluatorHolder<EvaTrimmedSurface> MakeTrimmedSurfaceEvaluator(CEntityDatabase* database, CEntityKey key,
                                                               CEntityKey workPlane, int trimmingPreference);
