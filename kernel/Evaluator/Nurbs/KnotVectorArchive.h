#pragma once
// The archive record of a knot vector, kept by the spline entities of the readers: class version 1, the first
// knot's number, the count and the knots.

#include "Database/Archive/EntityArchive.h"
#include "Evaluator/Nurbs/KnotVector.h"

void WriteKnotVector(EntityArchive& archive, const CKnotVector& knots);
// Another version, or a count the archive cannot hold, is the archive's newer-version error (8012).
void ReadKnotVector(EntityArchive& archive, CKnotVector& knots);
