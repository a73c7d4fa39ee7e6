#pragma once
// Registers the toolkit entity classes with the entity factory. The family's placeholder rows (and its
// base-only numbers) keep the factory's placeholder kind. Safe to call repeatedly.

void RegisterGAXOEntityClasses();
