#pragma once
// The hand-over of a written NC program to the milling simulator, Cuttora. Its executable is a setting of the
// main INI (section "Cuttora5", key "Application"; an older simulator's uninstaller in section
// "Quarrow Cuttora", key "UninstallString"); the simulator counts as running while a process runs that
// executable, and a program is handed over by starting the simulator with the file as its one argument.

#include <QString>

#include <functional>

#include "base/IniFile.h"

enum class TSimulatorHandOver { Started, NoSuchFile, NotFound, StartFailed };

struct TSimulatorResult {
  TSimulatorHandOver outcome = TSimulatorHandOver::NotFound;
  QString message;  // what to tell the user; empty when the simulator was started
  explicit operator bool() const { return outcome == TSimulatorHandOver::Started; }
};

class TSimulator {
public:
  // `mainIni` holds the simulator's settings; `ownExecutable` is this program's, never taken for the simulator.
  TSimulator(const IniFile& mainIni, QString ownExecutable);

  // The "Application" setting when it names an existing file, else the program-files folder +
  // "/Quarrow/Cuttora5/Cuttora5.exe" (whether that exists or not).
  QString GetSimulatorExePath() const;
  // From the uninstaller's command: the path after its first '"', its folder + "Pellucor.exe"; empty without one.
  QString GetOldSimulatorExePath() const;
  // The current simulator's executable when it exists, else the older one's when that exists, else empty.
  QString ExistingExecutable() const;

  // A process other than this one runs the simulator's executable.
  bool IsSimulatorRunning() const;

  // Starts the simulator with the file as its only argument, in the executable's folder.
  TSimulatorResult SendFileToSimulator(const QString& fileName) const;

  // Tests stand in for the process start: (executable, argument, working folder) -> started.
  std::function<bool(const QString&, const QString&, const QString&)> StartProcess;

private:
  const IniFile& ini_;
  QString ownExecutable_;
};

// Full paths of the executables every running process was started from, other than this process's own.
QStringList RunningExecutables();
