/*
 * Stores triangulated surfaces and the two entities that refer to them in an archive, and makes
 * transformed copies of surfaces. Every record starts with a class version, and the bad and full
 * forms put their own version in front of a complete plain surface record. Writers and readers
 * must keep the same field order, because nothing in the stream names a field. Vertices are read
 * before the strips and trim curves, whose indexes are checked against the vertex count. Boxes are
 * derived from the points the strips visit and are rebuilt after a copy, or after a read whose
 * stored boxes do not fit.
 */
#include "Tessellation/Entities/TriangulatedSurface.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Database/Archive/EntityGeometryArchive.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessArchive.h"
#include "Tessellation/Entities/WorkPlane.h"

namespace {

constexpr std::int32_t kSurfaceVersion = 1;
constexpr std::int32_t kBadVersion = 1;
// Writing uses version 2; reading also takes version 1, which ends before the producer reference.
constexpr std::int32_t kFullVersion = 2;
constexpr std::int32_t kFullVersionWithoutProducer = 1;
constexpr std::int32_t kViewVersion = 1;

void WriteStrips(EntityArchive& archive, const std::vector<CTessStrip>& strips) {
  archive.WriteInt(static_cast<std::int32_t>(strips.size()));
  for (const CTessStrip& strip : strips) strip.Write(archive);
}

// Every word must index one of the surface's points.
std::vector<CTessStrip> ReadStrips(EntityArchive& archive, std::size_t pointCount) {
  const std::int32_t count = ReadRecordCount(archive);
  std::vector<CTessStrip> strips;
  // The reservation is capped, so a huge count in a damaged record does not allocate memory up
  // front; the vector still grows past the cap when the strips are really there.
  strips.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kReadReserveLimit));
  for (std::int32_t i = 0; i < count; ++i) {
    CTessStrip strip;
    strip.Read(archive);
    CheckStripIndexes(strip, pointCount);
    strips.push_back(std::move(strip));
  }
  return strips;
}

}  // namespace

// Works on the plain part of any surface. As a free function it involves no virtual call, so the
// Write of a derived class can use it for its nested record without coming back to itself.
void WriteTriangulatedSurface(EntityArchive& archive, const CTriangulatedSurface& entity) {
  WriteClassVersion(archive, kSurfaceVersion);
  WriteTessAreaBase(archive, entity);
  archive.WriteInt(static_cast<std::int32_t>(entity.points.size()));
  for (const CVector3f& p : entity.points) WriteVector3f(archive, p);
  WriteStrips(archive, entity.strips);
  archive.WriteDouble(entity.maxDeviation);
  archive.WriteInt(entity.outOfToleranceCount);
}

void ReadTriangulatedSurface(EntityArchive& archive, CTriangulatedSurface& entity) {
  if (ReadClassVersion(archive) != kSurfaceVersion) ThrowBadTessRecord();
  ReadTessAreaBase(archive, entity);
  const std::int32_t n = ReadRecordCount(archive);
  // The points wait in a local until the strips have been read and checked. If a strip is bad, the
  // entity keeps its former points and strips together, although its base fields have already been
  // replaced.
  std::vector<CVector3f> points;
  points.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), kReadReserveLimit));
  for (std::int32_t i = 0; i < n; ++i) points.push_back(ReadVector3f(archive));
  entity.strips = ReadStrips(archive, points.size());
  entity.points = std::move(points);
  archive.ReadDouble(entity.maxDeviation);
  archive.ReadInt(entity.outOfToleranceCount);
  // Needs the new points in place. The first strip outside its box, or outside the entity's, ends
  // the checking and has all boxes rebuilt. A surface without strips keeps its stored box.
  bool held = true;
  for (const CTessStrip& strip : entity.strips) held = held && BoxesHoldStrip(strip, entity.box, entity.points);
  if (!held) entity.RecomputeBoxes();
}

void CTriangulatedSurface::Write(EntityArchive& archive) const { WriteTriangulatedSurface(archive, *this); }
void CTriangulatedSurface::Read(EntityArchive& archive) { ReadTriangulatedSurface(archive, *this); }

// Points that no strip visits do not count towards the box. Each strip's box is finished before it
// is added to the entity's.
void CTriangulatedSurface::RecomputeBoxes() {
  box = CBox3f();
  for (CTessStrip& strip : strips) {
    strip.box = CBox3f();
    ForEachStripVisit(strip, [&](int i) { strip.box.AddPoint(points[static_cast<std::size_t>(i)]); });
    box.AddBox(strip.box);
  }
}

// Points keep their number and order, so the strip indexes stay valid without renumbering.
// Deviation figures and the extra data of a full surface are not carried over.
void CTriangulatedSurface::CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) {
  CTessGeometryBase::CopyFrom(source, workPlaneKey);
  const auto& from = dynamic_cast<const CTriangulatedSurface&>(source);
  sourceKey = from.sourceKey;
  CTypedDtbObjectPtrR<CTessWorkPlane> workPlane(GetDatabase(), workPlaneKey ? *workPlaneKey : CEntityKey(), true);
  points.resize(from.points.size());
  // The transformation is done in double precision and rounded to float once per vertex.
  for (std::size_t i = 0; i < from.points.size(); ++i)
    points[i] = ToVector3f(workPlane->TransformPoint(ToVector3d(from.points[i])));
  std::vector<CTessStrip> copied;
  copied.reserve(from.strips.size());
  copied.assign(from.strips.begin(), from.strips.end());
  strips = std::move(copied);
  // The copied strips still carry the boxes of the untransformed points, so this has to come last.
  RecomputeBoxes();
}

