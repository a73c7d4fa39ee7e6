#include "Tessellation/Entities/TessBoundary.h"

#include <mutex>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/PolylineBox.h"
#include "Tessellation/Entities/TessArchive.h"

namespace {

constexpr std::int32_t kToolpathVersion = 4;
constexpr std::int32_t kBoundaryVersion = 5;
constexpr std::int32_t kBoxPolylineTag = 2;

std::mutex fragMakerMutex;
BoundaryFragMaker fragMaker;
BoundaryFromFragMaker fromFragMaker;

template <class PointAt>
void Flatten(CTessBoundary& boundary, int pointCount, PointAt pointAt, const CGridCView& polyline, float z) {
  MsArray store;
  store.planar = true;
  store.offset = z;
  GridC out(polyline.tag);
  CGridCCursor cursor(polyline);
  const int n = polyline.count;
  // Every index is checked before any point is read, the closing test's first and last among them.
  for (int k = 0; k < n; ++k)
    if (GridVal::Index(cursor.GetVertex(k)) >= pointCount)
      ThrowAtSourceLocation("Tessellation\\TessBoundary", __LINE__, MessageId::BadInputData);
  bool closed = polyline.closed;
  if (!closed && n > 1) {
    const CVector3f a = pointAt(GridVal::Index(cursor.GetVertex(0)));
    const CVector3f b = pointAt(GridVal::Index(cursor.GetVertex(n - 1)));
    closed = a == b;
  }
  const int own = closed ? n - 1 : n;
  for (int k = 0; k < own; ++k) {
    const CGridVal w = cursor.GetVertex(k);
    const CVector3f p = pointAt(GridVal::Index(w));
    store.Append({p.x, p.y, z});
    out.AppendContiguous(static_cast<CGridVal>(store.Count() - 1) | GridVal::Flags(w));
  }
  if (closed && own > 0) {
    out.AppendContiguous(static_cast<CGridVal>(out.first) | GridVal::Flags(cursor.GetVertex(0)));
    out.closed = true;
  }
  const CGridCView view = out.View();
  boundary.points = MsArray();
  boundary.SetGeometry(store.View(), &view, 1);
  UpdateBoundaryBox(boundary);
}

template <class Fill>
CEntityKey CreateBoundary(CEntityDatabase* database, Fill fill) {
  CEntityKey key;
  {
    CEntityHolderW<CTessBoundary> boundary(database, key, CTessBoundary::kTypeNumber);
    fill(*boundary.get());
  }
  database->MarkEntityChanged(key);
  return key;
}

CEntityKey MakeFrags(CEntityDatabase* database, CEntityKey boundaryKey) {
  BoundaryFragMaker maker;
  {
    std::lock_guard lock(fragMakerMutex);
    maker = fragMaker;
  }
  // Frags are toolpath entities; without the toolpath subsystem there is nothing that can cut them.
  if (!maker) ThrowAtSourceLocation("Tessellation\\BoundaryFrags (no toolpath frags)", __LINE__,
                                    MessageId::GenericAlgorithmFailure);
  {
    CTypedDtbObjectPtrR<CTessBoundary> check(database, boundaryKey, true);
  }
  return maker(database, boundaryKey);
}

}  // namespace

void WriteTessToolpath(EntityArchive& archive, const CTessToolpath& entity) {
  WriteClassVersion(archive, kToolpathVersion);
  WriteTessLinearBase(archive, entity);
  archive.WriteInt(entity.toolpathValue);
}

void ReadTessToolpath(EntityArchive& archive, CTessToolpath& entity) {
  if (ReadClassVersion(archive) != kToolpathVersion) ThrowBadTessRecord();
  ReadTessLinearBase(archive, entity);
  archive.ReadInt(entity.toolpathValue);
}

void CTessToolpath::Write(EntityArchive& archive) const { WriteTessToolpath(archive, *this); }
void CTessToolpath::Read(EntityArchive& archive) { ReadTessToolpath(archive, *this); }

void CTessBoundary::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kBoundaryVersion);
  WriteTessToolpath(archive, *this);
  archive.WriteBool(perpendicular);
}

void CTessBoundary::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kBoundaryVersion) ThrowBadTessRecord();
  ReadTessToolpath(archive, *this);
  archive.ReadBool(perpendicular);
  toolpathValue = 0;
}

CVector3f CBoundaryPointSource::Get(int i) const {
  CVector3f p = store_.Get(i);
  if (replaceZ_) p.z = z_;
  return rotation_.Rotate(p);
}

void UpdateBoundaryBox(CTessBoundary& boundary) {
  if (!boundary.polylines.empty()) ExtendBoxByPolyline(boundary.box, boundary.points.View(), boundary.polylines.front().View());
}

void SetBoundaryFromPolyline(CTessBoundary& boundary, const CMsArrayView& store, const CGridCView& polyline, float z) {
  Flatten(boundary, store.Count(), [&](int i) { return store.Get(i); }, polyline, z);
}

