#pragma once
// Registers the toolkit entity classes with the entity factory. The family's placeholder rows (and its
// base-only numbers) keep the factory's placeholder kind. Safe to call repeatedly.

void RegisterGAXOEntityClasses();
// Registers the classes every time it is called: for whoever stood other classes in for some of the
// family's numbers and must put the family back.
void InstallGAXOEntityClasses();
