#pragma once
// Where the evaluators' warnings and errors about the geometry they were given go: the calling thread's
// kernel log, or a capture installed on the thread (used by checks that look at what a reader would see).

#include <utility>
#include <vector>

#include "Runtime/KString.h"

namespace EvaluatorLogSeverity {
constexpr int Warning = 2;
constexpr int Error = 3;
}  // namespace EvaluatorLogSeverity

void LogEvaluatorMessage(int severity, const CString& text);

// While alive, takes every evaluator log line of the constructing thread. Captures nest.
class CEvaluatorLogCapture {
public:
  CEvaluatorLogCapture();
  ~CEvaluatorLogCapture();
  CEvaluatorLogCapture(const CEvaluatorLogCapture&) = delete;
  CEvaluatorLogCapture& operator=(const CEvaluatorLogCapture&) = delete;

  const std::vector<std::pair<int, CString>>& Lines() const { return lines_; }
  void Add(int severity, const CString& text) { lines_.emplace_back(severity, text); }

private:
  CEvaluatorLogCapture* previous_;
  std::vector<std::pair<int, CString>> lines_;
};
