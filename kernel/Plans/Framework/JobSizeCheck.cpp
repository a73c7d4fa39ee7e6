/*
 * Compares the size of a planned job with the memory budget and a count limit, and throws before
 * the job is built if it is too large. A check that passes is remembered per thread, so that a
 * later memory shortage can be blamed on the parameter behind it. A separate check only logs a
 * warning about very long programs.
 */
#include "Plans/Framework/JobSizeCheck.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityTypeTable.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/SystemQueries.h"

namespace {

CString Whole(double value) { return FormatReal(std::floor(value), 0, false, u".", true, false); }

// One record per thread, so plans on different threads do not overwrite each other's.
thread_local std::optional<CCheckedJob> lastChecked;

}  // namespace

void CheckJobSize(ParameterId parameterId, double value, double count, double bytesEach, double countLimit,
                  const char16_t* items) {
  const double budget = static_cast<double>(GetMemoryBudget());
  // The smaller limit wins: a budget of 8e9 bytes at 100 bytes each allows 8e7 items, but a
  // countLimit of 1e6 still applies. With bytesEach of zero or less the count limit stands alone.
  const double limit = std::min(countLimit, bytesEach > 0.0 ? budget / bytesEach : countLimit);
  // NaN counts come from parameters the plan refuses on its own.
  if (!(count > limit)) {
    // Each passing check with a byte size replaces the one before; checks by count alone leave the
    // record as it was.
    if (bytesEach > 0.0) lastChecked = CCheckedJob{parameterId, value, count, items};
    return;
  }
  throw CPlanAbortException(FormatResourceString(MessageId::TooLarge62242, LoadResourceString(parameterId),
                                                 FormatReal(value, 6, false, u".", true, false),
                                                 std::isfinite(count) ? Whole(count) : CString(u"unbounded"),
                                                 CString(items), Whole(limit)));
}

void WarnOfLargeProgram(CEntityDatabase* database, std::int32_t planType, ParameterId parameterId, double value,
                        double points) {
  // A block of a program is some 32 characters ("G1 X12.345678 Y12.345678 Z1.234567").
  constexpr double kLargeProgramPoints = double(1 << 21), kBytesPerBlock = 32.0;
  // The limit is 2097152 points, and exactly that many gives no warning. A program of 3000000
  // points is reported as 96 megabytes.
  if (!(points > kLargeProgramPoints)) return;
  CLogFilePtr(LogSeverity::Warning, database)
      .AppendString(FormatResourceString(MessageId::LargeProgram, planType, GetEntityTypeName(planType),
                                         LoadResourceString(parameterId), FormatReal(value, 6, false, u".", true, false),
                                         Whole(points), Whole(points * kBytesPerBlock / 1e6)));
}

std::optional<CCheckedJob> LastMemoryCheckedJob() { return lastChecked; }

// Until this is called, MemoryShortageCause on this thread keeps naming the last recorded
// parameter, whichever plan it is asked about.
void ForgetCheckedJobs() { lastChecked.reset(); }

CString MemoryShortageCause(std::int32_t planType, const CString& planName) {
  if (!lastChecked) return FormatResourceString(MessageId::MemoryAskedByPlan, planType, planName);
  return FormatResourceString(MessageId::MemoryAskedByParameter, planType, planName,
                              LoadResourceString(lastChecked->parameterId),
                              FormatReal(lastChecked->value, 6, false, u".", true, false), Whole(lastChecked->count),
                              CString(lastChecked->items));
}
