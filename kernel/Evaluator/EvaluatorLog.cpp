/*
 * Sends each message to the calling thread's innermost live capture, or to the log file when there
 * is none.
 */
#include "Evaluator/EvaluatorLog.h"

#include "Runtime/LogFilePtr.h"

namespace {
thread_local CEvaluatorLogCapture* currentCapture = nullptr;
}

CEvaluatorLogCapture::CEvaluatorLogCapture() : previous_(currentCapture) { currentCapture = this; }

// Captures must be destroyed in reverse order of construction, or this restores the wrong one.
CEvaluatorLogCapture::~CEvaluatorLogCapture() { currentCapture = previous_; }

void LogEvaluatorMessage(int severity, const CString& text) {
  if (currentCapture) {
    currentCapture->Add(severity, text);
    return;
  }
  CLogFilePtr(severity).AppendString(text);
}
