#pragma once
// Registers the drilling data, drilling cycle and hole detection plans (entities and evaluators) and the
// point, drilling and hole entities they use; safe to call repeatedly.

void RegisterDrillingPlans();
