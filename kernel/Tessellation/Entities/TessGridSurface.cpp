#include "Tessellation/Entities/TessGridSurface.h"

#include <algorithm>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "Tessellation/Entities/TessArchive.h"

namespace {

constexpr std::int32_t kUntrimmedVersion = 2;
constexpr std::int32_t kTrimmedVersion = 1;
constexpr std::int32_t kBadTrimmedVersion = 1;

// bytesEach: the least number of bytes one element's record takes, so that no count outruns the archive.
template <class T, class ReadOne>
std::vector<T> ReadVector(EntityArchive& archive, std::int64_t bytesEach, ReadOne readOne) {
  const std::int32_t n = ReadRecordCount(archive, bytesEach);
  std::vector<T> values;
  values.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), kReadReserveLimit));
  for (std::int32_t i = 0; i < n; ++i) values.push_back(readOne());
  return values;
}

// A patch whose words do not cover its nu x nv nodes, or index a vertex the surface lacks, is corrupt.
void CheckPatch(const CTessGridPatch& patch, std::size_t vertexCount) {
  if (!patch.CountsFitWords()) ThrowBadTessRecord();
  for (std::uint32_t w : patch.words)
    if (static_cast<std::size_t>(GridWord::Index(w)) >= vertexCount) ThrowBadTessRecord();
}

// Parallel arrays are either absent or one entry per vertex.
void CheckParallel(std::size_t count, std::size_t vertexCount) {
  if (count != 0 && count != vertexCount) ThrowBadTessRecord();
}

}  // namespace

void WriteTessUntrimmedSurface(EntityArchive& archive, const CTessUntrimmedSurface& entity) {
  WriteClassVersion(archive, kUntrimmedVersion);
  WriteTessAreaBase(archive, entity);
  archive.WriteInt(static_cast<std::int32_t>(entity.vertices.size()));
  for (const CVector3f& p : entity.vertices) WriteVector3f(archive, p);
  archive.WriteBool(entity.normalsValid);
  archive.WriteInt(static_cast<std::int32_t>(entity.normals.size()));
  for (const CVector3f& n : entity.normals) WriteVector3f(archive, n);
  archive.WriteInt(static_cast<std::int32_t>(entity.parameters.size()));
  for (const CVector2d& uv : entity.parameters) archive.WriteDouble(uv.x).WriteDouble(uv.y);
  archive.WriteDouble(entity.uMin).WriteDouble(entity.uMax).WriteDouble(entity.vMin).WriteDouble(entity.vMax);
  archive.WriteInt(static_cast<std::int32_t>(entity.patches.size()));
  for (const CTessGridPatch& patch : entity.patches) {
    archive.WriteInt(static_cast<std::int32_t>(patch.words.size()));
    for (std::uint32_t w : patch.words) archive.WriteInt(static_cast<std::int32_t>(w));
    WriteBox(archive, patch.box);
    archive.WriteInt(patch.nu).WriteInt(patch.nv);
  }
}

void ReadTessUntrimmedSurface(EntityArchive& archive, CTessUntrimmedSurface& entity) {
  if (ReadClassVersion(archive) != kUntrimmedVersion) ThrowBadTessRecord();
  ReadTessAreaBase(archive, entity);
  std::vector<CVector3f> vertices = ReadVector<CVector3f>(archive, 12, [&] { return ReadVector3f(archive); });
  const bool normalsValid = archive.ReadBool();
  std::vector<CVector3f> normals = ReadVector<CVector3f>(archive, 12, [&] { return ReadVector3f(archive); });
  CheckParallel(normals.size(), vertices.size());
  std::vector<CVector2d> parameters = ReadVector<CVector2d>(archive, 16, [&] {
    CVector2d uv;
    archive.ReadDouble(uv.x).ReadDouble(uv.y);
    return uv;
  });
  CheckParallel(parameters.size(), vertices.size());
  archive.ReadDouble(entity.uMin).ReadDouble(entity.uMax).ReadDouble(entity.vMin).ReadDouble(entity.vMax);
  std::vector<CTessGridPatch> patches = ReadVector<CTessGridPatch>(archive, 12, [&] {
    CTessGridPatch patch;
    patch.words = ReadVector<std::uint32_t>(archive, 4, [&] { return static_cast<std::uint32_t>(archive.ReadInt()); });
    patch.box = ReadBox(archive);
    archive.ReadInt(patch.nu).ReadInt(patch.nv);
    CheckPatch(patch, vertices.size());
    return patch;
  });
  entity.vertices = std::move(vertices);
  entity.normalsValid = normalsValid;
  entity.normals = std::move(normals);
  entity.parameters = std::move(parameters);
  entity.patches = std::move(patches);
  bool held = true;
  for (const CTessGridPatch& patch : entity.patches)
    ForEachCellVertex(patch, [&](int i) {
      const CVector3f& p = entity.vertices[static_cast<std::size_t>(i)];
      held = held && BoxHoldsPoint(patch.box, p) && BoxHoldsPoint(entity.box, p);
    });
  if (!held) {
    entity.box = CBox3f();
    for (CTessGridPatch& patch : entity.patches) patch.box = CBox3f();
    entity.GrowPatchBoxes();
  }
}

