#pragma once
// Rotary-axis angle sets of a rotation. An orientation has several angle sets; every candidate is generated,
// those that rebuild the rotation are kept, and one is chosen by the preferred rotation model:
//   0: least largest magnitude; 1, 3: least |c|; 2, 5: least |b|; 4, 6: least |a|; others: no preference.
// Exact ties go to the least sum of magnitudes, then to the earliest candidate.

#include <span>

#include "Geometry/Quaternion.h"

// Index of the chosen candidate, -1 for an empty list.
int ChooseAngleCandidate(std::span<const CRotationAngles> candidates, int model);
// Lexicographic order of (a, b, c) with exact comparisons.
bool CompareAngleTriples(const CRotationAngles& p, const CRotationAngles& q);
// The rotation angles of a head turned by a about X and b about Y, with the third angle completed.
CRotationAngles RotationAnglesFromHeadAngles(double a, double b, int model);
// The angles of a rotation about (first axis, second axis, first axis); the axes are expected unit and
// perpendicular. Chosen for the least third angle, else the least largest magnitude.
CTwoAxisAngles TwoAxisDecomposition(bool bodyAxes, const CVector3d& firstAxis, const CVector3d& secondAxis,
                                    const CQuaternion& rotation);
