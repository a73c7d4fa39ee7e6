/*
 * Looks a type number up in the kernel's table of names and falls back to a caption with the
 * number.
 */
#include "model/EntityTypeNames.h"

#include <algorithm>

#include "abi/KernelTypeNames.h"
#include "base/MainMessages.h"

QString EntityTypeName(std::int32_t typeNumber) {
  const TEntityTypeNameRow* end = kEntityTypeNameRows + kEntityTypeNameRowCount;
  // The binary search needs the rows in ascending number.
  const TEntityTypeNameRow* row = std::lower_bound(
      kEntityTypeNameRows, end, typeNumber, [](const TEntityTypeNameRow& r, std::int32_t n) { return r.number < n; });
  if (row != end && row->number == typeNumber) return QString::fromUtf16(row->name);
  return MainCaption(TMainCaption::ArchiveUnknownType).arg(typeNumber);
}
