#pragma once
// The utility plans in the entity factory and their evaluators; safe to call repeatedly.
void RegisterUtilityPlans();
