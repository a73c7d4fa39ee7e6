#pragma once

// A deterministic value in [0, 1) that depends only on the float rounding of x: used to nudge coincident
// values apart reproducibly.
double PerturbationValue(double x);
