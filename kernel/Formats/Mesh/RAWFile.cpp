/*
 * Reads RAW files, in which each solid is a name line followed by bare vertex coordinates, three
 * vertices to a triangle. Load alternates between ReadSolid, which gathers one solid's vertices
 * into a shared soup, and the builder, which turns the soup into surfaces. The end of the data is
 * the only successful way out of that loop; surfaces built before a failure are removed.
 */
#include "Formats/Mesh/RAWFile.h"

#include <cfloat>
#include <cmath>

#include "Formats/Mesh/IndexedMeshEntity.h"
#include "Formats/Mesh/MeshRecordPtr.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"

namespace {
// Progress is posted once per this many triangles: a report is far dearer than a triangle.
constexpr std::size_t kTrianglesPerReport = 1u << 14;

}  // namespace

CRAWFile::CRAWFile(const CString& path) : CTextInputOutputFile(path), properties_(std::make_unique<RAWFileProperties>(path)) {}

bool CRAWFile::IsRAWFile() {
  CRAWRecordPtr cursor(this);
  cursor.SetOverFile(*this);
  CString name;
  cursor.ReadLine(name);
  if (name.IsEmpty()) return false;
  // Nine reals make one triangle, three corners of x, y and z.
  for (int k = 0; k < 9; ++k) {
    double value = 0.0;
    if (!cursor.ReadReal(value)) return false;
  }
  return true;
}

bool CRAWFile::Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress) {
  CRAWRecordPtr cursor(this);
  cursor.SetOverFile(*this);
  CLoadedMeshEntities made(database);
  CRawVertexSoup soup;
  while (!cursor.AtEnd()) {
    CString name;
    if (!ReadSolid(cursor, name, soup, progress)) break;
    if (!soup.empty())
      BuildRawSurfaces(database, made.Made(), RawSurfaceType::Raw, soup, name, kRawSurfaceFacetsPerEntity, false, 0,
                       &progress);
    // Emptying the soup also restarts the vertex slots at 0 for the next solid.
    soup.clear();
  }
  // ReadSolid also returns false when a name has no triangle after it. With data still ahead, that
  // means text that is no solid, and the load fails.
  if (!cursor.AtEnd() || LostBytes()) return false;
  made.Commit(keys);
  return true;
}

bool CRAWFile::ReadSolid(CRAWRecordPtr& cursor, CString& name, CRawVertexSoup& soup, CProgressScope& progress) {
  cursor.ReadLine(name);
  const float size = static_cast<float>(Size());
  for (;;) {
    // The loop ends at whatever is not a number, normally the next name, and leaves the cursor
    // there.
    if (!ReadVertex(cursor, soup) || !ReadVertex(cursor, soup) || !ReadVertex(cursor, soup)) break;
    if ((soup.size() / 3) % kTrianglesPerReport == 0)
      progress.SetProgress(static_cast<float>(cursor.Position() - ViewText() + 1) / size);
  }
  const std::size_t read = soup.size();
  // With 8 vertices read, 6 are kept as two triangles; the error records both numbers and the load
  // goes on.
  const std::size_t kept = read - read % 3;
  if (kept != read) {
    AddError(static_cast<const void*>(cursor.Position()), MessageId::InvalidVertexCount, static_cast<int>(read),
             static_cast<int>(kept));
    soup.resize(kept);
  }
  if (kept == 0) return false;
  properties_->AddSolid(name, static_cast<std::int32_t>(kept / 3));
  return true;
}

bool CRAWFile::ReadVertex(CRAWRecordPtr& cursor, CRawVertexSoup& soup) {
  double xyz[3];
  for (double& value : xyz) {
    cursor.SkipBlanks();
    // Kept because ReadReal moves on, and the error must point at the number's first character.
    const char* start = cursor.Position();
    if (!cursor.ReadReal(value)) return false;
    // A coordinate beyond the float range would be stored as an infinity: refused like a malformed number.
    if (std::fabs(value) > static_cast<double>(FLT_MAX)) {
      AddError(static_cast<const void*>(start), MessageId::InvalidCharacterInReal);
      return false;
    }
  }
  // A vertex enters the soup only when all three coordinates were read, so a partial one is never
  // counted.
  CRawVertex vertex;
  vertex.point = {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])};
  vertex.slot = static_cast<std::int32_t>(soup.size());
  soup.push_back(vertex);
  return true;
}
