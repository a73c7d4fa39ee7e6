#pragma once
// The plans of this area in the entity factory, the plan evaluator table and the plan-dialog factory; safe to
// call repeatedly.
void RegisterEditingPlanFamily();
