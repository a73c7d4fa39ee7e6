#pragma once
// The stock model plans in the entity factory, the plan evaluator table and the dialog table; safe to call
// repeatedly.
void RegisterStockModelPlans();
