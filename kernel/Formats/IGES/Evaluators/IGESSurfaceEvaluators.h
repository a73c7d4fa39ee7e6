#pragma once
// Registers the evaluators of the IGES surfaces, curves on surfaces and trimmed surfaces.

void RegisterIGESSurfaceEvaluators();
