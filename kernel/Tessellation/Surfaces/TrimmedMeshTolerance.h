#pragma once
// The last step of a trimmed triangulation: the grid kept to the tolerance, but the triangles the trim loops
// cut from it (their points moved onto the loops, their edges flipped) were never measured again.

class EvaSurface;
class ParamMesh;

// Splits the edges and triangles of the inside region until the surface at every inside triangle's edge
// midpoints and centroid lies within `tolerance` of that triangle; new triangles keep their side's region and
// halves of a boundary span stay on it. False when the splits reached their bound first.
bool KeepInsideWithinTolerance(ParamMesh& mesh, EvaSurface& surface, double tolerance);
