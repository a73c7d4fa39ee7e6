/*
 * Maps function names to native routines in one registry for the whole process, guarded by a
 * mutex. Lookup wants the exact name, not a prototype, and gives null for an unknown one.
 */
#include "Macro/SystemNativeRegistry.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {

struct NativeRegistry {
  std::mutex lock;
  std::map<std::u16string, MacroNativeFunction, std::less<>> natives;
  std::atomic<int> registrations{0};
};

NativeRegistry& Registry() {
  static NativeRegistry registry;
  return registry;
}

}  // namespace

void RegisterSystemNative(std::u16string_view name, MacroNativeFunction native) {
  NativeRegistry& registry = Registry();
  std::lock_guard guard(registry.lock);
  registry.natives[std::u16string(name)] = native;
  // Counts replacements too, so a caller comparing counts also notices a routine that was swapped
  // under an existing name.
  ++registry.registrations;
}

int SystemNativeRegistrations() { return Registry().registrations.load(); }

MacroNativeFunction FindSystemNative(std::u16string_view name) {
  NativeRegistry& registry = Registry();
  std::lock_guard guard(registry.lock);
  const auto found = registry.natives.find(name);
  return found == registry.natives.end() ? nullptr : found->second;
}
