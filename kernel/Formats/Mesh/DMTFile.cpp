/*
 * Loads a DMT file in two stages: ReadHeader configures the cursor and fills the properties, then
 * ReadBlock turns each block into one surface. The CLoadedMeshEntities object in Load owns the
 * surfaces until Commit, so an early return before that point removes those of earlier blocks too.
 * Recognition runs the same header code on a cursor of its own, which lets Load start again from
 * the first byte.
 */
#include "Formats/Mesh/DMTFile.h"

#include <cmath>
#include <vector>

#include "Formats/Mesh/BinaryMeshRecordPtr.h"
#include "Formats/Mesh/IndexedMeshEntity.h"
#include "Runtime/ProgressScope.h"

namespace {

// Both values are the same two bytes seen through ReadRawWord, which takes the low byte first: E8
// 03 reads as 1000, and 03 E8 reads as 0xE803, which is 59395.
constexpr std::uint16_t kLittleEndianOrder = 1000;
constexpr std::uint16_t kBigEndianOrder = 59395;
constexpr std::int16_t kBlockEndWord = 1000;
// Up to this many triangles a block's indices are 16-bit words, beyond it int32.
constexpr std::int32_t kMostShortIndexTriangles = 32767;

bool IsFinite(const CVector3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

CDMTFile::CDMTFile(const CString& path) : properties_(std::make_unique<DMTFileProperties>(path)) {
  static_cast<void>(OpenForReading(path));  // an empty file stays closed and is not recognised
}

// Writes through properties_, so it must run before TakeProperties moves them away.
bool CDMTFile::ReadHeader(CDMTRecordPtr& cursor) {
  cursor = CDMTRecordPtr();
  SetOverFile(cursor, *this);
  if (!cursor.ReadTitle(properties_->title)) return false;
  std::uint16_t order = 0;
  if (!cursor.ReadRawWord(order)) return false;
  if (order != kLittleEndianOrder && order != kBigEndianOrder) return false;
  // The byte order must be set before the next ReadInt32, which already depends on it.
  cursor.littleEndian = properties_->littleEndian = order == kLittleEndianOrder;
  std::int32_t precision = 0;
  if (!cursor.ReadInt32(precision)) return false;
  // Zero means doubles; any other value means floats.
  cursor.doubleReals = properties_->doubleReals = precision == 0;
  return cursor.ReadInt32(properties_->blockCount) && cursor.ReadInt32(properties_->headerWord3) &&
         cursor.ReadInt32(properties_->headerWord4);
}

bool CDMTFile::IsDMTFile() {
  CDMTRecordPtr cursor;
  return ReadHeader(cursor);
}

bool CDMTFile::Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress) {
  CDMTRecordPtr cursor;
  if (!ReadHeader(cursor)) return false;
  CLoadedMeshEntities made(database);
  const std::int32_t blocks = properties_->blockCount;
  for (std::int32_t i = 0; i < blocks; ++i) {
    if (!ReadBlock(cursor, made)) return false;
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(blocks));
  }
  // This test has to come before Commit, while a failure can still take the surfaces out.
  if (LostBytes()) return false;
  made.Commit(keys);
  return true;
}

bool CDMTFile::ReadBlock(CDMTRecordPtr& cursor, CLoadedMeshEntities& made) {
  std::int32_t extras = 0, pointCount = 0, triangleCount = 0;
  if (!cursor.ReadInt32(extras) || !cursor.ReadInt32(pointCount) || !cursor.ReadInt32(triangleCount)) return false;
  // Counts are checked against the bytes left before they size anything: a block the file cannot hold is cut.
  const std::uint64_t realsPerPoint = extras != 0 ? 6 : 3;
  const bool shortIndices = triangleCount <= kMostShortIndexTriangles;
  const std::uint64_t indexBytes = shortIndices ? 2 : 4;
  // Negative counts are refused before the casts below, which would turn them into huge unsigned
  // values.
  if (pointCount < 0 || triangleCount < 0 || static_cast<std::uint64_t>(pointCount) > kMaxIndexedMeshPoints) return false;
  // Four points and two triangles in floats without extras need 4*3*4 + 2*3*2 + 2 = 62 bytes, the
  // last 2 being the end word. The 64-bit operands keep the products from overflowing.
  const std::uint64_t needed = static_cast<std::uint64_t>(pointCount) * realsPerPoint * cursor.RealBytes() +
                               static_cast<std::uint64_t>(triangleCount) * 3 * indexBytes + 2;
  if (needed > cursor.BytesLeft()) return false;

  std::vector<CVector3f> points(static_cast<std::size_t>(pointCount));
  for (CVector3f& p : points) {
    // The three extra reals of a point are read only to move the cursor past them.
    float ignored = 0.0f;
    if (!cursor.ReadReal(p.x) || !cursor.ReadReal(p.y) || !cursor.ReadReal(p.z)) return false;
    if (extras != 0 && (!cursor.ReadReal(ignored) || !cursor.ReadReal(ignored) || !cursor.ReadReal(ignored)))
      return false;
    // An infinity or a NaN is no point of a surface.
    if (!IsFinite(p)) return false;
  }

  CIndexedMeshStrip strip;
  const auto inPoints = [&](std::int32_t index) { return index >= 0 && index < pointCount; };
  for (std::int32_t t = 0; t < triangleCount; ++t) {
    std::int32_t corner[3];
    for (std::int32_t& index : corner) {
      if (shortIndices) {
        std::int16_t word = 0;
        if (!cursor.ReadInt16(word)) return false;
        index = word;
      } else if (!cursor.ReadInt32(index)) {
        return false;
      }
      // An index outside the block's points would read outside them.
      if (!inPoints(index)) return false;
    }
    strip.AddTriangle(static_cast<std::uint32_t>(corner[0]), static_cast<std::uint32_t>(corner[1]),
                      static_cast<std::uint32_t>(corner[2]));
  }
  std::int16_t end = 0;
  // The end word shows that the counts and the cursor still agree; the mesh is created only after
  // it matches.
  if (!cursor.ReadInt16(end) || end != kBlockEndWord) return false;
  made.CreateMesh(points, strip.Finish());
  return true;
}
