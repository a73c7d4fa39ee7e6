#include "support/BatchRuns.h"

#include <QProcess>
#include <QProcessEnvironment>

BatchResult RunBatch(const QString& project) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  program.setProcessEnvironment(environment);
  program.start(MILLROOK_PROGRAM, {project});
  BatchResult result;
  if (!program.waitForFinished(600000)) return result;
  result.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  result.output = QString::fromLocal8Bit(program.readAllStandardOutput());
  result.errors = QString::fromLocal8Bit(program.readAllStandardError());
  return result;
}
