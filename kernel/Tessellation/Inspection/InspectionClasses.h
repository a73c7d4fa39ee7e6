#pragma once
// Registers the inspection vector and result entity classes with the entity factory and the display
// evaluators of vectors, results and vector collections; safe to call repeatedly.

void RegisterInspectionClasses();
