/*
 * Reads, archives and builds rational B-spline curves. The two leading integers k and m determine
 * the length of every list that follows, so ReadParameters derives and checks those lengths before
 * filling anything. SetQuadraticBezier fills the same members directly, without a record.
 */
#include "Formats/IGES/Entities/Curves/IGESRationalBSplineCurve.h"

#include <cstdint>

#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"
#include "Formats/IGES/Entities/IGESRecordColumns.h"

void IGESRationalBSplineCurve::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (std::int32_t* value : {&k, &m, &n, &prop1, &prop2, &prop3, &prop4}) fields.Int(*value);
  KnotVectorFields(fields, knots);
  for (auto* list : {&weights, &x, &y, &z}) fields.Reals(*list);
  for (double* value : {&v0, &v1, &normal.x, &normal.y, &normal.z}) fields.Real(*value);
}

bool IGESRationalBSplineCurve::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  k = cursor.ReadInteger();
  m = cursor.ReadInteger();
  // Counts from the file size lists only once they are possible and the record holds that many values.
  const std::int64_t knotCount = static_cast<std::int64_t>(k) + m + 2;
  // For k = 3 and m = 2 there are 7 knots, 4 points and n = 2.
  const std::int64_t pointCount = static_cast<std::int64_t>(k) + 1;
  const std::int64_t spanCount = static_cast<std::int64_t>(k) - m + 1;
  // The limit on spanCount protects the narrowing to 32 bits just below.
  if (pointCount < 0 || knotCount < 0 || m < -1 || spanCount > INT32_MAX) cursor.RequireFields(-1);
  n = static_cast<std::int32_t>(spanCount);
  prop1 = cursor.ReadInteger();
  prop2 = cursor.ReadInteger();
  prop3 = cursor.ReadInteger();
  prop4 = cursor.ReadInteger();
  // Each point brings a weight and three coordinates: 7 + 4 * 4 = 23 fields in the same example.
  cursor.RequireFields(knotCount + 4 * pointCount);
  knots.firstIndex = -m;
  knots.values.clear();
  for (std::int64_t i = 0; i < knotCount; ++i) knots.values.push_back(cursor.ReadReal());
  ReadColumns(cursor, pointCount, weights);
  ReadColumns(cursor, pointCount, x, y, z);
  v0 = cursor.ReadReal();
  v1 = cursor.ReadReal();
  // Cleared first, so a record that ends before the normal leaves it zero.
  normal = {};
  if (!cursor.AtRecordDelimiter()) {
    normal.x = cursor.ReadReal();
    normal.y = cursor.ReadReal();
    normal.z = cursor.ReadReal();
  }
  // FinishRecord is not used here because it enforces form 0, while this type accepts forms 0 to
  // 5.
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CheckFormNumber(0, 5);
  return true;
}

void IGESRationalBSplineCurve::SetQuadraticBezier(const CVector2d& p0, const CVector2d& p1, const CVector2d& p2) {
  k = 2;
  m = 2;
  n = 1;
  prop1 = 1;
  prop2 = 0;
  prop3 = 1;
  prop4 = 0;
  // k + m + 2 = 6 knots, numbered from -m = -2.
  knots = CKnotVector({0, 0, 0, 1, 1, 1}, -2);
  weights = {1, 1, 1};
  x = {p0.x, p1.x, p2.x};
  y = {p0.y, p1.y, p2.y};
  z = {0, 0, 0};
  v0 = 0;
  v1 = 1;
  normal = {0, 0, 1};
}
