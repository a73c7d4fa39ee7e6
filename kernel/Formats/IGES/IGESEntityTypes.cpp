/*
 * Sorts IGES type numbers into three groups by looking them up in two fixed tables, and turns the
 * group into the numbers used for creation and for counting.
 */
#include "Formats/IGES/IGESEntityTypes.h"

#include <algorithm>
#include <iterator>

namespace {

// Both tables must stay in ascending order, because Holds searches them by halving.
constexpr std::int32_t kClassTypes[] = {100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122, 123,
                                        124, 126, 128, 130, 140, 141, 142, 143, 144, 158, 186, 190, 192,
                                        194, 196, 198, 308, 314, 408, 502, 504, 508, 510, 514};
constexpr std::int32_t kNullKeptTypes[] = {132, 202, 206, 210, 212, 214, 216, 218, 220, 222, 228,
                                           230, 304, 312, 320, 322, 402, 404, 406, 410, 420};

template <std::size_t N>
bool Holds(const std::int32_t (&table)[N], std::int32_t value) {
  return std::binary_search(std::begin(table), std::end(table), value);
}

}  // namespace

bool IsIGESClassType(std::int32_t igesType) { return Holds(kClassTypes, igesType); }
bool IsIGESNullKeptType(std::int32_t igesType) { return Holds(kNullKeptTypes, igesType); }

// For example 110 gives {110, 110}, 402 gives {402, 0}, and 999, found in neither table, gives {0,
// 0}.
IGESTypeMapping MapIGESType(std::int32_t igesType) {
  if (IsIGESClassType(igesType)) return {igesType, igesType};
  if (IsIGESNullKeptType(igesType)) return {igesType, 0};
  return {0, 0};
}
