/*
 * Builds small box meshes in memory and writes triangle lists out as the bytes of a text STL or a
 * 3DS file. Cuboid supplies the geometry and CuboidForm wraps it as a form's one mesh object.
 * Minimal3ds nests its chunks from the inside out, because a chunk's header holds the length of
 * its finished body.
 */
#include "ModelFixtures.h"

#include <cstring>

TMeshObject Cuboid(const TVector3f& lo, const TVector3f& hi) {
  // Bits 0, 1 and 2 of k pick hi over lo in X, Y and Z: corner 5 (binary 101) is (hi.X, lo.Y,
  // hi.Z).
  const auto corner = [&](int k) { return TVector3f{k & 1 ? hi.X : lo.X, k & 2 ? hi.Y : lo.Y, k & 4 ? hi.Z : lo.Z}; };
  // Each face as four corners in counter-clockwise order seen from outside.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  TMeshObject mesh;
  for (const auto& f : faces) {
    // Both triangles share the diagonal f[0]-f[2] and keep the face's turning sense.
    AddTriangle(mesh, corner(f[0]), corner(f[1]), corner(f[2]));
    AddTriangle(mesh, corner(f[0]), corner(f[2]), corner(f[3]));
  }
  return mesh;
}

TFreeForm CuboidForm(const TVector3f& min, const TVector3f& max) {
  TFreeForm form;
  form.MeshObjects.push_back(Cuboid(min, max));
  return form;
}

QByteArray TextStl(const TAffineVectorList& triangles, const QByteArray& solidLine) {
  QByteArray text = solidLine + "\n";
  // Nine significant digits are enough to bring a float back unchanged.
  const auto number = [](float v) { return QByteArray::number(v, 'g', 9); };
  for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
    text += "  facet normal 0 0 1\n    outer loop\n";
    for (std::size_t m = 0; m < 3; ++m) {
      const TVector3f& v = triangles[k + m];
      text += "      vertex " + number(v.X) + " " + number(v.Y) + " " + number(v.Z) + "\n";
    }
    text += "    endloop\n  endfacet\n";
  }
  return text + "endsolid part\n";
}

namespace {

void Put16(QByteArray& b, int value) {
  const auto v = static_cast<std::uint16_t>(value);
  b.append(reinterpret_cast<const char*>(&v), 2);
}
void Put32(QByteArray& b, std::uint32_t value) { b.append(reinterpret_cast<const char*>(&value), 4); }

QByteArray Chunk(int id, const QByteArray& body) {
  QByteArray b;
  Put16(b, id);
  // The length counts the header's own 6 bytes, 2 of id and 4 of length: a 4-byte body gives 10.
  Put32(b, static_cast<std::uint32_t>(6 + body.size()));
  return b + body;
}

}  // namespace

QByteArray Minimal3ds(const TAffineVectorList& vertices, const std::vector<int>& triangles) {
  QByteArray points;
  Put16(points, static_cast<int>(vertices.size()));
  for (const TVector3f& v : vertices) points.append(reinterpret_cast<const char*>(&v), 12);
  QByteArray faces;
  Put16(faces, static_cast<int>(triangles.size() / 3));
  for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
    Put16(faces, triangles[k]);
    Put16(faces, triangles[k + 1]);
    Put16(faces, triangles[k + 2]);
    Put16(faces, 0);
  }
  // The object's local axes: identity rotation, origin at 0.
  QByteArray axes;
  const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  axes.append(reinterpret_cast<const char*>(identity), sizeof identity);
  const QByteArray mesh = Chunk(0x4100, Chunk(0x4110, points) + Chunk(0x4120, faces) + Chunk(0x4160, axes));
  // The length 4 takes in the zero that ends the name; the mesh chunk follows straight after it.
  const QByteArray object = Chunk(0x4000, QByteArray("Box", 4) + mesh);
  QByteArray version;
  Put32(version, 3);
  return Chunk(0x4D4D, Chunk(0x0002, version) + Chunk(0x3D3D, object));
}

TExtents VertexExtents(const TMeshObject& mesh) {
  TExtents e;
  for (const TVector3f& v : mesh.Vertices) e.Widen(v);
  return e;
}
