#pragma once
// A failing plan packed for reproduction: the plan and what it depends on as a macro program, the model files
// its loaders read and "details.txt", zipped, handed to the configured reporter or copied into the project
// folder. Failures are silent: a report never changes how the run ends.

#include <chrono>

#include "Database/EntityKey.h"
#include "Runtime/KString.h"

class CEntityDatabase;

void WriteProblemReport(CEntityDatabase& database, CEntityKey planKey, bool systemReport, const CString& userComments);

// The executioner's switch: the kernel setting is on and no debugger is attached.
bool ProblemReportsWanted();

// The pause that keeps two reports from sharing a time stamp (1000 ms); tests shorten it.
void SetProblemReportPause(std::chrono::milliseconds pause);
