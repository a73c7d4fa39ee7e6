#pragma once
// The faces of a 3DS file checked against the vertices of their meshes before Assimp reads it: Assimp moves an
// index past the mesh's vertices onto its last vertex, and the model would be another shape in silence.

#include <QByteArray>
#include <QString>

// The first face of `bytes` (a 3DS file) that names a vertex its mesh does not hold, as a message naming the
// object, the face, the index and the count; empty when every face is whole. Only the chunks that hold meshes
// are read; a chunk that runs past its parent ends the walk there, for Assimp to judge the file.
QString ThreeDsFaceIndexProblem(const QByteArray& bytes);
