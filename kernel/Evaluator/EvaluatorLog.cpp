#include "Evaluator/EvaluatorLog.h"

#include <iostream>

namespace {
thread_local CEvaluatorLogCapture* currentCapture = nullptr;
}

CEvaluatorLogCapture::CEvaluatorLogCapture() : previous_(currentCapture) { currentCapture = this; }

CEvaluatorLogCapture::~CEvaluatorLogCapture() { currentCapture = previous_; }

void LogEvaluatorMessage(int severity, const CString& text) {
  if (currentCapture) {
    currentCapture->Add(severity, text);
    return;
  }
  // Until the evaluators are handed a run's log, lines go to standard error with the log's prefixes.
  std::cerr << (severity >= EvaluatorLogSeverity::Error ? "error: " : "warning: ") << text << '\n';
}
