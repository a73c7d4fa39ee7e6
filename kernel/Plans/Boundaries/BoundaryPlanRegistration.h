#pragma once
// The boundary plans of this area in the entity factory and the plan evaluator table; safe to call repeatedly.
void RegisterBoundaryPlanFamily();
