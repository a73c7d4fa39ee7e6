/*
 * Moves value lists between stack entries and per-base pools: TakeList hands one out, and
 * ReleaseFrom clears the owned ones and pools them again. The destructor releases every entry
 * first, so that deleting the pooled lists frees those too.
 */
#include "Macro/MacroValueStack.h"

CMacroValueStack::CMacroValueStack() {
  entries_.reserve(100);
  resultPositions_.reserve(16);
}

CMacroValueStack::~CMacroValueStack() {
  ReleaseFrom(0);
  for (auto& pool : pools_)
    for (CMacroList* list : pool) delete list;
}

CMacroList* CMacroValueStack::TakeList(int base, bool sorted) {
  if (base < CMacroType::Bool || base > CMacroType::Point) return nullptr;
  auto& pool = pools_[static_cast<std::size_t>(base)];
  CMacroList* list;
  if (pool.empty()) {
    list = new CMacroList(base, sorted);
    ++listsCreated_;
  } else {
    list = pool.back();
    pool.pop_back();
  }
  // A pooled list still carries the flag of its last use.
  list->SetSorted(sorted);
  return list;
}

void CMacroValueStack::ReleaseFrom(int first) {
  if (first < 0) first = 0;
  for (std::size_t i = static_cast<std::size_t>(first); i < entries_.size(); ++i) {
    auto& entry = entries_[i];
    // Borrowed lists belong to something else, so they are neither cleared nor pooled.
    if (!entry.owned || !entry.list) continue;
    entry.list->Clear();
    pools_[static_cast<std::size_t>(entry.list->GetBase())].push_back(entry.list);
  }
  if (static_cast<std::size_t>(first) < entries_.size()) entries_.resize(static_cast<std::size_t>(first));
}
