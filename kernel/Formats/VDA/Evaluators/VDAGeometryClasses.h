#pragma once
// Registers the VDA-FS entity classes with the entity factory and their evaluators with the geometry
// evaluator factory, and the transformation-matrix class TMAT statements become. Safe to call repeatedly.

void RegisterVDAGeometryClasses();
