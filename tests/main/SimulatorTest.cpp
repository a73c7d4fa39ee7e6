/*
 * Checks how the simulator program is found, recognised as running and handed an NC file. Ini
 * settings lead to the candidates: the older simulator serves when there is no current one, and a
 * path is used only when its file exists. The tests put small executables in their own folder and
 * either start them for real or replace StartProcess to count or refuse starts.
 */
#include "nc/Simulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "support/TestFolders.h"

namespace {

class SimulatorHandOver : public ::testing::Test {
protected:
  // An executable at `name` in the test's folder: a shell script writing its arguments, one a line, to args.txt.
  QString MakeExecutable(const QString& name) {
    const QString path = home.Write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
  }
  TestHome home;
  IniFile ini;
};

TEST_F(SimulatorHandOver, TheApplicationSettingNamesTheExecutableWhenItExists) {
  const QString program = MakeExecutable("sim/Cuttora5.exe");
  ini.WriteString("Cuttora5", "Application", program);
  TSimulator simulator(ini, {});
  EXPECT_EQ(simulator.GetSimulatorExePath(), program);
  EXPECT_EQ(simulator.ExistingExecutable(), program);
  // A setting naming no file falls back to the program-files place, which need not exist.
  ini.WriteString("Cuttora5", "Application", home.Path("gone/Cuttora5.exe"));
  // The same object follows the changed setting, so the path is looked up in the ini at the call,
  // not fixed at construction.
  EXPECT_EQ(simulator.GetSimulatorExePath(), "/opt/Quarrow/Cuttora5/Cuttora5.exe");
  EXPECT_EQ(simulator.ExistingExecutable(), QString());
}

TEST_F(SimulatorHandOver, TheOlderSimulatorLiesBesideItsUninstaller) {
  // A quoted path ends at its closing quote, which drops arguments such as --quiet; either kind of
  // slash ends the folder, and a bare name has no folder to keep.
  const struct {
    const char* uninstall;
    const char* executable;
  } cases[] = {
      {"\"C:\\Old Sim\\unins000.exe\"", "C:\\Old Sim\\Pellucor.exe"},
      {"\"/opt/old sim/uninstall\" --quiet", "/opt/old sim/Pellucor.exe"},
      {"/opt/old/uninstall", "/opt/old/Pellucor.exe"},
      {"uninstall", "Pellucor.exe"},
      {"", ""},
  };
  for (const auto& c : cases) {
    ini.WriteString("Quarrow Cuttora", "UninstallString", c.uninstall);
    EXPECT_EQ(TSimulator(ini, {}).GetOldSimulatorExePath(), QString(c.executable)) << c.uninstall;
  }
  // With no current simulator, the older one is used when it exists.
  const QString old = MakeExecutable("old/Pellucor.exe");
  // Only Pellucor.exe is created: the uninstaller itself need not exist.
  ini.WriteString("Quarrow Cuttora", "UninstallString", "\"" + home.Path("old/unins000.exe") + "\"");
  EXPECT_EQ(TSimulator(ini, {}).ExistingExecutable(), old);
}

TEST_F(SimulatorHandOver, RunningMeansAProcessOfThatExecutable) {
  const QString sleeper = home.Path("sim/Cuttora5.exe");
  QDir().mkpath(home.Path("sim"));
  // A real binary is needed here, since a script would show up as a process of its shell.
  ASSERT_TRUE(QFile::copy("/bin/sleep", sleeper));
  ini.WriteString("Cuttora5", "Application", sleeper);
  TSimulator simulator(ini, {});
  EXPECT_FALSE(simulator.IsSimulatorRunning());
  QProcess process;
  process.start(sleeper, {"30"});
  ASSERT_TRUE(process.waitForStarted());
  bool seen = false;
  for (int i = 0; i < 100 && !seen; ++i, QThread::msleep(10)) seen = simulator.IsSimulatorRunning();
  EXPECT_TRUE(seen);
  // The same executable as this program's own is never the simulator.
  EXPECT_FALSE(TSimulator(ini, sleeper).IsSimulatorRunning());
  process.kill();
  // Waiting reaps the killed process, which could otherwise still be listed at the check below.
  process.waitForFinished();
  EXPECT_FALSE(simulator.IsSimulatorRunning());
}

TEST_F(SimulatorHandOver, TheSimulatorStartsWithTheFileAsItsOneArgument) {
  const QString program = MakeExecutable("sim dir/Cuttora5.exe");
  const QString nc = home.Write("out \"x\"/part one.fnc", "G0 X0\r\n");
  ini.WriteString("Cuttora5", "Application", program);
  TSimulator simulator(ini, {});
  ASSERT_TRUE(simulator.SendFileToSimulator(nc));
  QByteArray args;
  // The started program runs on its own, so its file may still be absent or half written; the
  // closing newline marks it complete. The wait gives up after 500 * 10 ms = 5 s.
  for (int i = 0; i < 500 && !args.endsWith('\n'); ++i, QThread::msleep(10)) args = ReadBytes(home.Path("sim dir/args.txt"));
  EXPECT_EQ(args, QFile::encodeName(nc) + "\n");
}

TEST_F(SimulatorHandOver, FailuresSayWhyAndStartNothing) {
  int starts = 0;
  // The comma counts the call and then returns true, so an unwanted start would pass as successful
  // but still show in the count.
  const auto counting = [&](const QString&, const QString&, const QString&) { return ++starts, true; };
  const QString nc = home.Write("part.fnc", "G0 X0\r\n");
  TSimulator none(ini, {});
  none.StartProcess = counting;
  const TSimulatorResult notFound = none.SendFileToSimulator(nc);
  EXPECT_EQ(notFound.outcome, TSimulatorHandOver::NotFound);
  EXPECT_EQ(notFound.message, "Could not find Cuttora application");

  ini.WriteString("Cuttora5", "Application", MakeExecutable("Cuttora5.exe"));
  TSimulator simulator(ini, {});
  simulator.StartProcess = counting;
  // The executable exists here, so it is the missing NC file that stops the hand-over.
  EXPECT_EQ(simulator.SendFileToSimulator(home.Path("missing.fnc")).outcome, TSimulatorHandOver::NoSuchFile);
  EXPECT_EQ(starts, 0);
  simulator.StartProcess = [](const QString&, const QString&, const QString&) { return false; };
  const TSimulatorResult refused = simulator.SendFileToSimulator(nc);
  EXPECT_EQ(refused.outcome, TSimulatorHandOver::StartFailed);
  EXPECT_FALSE(refused.message.isEmpty());
}

}  // namespace
