#pragma once
// RAW, TRI, DMT and TTR files written byte by byte from an indexed model, and a reader of what the database
// holds afterwards that decodes the surfaces' strips itself, so that a test compares the file's own points and
// triangles with the entities' without going through the code under test.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/RawSurfaces/RawSurface.h"

namespace mesh_testing {

using Point = std::array<double, 3>;
using Triangle = std::array<std::int32_t, 3>;  // 0-based

// A count written as the model gives it.
constexpr std::int64_t kFromModel = std::numeric_limits<std::int64_t>::min();

struct Model {
  std::vector<Point> points;
  std::vector<Triangle> triangles;
};

// A unit square of two triangles at height z.
inline Model Square(double z = 0.0) {
  return {{{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}, {{0, 1, 2}, {0, 2, 3}}};
}

// A grid of n x n cells over [0, size]^2 whose height steps up by `step` at x = size / 2; 2 n^2 triangles.
inline Model SteppedGrid(int n, double size, double step) {
  Model m;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = size * i / n, y = size * j / n;
      m.points.push_back({x, y, 2 * i > n ? step : 0.0});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      m.triangles.push_back({a, b, c});
      m.triangles.push_back({a, c, d});
    }
  return m;
}

inline std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// One solid per model, each named; every three vertices a triangle, one vertex a line.
inline std::string RAWText(const std::vector<std::pair<std::string, Model>>& solids) {
  std::string text;
  for (const auto& [name, model] : solids) {
    text += name + "\n";
    for (const Triangle& t : model.triangles)
      for (std::int32_t corner : t) {
        const Point& p = model.points[static_cast<std::size_t>(corner)];
        text += Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
      }
  }
  return text;
}

// The surface record of one model: number, two text lines, the five integers, 31 reals, the points with five
// more reals each, the 1-based triangles. `pointCount` and `triangleCount` override the counts.
inline std::string TRISurface(int number, const Model& model, std::int64_t pointCount = kFromModel,
                              std::int64_t triangleCount = kFromModel) {
  std::string text = std::to_string(number) + "\nsurface " + std::to_string(number) + "\nsecond line\n";
  text += "0 0 " + std::to_string(pointCount == kFromModel ? static_cast<std::int64_t>(model.points.size()) : pointCount) +
          " " + std::to_string(triangleCount == kFromModel ? static_cast<std::int64_t>(model.triangles.size()) : triangleCount) +
          " 0\n";
  for (int k = 0; k < 31; ++k) text += k % 10 == 9 ? "0\n" : "0 ";
  text += "\n";
  for (const Point& p : model.points) text += Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + " 0 0 1 0 0\n";
  for (const Triangle& t : model.triangles)
    text += std::to_string(t[0] + 1) + " " + std::to_string(t[1] + 1) + " " + std::to_string(t[2] + 1) + "\n";
  return text;
}

inline std::string TRIHeader(const std::string& title, int surfaces) {
  std::string text = title + "\n*" + std::to_string(surfaces);
  for (int k = 1; k <= surfaces; ++k) text += " @" + std::to_string(k);
  return text + "\n";
}

inline std::string TRIText(const std::string& title, const std::vector<Model>& surfaces) {
  std::string text = TRIHeader(title, static_cast<int>(surfaces.size()));
  for (std::size_t k = 0; k < surfaces.size(); ++k) text += TRISurface(static_cast<int>(k + 1), surfaces[k]);
  return text;
}

// Multi-byte numbers in the chosen byte order.
class ByteWriter {
public:
  explicit ByteWriter(bool bigEndian = false) : big_(bigEndian) {}
  template <class T>
  void Put(T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof raw);
    if (big_) std::reverse(raw, raw + sizeof raw);
    bytes.append(raw, sizeof raw);
  }
  std::string bytes;

private:
  bool big_;
};

struct DMTBlock {
  Model model;
  bool extras = false;
  std::int64_t pointCount = kFromModel;
  std::int64_t triangleCount = kFromModel;  // decides the index width as the file's count does
  std::int16_t endWord = 1000;
};

inline std::string DMTHeader(const std::string& title, bool bigEndian, bool doubles, std::int32_t blocks) {
  ByteWriter w(bigEndian);
  w.bytes = title;
  w.bytes.push_back('\0');
  w.Put<std::uint16_t>(1000);
  w.Put<std::int32_t>(doubles ? 0 : 1);
  w.Put<std::int32_t>(blocks);
  w.Put<std::int32_t>(33);
  w.Put<std::int32_t>(44);
  return w.bytes;
}

inline std::string DMTBlockBytes(const DMTBlock& block, bool bigEndian, bool doubles) {
  ByteWriter w(bigEndian);
  const Model& m = block.model;
  const std::int64_t triangleCount = block.triangleCount == kFromModel ? static_cast<std::int64_t>(m.triangles.size()) : block.triangleCount;
  w.Put<std::int32_t>(block.extras ? 1 : 0);
  w.Put<std::int32_t>(static_cast<std::int32_t>(block.pointCount == kFromModel ? static_cast<std::int64_t>(m.points.size()) : block.pointCount));
  w.Put<std::int32_t>(static_cast<std::int32_t>(triangleCount));
  const auto real = [&](double v) {
    if (doubles) w.Put<double>(v);
    else w.Put<float>(static_cast<float>(v));
  };
  for (const Point& p : m.points) {
    for (double v : p) real(v);
    if (block.extras)
      for (int k = 0; k < 3; ++k) real(7.0);
  }
  for (const Triangle& t : m.triangles)
    for (std::int32_t i : t) {
      if (triangleCount <= 32767) w.Put<std::int16_t>(static_cast<std::int16_t>(i));
      else w.Put<std::int32_t>(i);
    }
  w.Put<std::int16_t>(block.endWord);
  return w.bytes;
}

