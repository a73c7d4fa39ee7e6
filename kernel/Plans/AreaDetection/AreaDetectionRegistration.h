#pragma once
// The area-detection plans in the entity factory, the plan evaluator table and the plan dialogs; safe to call
// repeatedly.
void RegisterAreaDetectionPlans();
