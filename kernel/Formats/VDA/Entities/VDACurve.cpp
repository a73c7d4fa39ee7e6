#include "Formats/VDA/Entities/VDACurve.h"

#include "Database/Archive/EntityArchive.h"
#include "Formats/VDA/VDARecordPtr.h"

using namespace VDAArchive;

bool VDACurve::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  segmentCount = cursor.ReadCount(1);
  const auto n = static_cast<std::size_t>(segmentCount);
  orders.reserve(n);
  parameters.reserve(n + 1);
  for (auto* list : {&x, &y, &z}) list->reserve(n);
  for (std::size_t i = 0; i <= n; ++i) parameters.push_back(cursor.ReadReal());
  for (std::size_t i = 0; i < n; ++i) {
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

void VDACurve::Write(EntityArchive& archive) const {
  WriteHead(archive);
  archive.WriteInt(segmentCount);
  WriteInts(archive, orders);
  WriteReals(archive, parameters);
  WriteRealLists(archive, x);
  WriteRealLists(archive, y);
  WriteRealLists(archive, z);
}

void VDACurve::Read(EntityArchive& archive) {
  ReadHead(archive);
  archive.ReadInt(segmentCount);
  ReadInts(archive, orders);
  ReadReals(archive, parameters);
  ReadRealLists(archive, x);
  ReadRealLists(archive, y);
  ReadRealLists(archive, z);
}
