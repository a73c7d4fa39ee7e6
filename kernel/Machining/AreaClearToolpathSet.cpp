/*
 * Finds the evaluator for an entity key by its position in one of two key lists, both of which
 * index the same evaluators, and remembers the last key asked for, a miss included.
 */
#include "Machining/AreaClearToolpathSet.h"

#include <algorithm>

namespace {

int PositionOf(const EntityList& list, CEntityKey key) {
  const auto& elements = list.Elements();
  // The binary search needs sorted keys; an unsorted list is searched from the front.
  if (list.IsSorted()) {
    const auto it = std::lower_bound(elements.begin(), elements.end(), key);
    return it != elements.end() && *it == key ? static_cast<int>(it - elements.begin()) : -1;
  }
  const auto it = std::find(elements.begin(), elements.end(), key);
  return it != elements.end() ? static_cast<int>(it - elements.begin()) : -1;
}

}  // namespace

EvaTessToolpathAreaClear* CAreaClearToolpathSet::Find(CEntityKey key) {
  if (foundKey.IsNull() || foundKey != key) {
    foundIndex = PositionOf(keys, key);
    if (foundIndex < 0) foundIndex = PositionOf(waterlineKeys, key);
    foundKey = key;
  }
  if (foundIndex < 0 || foundIndex >= static_cast<int>(evaluators.size())) return nullptr;
  return evaluators[static_cast<std::size_t>(foundIndex)].get();
}
