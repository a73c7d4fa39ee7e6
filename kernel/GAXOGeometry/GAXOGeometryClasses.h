#pragma once
// Registers the toolkit entity classes with the entity factory and the evaluators of their curves and
// surfaces with the geometry evaluator factory. Kinds without an evaluator are left out of the table, so
// the factory logs them and gives none. Safe to call repeatedly.

void RegisterGAXOGeometryClasses();
