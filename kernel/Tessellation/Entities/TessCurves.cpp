#include "Tessellation/Entities/TessCurves.h"

#include <algorithm>

#include "Runtime/Exceptions.h"
#include "Tessellation/Entities/TessArchive.h"

namespace {
constexpr std::int32_t kCurveVersion = 1;
constexpr std::int32_t kPCurveVersion = 2;
}  // namespace

void CTessSimpleCurve::Set(const MsArray& store, const std::vector<double>& parameterList, const GridC& polyline,
                           CEntityKey source, bool isInexact) {
  points = store;
  parameters = parameterList;
  polylines.assign(1, polyline);
  sourceKey = source;
  inexact = isInexact;
  box = CBox3f();
  for (int i = 0; i < points.Count(); ++i) box.AddPoint(points.Get(i));
}

void CTessSimpleCurve::GetFirstPolyline(std::vector<CVector3d>& polylinePoints,
                                        std::vector<double>& pointParameters) const {
  polylinePoints.clear();
  pointParameters.clear();
  if (polylines.empty()) return;
  const CMsArrayView store = points.View();
  const int pointCount = store.Count();
  CGridCCursor cursor(polylines.front().View());
  polylinePoints.reserve(static_cast<std::size_t>(cursor.Count()));
  pointParameters.reserve(static_cast<std::size_t>(cursor.Count()));
  for (int k = 0; k < cursor.Count(); ++k) {
    const int index = GridVal::Index(cursor.GetVertex(k));
    if (index >= pointCount || static_cast<std::size_t>(index) >= parameters.size())
      ThrowAtSourceLocation("Tessellation\\TessCurves", __LINE__, MessageId::BadInputData);
    polylinePoints.push_back(ToVector3d(store.Get(index)));
    pointParameters.push_back(parameters[static_cast<std::size_t>(index)]);
  }
}

void CTessSimpleCurve::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kCurveVersion);
  WriteTessLinearBase(archive, *this);
  archive.WriteInt(static_cast<std::int32_t>(parameters.size()));
  for (double t : parameters) archive.WriteDouble(t);
}

void CTessSimpleCurve::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kCurveVersion) ThrowBadTessRecord();
  ReadTessLinearBase(archive, *this);
  const std::int32_t n = ReadRecordCount(archive);
  // The parameters are indexed like the store; any other count cannot be matched to the points.
  if (n != 0 && n != points.Count()) ThrowBadTessRecord();
  std::vector<double> read;
  read.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), kReadReserveLimit));
  for (std::int32_t i = 0; i < n; ++i) read.push_back(archive.ReadDouble());
  parameters = std::move(read);
}

void CTessPCurve::Set(const MsArray& store, const std::vector<CVector2d>& uvs, const std::vector<double>& parameterList,
                      const GridC& polyline, CEntityKey source, bool isInexact) {
  CTessSimpleCurve::Set(store, parameterList, polyline, source, isInexact);
  parameterPoints = uvs;
}

void CTessPCurve::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kPCurveVersion);
  CTessSimpleCurve::Write(archive);
  archive.WriteInt(static_cast<std::int32_t>(parameterPoints.size()));
  for (const CVector2d& uv : parameterPoints) archive.WriteDouble(uv.x).WriteDouble(uv.y);
  archive.WriteEntityReference(surfaceKey);
  archive.WriteEntityReference(curveKey);
}

void CTessPCurve::Read(EntityArchive& archive) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != 1 && version != kPCurveVersion) ThrowBadTessRecord();
  CTessSimpleCurve::Read(archive);
  const std::int32_t n = ReadRecordCount(archive);
  if (n != 0 && n != points.Count()) ThrowBadTessRecord();
  std::vector<CVector2d> read;
  read.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), kReadReserveLimit));
  for (std::int32_t i = 0; i < n; ++i) {
    CVector2d uv;
    archive.ReadDouble(uv.x).ReadDouble(uv.y);
    read.push_back(uv);
  }
  parameterPoints = std::move(read);
  surfaceKey = curveKey = CEntityKey();
  if (version == 1) return;
  archive.ReadEntityReference(surfaceKey);
  archive.ReadEntityReference(curveKey);
}
