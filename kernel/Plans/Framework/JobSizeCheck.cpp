#include "Plans/Framework/JobSizeCheck.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/SystemQueries.h"

namespace {

CString Whole(double value) { return FormatReal(std::floor(value), 0, false, u".", true, false); }

}  // namespace

void CheckJobSize(ParameterId parameterId, double value, double count, double bytesEach, double countLimit,
                  const char16_t* items) {
  const double budget = static_cast<double>(GetMemoryBudget());
  const double limit = std::min(countLimit, bytesEach > 0.0 ? budget / bytesEach : countLimit);
  // NaN counts come from parameters the plan refuses on its own.
  if (!(count > limit)) return;
  throw CPlanAbortException(FormatResourceString(MessageId::TooLarge62242, LoadResourceString(parameterId),
                                                 FormatReal(value, 6, false, u".", true, false),
                                                 std::isfinite(count) ? Whole(count) : CString(u"unbounded"),
                                                 CString(items), Whole(limit)));
}
