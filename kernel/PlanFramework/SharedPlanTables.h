#pragma once
// Each plan type's parameter table compiled once a process into macro functions and shared by the evaluators
// of its plans: an evaluator takes its environment as a layer over the type's and compiles only the texts its
// plan holds of its own.

#include <memory>
#include <vector>

#include "Macro/MacroEnvironment.h"
#include "PlanFramework/PlanBase.h"

// A plan type's table compiled for one arrangement of links, with the texts it was compiled from. Nothing
// changes it once it is made, so evaluators on every thread share it.
struct CSharedPlanTable {
  std::shared_ptr<const CMacroEnvironment> environment;
  CPlanBase::ParameterTable parameters;
};

// The text of the function that a failed validation calls: a run logs it, an evaluator made on demand would
// show a message box (headless, logged).
CString ValidationFailureFunctionText(bool runTime);

// The shared table for an evaluator of `plan` (of a run, or made on demand); none when the plan must be
// compiled whole: its parameters are not those of its type (other ids or types), its type's table does not
// compile without a word, or a text of its own calls a validation or enabling function, which a whole compile
// defines only in parameter order.
std::shared_ptr<const CSharedPlanTable> SharedPlanTable(const CPlanBase& plan, bool runTime);
