#pragma once
// Registers the toolkit entity classes with the entity factory and the evaluators of their curves and
// surfaces with the geometry evaluator factory. Kinds without an evaluator are left out of the table, so
// the factory logs them and gives none. Also registers the CATIA and Parasolid readers with the loader.
// Safe to call repeatedly.

void RegisterGAXOGeometryClasses();
// Registers all of it every time it is called: for whoever stood other classes in for some of the family's
// numbers (tests do, for surfaces of their own) and must put the family back.
void InstallGAXOGeometryClasses();
