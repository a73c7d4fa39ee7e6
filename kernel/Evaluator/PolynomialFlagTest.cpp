/*
 * Holds one process-wide test function, null until one is installed.
 */
#include "Evaluator/PolynomialFlagTest.h"

#include <atomic>

namespace {
std::atomic<PolynomialFlagUnreliableTest> installedTest{nullptr};
}

void SetPolynomialFlagUnreliableTest(PolynomialFlagUnreliableTest test) { installedTest.store(test); }

bool IsPolynomialFlagUnreliable(const CString& sendingSystem, const CString& version) {
  // Loaded once, so the null test and the call use the same pointer even if another thread
  // replaces it in between.
  const PolynomialFlagUnreliableTest test = installedTest.load();
  return test && test(sendingSystem, version);
}
