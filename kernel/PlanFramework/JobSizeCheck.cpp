#include "PlanFramework/JobSizeCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Database/EntityTypeTable.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/SystemQueries.h"

namespace {

CString Whole(double value) { return FormatReal(std::floor(value), 0, false, u".", true, false); }

CString Value(double value) { return FormatReal(value, 6, false, u".", true, false); }

thread_local std::optional<CCheckedJob> lastChecked;

// The least value, to three figures and never finer than the refusal shows a value, at which the job is within
// `limit`: doubled until it passes, then halved in between. Nothing when no value within reason passes.
std::optional<double> PassingValue(const JobCountAt& countAt, double value, double limit) {
  if (!(value > 0.0) || !std::isfinite(value)) return std::nullopt;
  double low = value, high = value;
  for (int doublings = 0; !(countAt(high) <= limit); ++doublings) {
    if (doublings == 64) return std::nullopt;
    low = high;
    high *= 2.0;
  }
  for (int halvings = 0; halvings < 64; ++halvings) {
    const double middle = 0.5 * (low + high);
    (countAt(middle) <= limit ? high : low) = middle;
  }
  const double unit = std::max(std::pow(10.0, std::floor(std::log10(high)) - 2.0), 1e-6);
  double shown = std::ceil(high / unit) * unit;
  // The halving ends a hair above the least value, and the figure a hair to either side of its own.
  if (countAt(shown - unit) <= limit)
    shown -= unit;
  else if (!(countAt(shown) <= limit))
    shown += unit;
  return shown;
}

}  // namespace

void CheckJobSize(ParameterId parameterId, double value, double count, double bytesEach, double countLimit,
                  const char16_t* items, const JobCountAt& countAt) {
  const double budget = static_cast<double>(GetMemoryBudget());
  const double machineLimit = bytesEach > 0.0 ? budget / bytesEach : std::numeric_limits<double>::infinity();
  const double limit = std::min(countLimit, machineLimit);
  // NaN counts come from parameters the plan refuses on its own.
  if (!(count > limit)) {
    if (bytesEach > 0.0) lastChecked = CCheckedJob{parameterId, value, count, items};
    return;
  }
  // The plan's own limit holds on any machine: more memory would not let the job through.
  const MessageId reason = countLimit <= machineLimit ? MessageId::TooLargeForPlan : MessageId::TooLarge62242;
  CString text = FormatResourceString(reason, LoadResourceString(parameterId), Value(value),
                                      std::isfinite(count) ? Whole(count) : CString(u"unbounded"), CString(items),
                                      Whole(limit));
  if (countAt)
    if (const std::optional<double> passing = PassingValue(countAt, value, limit))
      text += u" " + FormatResourceString(MessageId::PassingValue, LoadResourceString(parameterId), Value(*passing));
  throw CPlanAbortException(text);
}

void WarnOfLargeProgram(CEntityDatabase* database, std::int32_t planType, ParameterId parameterId, double value,
                        double points) {
  // A block of a program is some 32 characters ("G1 X12.345678 Y12.345678 Z1.234567").
  constexpr double kLargeProgramPoints = double(1 << 21), kBytesPerBlock = 32.0;
  if (!(points > kLargeProgramPoints)) return;
  CLogFilePtr(LogSeverity::Warning, database)
      .AppendString(FormatResourceString(MessageId::LargeProgram, planType, GetEntityTypeName(planType),
                                         LoadResourceString(parameterId), Value(value), Whole(points),
                                         Whole(points * kBytesPerBlock / 1e6)));
}

std::optional<CCheckedJob> LastMemoryCheckedJob() { return lastChecked; }

void ForgetCheckedJobs() { lastChecked.reset(); }

CString MemoryShortageCause(std::int32_t planType, const CString& planName) {
  if (!lastChecked) return FormatResourceString(MessageId::MemoryAskedByPlan, planType, planName);
  return FormatResourceString(MessageId::MemoryAskedByParameter, planType, planName,
                              LoadResourceString(lastChecked->parameterId), Value(lastChecked->value),
                              Whole(lastChecked->count),
                              CString(lastChecked->items));
}
