#pragma once
// The batch run of a saved project as a user starts it on a machine without a display: the program
// MillrookPRO with the project as its only argument.

#include <QString>

struct BatchResult {
  int exitCode = -1;  // -1: it crashed or did not end within ten minutes
  QString output, errors;
};

BatchResult RunBatch(const QString& project);
