#include "compute/BatchRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "model/ProjectFile.h"
#include "support/TestFolders.h"

namespace {

// A project for the batch run, computed through the stand-in kernel; the writers are the test's.
class BatchRunning : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(library.Load(MILLROOK_STUB_KERNEL)) << library.Error().toStdString();
    qputenv("MILLROOK_STUB_RECORD", QFile::encodeName(home.Path("record.txt")));
    netUtil = std::make_unique<TNetUtil>(TProgramLocation{home.Path("bin/MillrookPRO"), home.Path("bin")});
    options = std::make_unique<TOptions>(*netUtil);
    services.WriteModel = [this](const TBatchJob&, const QString& fileName, QString&) {
      modelWrites << fileName;
      return QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", fileName);
    };
    services.WriteNativeProgram = [this](const TBatchJob& job, const QString& fileName, QString&) {
      programs << fileName;
      for (int n = 1; n <= job.Plans.Count(); ++n) movesWritten += job.Plans.ItemAt(n)->PathCount();
      return true;
    };
  }
  void TearDown() override {
    qunsetenv("MILLROOK_STUB_SCRIPT");
    qunsetenv("MILLROOK_STUB_RECORD");
  }
  void Script(const QByteArray& text) { qputenv("MILLROOK_STUB_SCRIPT", QFile::encodeName(home.Write("script.txt", text))); }
  // A project of `count` raster plans on the bundled model, saved as jobs/X.MK3 while the options name another
  // project (the batch output must not follow it).
  QString SaveProject(int count, const QString& model = MILLROOK_EXAMPLES "/stepped_block.stl") {
    options->SetLastFileUsed(model);
    options->SetLastProjectFile(home.Path("elsewhere/old.MK3"));
    TMachiningList plans;
    plans.SetCount(count);
    for (int n = 1; n <= count; ++n) plans.ItemAt(n)->MachiningParams.SetDefault();
    QDir().mkpath(home.Path("jobs"));
    const QString path = home.Path("jobs/X.MK3");
    EXPECT_TRUE(WriteProjectFile(path, *options, plans));
    return path;
  }

  TestHome home;
  TKernelLibrary library;
  std::unique_ptr<TNetUtil> netUtil;
  std::unique_ptr<TOptions> options;
  TBatchServices services;
  QStringList modelWrites, programs;
  int movesWritten = 0;
};

TEST_F(BatchRunning, TheProjectsPlansAreComputedAndWrittenBesideIt) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  const QString project = SaveProject(2);
  TBatchRun run(library.Entry(), *options, services);
  EXPECT_EQ(run.Run(project), 0) << run.Messages.join(" | ").toStdString();
  EXPECT_EQ(programs, QStringList{home.Path("jobs/X.fnc")});
  EXPECT_EQ(movesWritten, 6);  // each plan: its tool selection and two points
  EXPECT_EQ(run.Plans.ItemAt(1)->Move(0).CNCMovetype, TCNCMoveType::cncSelectTool);
  EXPECT_EQ(run.Progress.size(), 3);  // a line per plan and the program written
  EXPECT_EQ(modelWrites.size(), 1);  // the model is written once for all plans
  EXPECT_EQ(run.Plans.ItemAt(2)->Status, TStatus::stEnabled);
  EXPECT_TRUE(run.Messages.isEmpty());
}

TEST_F(BatchRunning, AnyFailureSaysWhyAndEndsNonzero) {
  const struct {
    const char* name;
    const char* script;
    int plans;
    bool modelPresent;
    const char* message;
  } cases[] = {
      {"kernel failure", "status 5124 101\nstatus 0 104\n", 1, true, "Machining plan 1 (Default machining cycle) could not be computed"},
      {"kernel plan named", "status 5124 101\nstatus 0 104\n", 1, true, "The kernel's plan 5124 Raster Passes Plan failed"},
      {"no toolpath end", "point 1 1 1 1\n", 1, true, "could not be computed"},
      {"missing model", "end\n", 1, false, "The project's model"},
      {"no plans", "end\n", 0, true, "holds no machining plans"},
  };
  for (const auto& c : cases) {
    Script(c.script);
    programs.clear();
    const QString project = SaveProject(c.plans, c.modelPresent ? QString(MILLROOK_EXAMPLES "/stepped_block.stl")
                                                                : home.Path("gone.stl"));
    TBatchRun run(library.Entry(), *options, services);
    EXPECT_EQ(run.Run(project), 1) << c.name;
    EXPECT_TRUE(programs.isEmpty()) << c.name;
    EXPECT_TRUE(run.Messages.join('\n').contains(c.message)) << c.name << ": " << run.Messages.join(" | ").toStdString();
  }
  TBatchRun missing(library.Entry(), *options, services);
  EXPECT_EQ(missing.Run(home.Path("none.MK3")), 1);
  EXPECT_TRUE(missing.Messages.front().contains("does not exist"));
}

TEST_F(BatchRunning, TheNativeProgramComesFromTheNcWriter) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  const QString project = SaveProject(1);
  TBatchServices real = TBatchServices::Default();
  real.WriteModel = services.WriteModel;
  TBatchRun run(library.Entry(), *options, real);
  ASSERT_EQ(run.Run(project), 0) << run.Messages.join(" | ").toStdString();
  const QByteArray program = ReadBytes(home.Path("jobs/X.fnc"));
  EXPECT_TRUE(program.contains("G21\r\n")) << program.toStdString();
  EXPECT_TRUE(program.contains("(Original file: " MILLROOK_EXAMPLES "/stepped_block.stl")) << program.toStdString();

  // A program that cannot be written is a failure that names it.
  QFile::remove(home.Path("jobs/X.fnc"));
  QDir().mkpath(home.Path("jobs/X.fnc"));
  TBatchRun refused(library.Entry(), *options, real);
  EXPECT_EQ(refused.Run(project), 1);
  EXPECT_TRUE(refused.Messages.back().startsWith("The program " + home.Path("jobs/X.fnc") + " was not written: "));
}

TEST(BatchProgram, NamesAndProjectsOnTheCommandLine) {
  EXPECT_EQ(BatchProgramFileName("/jobs/part.v2.MK3"), "/jobs/part.v2.fnc");
  EXPECT_TRUE(IsBatchProject("part.mk3"));
  EXPECT_TRUE(IsBatchProject("/a/b/PART.MK3"));
  EXPECT_FALSE(IsBatchProject("part.stl"));
  EXPECT_FALSE(IsBatchProject("MK3"));
}

// The program itself, started on a project whose model is gone: it says why and ends with 1, without a window.
TEST(BatchProgram, TheProgramEndsNonzeroOnAProjectWithAMissingModel) {
  TestHome home;
  TNetUtil netUtil(TProgramLocation{home.Path("bin/MillrookPRO"), home.Path("bin")});
  TOptions options(netUtil);
  options.SetLastFileUsed(home.Path("gone.stl"));
  TMachiningList plans;
  plans.SetCount(1);
  ASSERT_TRUE(WriteProjectFile(home.Path("X.MK3"), options, plans));
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.start(MILLROOK_PROGRAM, {home.Path("X.MK3")});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_TRUE(program.readAllStandardError().contains("The project's model " + QFile::encodeName(home.Path("gone.stl"))));
  EXPECT_FALSE(QFile::exists(home.Path("X.fnc")));
}

}  // namespace
