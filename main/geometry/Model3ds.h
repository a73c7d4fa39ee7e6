#pragma once
// 3DS files through Assimp: every mesh of the scene, placed by its node's transform, as a triangle soup.

#include <QString>

#include <vector>

#include "geometry/MeshTools.h"

// False with the reader's message in `error` when the file cannot be read. A mesh whose faces are not all
// triangles comes back marked unsupported, without vertices.
bool Read3dsFile(const QString& path, std::vector<TMeshObject>& meshObjects, QString* error);
