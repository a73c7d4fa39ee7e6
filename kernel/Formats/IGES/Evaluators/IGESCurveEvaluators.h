#pragma once
// Makes the IGES curve evaluators known to the geometry evaluator factory.

void RegisterIGESCurveEvaluators();