// Two versions stand in a row here: the one for this class, then the one WriteTriangulatedSurface
// puts before the plain record.
void CBadTriangulatedSurface::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kBadVersion);
  WriteTriangulatedSurface(archive, *this);
}

void CBadTriangulatedSurface::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kBadVersion) ThrowBadTessRecord();
  ReadTriangulatedSurface(archive, *this);
}

void CFullTriangulatedSurface::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kFullVersion);
  WriteTriangulatedSurface(archive, *this);
  archive.WriteInt(static_cast<std::int32_t>(parameterPoints.size()));
  for (const CVector2d& uv : parameterPoints) archive.WriteDouble(uv.x).WriteDouble(uv.y);
  archive.WriteDouble(uRange.lo).WriteDouble(uRange.hi).WriteDouble(vRange.lo).WriteDouble(vRange.hi);
  archive.WriteBool(isTrimmed);
  WriteStrips(archive, untrimmedStrips);
  WriteStrips(archive, regionTwoStrips);
  WriteStrips(archive, regionZeroStrips);
  archive.WriteInt(static_cast<std::int32_t>(trimCurveSets.size()));
  // The geometry archive wraps the same stream, so polylines and the plain counts alternate: the
  // number of sets, then for each set its number of polylines and the polylines themselves.
  CEntityGeometryArchive geometry(archive);
  for (const auto& set : trimCurveSets) {
    archive.WriteInt(static_cast<std::int32_t>(set.size()));
    for (const GridC& polyline : set) geometry << polyline;
  }
  archive.WriteEntityReference(producerKey);
}

void CFullTriangulatedSurface::Read(EntityArchive& archive) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != kFullVersion && version != kFullVersionWithoutProducer) ThrowBadTessRecord();
  // This must run first, because every later check in this method measures against points.size().
  ReadTriangulatedSurface(archive, *this);
  const std::int32_t n = ReadRecordCount(archive);
  // The parameter points run parallel to the vertices, or are absent.
  if (n != 0 && static_cast<std::size_t>(n) != points.size()) ThrowBadTessRecord();
  std::vector<CVector2d> uvs;
  uvs.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), kReadReserveLimit));
  for (std::int32_t i = 0; i < n; ++i) {
    CVector2d uv;
    archive.ReadDouble(uv.x).ReadDouble(uv.y);
    uvs.push_back(uv);
  }
  parameterPoints = std::move(uvs);
  archive.ReadDouble(uRange.lo).ReadDouble(uRange.hi).ReadDouble(vRange.lo).ReadDouble(vRange.hi);
  archive.ReadBool(isTrimmed);
  untrimmedStrips = ReadStrips(archive, points.size());
  regionTwoStrips = ReadStrips(archive, points.size());
  regionZeroStrips = ReadStrips(archive, points.size());
  const std::int32_t setCount = ReadRecordCount(archive);
  CEntityGeometryArchive geometry(archive);
  std::vector<std::vector<GridC>> sets;
  sets.reserve(std::min<std::size_t>(static_cast<std::size_t>(setCount), kReadReserveLimit));
  for (std::int32_t i = 0; i < setCount; ++i) {
    const std::int32_t count = ReadRecordCount(archive);
    std::vector<GridC> set;
    set.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kReadReserveLimit));
    for (std::int32_t j = 0; j < count; ++j) {
      GridC polyline;
      geometry >> polyline;
      // Trim curves index the vertices. As the parameter points are parallel to these when
      // present, an index that passes here fits both lists.
      CheckPolylineAgainstStore(polyline.View(), static_cast<int>(points.size()));
      set.push_back(std::move(polyline));
    }
    sets.push_back(std::move(set));
  }
  trimCurveSets = std::move(sets);
  // Cleared first, so an object that is read again from a version 1 record does not keep the
  // producer of its earlier contents.
  producerKey = CEntityKey();
  if (version == kFullVersion) archive.ReadEntityReference(producerKey);
}

// Holds no triangles of its own, just the base fields and the key of the surface it refers to.
void CUntrimmedTriangulatedSurface::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kViewVersion);
  WriteTessGeometryBase(archive, *this);
  archive.WriteEntityReference(surfaceKey);
}

void CUntrimmedTriangulatedSurface::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kViewVersion) ThrowBadTessRecord();
  ReadTessGeometryBase(archive, *this);
  archive.ReadEntityReference(surfaceKey);
}

void CTriangulatedSurfacePCurve::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kViewVersion);
  WriteTessGeometryBase(archive, *this);
  archive.WriteEntityReference(surfaceKey);
  archive.WriteInt(curveSetIndex);
}

// Reading does not open the surface; the key and the index are taken as stored.
void CTriangulatedSurfacePCurve::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kViewVersion) ThrowBadTessRecord();
  ReadTessGeometryBase(archive, *this);
  archive.ReadEntityReference(surfaceKey);
  archive.ReadInt(curveSetIndex);
}
