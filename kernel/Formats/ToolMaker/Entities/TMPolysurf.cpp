#include "Formats/ToolMaker/Entities/TMPolysurf.h"

#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

namespace {
constexpr int kWordsPerNode = 12;
constexpr int kFactorWords = 2;
}  // namespace

bool TMPolysurf::IsComplete() const {
  if (nu < 0 || nv < 0) return false;
  const std::size_t n = (static_cast<std::size_t>(nu) + 1) * (static_cast<std::size_t>(nv) + 1);
  for (const auto* list : {&points, &tangentsU, &tangentsV, &twists})
    if (list->size() != n) return false;
  for (const auto* list : {&outFactorU, &inFactorU, &outFactorV, &inFactorV})
    if (list->size() != n) return false;
  return true;
}

void TMPolysurf::ReadGrid(TMRecordPtr& record) {
  const TMDirectoryEntry entry = record.ReadHeader();
  // Counts below -1 give no grid at all; the body must hold the whole grid before anything is sized.
  if (entry.Count1() < -1 || entry.Count2() < -1) RefuseTMItem(__LINE__);
  const std::int64_t a = static_cast<std::int64_t>(entry.Count1()) + 1;
  const std::int64_t b = static_cast<std::int64_t>(entry.Count2()) + 1;
  record.RequireWords(a * b * kWordsPerNode + (a > 0 ? (a - 1) * b * kFactorWords : 0) +
                      (b > 0 ? (b - 1) * a * kFactorWords : 0));
  nu = entry.Count1();
  nv = entry.Count2();
  const std::size_t n = static_cast<std::size_t>(a * b);
  for (auto* list : {&points, &tangentsU, &tangentsV, &twists}) list->assign(n, CVector3d());
  for (auto* list : {&outFactorU, &inFactorU, &outFactorV, &inFactorV}) list->assign(n, 1.0);
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      inFactorU[NodeIndex(i, j)] = i == 0 ? 1.0 : record.ReadAbsReal();
      outFactorU[NodeIndex(i, j)] = i == nu ? 1.0 : record.ReadAbsReal();
    }
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j) {
      inFactorV[NodeIndex(i, j)] = j == 0 ? 1.0 : record.ReadAbsReal();
      outFactorV[NodeIndex(i, j)] = j == nv ? 1.0 : record.ReadAbsReal();
    }
  for (double CVector3d::*axis : {&CVector3d::x, &CVector3d::y, &CVector3d::z})
    for (int i = 0; i <= nu; ++i)
      for (int j = 0; j <= nv; ++j) {
        const std::size_t k = NodeIndex(i, j);
        points[k].*axis = record.ReadReal();
        tangentsU[k].*axis = record.ReadOffsetReal();
        tangentsV[k].*axis = record.ReadOffsetReal();
        twists[k].*axis = record.ReadReal();
      }
}

void TMPolysurf::ReadFromRecord(TMRecordPtr& record, EntityList&) {
  ReadGrid(record);
  ReadTrailer(record);
}

void TMPolysurf::Fields(RecordFields& fields) {
  fields.Version();
  TMBase::Fields(fields);
  fields.Int(nu);
  fields.Int(nv);
  for (auto* list : {&points, &tangentsU, &tangentsV, &twists}) fields.Points(*list);
  for (auto* list : {&outFactorU, &inFactorU, &outFactorV, &inFactorV}) fields.Reals(*list);
}

template <std::int32_t Type>
void TMPolysurfKind<Type>::Fields(RecordFields& fields) {
  fields.Version();
  TMPolysurf::Fields(fields);
}

template class TMPolysurfKind<1011>;
template class TMPolysurfKind<1017>;

void TMRevsurf::ReadFromRecord(TMRecordPtr& record, EntityList&) {
  ReadGrid(record);
  axisPoint = ReadRecordPoint(record);
  axisDirection = ReadRecordPoint(record);
  ReadTrailer(record);
}

void TMRevsurf::Fields(RecordFields& fields) {
  fields.Version();
  TMPolysurf::Fields(fields);
  fields.Point(axisDirection);
  fields.Point(axisPoint);
}

