#pragma once
// Whether a curve or surface span bulges away from the chord between its tessellated end points: the
// refinement test of the curve and surface tessellators.

#include <functional>

#include "Geometry/Coordinates.h"

// Squared distance of p from the segment a-b (the end nearer the projection when it falls outside).
long double DistanceSquaredToSegment(const CVector3f& p, const CVector3f& a, const CVector3f& b);

// The model point of the span at a fraction of it.
using CSpanPointFunction = std::function<CVector3f(double fraction)>;

// Tests the span's midpoint and, for chords longer than two units, also up to six interior points at equal
// fractions (at most seven sub-spans). True at the first point farther than the bound (squared) from the
// chord; `fraction` and `point` hold the last point tested.
bool SpanDeviatesFromChord(const CSpanPointFunction& pointAt, const CVector3f& a, const CVector3f& b,
                           double boundSquared, double& fraction, CVector3f& point);

// t0 (1 - f) + t1 f, exactly t0 for an empty span.
double InterpolateParameter(double t0, double t1, double f);
