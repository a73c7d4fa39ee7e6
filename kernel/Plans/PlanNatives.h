#pragma once
// The system functions through which parameter expressions read the parameters of other plans; the rest of
// the catalogue is bound by the system-function area.

#include <functional>

#include "Database/EntityKey.h"

class CMacroProgram;
class EvaPlan;

// Calls `answer` with the evaluator of the plan `key` in the program's database: the one that the running
// plan evaluator keeps for it, so that one run builds it once, else a temporary one. A null key or a program
// without a database is the run-time error.
void AskPlanEvaluator(CMacroProgram& program, CEntityKey key, const std::function<void(EvaPlan&)>& answer);

// Binds the routines to their system function names; environments created afterwards call them.
void RegisterPlanNatives();