void WriteTessTrimmedSurface(EntityArchive& archive, const CTessTrimmedSurface& entity) {
  WriteClassVersion(archive, kTrimmedVersion);
  WriteTessUntrimmedSurface(archive, entity);
  archive.WriteInt(static_cast<std::int32_t>(entity.trimStrips.size()));
  for (const CTessStrip& strip : entity.trimStrips) strip.Write(archive);
  archive.WriteEntityReference(entity.netKey);
  archive.WriteEntityReference(entity.exteriorPCurveKey);
  archive.WriteBool(entity.interiorPCurveKeys.IsSorted());
  archive.WriteInt(entity.interiorPCurveKeys.GetCount());
  for (CEntityKey key : entity.interiorPCurveKeys) archive.WriteEntityReference(key);
}

void ReadTessTrimmedSurface(EntityArchive& archive, CTessTrimmedSurface& entity) {
  if (ReadClassVersion(archive) != kTrimmedVersion) ThrowBadTessRecord();
  ReadTessUntrimmedSurface(archive, entity);
  entity.trimStrips = ReadVector<CTessStrip>(archive, 8, [&] {
    CTessStrip strip;
    strip.Read(archive);
    CheckStripIndexes(strip, entity.vertices.size());
    if (!BoxesHoldStrip(strip, entity.box, entity.vertices)) {
      strip.box = CBox3f();
      ForEachStripVisit(strip, [&](int i) { strip.box.AddPoint(entity.vertices[static_cast<std::size_t>(i)]); });
      entity.box.AddBox(strip.box);
    }
    return strip;
  });
  archive.ReadEntityReference(entity.netKey);
  archive.ReadEntityReference(entity.exteriorPCurveKey);
  EntityList keys(archive.ReadBool());
  keys.MutableElements() = ReadVector<CEntityKey>(archive, 4, [&] {
    CEntityKey key;
    archive.ReadEntityReference(key);
    return key;
  });
  entity.interiorPCurveKeys = std::move(keys);
}

void WriteTessBadTrimmedSurface(EntityArchive& archive, const CTessBadTrimmedSurface& entity) {
  WriteClassVersion(archive, kBadTrimmedVersion);
  WriteTessTrimmedSurface(archive, entity);
  archive.WriteInt(entity.regionsValid).WriteInt(entity.failedCells).WriteDouble(entity.maxRangeExcess);
  archive.WriteInt(entity.reserved);
  archive.WriteString(entity.note);
}

void ReadTessBadTrimmedSurface(EntityArchive& archive, CTessBadTrimmedSurface& entity) {
  if (ReadClassVersion(archive) != kBadTrimmedVersion) ThrowBadTessRecord();
  ReadTessTrimmedSurface(archive, entity);
  archive.ReadInt(entity.regionsValid).ReadInt(entity.failedCells).ReadDouble(entity.maxRangeExcess);
  archive.ReadInt(entity.reserved);
  archive.ReadString(entity.note);
}

void CTessBadTrimmedSurface::Write(EntityArchive& archive) const { WriteTessBadTrimmedSurface(archive, *this); }
void CTessBadTrimmedSurface::Read(EntityArchive& archive) { ReadTessBadTrimmedSurface(archive, *this); }

void CTessUntrimmedSurface::Write(EntityArchive& archive) const { WriteTessUntrimmedSurface(archive, *this); }
void CTessUntrimmedSurface::Read(EntityArchive& archive) { ReadTessUntrimmedSurface(archive, *this); }
void CTessTrimmedSurface::Write(EntityArchive& archive) const { WriteTessTrimmedSurface(archive, *this); }
void CTessTrimmedSurface::Read(EntityArchive& archive) { ReadTessTrimmedSurface(archive, *this); }

