/*
 * Reads a piecewise polynomial curve: the segment count, all parameters, then for each segment its
 * order and its x, y and z coefficients.
 */
#include "Formats/VDA/Entities/VDACurve.h"

#include "Formats/VDA/VDARecordPtr.h"

bool VDACurve::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  segmentCount = cursor.ReadCount(1);
  const auto n = static_cast<std::size_t>(segmentCount);
  orders.reserve(n);
  parameters.reserve(n + 1);
  for (auto* list : {&x, &y, &z}) list->reserve(n);
  // The parameters bound the segments, so there is one more of them: 2 segments have 3.
  for (std::size_t i = 0; i <= n; ++i) parameters.push_back(cursor.ReadReal());
  for (std::size_t i = 0; i < n; ++i) {
    // One unit of order costs three values, one coefficient per coordinate.
    const std::int32_t order = cursor.ReadCount(3);
    orders.push_back(order);
    for (auto* list : {&x, &y, &z}) {
      std::vector<double>& coefficients = list->emplace_back();
      coefficients.reserve(static_cast<std::size_t>(order));
      for (std::int32_t k = 0; k < order; ++k) coefficients.push_back(cursor.ReadReal());
    }
  }
  return true;
}

void VDACurve::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(segmentCount);
  fields.Ints(orders);
  fields.Reals(parameters);
  fields.RealGrid(x);
  fields.RealGrid(y);
  fields.RealGrid(z);
}