inline std::string DMTFileBytes(const std::string& title, bool bigEndian, bool doubles, const std::vector<DMTBlock>& blocks) {
  std::string bytes = DMTHeader(title, bigEndian, doubles, static_cast<std::int32_t>(blocks.size()));
  for (const DMTBlock& block : blocks) bytes += DMTBlockBytes(block, bigEndian, doubles);
  return bytes;
}

// The 80-byte title (cut or padded with NULs), the magic, the count (the model's unless given), two words and
// the box, then every triangle's corners.
inline std::string TTRFileBytes(const std::string& title, const Model& m, std::int64_t count = kFromModel,
                                std::int32_t reserved1 = 0, std::int32_t reserved2 = 0) {
  ByteWriter w;
  w.bytes = title.substr(0, 80);
  w.bytes.resize(80, '\0');
  w.bytes += "BRTR";
  w.Put<std::int32_t>(static_cast<std::int32_t>(count == kFromModel ? static_cast<std::int64_t>(m.triangles.size()) : count));
  w.Put<std::int32_t>(reserved1);
  w.Put<std::int32_t>(reserved2);
  for (int k = 0; k < 6; ++k) w.Put<float>(0.0f);
  for (const Triangle& t : m.triangles)
    for (std::int32_t i : t)
      for (double v : m.points[static_cast<std::size_t>(i)]) w.Put<float>(static_cast<float>(v));
  return w.bytes;
}

// What one raw surface holds, decoded here from its strips.
struct StoredMesh {
  std::vector<std::array<float, 3>> points;
  std::vector<Triangle> triangles;  // each turned so that its smallest index comes first
};

inline Triangle Turned(Triangle t) {
  while (t[0] > t[1] || t[0] > t[2]) t = {t[1], t[2], t[0]};
  return t;
}

inline StoredMesh ReadStoredMesh(CEntityDatabase* db, CEntityKey key) {
  CTypedDtbObjectPtrR<CTessRawSurface> surface(db, key, true);
  StoredMesh mesh;
  for (const CVector3f& p : surface->vertices) mesh.points.push_back({p.x, p.y, p.z});
  for (const CTessStrip& strip : surface->strips) {
    std::uint32_t position = 0, kind = 0, first = 0, before = 0, last = 0;
    for (std::uint32_t word : strip.words) {
      const std::uint32_t index = word & 0x00FFFFFFu;
      if ((word >> 24) != 0) {
        kind = word >> 24;
        position = 0;
      }
      if (kind == 1 || kind == 4) {
        if (position % 3 == 0) first = index;
        else if (position % 3 == 1) before = index;
        else mesh.triangles.push_back(Turned({static_cast<int>(first), static_cast<int>(before), static_cast<int>(index)}));
      } else if (kind == 2) {
        // (w0 w1 w2), (w2 w1 w3), (w2 w3 w4), ...
        if (position >= 2) {
          const bool odd = position % 2 == 1;
          mesh.triangles.push_back(odd ? Turned({static_cast<int>(last), static_cast<int>(before), static_cast<int>(index)})
                                       : Turned({static_cast<int>(before), static_cast<int>(last), static_cast<int>(index)}));
        }
        before = last;
        last = index;
      } else if (kind == 3) {
        if (position == 0) first = index;
        else if (position >= 2) mesh.triangles.push_back(Turned({static_cast<int>(first), static_cast<int>(last), static_cast<int>(index)}));
        last = index;
      }
      ++position;
    }
  }
  std::sort(mesh.triangles.begin(), mesh.triangles.end());
  return mesh;
}

// The model as a raw surface should hold it: points rounded to float, triangles turned and sorted.
inline StoredMesh Expected(const Model& m) {
  StoredMesh mesh;
  for (const Point& p : m.points) mesh.points.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
  for (const Triangle& t : m.triangles) mesh.triangles.push_back(Turned(t));
  std::sort(mesh.triangles.begin(), mesh.triangles.end());
  return mesh;
}

inline bool operator==(const StoredMesh& a, const StoredMesh& b) { return a.points == b.points && a.triangles == b.triangles; }

// The model's triangles as corner coordinates rounded to float, each turned and the list sorted: what a
// welded surface must hold whatever its point numbering.
using CornerTriangle = std::array<std::array<float, 3>, 3>;
inline CornerTriangle TurnedCorners(CornerTriangle t) {
  for (int k = 0; k < 3 && !(t[0] <= t[1] && t[0] <= t[2]); ++k) t = {t[1], t[2], t[0]};
  return t;
}
inline std::vector<CornerTriangle> CornerTriangles(const StoredMesh& mesh) {
  std::vector<CornerTriangle> out;
  for (const Triangle& t : mesh.triangles)
    out.push_back(TurnedCorners({mesh.points[static_cast<std::size_t>(t[0])], mesh.points[static_cast<std::size_t>(t[1])],
                                 mesh.points[static_cast<std::size_t>(t[2])]}));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace mesh_testing
