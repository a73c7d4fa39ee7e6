#pragma once
// Small models made by the tests: boxes as triangle soups, text STL files and a minimal 3DS file.

#include <QByteArray>

#include "geometry/MeshTools.h"

// The 12 triangles of the box from `min` to `max`, each face wound outwards.
TMeshObject Cuboid(const TVector3f& min, const TVector3f& max);
TFreeForm CuboidForm(const TVector3f& min, const TVector3f& max);

// A text STL of the triangles (three vertices each) under `solidLine`, closed by "endsolid".
QByteArray TextStl(const TAffineVectorList& triangles, const QByteArray& solidLine = "solid part");

// A 3DS file holding one object "Box" with the given vertices and triangles (index triples).
QByteArray Minimal3ds(const TAffineVectorList& vertices, const std::vector<int>& triangles);

// The extents of every vertex, untransformed.
TExtents VertexExtents(const TMeshObject& mesh);
