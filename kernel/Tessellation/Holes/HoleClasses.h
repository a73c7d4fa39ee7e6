#pragma once
// Registers the datum point, drilling data and hole entity classes with the entity factory and their display
// evaluators (and those of their collections) with the evaluator factories; safe to call repeatedly.

void RegisterHoleClasses();
