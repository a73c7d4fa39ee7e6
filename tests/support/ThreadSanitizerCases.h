#pragma once
// The thread sanitizer runs a kernel call about twelve times slower. The heaviest tables of cases, each case one
// or two whole machining runs, keep one case in such a build: it still puts the plan's threads through their work,
// and all of them would hold the sweep for many minutes. The test says which cases it left out.

#include <cstddef>
#include <iostream>

namespace testing_support {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

// Whether case `index` of a table runs: all do, but under the thread sanitizer only `kept`; the others are
// named on the test's output as left out.
inline bool RunsCase(std::size_t index, const char* name, std::size_t kept = 0) {
  if (!kUnderThreadSanitizer || index == kept) return true;
  std::cout << "case " << name << " left out under the thread sanitizer\n";
  return false;
}

}  // namespace testing_support
