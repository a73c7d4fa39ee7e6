#include "compute/KernelLibrary.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "compute/KernelRun.h"
#include "compute/MacroWriter.h"
#include "support/TestFolders.h"

namespace {

// Collects a run's events as text, one line each.
class Transcript : public TKernelEventSink {
public:
  void KernelStatus(int status, int value) override { lines << QStringLiteral("100 %1 %2").arg(value).arg(status); }
  void KernelProgress(int percent) override { lines << QStringLiteral("200 %1").arg(percent); }
  void KernelLine(int kind, const TKernelPoint& p) override {
    lines << QStringLiteral("400 %1 %2 %3 %4").arg(p.X).arg(p.Y).arg(p.Z).arg(kind);
  }
  void KernelArc(int kind, const TKernelPoint&, const TKernelPoint&, const TKernelPoint&, const TKernelPoint&) override {
    lines << QStringLiteral("500 %1").arg(kind);
  }
  void KernelToolpathEnd() override { lines << "700"; }
  QStringList lines;
};

TEST(KernelLibrary, MissingLibrariesAndExportsAreClearErrors) {
  TKernelLibrary library;
  EXPECT_FALSE(library.Load("/nonexistent/libkernel.so"));
  EXPECT_TRUE(library.Error().startsWith("The kernel library could not be loaded: "));
  EXPECT_FALSE(library.Load(QStringLiteral(MILLROOK_PROGRAM)));  // an executable is no library
  EXPECT_FALSE(library.IsLoaded());
  ASSERT_TRUE(library.Load(MILLROOK_REAL_KERNEL));
  EXPECT_TRUE(library.IsLoaded());
}

TEST(KernelLibrary, TheProgramEndsItsStartWithoutTheKernelBesideIt) {
  TestHome home;
  const QString copy = home.Path("MillrookPRO");
  ASSERT_TRUE(QFile::copy(MILLROOK_PROGRAM, copy));
  QFile::setPermissions(copy, QFile::permissions(MILLROOK_PROGRAM));
  QProcess program;
  program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  program.start(copy, {});
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_TRUE(program.readAllStandardError().contains("The kernel library could not be loaded"));
  // A library without `entry` is refused as well.
  ASSERT_TRUE(QFile::copy(MILLROOK_PROGRAM, home.Path("libkernel.so")));
  program.start(copy, {});
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitCode(), 1);
}

// The bundled model's bounding-box macro, written by the program's macro writer into a folder whose name holds
// a backslash and a double quote, through the real kernel: the loader must find the model.
TEST(RealKernel, APathWithBackslashAndQuoteReachesTheLoader) {
  TestHome home;
  const QString folder = home.Path("odd \\ \"name\"/");
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", folder + "temp.stl"));
  TMachiningParams plan;
  plan.SetDefault();
  plan.BoundsMax = {100, 60, 0};
  TMacroWriter writer([] { return QDate(2026, 12, 15); });
  writer.WriteMacroHeader();
  writer.WritePreparationPlans(folder + "temp.stl", plan);
  writer.WriteMacroReturn(3);
  ASSERT_TRUE(writer.SaveMacroFile(folder + "temp_BoundingBox.mco"));
  TKernelLibrary library;
  ASSERT_TRUE(library.Load(MILLROOK_REAL_KERNEL));
  TKernelRun run(library.Entry());
  Transcript transcript;
  run.Run(folder + "temp_BoundingBox.mco", transcript);
  for (const QString& line : transcript.lines) EXPECT_FALSE(line.startsWith("100 ")) << line.toStdString();
}

TEST(RealKernel, AMissingMacroIsReportedAsNotRun) {
  TKernelLibrary library;
  ASSERT_TRUE(library.Load(MILLROOK_REAL_KERNEL));
  TKernelRun run(library.Entry());
  Transcript transcript;
  run.Run("/nonexistent/temp_Raster.mco", transcript);
  EXPECT_EQ(transcript.lines, QStringList{"100 0 102"});
}

}  // namespace
