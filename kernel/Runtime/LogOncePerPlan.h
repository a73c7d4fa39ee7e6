#pragma once
// Warnings a plan meets over and over (once per area, once per edge) that the user cannot act on one by one:
// said once per plan with their count, not hundreds of times.

#include "Runtime/KString.h"
#include "Runtime/ThreadDatabase.h"

// `key` is the line's fixed part (what the count is of), `text` the whole line of this time; `times` counts it
// that many times. Outside a plan's run the line is said `times` times at once.
void LogOncePerPlan(int severity, const CString& key, const CString& text, int times = 1,
                    const CThreadDatabaseBase* database = GetThreadDatabase());