void SetBoundaryFromPointSource(CTessBoundary& boundary, const CBoundaryPointSource& source,
                                const CGridCView& polyline, float z) {
  Flatten(boundary, source.Count(), [&](int i) { return source.Get(i); }, polyline, z);
}

CEntityKey CreateBoundaryFromPolyline(CEntityDatabase* database, const CMsArrayView& store, const CGridCView& polyline) {
  return CreateBoundary(database, [&](CTessBoundary& b) { SetBoundaryFromPolyline(b, store, polyline, 0.0f); });
}

CEntityKey CreateBoundaryFromPointSource(CEntityDatabase* database, const CBoundaryPointSource& source,
                                         const CGridCView& polyline) {
  return CreateBoundary(database, [&](CTessBoundary& b) { SetBoundaryFromPointSource(b, source, polyline, 0.0f); });
}

CEntityKey CreateBoundaryFromBox(CEntityDatabase* database, const CBox3f& box, bool circular) {
  MsArray store;
  store.planar = true;
  std::vector<CGridVal> words;
  const auto point = [&](double x, double y, int kind = 0) {
    store.Append(CVector3f{static_cast<float>(x), static_cast<float>(y), 0.0f});
    words.push_back(GridVal::Make(store.Count() - 1, kind));
  };
  const double xmin = box.xmin, xmax = box.xmax, ymin = box.ymin, ymax = box.ymax;
  const double side = (ymax - ymin > xmax - xmin) ? xmax - xmin : ymax - ymin;
  const double r = side / 2.0;
  const double cx = xmin == xmax ? xmin : (xmin + xmax) / 2.0;
  const double cy = ymin == ymax ? ymin : (ymin + ymax) / 2.0;
  if (!circular) {
    point(xmin, ymin), point(xmin, ymax), point(xmax, ymax), point(xmax, ymin);
  } else if (r != 0.0) {
    const int cw = GridVal::kClockwiseCentre;
    point(cx + r, cy), point(cx, cy, cw), point(cx, cy - r), point(cx, cy, cw), point(cx - r, cy),
        point(cx, cy, cw), point(cx, cy + r), point(cx, cy, cw);
  } else {
    for (int i = 0; i < 4; ++i) point(cx, cy);
  }
  GridC polyline(kBoxPolylineTag);
  for (CGridVal w : words) polyline.AppendContiguous(w);
  polyline.AppendContiguous(static_cast<CGridVal>(polyline.first));
  polyline.closed = true;
  return CreateBoundaryFromPolyline(database, store.View(), polyline.View());
}

CEntityKey CreateBoundaryFromCurve(CEntityDatabase* database, CEntityKey curveKey, bool keepZ,
                                   const CQuaternion& rotation) {
  CTypedDtbObjectPtrR<CTessLinearBase> curve(database, curveKey, true);
  if (curve->polylines.empty()) ThrowAtSourceLocation("Tessellation\\TessBoundary", __LINE__, MessageId::BadInputData);
  const CBoundaryPointSource source(curve->points.View(), rotation, !keepZ, 0.0f);
  const CGridCView& first = curve->polylines.front().View();
  CheckPolylineAgainstStore(first, curve->points.Count());
  const CEntityKey key = CreateBoundaryFromPointSource(database, source, first);
  CEntityAttributesHolderR from(*curve.get(), true);
  CEntityAttributesHolderW to(database, key, true);
  to->SetName(from->GetName());
  return key;
}

void SetBoundaryFragMaker(BoundaryFragMaker maker) {
  std::lock_guard lock(fragMakerMutex);
  fragMaker = std::move(maker);
}

CEntityKey CreateBoundaryFrag(CEntityDatabase* database, const CMsArrayView& store, const CGridCView& polyline) {
  return MakeFrags(database, CreateBoundaryFromPolyline(database, store, polyline));
}

CEntityKey BoundaryFromBox(CEntityDatabase* database, const CBox3f& box, bool circular) {
  return MakeFrags(database, CreateBoundaryFromBox(database, box, circular));
}

CEntityKey BoundaryFromCurve(CEntityDatabase* database, CEntityKey curveKey, bool keepZ, const CQuaternion& rotation) {
  return MakeFrags(database, CreateBoundaryFromCurve(database, curveKey, keepZ, rotation));
}

void SetBoundaryFromFragMaker(BoundaryFromFragMaker maker) {
  std::lock_guard lock(fragMakerMutex);
  fromFragMaker = std::move(maker);
}

CEntityKey BoundaryFromFrag(CEntityDatabase* database, CEntityKey fragKey, const CQuaternion& rotation) {
  BoundaryFromFragMaker maker;
  {
    std::lock_guard lock(fragMakerMutex);
    maker = fromFragMaker;
  }
  if (!maker) ThrowAtSourceLocation("Tessellation\\BoundaryFrags (no toolpath frags)", __LINE__,
                                    MessageId::GenericAlgorithmFailure);
  return maker(database, fragKey, rotation);
}
