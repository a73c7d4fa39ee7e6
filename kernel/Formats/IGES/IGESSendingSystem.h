#pragma once
// The CAD system that wrote an IGES file, as its global section names it, and the tests that recognise the
// systems whose known faults the reader and the evaluators repair.

#include "Runtime/KString.h"

struct IGESSendingSystem {
  CString systemId;              // global field 5
  CString preprocessorVersion;   // global field 6
};

// Date strings one character longer than their Hollerith count.
bool ShortDateTest(const IGESSendingSystem& system);
// Composite curves whose constituents are out of order.
bool CompositeReorderTest(const IGESSendingSystem& system);
// Composite curves whose constituents may run the wrong way.
bool CompositeOrientationTest(const IGESSendingSystem& system);
// B-splines flagged polynomial that carry real weights.
bool PolynomialFlagTest(const IGESSendingSystem& system);
// Arcs parameterised from zero to their sweep.
bool ArcZeroStartTest(const IGESSendingSystem& system);
// Spline ends that miss their stored terminal point.
bool SplineTerminalPointTest(const IGESSendingSystem& system);
// Extra values after the points of copious data.
bool CopiousExtraValuesTest(const IGESSendingSystem& system);
// Three extra reals after the parameter limits of a rational B-spline surface.
bool SurfaceExtraLimitsTest(const IGESSendingSystem& system);
// One extra integer after the inner boundary pointers of a trimmed surface.
bool TrimmedSurfaceExtraFieldTest(const IGESSendingSystem& system);
// Shell pointers one directory entry off.
bool ShellPointerFixTest(const IGESSendingSystem& system);

// Lets the evaluators ask the polynomial flag test without knowing this area.
void InstallIGESPolynomialFlagTest();
