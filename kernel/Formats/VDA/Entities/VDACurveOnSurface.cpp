/*
 * Fills a curve on a surface from its statement, taking every value in order from one cursor, so
 * the order of the reads is the layout of the statement. The same members then go to a
 * RecordFields visitor, and the surface and curve are reported as dependents.
 */
#include "Formats/VDA/Entities/VDACurveOnSurface.h"

#include "Formats/VDA/VDARecordPtr.h"

bool VDACurveOnSurface::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  surface = cursor.ReadReference();
  curve = cursor.ReadReference();
  s1 = cursor.ReadReal();
  s2 = cursor.ReadReal();
  segmentCount = cursor.ReadCount(1);
  const auto n = static_cast<std::size_t>(segmentCount);
  orders.reserve(n);
  // n segments are bounded by n + 1 parameter values, so three segments read four values, all of
  // them before the first order.
  parameters.reserve(n + 1);
  u.reserve(n);
  v.reserve(n);
  for (std::size_t i = 0; i <= n; ++i) parameters.push_back(cursor.ReadReal());
  for (std::size_t i = 0; i < n; ++i) {
    // Each unit of order takes two values, one for u and one for v: order 4 is followed by four u
    // and then four v coefficients.
    const std::int32_t order = cursor.ReadCount(2);
    orders.push_back(order);
    for (auto* list : {&u, &v}) {
      std::vector<double>& coefficients = list->emplace_back();
      coefficients.reserve(static_cast<std::size_t>(order));
      for (std::int32_t k = 0; k < order; ++k) coefficients.push_back(cursor.ReadReal());
    }
  }
  return true;
}

void VDACurveOnSurface::AddDependents(EntityList& keys) const {
  if (!surface.IsNull()) AddKeyTo(keys, surface);
  if (!curve.IsNull()) AddKeyTo(keys, curve);
}

void VDACurveOnSurface::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(segmentCount);
  fields.Ints(orders);
  fields.Reals(parameters);
  fields.Ref(surface);
  fields.Ref(curve);
  fields.Real(s1);
  fields.Real(s2);
  fields.RealGrid(u);
  fields.RealGrid(v);
}