void CTessUntrimmedSurface::GrowPatchBoxes() {
  for (CTessGridPatch& patch : patches) {
    ForEachCellVertex(patch, [&](int i) { patch.box.AddPoint(vertices[static_cast<std::size_t>(i)]); });
    box.AddBox(patch.box);
  }
}

void CTessUntrimmedSurface::CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) {
  CTessGeometryBase::CopyFrom(source, workPlaneKey);
  const auto& from = dynamic_cast<const CTessUntrimmedSurface&>(source);
  const CTypedDtbObjectPtrR<CTessWorkPlane> workPlane(GetDatabase(), workPlaneKey ? *workPlaneKey : CEntityKey(), true);
  vertices.resize(from.vertices.size());
  for (std::size_t i = 0; i < from.vertices.size(); ++i)
    vertices[i] = ToVector3f(workPlane->TransformPoint(ToVector3d(from.vertices[i])));
  parameters = from.parameters;
  uMin = from.uMin;
  uMax = from.uMax;
  vMin = from.vMin;
  vMax = from.vMax;
  patches = from.patches;
  normalsValid = false;
  normals.clear();
  for (CTessGridPatch& patch : patches) patch.box = CBox3f();
  GrowPatchBoxes();
}

void CTessTrimmedSurface::CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) {
  CTessUntrimmedSurface::CopyFrom(source, workPlaneKey);
  const auto& from = dynamic_cast<const CTessTrimmedSurface&>(source);
  netKey = from.netKey;
  trimStrips = from.trimStrips;
  for (CTessStrip& strip : trimStrips) {
    strip.box = CBox3f();
    ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
      for (int i : {a, b, c}) strip.box.AddPoint(vertices[static_cast<std::size_t>(i)]);
    });
    box.AddBox(strip.box);
  }
}

void CTessUntrimmedSurface::AssignGrid(std::vector<CVector3f> points, std::vector<CVector2d> parameterPoints,
                                       std::vector<CTessGridPatch> gridPatches, CInterval uRange, CInterval vRange,
                                       CEntityKey source, bool flag) {
  inexact = flag;
  sourceKey = source;
  vertices = std::move(points);
  parameters = std::move(parameterPoints);
  patches = std::move(gridPatches);
  uMin = uRange.lo;
  uMax = uRange.hi;
  vMin = vRange.lo;
  vMax = vRange.hi;
  GrowPatchBoxes();
}

void CTessTrimmedSurface::Assign(std::vector<CVector3f> points, std::vector<CVector2d> parameterPoints,
                                 std::vector<CTessGridPatch> gridPatches, std::vector<CTessStrip> strips,
                                 CEntityKey source) {
  sourceKey = source;
  vertices = std::move(points);
  parameters = std::move(parameterPoints);
  patches = std::move(gridPatches);
  trimStrips = std::move(strips);
  GrowPatchBoxes();
  for (CTessStrip& strip : trimStrips) {
    ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
      for (int i : {a, b, c}) strip.box.AddPoint(vertices[static_cast<std::size_t>(i)]);
    });
    box.AddBox(strip.box);
  }
}

void CTessTrimmedSurface::Assign(std::vector<CVector3f> points, std::vector<CVector2d> parameterPoints,
                                 std::vector<CTessGridPatch> gridPatches, std::vector<CTessStrip> strips,
                                 CEntityKey source, CEntityKey net, CEntityKey exteriorPCurve,
                                 const EntityList& interiorPCurves, bool flag) {
  inexact = flag;
  netKey = net;
  exteriorPCurveKey = exteriorPCurve;
  interiorPCurveKeys = interiorPCurves;
  Assign(std::move(points), std::move(parameterPoints), std::move(gridPatches), std::move(strips), source);
}

void RegisterTessGridSurfaceClasses() {
  RegisterEntityClass(TessGridSurfaceType::BrokenTrimmed,
                      [](std::int32_t) -> CEntityBase* { return new CTessBadTrimmedSurface(); });
  for (std::int32_t type : {TessGridSurfaceType::Untrimmed, TessGridSurfaceType::UnparametrizedQuad,
                            TessGridSurfaceType::UnparametrizedTria})
    RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CTessUntrimmedSurface(t); });
  RegisterEntityClass(TessGridSurfaceType::Trimmed, [](std::int32_t) -> CEntityBase* { return new CTessTrimmedSurface(); });
}

int CTessTrimmedSurface::AttributeValueCountLess1() const {
  CEntityDatabase* database = GetDatabase();
  if (!database || database->GetAttributesKey(Key()).IsNull()) return -1;
  const CEntityAttributesHolderR attributes(*this, true);
  return attributes->GetColourCount() - 1;
}
