// A stand-in for the outside CAD data-exchange library: every entry point the kernel binds, each answering
// what the test described for it (a record's address, a count, a result code; 0 when nothing was described)
// and counting its calls. The configuration record is a zeroed block the readers may write into.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

#include "GAXOToolkit/ToolkitFunctions.h"

namespace {

std::mutex lock;
std::map<std::string, std::intptr_t> answers;
std::map<std::string, int> calls;
alignas(8) unsigned char configuration[4096];

template <class Result>
Result Answer(const char* name) {
  const std::lock_guard guard(lock);
  ++calls[name];
  if constexpr (!std::is_void_v<Result>) {
    std::intptr_t value = 0;
    if (const auto found = answers.find(name); found != answers.end())
      value = found->second;
    else if (std::string(name) == "GetDatakitConfig")
      value = reinterpret_cast<std::intptr_t>(configuration);
    if constexpr (std::is_pointer_v<Result>)
      return reinterpret_cast<Result>(value);
    else
      return static_cast<Result>(value);
  }
}

}  // namespace

#define MILLROOK_STANDIN_DEFINE(name, result, parameters) \
  extern "C" __attribute__((visibility("default"))) result name parameters { return Answer<result>(#name); }
MILLROOK_TOOLKIT_FUNCTIONS(MILLROOK_STANDIN_DEFINE)
#undef MILLROOK_STANDIN_DEFINE

// The test's side: what an entry point answers from now on, how often it was called, and a fresh start.
extern "C" __attribute__((visibility("default"))) void standin_answer(const char* name, std::intptr_t value) {
  const std::lock_guard guard(lock);
  answers[name] = value;
}

extern "C" __attribute__((visibility("default"))) int standin_calls(const char* name) {
  const std::lock_guard guard(lock);
  const auto found = calls.find(name);
  return found == calls.end() ? 0 : found->second;
}

extern "C" __attribute__((visibility("default"))) void standin_reset() {
  const std::lock_guard guard(lock);
  answers.clear();
  calls.clear();
  std::fill(std::begin(configuration), std::end(configuration), 0);
}
