#include "geometry/Model3ds.h"
#include "geometry/ThreeDsFaceIndices.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QFile>

#include <cmath>
#include <iterator>

namespace {

// False when a corner is not a finite number: such a model has no size to place or grid to raster.
bool AddNode(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, std::vector<TMeshObject>& out,
             bool root = false) {
  // Assimp turns a 3DS scene to Y up at its root node; the program keeps the file's own Z up.
  const aiMatrix4x4 transform = root ? parent : parent * node.mTransformation;
  for (unsigned k = 0; k < node.mNumMeshes; ++k) {
    const aiMesh& mesh = *scene.mMeshes[node.mMeshes[k]];
    TMeshObject& object = out.emplace_back();
    if (mesh.mPrimitiveTypes != aiPrimitiveType_TRIANGLE) {
      object.Unsupported = true;
      continue;
    }
    object.Vertices.reserve(std::size_t{mesh.mNumFaces} * 3);
    object.Normals.reserve(std::size_t{mesh.mNumFaces} * 3);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      TVector3f v[3];
      for (unsigned m = 0; m < 3; ++m) {
        if (face.mNumIndices != 3 || face.mIndices[m] >= mesh.mNumVertices) return false;
        const aiVector3D p = transform * mesh.mVertices[face.mIndices[m]];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        v[m] = {p.x, p.y, p.z};
      }
      AddTriangle(object, v[0], v[1], v[2]);
    }
  }
  for (unsigned c = 0; c < node.mNumChildren; ++c)
    if (!AddNode(scene, *node.mChildren[c], transform, out)) return false;
  return true;
}

}  // namespace

bool Read3dsFile(const QString& path, std::vector<TMeshObject>& meshObjects, QString* error) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QString problem = ThreeDsFaceIndexProblem(file.readAll());
    if (!problem.isEmpty()) {
      if (error) *error = problem;
      return false;
    }
  }
  Assimp::Importer importer;
  // Faces are kept as stored: a polygon mesh is reported, not triangulated behind the user's back.
  const aiScene* scene = importer.ReadFile(path.toStdString(), aiProcess_SortByPType);
  if (scene == nullptr || scene->mRootNode == nullptr) {
    if (error) *error = QString::fromUtf8(importer.GetErrorString());
    return false;
  }
  std::vector<TMeshObject> read;
  if (!AddNode(*scene, *scene->mRootNode, aiMatrix4x4(), read, true)) {
    if (error) *error = QStringLiteral("A corner of the model is not a finite number");
    return false;
  }
  std::move(read.begin(), read.end(), std::back_inserter(meshObjects));
  return true;
}
