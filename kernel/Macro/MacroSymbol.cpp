/*
 * Looks up and adds names in one scope's map, which keeps ownership, so the raw pointers returned
 * live only as long as the table.
 */
#include "Macro/MacroSymbol.h"

CMacroSymbol* CMacroSymbolTable::Find(const CString& name) const {
  const auto found = symbols_.find(name);
  return found == symbols_.end() ? nullptr : found->second.get();
}

CMacroSymbol* CMacroSymbolTable::Create(const CString& name, int number) {
  auto [place, inserted] = symbols_.try_emplace(name);
  if (!inserted) return nullptr;
  place->second = std::make_unique<CMacroSymbol>(name, number);
  return place->second.get();
}
