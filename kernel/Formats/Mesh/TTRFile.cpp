#include "Formats/Mesh/TTRFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "Formats/Mesh/BinaryMeshRecordPtr.h"
#include "Formats/Mesh/IndexedMeshEntity.h"
#include "Runtime/ProgressScope.h"

namespace {

// Progress is posted once per this many corners (and at the end): a report is far dearer than a corner.
constexpr std::uint64_t kCornersPerReport = 1u << 15;
// The corners are copied straight from the mapped little-endian file.
static_assert(std::endian::native == std::endian::little);

}  // namespace

CTTRFile::CTTRFile(const CString& path) : properties_(std::make_unique<TTRFileProperties>(path)) {
  static_cast<void>(OpenForReading(path));  // an empty file stays closed and is not recognised
}

bool CTTRFile::ReadHeader(CTTRRecordPtr& cursor) {
  cursor = CTTRRecordPtr();
  if (!IsOpen() || Size() <= TTRLayout::kHeaderBytes) return false;
  SetOverFile(cursor, *this);
  char magic[4];
  std::int32_t reserved1 = 0, reserved2 = 0;
  if (!cursor.ReadFixedString(TTRLayout::kTitleBytes, properties_->title) || !cursor.ReadBytes(magic, 4) ||
      std::memcmp(magic, "BRTR", 4) != 0 || !cursor.ReadInt32(properties_->triangleCount) ||
      !cursor.ReadInt32(reserved1) || !cursor.ReadInt32(reserved2) || reserved1 != 0 || reserved2 != 0)
    return false;
  float box = 0.0f;
  for (int k = 0; k < 6; ++k)
    if (!cursor.ReadFloat(box)) return false;
  return true;
}

bool CTTRFile::IsTTRFile() {
  CTTRRecordPtr cursor;
  return ReadHeader(cursor);
}

bool CTTRFile::Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress) {
  CTTRRecordPtr cursor;
  if (!ReadHeader(cursor)) return false;
  return ReadTriangles(cursor, database, keys, properties_->triangleCount, progress);
}

bool CTTRFile::ReadTriangles(CTTRRecordPtr& cursor, CEntityDatabase* database, EntityList& keys,
                             std::int32_t triangleCount, CProgressScope& progress) {
  // The count is checked against the bytes left before it sizes anything; 3 x N is taken in 64 bits.
  if (triangleCount < 0) return false;
  const std::uint64_t corners = 3 * static_cast<std::uint64_t>(triangleCount);
  if (static_cast<std::uint64_t>(triangleCount) > cursor.BytesLeft() / TTRLayout::kTriangleBytes ||
      corners > kMaxIndexedMeshPoints)
    return false;

  std::vector<CVector3f> points(corners);
  const std::uint8_t* bytes = cursor.Cursor();
  for (std::uint64_t i = 0; i < corners; ++i) {
    float xyz[3];
    std::memcpy(xyz, bytes + 12 * i, sizeof xyz);
    // An infinity or a NaN is no point of a surface.
    if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) return false;
    points[i] = {xyz[0], xyz[1], xyz[2]};
    if ((i + 1) % kCornersPerReport == 0 || i + 1 == corners)
      progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(corners));
  }
  cursor.Skip(12 * corners);
  if (LostBytes()) return false;

  CIndexedMeshStrip strip;
  for (std::uint32_t first = 0; first < corners; first += 3) strip.AddTriangle(first, first + 1, first + 2);
  CLoadedMeshEntities made(database);
  made.CreateMesh(points, strip.Finish());
  made.Commit(keys);
  return true;
}
