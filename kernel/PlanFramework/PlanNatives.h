#pragma once
// The system functions through which parameter expressions read the parameters of other plans; the rest of
// the catalogue is bound by the system-function area.

#include "Database/EntityKey.h"

class CMacroProgram;
class EvaPlan;

// The evaluator of the plan `key`, kept by the running program for its life so that one run builds it once.
// A null key or a program without a database is the run-time error.
EvaPlan& ProgramPlanEvaluator(CMacroProgram& program, CEntityKey key);

// Binds the routines to their system function names; environments created afterwards call them.
void RegisterPlanNatives();
