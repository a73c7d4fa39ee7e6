#pragma once
// Removes the vertices of a parameter-space loop that add nothing or turn back: repeats of a neighbour and
// vertices that stop or reverse on an iso-parameter line through both neighbours.

#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/GridVal.h"

// words index points by their bits 0-23; the list is edited in place.
void RemoveDegenerateParameterVertices(std::vector<CGridVal>& words, const CVector2d* points);
bool IsDegenerateParameterVertex(const CVector2d& a, const CVector2d& b, const CVector2d& c);
