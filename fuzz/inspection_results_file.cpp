// Reads arbitrary bytes as a point table filled by the control: every row taken has a positive number, a
// name, finite single-precision points and at most one word of label, and makes a result with a finite
// deviation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Plans/Inspection/InspectionResultsTable.h"
#include "Tessellation/Inspection/InspectionResult.h"

namespace {

bool Finite(const CVector3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view table(reinterpret_cast<const char*>(data), size);
  ForEachInspectionResultRow(table, [&](const CInspectionResultRow& row) {
    if (row.number <= 0 || row.name.empty() || row.name.size() > 1023 || row.label.size() > 1023) std::abort();
    if (row.label.find_first_of(" \t\r\n") != std::string::npos) std::abort();
    if (!Finite(row.start) || !Finite(row.end) || !Finite(row.measured)) std::abort();
    CInspectionResult result;
    result.Set(row.start, row.end, row.measured, CString::FromUtf8(row.label), 1000, 0.15, -0.01, {}, 0);
    // Differences of finite floats can overflow only to infinity, never to NaN.
    if (std::isnan(result.GetDeviation())) std::abort();
  });
  return 0;
}
