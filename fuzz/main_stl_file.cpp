// Reads arbitrary bytes as the desktop program's STL file: a refused file is fine, an accepted one must hold
// whole triangles of finite vertices with a normal each, and must read back unchanged from the binary file the
// program writes of it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "geometry/StlFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<TMeshObject> mesh =
      ReadStl(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!mesh) return 0;
  if (mesh->Vertices.empty() || mesh->Vertices.size() % 3 != 0 || mesh->Normals.size() != mesh->Vertices.size())
    std::abort();
  for (const TVector3f& v : mesh->Vertices)
    if (!std::isfinite(v.X) || !std::isfinite(v.Y) || !std::isfinite(v.Z)) std::abort();
  TFreeForm form;
  form.MeshObjects.push_back(*mesh);
  const std::optional<TMeshObject> back = ReadStl(WriteStl(form));
  if (!back || back->Vertices != mesh->Vertices) std::abort();
  return 0;
}
