/*
 * Passes the line to the sink's tally if a receiver is attached; otherwise the occurrence is not
 * even counted.
 */
#include "Runtime/LogOncePerPlan.h"

#include "Runtime/LogSink.h"

void LogOncePerPlan(int severity, const CString& key, const CString& text, int times,
                    const CThreadDatabaseBase* database) {
  CLogSink* sink = database ? database->GetLogSink() : nullptr;
  if (sink && sink->HasReceiver()) sink->Tally(severity, key, text, times);
}
