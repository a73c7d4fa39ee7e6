#pragma once
// One statement can take seconds (a string of millions of characters joined): such an operation runs the
// running program's interrupt check at once, so the host hears from the program and can stop it then too,
// not only every few hundred loop turns.

#include <functional>

// Runs the interrupt check of the program running on this thread, if it has one (it may throw
// CMacroTerminateException).
void NoteLongMacroOperation();

// Installs `check` (null keeps the one there) for the running program's life on this thread.
class CLongMacroOperationScope {
public:
  explicit CLongMacroOperationScope(const std::function<void()>* check) noexcept;
  ~CLongMacroOperationScope();
  CLongMacroOperationScope(const CLongMacroOperationScope&) = delete;
  CLongMacroOperationScope& operator=(const CLongMacroOperationScope&) = delete;

private:
  const std::function<void()>* previous_;
};
