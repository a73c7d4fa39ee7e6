#include "Formats/ToolMaker/Entities/TMNurbs.h"

#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

namespace {

void ReadKnots(TMRecordPtr& record, std::vector<double>& knots, std::int64_t count) {
  knots.resize(static_cast<std::size_t>(count));
  for (double& knot : knots) knot = record.ReadReal();
}

// A shape whose counts go negative gives no array size; the body must hold everything the counts announce.
void RequireShape(TMRecordPtr& record, std::int64_t last, std::int64_t degree, std::int64_t knotCount,
                  std::int64_t pointWords) {
  if (last < -1 || degree < 0 || knotCount < 0) RefuseTMItem(__LINE__);
  record.RequireWords(knotCount + pointWords);
}

}  // namespace

void TMNurbCurve::ReadFromRecord(TMRecordPtr& record, EntityList&) {
  const TMDirectoryEntry entry = record.ReadHeader();
  entryCount1 = entry.Count1();
  const std::int32_t r = record.ReadInt();
  const std::int32_t n = record.ReadInt();
  const std::int32_t p = record.ReadInt();
  const std::int64_t points = static_cast<std::int64_t>(n) + 1;
  const std::int64_t wordsPerPoint = r != 0 ? 4 : 3;
  const std::int64_t knotCount = static_cast<std::int64_t>(n) + p + 1;
  RequireShape(record, n, p, knotCount, points * wordsPerPoint);
  polynomial = r == 0 ? 1 : 0;
  lastIndex = n;
  degree = p;
  spanCount = n - p + 1;
  ReadKnots(record, knots, knotCount);
  for (auto* list : {&x, &y, &z, &weights}) list->assign(static_cast<std::size_t>(points), 1.0);
  for (std::size_t i = 0; i < static_cast<std::size_t>(points); ++i) {
    x[i] = record.ReadReal();
    y[i] = record.ReadReal();
    z[i] = record.ReadReal();
    if (r != 0) weights[i] = record.ReadReal();
  }
  ReadTrailer(record);
}

void TMNurbCurve::Fields(RecordFields& fields) {
  fields.Version();
  TMBase::Fields(fields);
  for (int* value : {&entryCount1, &lastIndex, &degree, &spanCount, &polynomial}) fields.Int(*value);
  for (auto* list : {&knots, &weights, &x, &y, &z}) fields.Reals(*list);
}

void TMNurbSurface::ReadFromRecord(TMRecordPtr& record, EntityList&) {
  const TMDirectoryEntry entry = record.ReadHeader();
  entryCount1 = entry.Count1();
  entryCount2 = entry.Count2();
  const std::int32_t r = record.ReadInt();
  const std::int32_t nu = record.ReadInt();
  const std::int32_t pu = record.ReadInt();
  const std::int32_t nv = record.ReadInt();
  const std::int32_t pv = record.ReadInt();
  const std::int64_t knotsU = static_cast<std::int64_t>(nu) + pu + 2;
  const std::int64_t knotsV = static_cast<std::int64_t>(nv) + pv + 2;
  if (nu < -1 || nv < -1) RefuseTMItem(__LINE__);
  const std::int64_t points = (static_cast<std::int64_t>(nu) + 1) * (static_cast<std::int64_t>(nv) + 1);
  const std::int64_t wordsPerPoint = r != 0 ? 4 : 3;
  RequireShape(record, nu, pu, knotsU, 0);
  RequireShape(record, nv, pv, knotsV, 0);
  record.RequireWords(knotsU + knotsV + points * wordsPerPoint);
  polynomial = r == 0 ? 1 : 0;
  lastIndexU = nu;
  lastIndexV = nv;
  degreeU = pu;
  degreeV = pv;
  spanCountU = nu - pu + 1;
  spanCountV = nv - pv + 1;
  ReadKnots(record, this->knotsU, knotsU);
  ReadKnots(record, this->knotsV, knotsV);
  for (auto* list : {&x, &y, &z, &weights}) list->assign(static_cast<std::size_t>(points), 1.0);
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      const std::size_t k = static_cast<std::size_t>(i) * (static_cast<std::size_t>(nv) + 1) + static_cast<std::size_t>(j);
      x[k] = record.ReadReal();
      y[k] = record.ReadReal();
      z[k] = record.ReadReal();
      if (r != 0) weights[k] = record.ReadReal();
    }
  ReadTrailer(record);
}

void TMNurbSurface::Fields(RecordFields& fields) {
  fields.Version();
  TMBase::Fields(fields);
  for (int* value : {&entryCount1, &entryCount2, &lastIndexU, &lastIndexV, &degreeU, &degreeV, &spanCountU,
                     &spanCountV, &polynomial})
    fields.Int(*value);
  for (auto* list : {&knotsU, &knotsV, &weights, &x, &y, &z}) fields.Reals(*list);
}

