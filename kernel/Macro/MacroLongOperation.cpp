/*
 * Holds a thread-local pointer to the current check; nested scopes each restore the pointer they
 * found, so they must end in reverse order.
 */
#include "Macro/MacroLongOperation.h"

namespace {
thread_local const std::function<void()>* tCheck = nullptr;
}

void NoteLongMacroOperation() {
  if (tCheck && *tCheck) (*tCheck)();
}

CLongMacroOperationScope::CLongMacroOperationScope(const std::function<void()>* check) noexcept : previous_(tCheck) {
  if (check && *check) tCheck = check;
}

CLongMacroOperationScope::~CLongMacroOperationScope() { tCheck = previous_; }
