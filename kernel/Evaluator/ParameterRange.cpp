/*
 * Moves range ends onto the knot range and refuses empty ranges by throwing. The corrections let a
 * not-a-number through, because it fails their comparisons; the checks then catch it.
 */
#include "Evaluator/ParameterRange.h"

#include "Evaluator/EvaluatorLog.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace {
constexpr const char* kSurfaceSource = "Evaluator\\evaSurface";
// Range ends this close to the knot range are corrected silently: float noise of the writing system.
constexpr double kRangeTolerance = 1.1920928955078125e-06;
}

void CheckSurfaceURange(const CInterval& u) {
  // Written as a negated "less than" so that a not-a-number bound, for which every comparison is
  // false, also throws.
  if (!(u.lo < u.hi)) ThrowAtSourceLocation(kSurfaceSource, 305, MessageId::BadInputData);
}

void CheckSurfaceVRange(const CInterval& v) {
  if (!(v.lo < v.hi)) ThrowAtSourceLocation(kSurfaceSource, 320, MessageId::BadInputData);
}

double CorrectRangeStart(double t, double first, int record, int message) {
  if (first > t) {
    // With first = 0, a start of -0.0000005 moves silently, while -0.1 also logs a warning.
    if (first - t > kRangeTolerance)
      LogEvaluatorMessage(EvaluatorLogSeverity::Warning, FormatResourceString(message, record, t, first));
    return first;
  }
  return t;
}

double CorrectRangeEnd(double t, double last, int record, int message) {
  if (t > last) {
    if (t - last > kRangeTolerance)
      LogEvaluatorMessage(EvaluatorLogSeverity::Warning, FormatResourceString(message, record, t, last));
    return last;
  }
  return t;
}
