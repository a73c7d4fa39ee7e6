/*
 * Recognises a TRI file by its header and turns each surface record into an indexed mesh.
 * Recognition and loading share ReadHeader, which leaves the title and surface count in the
 * properties. Load then reads that many records with the same cursor, so each record must be
 * consumed whole for the next to line up. The meshes gather in a local CLoadedMeshEntities and
 * reach the caller's keys only through Commit, after the last record.
 */
#include "Formats/Mesh/TRIFile.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "Formats/Mesh/IndexedMeshEntity.h"
#include "Formats/Mesh/MeshRecordPtr.h"
#include "Runtime/ProgressScope.h"

namespace {
constexpr int kRealsPerPoint = 8;
constexpr int kUnusedSurfaceReals = 12 + 19;

// Numbers are parted by blanks, so n of them take at least 2n - 1 characters.
constexpr std::uint64_t LeastCharacters(std::uint64_t numbers) { return numbers == 0 ? 0 : 2 * numbers - 1; }

}  // namespace

CTRIFile::CTRIFile(const CString& path) : CTextInputOutputFile(path), properties_(std::make_unique<TRIFileProperties>(path)) {}

std::uint64_t CTRIFile::CharactersLeft(const CTRIRecordPtr& cursor) const {
  if (cursor.AtEnd()) return 0;
  return Size() - static_cast<std::uint64_t>(cursor.Position() - ViewText());
}

// Leaves the cursor behind the last '@' entry, where the first surface record begins. An entry
// must lie in 1 to count; its value is then dropped, so surfaces are read in file order whatever
// the entries say.
bool CTRIFile::ReadHeader(CTRIRecordPtr& cursor) {
  cursor.ReadLine(properties_->title);
  cursor.SkipBlanks();
  if (cursor.Current() != '*' || cursor.AtEnd()) return false;
  cursor.Next();
  std::int32_t count = 0;
  if (!cursor.ReadInteger(count) || count < 0) return false;
  properties_->surfaceCount = count;
  for (std::int32_t i = 0; i < count; ++i) {
    cursor.SkipBlanks();
    if (cursor.AtEnd() || cursor.Current() != '@') return false;
    cursor.Next();
    std::int32_t entry = 0;
    if (!cursor.ReadInteger(entry) || entry < 1 || entry > count) return false;
  }
  return true;
}

bool CTRIFile::IsTRIFile() {
  CTRIRecordPtr cursor(this);
  cursor.SetOverFile(*this);
  return ReadHeader(cursor);
}

bool CTRIFile::Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress) {
  CTRIRecordPtr cursor(this);
  cursor.SetOverFile(*this);
  if (!ReadHeader(cursor)) return false;
  CLoadedMeshEntities made(database);
  const std::int32_t surfaces = properties_->surfaceCount;
  // A count of zero skips the loop, and the load succeeds without a mesh.
  for (std::int32_t i = 0; i < surfaces; ++i) {
    if (!ReadSurface(cursor, made)) return false;
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(surfaces));
  }
  // Tested before Commit, because lost bytes read as zeros and numbers already parsed may be
  // false.
  if (LostBytes()) return false;
  made.Commit(keys);
  return true;
}

bool CTRIFile::ReadSurface(CTRIRecordPtr& cursor, CLoadedMeshEntities& made) {
  // At the end of the data every integer reads 0: a missing record would pass as an empty surface.
  cursor.SkipBlanks();
  if (cursor.AtEnd()) return false;
  // Everything before the points is read unchecked: a broken item shows as points or triangles that fail.
  std::int32_t ignoredInteger = 0;
  CString ignoredText;
  double ignoredReal = 0.0;
  static_cast<void>(cursor.ReadInteger(ignoredInteger));
  cursor.SkipToNextLine();
  cursor.ReadLine(ignoredText);
  cursor.SkipToNextLine();
  cursor.ReadLine(ignoredText);
  std::int32_t counts[5] = {};
  for (std::int32_t& value : counts) static_cast<void>(cursor.ReadInteger(value));
  for (int k = 0; k < kUnusedSurfaceReals; ++k) static_cast<void>(cursor.ReadReal(ignoredReal));
  // Of the five integers only the third and fourth are used.
  const std::int32_t pointCount = counts[2], triangleCount = counts[3];

  // The counts are checked against the characters left before they size anything.
  if (pointCount < 0 || triangleCount < 0 || static_cast<std::uint64_t>(pointCount) > kMaxIndexedMeshPoints)
    return false;
  // Ten points need 80 reals, at least 159 characters; with 100 left the surface is refused before
  // any memory is reserved.
  const std::uint64_t left = CharactersLeft(cursor);
  if (LeastCharacters(std::uint64_t{kRealsPerPoint} * static_cast<std::uint64_t>(pointCount)) > left ||
      LeastCharacters(3 * static_cast<std::uint64_t>(triangleCount)) > left)
    return false;

  std::vector<CVector3f> points;
  points.reserve(static_cast<std::size_t>(pointCount));
  for (std::int32_t p = 0; p < pointCount; ++p) {
    double xyz[3] = {};
    // All eight reals are read to keep the cursor in step, but only the first three, the
    // coordinates, are kept.
    for (int k = 0; k < kRealsPerPoint; ++k) {
      cursor.SkipBlanks();
      // Taken before the read moves the cursor, so that a range error marks the number itself.
      const char* start = cursor.Position();
      double value = 0.0;
      if (!cursor.ReadReal(value)) return false;
      if (k >= 3) continue;
      // A coordinate beyond the float range would be stored as an infinity.
      if (std::fabs(value) > static_cast<double>(FLT_MAX)) {
        AddError(static_cast<const void*>(start), MessageId::InvalidCharacterInReal);
        return false;
      }
      xyz[k] = value;
    }
    points.emplace_back(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
  }

  CIndexedMeshStrip strip;
  const auto count = static_cast<std::int32_t>(points.size());
  for (std::int32_t t = 0; t < triangleCount; ++t) {
    std::int32_t corner[3] = {};
    // Corners count from 1 in the file and from 0 in the strip: with four points, 1 to 4 become 0
    // to 3, while 0 or 5 fails the load.
    for (std::int32_t& number : corner)
      if (!cursor.ReadInteger(number) || number < 1 || number > count) return false;
    strip.AddTriangle(static_cast<std::uint32_t>(corner[0] - 1), static_cast<std::uint32_t>(corner[1] - 1),
                      static_cast<std::uint32_t>(corner[2] - 1));
  }
  made.CreateMesh(points, strip.Finish());
  return true;
}
