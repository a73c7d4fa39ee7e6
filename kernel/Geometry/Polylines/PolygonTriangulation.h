#pragma once
// Fills a planar region with triangles by ear clipping. The first loop is the outer boundary, running clockwise
// (the region to the right of each edge); the others are holes, counter-clockwise. Loops are closed (the last
// word repeats the first point); only the point index bits of the words are used. Holes are joined to the outer
// ring by bridges first. Triangles go into `output` as strips and fans (allowReversed off), each clockwise.

#include <cstdint>
#include <span>
#include <vector>

#include "Geometry/Polylines/BoxedVertexList.h"
#include "Geometry/Coordinates.h"

// True when the region was triangulated completely, or when the vertices left over lie on one line; false when
// ears ran out or a hole could not be bridged. Triangles written stay in the output either way.
bool TriangulatePolygonWithHoles(std::vector<std::uint32_t>& output, std::span<const CVector2d> points,
                                 const CBoxedVertexList* loops, int loopCount);
