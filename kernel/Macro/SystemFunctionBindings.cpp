/*
 * Keeps one map from function name to native routine for the whole process, guarded by a mutex.
 * Binding stores a bare name, while lookup first cuts the name out of a full prototype, so "real
 * f(real x)" finds what was bound as "f".
 */
#include "Macro/SystemFunctionBindings.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct Bindings {
  std::mutex lock;
  std::map<std::u16string, MacroNativeFunction, std::less<>> natives;
};

// Built on the first call, so binding also works during the static initialization of other source
// files.
Bindings& TheBindings() {
  static Bindings bindings;
  return bindings;
}

}  // namespace

void BindSystemFunctionNative(std::u16string_view name, MacroNativeFunction native) {
  Bindings& bindings = TheBindings();
  const std::lock_guard<std::mutex> hold(bindings.lock);
  bindings.natives.insert_or_assign(std::u16string(name), native);
}

// Text without a parenthesis gives an empty name. Spaces before the parenthesis are skipped.
std::u16string_view PrototypeFunctionName(std::u16string_view prototype) {
  const std::size_t open = prototype.find(u'(');
  if (open == std::u16string_view::npos) return {};
  std::size_t end = open;
  while (end > 0 && prototype[end - 1] == u' ') --end;
  std::size_t begin = end;
  while (begin > 0 && prototype[begin - 1] != u' ') --begin;
  return prototype.substr(begin, end - begin);
}

MacroNativeFunction FindBoundSystemFunctionNative(std::u16string_view prototype) {
  const std::u16string_view name = PrototypeFunctionName(prototype);
  Bindings& bindings = TheBindings();
  const std::lock_guard<std::mutex> hold(bindings.lock);
  const auto found = bindings.natives.find(name);
  return found == bindings.natives.end() ? nullptr : found->second;
}
