#include "Tessellation/Entities/TessLinearBase.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Database/Archive/EntityGeometryArchive.h"
#include "Geometry/Polylines/BoxedVertexList.h"
#include "Geometry/Polylines/Linearise.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/PolylineBox.h"
#include "Tessellation/Entities/TessArchive.h"
#include "Tessellation/Entities/WorkPlane.h"

namespace {

constexpr std::int32_t kLinearVersion = 3;
constexpr std::int32_t kBoundaryType = 5036;

bool OldRecordIsPlanar(const CTessLinearBase& entity) {
  switch (entity.GetTypeNumber()) {
    case kBoundaryType: return entity.box.zmax - entity.box.zmin == 0.0f;
    case 5113:
    case 5114:
    case 5115:
    case 5117: return true;
    default: return false;
  }
}

void ReadOldGeometry(EntityArchive& archive, CTessLinearBase& entity) {
  ReadTessGeometryBase(archive, entity);
  const std::int32_t n = ReadRecordCount(archive);
  std::vector<CVector3f> read;
  read.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), kReadReserveLimit));
  for (std::int32_t i = 0; i < n; ++i) read.push_back(ReadVector3f(archive));
  const std::int32_t m = ReadRecordCount(archive);
  CEntityGeometryArchive geometry(archive);
  std::vector<CBoxedVertexList> lists;
  lists.reserve(std::min<std::size_t>(static_cast<std::size_t>(m), kReadReserveLimit));
  for (std::int32_t i = 0; i < m; ++i) {
    CBoxedVertexList list;
    geometry >> list;
    CheckVertexListAgainstStore(list, n);
    lists.push_back(std::move(list));
  }

  MsArray store;
  store.planar = OldRecordIsPlanar(entity);
  store.offset = (store.planar && n > 0) ? read.front().z : 999.99;
  for (const CVector3f& p : read) store.Append(p);
  entity.points = std::move(store);
  for (const CBoxedVertexList& list : lists) {
    GridC polyline(CGridValSpan{list.words.empty() ? nullptr : list.words.data(),
                                static_cast<std::int32_t>(list.words.size())});
    polyline.tag = list.tag;
    entity.polylines.push_back(std::move(polyline));
  }
}

// Swaps the sense of an arc centre whose plane the transformation mirrors.
CGridVal CarriedWord(CGridVal w, bool flipsXY, bool flipsZ) {
  const int kind = GridVal::Kind(w);
  int newKind = kind;
  if (flipsXY && GridVal::IsPlanarArcCentre(w)) newKind = kind == GridVal::kClockwiseCentre ? 5 : 4;
  if (flipsZ && GridVal::IsVerticalArcCentre(w)) newKind = kind == GridVal::kVerticalCentreFlagSet ? 7 : 6;
  return (w & ~GridVal::kKindMask) | (static_cast<CGridVal>(newKind) << GridVal::kKindShift);
}

}  // namespace

void WriteTessLinearBase(EntityArchive& archive, const CTessLinearBase& entity) {
  WriteClassVersion(archive, kLinearVersion);
  WriteTessGeometryBase(archive, entity);
  CEntityGeometryArchive geometry(archive);
  geometry << entity.points;
  archive.WriteInt(static_cast<std::int32_t>(entity.polylines.size()));
  for (const GridC& polyline : entity.polylines) geometry << polyline;
}

void ReadTessLinearBase(EntityArchive& archive, CTessLinearBase& entity) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version == 1) {
    ReadTessGeometryBase(archive, entity);
    return;
  }
  if (version == 2) {
    ReadOldGeometry(archive, entity);
    return;
  }
  if (version != kLinearVersion) ThrowBadTessRecord();
  ReadTessGeometryBase(archive, entity);
  CEntityGeometryArchive geometry(archive);
  MsArray store;
  geometry >> store;
  const std::int32_t count = ReadRecordCount(archive);
  std::vector<GridC> read;
  read.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kReadReserveLimit));
  for (std::int32_t i = 0; i < count; ++i) {
    GridC polyline;
    geometry >> polyline;
    CheckPolylineAgainstStore(polyline.View(), store.Count());
    read.push_back(std::move(polyline));
  }
  entity.points = std::move(store);
  entity.polylines = std::move(read);
}

void CTessLinearBase::Write(EntityArchive& archive) const { WriteTessLinearBase(archive, *this); }
void CTessLinearBase::Read(EntityArchive& archive) { ReadTessLinearBase(archive, *this); }

void CTessLinearBase::SetGeometry(const CMsArrayView& store, const CGridCView* polylineViews, int polylineCount) {
  points = MsArray(store);
  for (int i = 0; i < polylineCount; ++i) polylines.emplace_back(polylineViews[i]);
}

void CTessLinearBase::CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) {
  CopyTransformed(dynamic_cast<const CTessLinearBase&>(source), workPlaneKey, 0.001, 0.001, CQuaternion(),
                  CQuaternion());
}

void CTessLinearBase::CopyTransformed(const CTessLinearBase& source, const CEntityKey* workPlaneKey,
                                      double planarTolerance, double verticalTolerance, const CQuaternion& before,
                                      const CQuaternion& after) {
  CTessGeometryBase::CopyFrom(source, workPlaneKey);
  CTypedDtbObjectPtrR<CTessWorkPlane> workPlane(GetDatabase(), workPlaneKey ? *workPlaneKey : CEntityKey(), true);
  const CWorkPlaneTransform& transform = workPlane->transform;

  // Working copies: linearised when arcs cannot follow the transformation.
  WorkMsArray workStore;
  std::vector<WorkGridC> workPolylines;
  const bool linearise = transform.BendsArcs();
  if (linearise) {
    LineariseGridCList(source.polylines.data(), static_cast<int>(source.polylines.size()), source.points.View(),
                       planarTolerance, verticalTolerance, workPolylines, workStore);
  } else {
    workStore = WorkMsArray(source.points.View());
    for (const GridC& p : source.polylines) workPolylines.emplace_back(p.View());
  }
  const bool flipsXY = !linearise && transform.FlipsXY();
  const bool flipsZ = !linearise && transform.FlipsZ();

  MsArray output;
  std::vector<GridC> outputPolylines;
  const CMsArrayView storeView = workStore.View();
  for (const WorkGridC& polyline : workPolylines) {
    GridC out(polyline.tag);
    CGridCCursor cursor(polyline.View());
    // A closed polyline's last vertex is its closing vertex: it refers back to the first new point.
    const int own = polyline.closed && polyline.count > 1 ? polyline.count - 1 : polyline.count;
    for (int k = 0; k < own; ++k) {
      const CGridVal w = cursor.GetVertex(k);
      CVector3d p = ToVector3d(storeView.Get(GridVal::Index(w)));
      p = after.Rotate(workPlane->TransformPoint(before.Rotate(p)));
      output.Append(ToVector3f(p));
      const CGridVal index = static_cast<CGridVal>(output.Count() - 1);
      out.AppendContiguous(index | GridVal::Flags(CarriedWord(w, flipsXY, flipsZ)));
    }
    if (own < polyline.count) {
      out.AppendContiguous(static_cast<CGridVal>(out.first) | GridVal::Flags(cursor.GetVertex(polyline.count - 1)));
      out.closed = true;
    }
    outputPolylines.push_back(std::move(out));
  }
  points = std::move(output);
  for (GridC& p : outputPolylines) polylines.push_back(std::move(p));
  box = CBox3f();
  for (const GridC& p : polylines) ExtendBoxByPolyline(box, points.View(), p.View());
}
