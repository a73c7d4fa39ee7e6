#include "Formats/IGES/Entities/Surfaces/IGESRationalBSplineSurface.h"

#include <cstdint>

#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/IGESSendingSystem.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"

void IGESRationalBSplineSurface::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (std::int32_t* value : {&k1, &k2, &m1, &m2, &n1, &n2, &prop1, &prop2, &prop3, &prop4, &prop5}) fields.Int(*value);
  KnotVectorFields(fields, uKnots);
  KnotVectorFields(fields, vKnots);
  for (auto* list : {&weights, &x, &y, &z}) fields.Reals(*list);
  for (double* value : {&u0, &u1, &v0, &v1}) fields.Real(*value);
}

bool IGESRationalBSplineSurface::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  k1 = cursor.ReadInteger();
  k2 = cursor.ReadInteger();
  m1 = cursor.ReadInteger();
  m2 = cursor.ReadInteger();
  // Counts from the file size lists only once they are possible and the record holds that many values.
  const std::int64_t uKnotCount = static_cast<std::int64_t>(k1) + m1 + 2;
  const std::int64_t vKnotCount = static_cast<std::int64_t>(k2) + m2 + 2;
  const std::int64_t pointCount = (static_cast<std::int64_t>(k1) + 1) * (static_cast<std::int64_t>(k2) + 1);
  const std::int64_t uSpans = static_cast<std::int64_t>(k1) - m1 + 1;
  const std::int64_t vSpans = static_cast<std::int64_t>(k2) - m2 + 1;
  if (k1 < 0 || k2 < 0 || m1 < 0 || m2 < 0 || uSpans < 1 || vSpans < 1) cursor.RequireFields(-1);
  n1 = static_cast<std::int32_t>(uSpans);
  n2 = static_cast<std::int32_t>(vSpans);
  prop1 = cursor.ReadInteger();
  prop2 = cursor.ReadInteger();
  prop3 = cursor.ReadInteger();
  prop4 = cursor.ReadInteger();
  prop5 = cursor.ReadInteger();
  cursor.RequireFields(pointCount);
  cursor.RequireFields(uKnotCount + vKnotCount + 4 * pointCount);
  const auto readKnots = [&cursor](CKnotVector& knots, std::int64_t count, std::int32_t degree) {
    knots.firstIndex = -degree;
    knots.values.clear();
    for (std::int64_t i = 0; i < count; ++i) knots.values.push_back(cursor.ReadReal());
  };
  readKnots(uKnots, uKnotCount, m1);
  readKnots(vKnots, vKnotCount, m2);
  const std::size_t rows = static_cast<std::size_t>(k1) + 1, columns = static_cast<std::size_t>(k2) + 1;
  weights.assign(rows * columns, 0.0);
  x.assign(rows * columns, 0.0);
  y.assign(rows * columns, 0.0);
  z.assign(rows * columns, 0.0);
  // The file runs the u index fastest; the lists keep v fastest.
  for (std::size_t j = 0; j < columns; ++j)
    for (std::size_t i = 0; i < rows; ++i) weights[i * columns + j] = cursor.ReadReal();
  for (std::size_t j = 0; j < columns; ++j)
    for (std::size_t i = 0; i < rows; ++i) {
      x[i * columns + j] = cursor.ReadReal();
      y[i * columns + j] = cursor.ReadReal();
      z[i * columns + j] = cursor.ReadReal();
    }
  u0 = cursor.ReadReal();
  u1 = cursor.ReadReal();
  v0 = cursor.ReadReal();
  v1 = cursor.ReadReal();
  if (SurfaceExtraLimitsTest(FileSendingSystem()))
    for (int extra = 0; extra < 3; ++extra) cursor.ReadReal();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CorrectFormNumber(0, 9, 0);
  return true;
}
