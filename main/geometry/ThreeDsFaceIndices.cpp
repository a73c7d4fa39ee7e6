#include "geometry/ThreeDsFaceIndices.h"

#include <cstdint>
#include <cstring>

#include "base/MainMessages.h"

namespace {

constexpr std::uint16_t kMain = 0x4D4D, kEditor = 0x3D3D, kObject = 0x4000, kTriangles = 0x4100,
                        kVertices = 0x4110, kFaces = 0x4120;
constexpr std::uint32_t kHeader = 6;  // a chunk's id (16 bits) and length (32 bits, the header included)

struct Reader {
  const unsigned char* data;
  std::size_t size;

  std::uint32_t At(std::size_t offset, int bytes) const {
    std::uint32_t value = 0;
    for (int k = bytes - 1; k >= 0; --k) value = value << 8 | data[offset + static_cast<std::size_t>(k)];
    return value;
  }

  // The faces of one triangle mesh (its chunk's contents from `begin` to `end`) against its vertices, which
  // Assimp gathers from every vertex list of the mesh before it checks an index.
  QString Mesh(std::size_t begin, std::size_t end, const QString& object) const {
    std::uint32_t vertices = 0;
    for (std::size_t at = begin; at + kHeader <= end;) {
      const std::uint32_t length = At(at + 2, 4);
      if (length < kHeader || length > end - at) break;
      if (At(at, 2) == kVertices && length >= kHeader + 2) vertices += At(at + kHeader, 2);
      at += length;
    }
    for (std::size_t at = begin; at + kHeader <= end;) {
      const std::uint32_t length = At(at + 2, 4);
      if (length < kHeader || length > end - at) break;
      if (At(at, 2) == kFaces && length >= kHeader + 2) {
        const std::size_t count = At(at + kHeader, 2), first = at + kHeader + 2;
        for (std::size_t f = 0; f < count && first + f * 8 + 8 <= at + length; ++f)
          for (int corner = 0; corner < 3; ++corner) {
            const std::uint32_t index = At(first + f * 8 + static_cast<std::size_t>(corner) * 2, 2);
            if (index >= vertices)
              return MainMessage(TMainMessage::ModelFaceIndexOutOfRange)
                  .arg(object, QString::number(f + 1), QString::number(index), QString::number(vertices));
          }
      }
      at += length;
    }
    return {};
  }

  // Meshes lie at most this deep (main, editor, object, triangles); deeper nesting is no mesh's.
  static constexpr int kDeepest = 4;

  QString Walk(std::size_t begin, std::size_t end, const QString& object, int depth = 1) const {
    if (depth > kDeepest) return {};
    for (std::size_t at = begin; at + kHeader <= end;) {
      const std::uint16_t id = static_cast<std::uint16_t>(At(at, 2));
      const std::uint32_t length = At(at + 2, 4);
      if (length < kHeader || length > end - at) break;
      const std::size_t inside = at + kHeader, next = at + length;
      QString problem;
      if (id == kMain || id == kEditor) {
        problem = Walk(inside, next, object, depth + 1);
      } else if (id == kObject) {
        // The object's name, ended by a NUL, comes before its chunks.
        const void* nul = std::memchr(data + inside, 0, next - inside);
        if (nul) {
          const std::size_t named = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data);
          const QString name = QString::fromLatin1(reinterpret_cast<const char*>(data + inside),
                                                   static_cast<qsizetype>(named - inside));
          problem = Walk(named + 1, next, name, depth + 1);
        }
      } else if (id == kTriangles) {
        problem = Mesh(inside, next, object);
      }
      if (!problem.isEmpty()) return problem;
      at = next;
    }
    return {};
  }
};

}  // namespace

QString ThreeDsFaceIndexProblem(const QByteArray& bytes) {
  const Reader reader{reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
  return reader.Walk(0, reader.size, QString());
}
