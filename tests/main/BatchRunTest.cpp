#include "compute/BatchRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "compute/PlanBoxes.h"
#include "model/ProjectFile.h"
#include "support/TestFolders.h"
#include "tests/support/FifoReader.h"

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
    // The bundled project's billet, which the model fits.
    options->BilletSizeX = 110;
    options->BilletSizeY = 70;
    options->BilletSizeZ = 55;
    options->SetLastProjectFile(home.Path("elsewhere/old.MK3"));
    options->NativeOutput = true;
    TMachiningList plans;
    plans.SetCount(count);
    for (int n = 1; n <= count; ++n) plans.ItemAt(n)->MachiningParams.SetDefault();
    QDir().mkpath(home.Path("jobs"));
    const QString path = home.Path("jobs/X.MK3");
    EXPECT_TRUE(WriteProjectFile(path, *options, plans));
    return path;
  }
  // A project of one plan, edited as a user's text editor would: `text` put in after `after`.
  QString SaveProjectInserting(const QByteArray& after, const QByteArray& text) {
    const QString project = SaveProject(1);
    QByteArray bytes = ReadBytes(project);
    const qsizetype at = bytes.indexOf(after);
    EXPECT_GE(at, 0) << after.toStdString();
    bytes.insert(at + after.size(), text);
    home.Write("jobs/X.MK3", bytes);
    return project;
  }
  // The program's own services, but for the fixture's model writer.
  TBatchServices RealServices() const {
    TBatchServices real = TBatchServices::Default();
    real.WriteModel = services.WriteModel;
    return real;
  }
  // The shipped post definitions beside the program.
  void InstallShippedPosts() {
    QDir().mkpath(home.Path("bin"));
    for (const QString& post : QDir(MILLROOK_POSTS).entryList({"*.ppl"}))
      ASSERT_TRUE(QFile::copy(MILLROOK_POSTS "/" + post, home.Path("bin/" + post)));
  }
  // A project whose program goes through its post only.
  QString SavePostedProject() {
    const QString project = SaveProject(1);
    IniFile ini(project);
    ini.WriteBool("FILES", "NATIVEOUTPUT", false);
    EXPECT_TRUE(ini.UpdateFile());
    return project;
  }

  // A one-plan project changed by `edit`, run in batch with the test's writers: its exit code and its messages.
  struct EditedRun {
    int exitCode;
    std::string messages;
  };
  EditedRun RunEdited(const std::function<void(IniFile&)>& edit) {
    programs.clear();
    QFile::remove(home.Path("record.txt"));
    const QString project = SaveProject(1);
    IniFile ini(project);
    edit(ini);
    EXPECT_TRUE(ini.UpdateFile());
    TBatchRun run(library.Entry(), *options, services);
    const int exitCode = run.Run(project);
    return {exitCode, run.Messages.join(" | ").toStdString()};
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
  // Each plan: its tool selection, its two points, and the rapid to the clearance above the billet before the
  // first point, 3 above its top: the rest of the way there is fed.
  EXPECT_EQ(movesWritten, 8);
  EXPECT_EQ(run.Plans.ItemAt(1)->Move(0).CNCMovetype, TCNCMoveType::cncSelectTool);
  EXPECT_EQ(run.Progress.size(), 3);  // a line per plan and the program written
  EXPECT_EQ(modelWrites.size(), 1);  // the model is written once for all plans
  EXPECT_EQ(run.Plans.ItemAt(2)->Status, TStatus::stEnabled);
  EXPECT_TRUE(run.Messages.isEmpty());
}

// Once the kernel has its model file, the run keeps of the placed model only the placement that its plans' boxes
// come from: the loaded and display meshes and the model grid, each as large as the model, stayed the whole run.
TEST_F(BatchRunning, OnceTheModelIsWrittenTheRunKeepsOnlyItsPlacement) {
  Script("point 1 2 3 0\nend\n");
  const QString project = SaveProject(2);
  TBatchServices real = TBatchServices::Default();
  const TBatchRun* running = nullptr;
  int heldTriangles = -1, heldGridColumns = -1;
  double placedSizeX = 0;
  real.WriteNativeProgram = [&](const TBatchJob&, const QString&, QString&) {
    heldTriangles = running->Placed.Loaded.TriangleCount() + running->Placed.Display.TriangleCount();
    heldGridColumns = running->Placed.Grid.CountX();
    placedSizeX = running->Placed.Placement.CutModelSizeX;
    return true;
  };
  TBatchRun run(library.Entry(), *options, real);
  running = &run;
  ASSERT_EQ(run.Run(project), 0) << run.Messages.join(" | ").toStdString();
  EXPECT_EQ(heldTriangles, 0);
  EXPECT_EQ(heldGridColumns, 0);
  // The placement stays, and both plans were machined on the box their rule gives on it.
  EXPECT_GT(placedSizeX, 0);
  const std::optional<TPlanBox> box = PlanRuleBox(run.Placed.Placement, *run.Plans.ItemAt(2));
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(run.Plans.ItemAt(2)->MachiningParams.BoundsMax.X, box->Max.X);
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
  TBatchServices real = RealServices();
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

// A project last written through a post is written through it again, named with the post's extension; a post
// list that has changed since still finds the post by its name, one written before posts were kept by name keeps
// its post by number, and a car writes both its sides.
TEST_F(BatchRunning, ThePostedProgramComesThroughTheProjectsPost) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  InstallShippedPosts();
  TBatchServices real = RealServices();
  const struct {
    const char* name;
    int index;
    const char* postName;
    bool car;
    QStringList files;
    const char* mark;  // a line of that post's program
  } cases[] = {
      {"by index", 1, "", false, {"X.ngc"}, "G17 G40 G49 G80 G90 G94 G91.1\r\n"},
      {"by name", 0, "GRBL - GRBL 1.1 routers and mills, metric", false, {"X.nc"}, "G17 G90 G94\r\n"},
      {"car", 2, "", true, {"X.fnc", "X_LHS.fnc"}, "[BILLET"},
  };
  for (const auto& c : cases) {
    options->LastPostIndex = c.index;
    options->LastPostName = QString::fromUtf8(c.postName);
    options->LastFileWasTorvex = c.car;
    const QString project = SaveProject(1);
    {
      IniFile ini(project);
      ini.WriteBool("FILES", "NATIVEOUTPUT", false);
      if (!*c.postName) ini.DeleteKey("FILES", "LASTPOSTNAME");
      ASSERT_TRUE(ini.UpdateFile());
    }
    TBatchRun run(library.Entry(), *options, real);
    ASSERT_EQ(run.Run(project), 0) << c.name << ": " << run.Messages.join(" | ").toStdString();
    QStringList written;
    for (const QString& file : c.files) written << "Written " + home.Path("jobs/" + file);
    EXPECT_EQ(run.Progress.mid(1), written) << c.name;
    const QByteArray program = ReadBytes(home.Path("jobs/" + c.files.front()));
    EXPECT_TRUE(program.contains(c.mark)) << c.name << ": " << program.toStdString();
  }
}

// A project that names no post, never written through one or edited by hand, is refused where the window would
// ask which control it is for: the first post of the list is no choice of the user's, and nothing is written.
TEST_F(BatchRunning, AProjectThatNamesNoPostIsRefused) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  InstallShippedPosts();
  TBatchServices real = RealServices();
  const struct {
    const char* name;
    bool keepIndex, keepName;
  } cases[] = {
      {"saved with no post chosen", true, true}, {"no post keys", false, false}, {"an empty name only", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    options->LastPostIndex = 0;
    options->LastPostName.clear();
    const QString project = SavePostedProject();
    IniFile ini(project);
    if (!c.keepIndex) ini.DeleteKey("FILES", "LASTPOSTINDEX");
    if (!c.keepName) ini.DeleteKey("FILES", "LASTPOSTNAME");
    ASSERT_TRUE(ini.UpdateFile());
    TBatchRun run(library.Entry(), *options, real);
    EXPECT_EQ(run.Run(project), 1);
    EXPECT_EQ(run.Messages, QStringList{QStringLiteral("The project %1 names no post processor: open it in the window "
                                                       "and choose the post processor of your control")
                                            .arg(project)});
    EXPECT_EQ(QDir(home.Path("jobs")).entryList({"X.*"}, QDir::Files), QStringList{"X.MK3"});
  }
}

// A post the project names that is not installed (by its name, or by a number past the list) is never stood in
// for by another: nothing is written and the reason names it.
TEST_F(BatchRunning, AProjectsPostThatIsNotInstalledIsARefusal) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  QDir().mkpath(home.Path("bin"));
  ASSERT_TRUE(QFile::copy(MILLROOK_POSTS "/GRBL.ppl", home.Path("bin/GRBL.ppl")));
  TBatchServices real = RealServices();
  const struct {
    int index;
    const char* name;
    const char* named;
  } cases[] = {{0, "Fanuc - 0i", "\"Fanuc - 0i\""}, {4, "", "4"}};
  for (const auto& c : cases) {
    options->LastPostIndex = c.index;
    options->LastPostName = QString::fromUtf8(c.name);
    const QString project = SaveProject(1);
    IniFile ini(project);
    ini.WriteBool("FILES", "NATIVEOUTPUT", false);
    ASSERT_TRUE(ini.UpdateFile());
    TBatchRun run(library.Entry(), *options, real);
    EXPECT_EQ(run.Run(project), 1) << c.named;
    EXPECT_TRUE(run.Messages.join('\n').startsWith(QStringLiteral("The project's post processor %1 is not installed in ")
                                                       .arg(QString::fromUtf8(c.named))))
        << run.Messages.join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(home.Path("jobs/X.nc"))) << c.named;
  }
}

// A user's own post in the common posts folder is listed with its file name in capitals: a project that names it
// as the file is spelt, "Mine - ..." for Mine.ppl, is written through it, as is one that names it as listed.
TEST_F(BatchRunning, AProjectNamesAUsersPostAsItsFileIsSpelt) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  QDir().mkpath(home.DataQuarrow() + "Posts");
  ASSERT_TRUE(QFile::copy(MILLROOK_POSTS "/LinuxCNC.ppl", home.DataQuarrow() + "Posts/Mine.ppl"));
  TBatchServices real = RealServices();
  for (const char* name : {"Mine - RS274/NGC controls, metric", "MINE - RS274/NGC controls, metric"}) {
    SCOPED_TRACE(name);
    QFile::remove(home.Path("jobs/X.ngc"));
    options->LastPostName = QString::fromUtf8(name);
    const QString project = SavePostedProject();
    TBatchRun run(library.Entry(), *options, real);
    EXPECT_EQ(run.Run(project), 0) << run.Messages.join(" | ").toStdString();
    EXPECT_TRUE(ReadBytes(home.Path("jobs/X.ngc")).contains("G17 G40 G49 G80 G90 G94 G91.1\r\n"));
  }
}

// A post the project names whose definition is too large to read is refused with that reason, where it was
// said only not to be installed.
TEST_F(BatchRunning, AProjectsPostTooLargeToReadSaysSo) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  QDir().mkpath(home.Path("bin"));
  QByteArray definition = ReadBytes(MILLROOK_POSTS "/GRBL.ppl");
  definition.prepend(";" + QByteArray(1 << 20, 'x') + "\n");
  const QString big = home.Write("bin/GRBL.ppl", definition);
  TBatchServices real = RealServices();
  options->LastPostIndex = 0;
  options->LastPostName = QStringLiteral("GRBL - GRBL 1.1 routers and mills, metric");
  const QString project = SavePostedProject();
  TBatchRun run(library.Entry(), *options, real);
  EXPECT_EQ(run.Run(project), 1);
  const QString said = run.Messages.join('\n');
  EXPECT_TRUE(said.contains(QStringLiteral("The post processor file %1 cannot be used: it is %2 bytes long, more than "
                                           "the 1048576 a definition may be.")
                                .arg(big, QString::number(definition.size()))))
      << said.toStdString();
  EXPECT_FALSE(QFile::exists(home.Path("jobs/X.nc")));
}

// Without the post the project names, the batch run writes nothing and says why.
TEST_F(BatchRunning, NoPostNoProgram) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  TBatchServices real = RealServices();
  const QString project = SavePostedProject();
  TBatchRun run(library.Entry(), *options, real);
  EXPECT_EQ(run.Run(project), 1);
  EXPECT_TRUE(run.Messages.join('\n').contains("There are no post processor files located in")) << run.Messages.join(" | ").toStdString();
  EXPECT_TRUE(QDir(home.Path("jobs")).entryList({"X.*"}).filter(QRegularExpression("\\.(ngc|nc|fnc)$")).isEmpty());
}

// A plan whose tool the tool table lacks would be cut with another tool's shape: refused, naming both.
TEST_F(BatchRunning, APlanWhoseToolIsNotInTheTableIsRefused) {
  Script("point 1 2 3 0\nend\n");
  const QString project = SaveProject(1);
  IniFile ini(project);
  ini.WriteInteger("Params_1", "ToolNum", 7);
  ASSERT_TRUE(ini.UpdateFile());
  TBatchRun run(library.Entry(), *options, services);
  EXPECT_EQ(run.Run(project), 1);
  EXPECT_TRUE(programs.isEmpty());
  EXPECT_TRUE(run.Messages.join('\n').contains("Machining plan 1 (Default machining cycle) uses tool 7, but the tool table"))
      << run.Messages.join(" | ").toStdString();
}

// The kernel knows the model, not the billet: it cuts a plan's box down to its floor wherever the model lets it,
// so a box below the billet's bottom was machined into what holds the billet. Such a plan is refused with both
// heights before the kernel is asked; a floor at the bottom itself, or above it, is cut.
TEST_F(BatchRunning, ABoxBelowTheBilletsBottomIsRefused) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  const struct {
    double minZ;
    const char* refusal;
  } cases[] = {
      {-70, "Machining plan 1 (Default machining cycle) reaches down to Z -70, below the billet's bottom at Z -55: it "
            "would cut into what holds the billet"},
      {-55.5, "Machining plan 1 (Default machining cycle) reaches down to Z -55.5, below the billet's bottom at Z -55: "
              "it would cut into what holds the billet"},
      {-55, nullptr},
      {-20, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minZ);
    const EditedRun run = RunEdited([&](IniFile& ini) {
      ini.WriteInteger("Params_1", "BoundaryStyle", 2);
      ini.WriteFloat("Params_1", "MaxX", 110);
      ini.WriteFloat("Params_1", "MaxY", 70);
      ini.WriteFloat("Params_1", "MinZ", c.minZ);
    });
    EXPECT_EQ(run.exitCode, c.refusal ? 1 : 0);
    EXPECT_EQ(run.messages, c.refusal ? c.refusal : "");
    EXPECT_EQ(QFile::exists(home.Path("record.txt")), !c.refusal);  // a refused plan never reaches the kernel
    EXPECT_EQ(programs.size(), c.refusal ? 0 : 1);
  }
}

// A box reaching far past the billet's sides is cut, in air past where the clamps hold the billet: the program
// is written and the user is told. Up to the tool's diameter past a side (6 mm for the default ball) is the room
// a tool needs to finish the billet's edge, and no warning.
TEST_F(BatchRunning, ABoxFarPastTheBilletsSidesIsCutWithAWarning) {
  Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
  const struct {
    double minX, maxX, minY, maxY;
    const char* warning;
  } cases[] = {
      {-40, 150, 0, 70, "Machining plan 1 (Default machining cycle) machines X -40 .. 150, Y 0 .. 70, more than its "
                        "tool's diameter (6 mm) past the sides of the billet (X 0 .. 110, Y 0 .. 70): it cuts in air, "
                        "where the clamps may be"},
      {0, 110, 0, 77, "Machining plan 1 (Default machining cycle) machines X 0 .. 110, Y 0 .. 77, more than its "
                      "tool's diameter (6 mm) past the sides of the billet (X 0 .. 110, Y 0 .. 70): it cuts in air, "
                      "where the clamps may be"},
      {-6, 116, -6, 76, nullptr},
      {0, 110, 0, 70, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minX);
    const EditedRun run = RunEdited([&](IniFile& ini) {
      ini.WriteInteger("Params_1", "BoundaryStyle", 2);
      const std::pair<const char*, double> box[] = {
          {"MinX", c.minX}, {"MaxX", c.maxX}, {"MinY", c.minY}, {"MaxY", c.maxY}};
      for (const auto& [key, value] : box) ini.WriteFloat("Params_1", key, value);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.messages, c.warning ? c.warning : "");
    EXPECT_EQ(programs.size(), 1);
  }
}

// The kernel is given a flute length and a body long enough for any cut, and a ball or flat tip: a plan its tool
// cannot cut as asked is cut and written, and the user is told why it may not come out as computed. A step-down
// longer than the flutes (in the plans that step down), a cut deeper below the billet's top than the tool is long,
// or a tool of a shape the plans cut as a flat end mill of its diameter. Up to the flute length, down to the
// tool's length, and flat, ball and undefined tools are cut with no warning.
TEST_F(BatchRunning, APlanItsToolCannotCutAsAskedIsCutWithAWarning) {
  const struct {
    const char* name;
    TMachiningType type;
    double stepDown, deepest;  // the plan's step-down, and the depth its one cut reaches, above the cut plane
    TCutterTypes tool;
    double length, fluteLength;
    const char* warning;
  } cases[] = {
      {"step-down past the flutes", TMachiningType::mtAreaClear, 12, 5, TCutterTypes::ctSlotMill, 50, 8,
       "Machining plan 1 (Default machining cycle) steps down 12 mm, more than the 8 mm flute length of tool 1: its "
       "flutes cannot take that depth in one cut"},
      {"waterline step-down past the flutes", TMachiningType::mtWaterLine, 9, 5, TCutterTypes::ctBallNose, 50, 8,
       "Machining plan 1 (Default machining cycle) steps down 9 mm, more than the 8 mm flute length of tool 1: its "
       "flutes cannot take that depth in one cut"},
      {"step-down of the flute length", TMachiningType::mtAreaClear, 8, 5, TCutterTypes::ctSlotMill, 50, 8, nullptr},
      {"raster passes take no step-down", TMachiningType::mtRaster, 12, 5, TCutterTypes::ctBallNose, 50, 8, nullptr},
      {"cut deeper than the tool", TMachiningType::mtRaster, 5, 26, TCutterTypes::ctBallNose, 20, 8,
       "Machining plan 1 (Default machining cycle) cuts 26 mm below the billet's top, deeper than tool 1 is long "
       "(20 mm): what holds the tool would reach the stock"},
      {"cut as deep as the tool", TMachiningType::mtRaster, 5, 20, TCutterTypes::ctBallNose, 20, 8, nullptr},
      {"V cutter", TMachiningType::mtRaster, 5, 5, TCutterTypes::ctTapered, 50, 40,
       "Machining plan 1 (Default machining cycle) uses tool 1, of type VCutter: the plans cut it as a flat end mill "
       "of 6 mm, not by its own shape"},
      {"drill", TMachiningType::mtRaster, 5, 5, TCutterTypes::ctDrill, 50, 40,
       "Machining plan 1 (Default machining cycle) uses tool 1, of type Drill: the plans cut it as a flat end mill of "
       "6 mm, not by its own shape"},
      {"engraving tool", TMachiningType::mtRaster, 5, 5, TCutterTypes::ctEngrave, 50, 40,
       "Machining plan 1 (Default machining cycle) uses tool 1, of type Engraving: the plans cut it as a flat end mill of "
       "6 mm, not by its own shape"},
      {"slot mill", TMachiningType::mtRaster, 5, 5, TCutterTypes::ctSlotMill, 50, 40, nullptr},
      {"end mill", TMachiningType::mtRaster, 5, 5, TCutterTypes::ctEndMill, 50, 40, nullptr},
      {"undefined", TMachiningType::mtRaster, 5, 5, TCutterTypes::ctUnknown, 50, 40, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script(QStringLiteral("point 1 2 3 0\npoint 4 5 %1 1\nend\n").arg(-c.deepest).toUtf8());
    const EditedRun run = RunEdited([&](IniFile& ini) {
      ini.WriteInteger("MachiningList", "Type_1", static_cast<int>(c.type));
      ini.WriteFloat("Params_1", "StepDown", c.stepDown);
      TToolOffsets tools;
      tools.SetCount(1);
      TToolData& tool = tools.GetItemData(1);
      tool.SetToolType(c.tool);
      tool.SetDiameter(6);
      tool.SetLength(c.length);
      tool.SetFluteLength(c.fluteLength);
      tools.WriteTo(ini, "PROJECT_TOOLS");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.messages, c.warning ? c.warning : "");
    EXPECT_EQ(programs.size(), 1);
  }
}

// Only the window makes a picture into a relief: a picture project is refused in batch with the reason, before
// any plan is said to be computing.
TEST_F(BatchRunning, APictureProjectIsRefusedBeforeAnyPlanIsComputed) {
  Script("point 1 2 3 0\nend\n");
  options->LastFileWasBMP = true;
  options->SetLastBMPUsed(home.Write("jobs/relief.bmp", "BM"));
  const QString project = SaveProject(3);
  TBatchRun run(library.Entry(), *options, services);
  EXPECT_EQ(run.Run(project), 1);
  EXPECT_EQ(run.Progress.join(" | ").toStdString(), "");
  EXPECT_EQ(run.Messages.join(" | ").toStdString(),
            ("A batch run cannot make a picture into a relief yet: " + home.Path("jobs/relief.bmp")).toStdString());
  EXPECT_TRUE(programs.isEmpty());
}

// A project that carries its own tool table is cut with it: a plan whose tool that table lacks is refused naming
// the project's table, not the tool file the run never used.
TEST_F(BatchRunning, APlanWhoseToolTheProjectsTableLacksNamesThatTable) {
  Script("point 1 2 3 0\nend\n");
  const EditedRun run = RunEdited([](IniFile& ini) {
    TToolOffsets tools;
    tools.SetCount(2);
    for (int n = 1; n <= 2; ++n) tools.GetItemData(n).SetDiameter(6);
    tools.WriteTo(ini, "PROJECT_TOOLS");
    ini.WriteInteger("Params_1", "ToolNum", 7);
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.messages, ("Machining plan 1 (Default machining cycle) uses tool 7, but the tool table "
                           "[MILL_PROJECT_TOOLS] of " + home.Path("jobs/X.MK3") + " holds tools 1 to 2 only")
                              .toStdString());
}

// A project's values past their ranges are refused by section and key before anything is computed.
// A project folder moved with its model opens: the model stored by its old absolute name is found beside the
// project. A model that is gone from both places names both.
TEST_F(BatchRunning, AProjectMovedWithItsModelFindsTheModelBesideIt) {
  Script("point 1 2 3 0\nend\n");
  QDir().mkpath(home.Path("jobs"));
  ASSERT_TRUE(QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", home.Path("jobs/block.stl")));
  SaveProject(1, home.Path("jobs/block.stl"));
  ASSERT_TRUE(QDir().rename(home.Path("jobs"), home.Path("moved")));
  TBatchRun run(library.Entry(), *options, services);
  EXPECT_EQ(run.Run(home.Path("moved/X.MK3")), 0) << run.Messages.join(" | ").toStdString();
  EXPECT_EQ(options->LastFileUsed(), home.Path("moved/block.stl"));
  EXPECT_EQ(programs, QStringList{home.Path("moved/X.fnc")});

  ASSERT_TRUE(QFile::remove(home.Path("moved/block.stl")));
  TBatchRun gone(library.Entry(), *options, services);
  EXPECT_EQ(gone.Run(home.Path("moved/X.MK3")), 1);
  EXPECT_EQ(gone.Messages, QStringList{QStringLiteral("The project's model %1 does not exist, nor does %2 beside the project")
                                           .arg(home.Path("jobs/block.stl"), home.Path("moved/block.stl"))});
}

// A model that is a folder, a FIFO or a device is refused with what it is; the FIFO is never opened, so the run
// does not wait for a writer.
// A project whose LASTFILEOPENED was emptied by hand is told it names no model, not that some file is missing.
TEST_F(BatchRunning, AProjectThatNamesNoModelSaysSo) {
  Script("point 1 2 3 0\nend\n");
  const QString project = SaveProject(1, QString());
  TBatchRun run(library.Entry(), *options, services);
  EXPECT_EQ(run.Run(project), 1);
  EXPECT_EQ(run.Messages.join('\n').toStdString(),
            "The project names no model or picture: its [FILES] LASTFILEOPENED or LASTBMPFILE is empty");
  EXPECT_TRUE(modelWrites.isEmpty());
  EXPECT_TRUE(programs.isEmpty());
}

TEST_F(BatchRunning, AModelThatIsNoFileIsRefusedWithWhatItIs) {
  Script("point 1 2 3 0\nend\n");
  QDir().mkpath(home.Path("folder.stl"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(home.Path("pipe.stl")).constData(), 0600), 0);
  const struct {
    QString model;
    const char* what;
  } cases[] = {{home.Path("folder.stl"), "is a folder, not a model or picture file"},
               {home.Path("pipe.stl"), "is a FIFO (named pipe), not a model or picture file"},
               {QStringLiteral("/dev/zero"), "is a device or a socket, not a model or picture file"}};
  for (const auto& c : cases) {
    const QString project = SaveProject(1, c.model);
    TBatchRun run(library.Entry(), *options, services);
    EXPECT_EQ(run.Run(project), 1) << c.what;
    EXPECT_TRUE(run.Messages.join('\n').startsWith(c.model + " " + c.what)) << run.Messages.join(" | ").toStdString();
    EXPECT_TRUE(modelWrites.isEmpty());
    EXPECT_TRUE(programs.isEmpty());
  }
}

TEST_F(BatchRunning, AProjectsValuesPastTheirRangesAreRefused) {
  Script("point 1 2 3 0\nend\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
    const char* message;
  } cases[] = {
      {"MachiningList", "Count", "3", "holds [MachiningList] Count = 3, but not the sections [Params_1] .. [Params_3]"},
      {"MachiningList", "Type_1", "99", "holds [MachiningList] Type_1 = 99, outside 0 .. 11"},
      {"MILL_PROJECT_TOOLS", "1_DIAMETER", "-6", "holds [MILL_PROJECT_TOOLS] 1_DIAMETER = -6, outside 0.01 .. 500"},
      {"MILL_PROJECT_TOOLS", "1_TOOLTYPE", "99",
       "holds [MILL_PROJECT_TOOLS] 1_TOOLTYPE = 99, a tool type this program does not know (types 0 .. 10)"},
      {"UNITS", "UNITS", "CUBITS", "holds [UNITS] UNITS = CUBITS, not one of METRIC, INCH"},
      {"MODEL", "TURNANGLE", "nan", "holds [MODEL] TURNANGLE = nan, outside -360 .. 360"},
      // Above 0 but below the plan dialog's smallest step: it was written as F0.
      {"Params_1", "Feed", "1e-300", "holds [Params_1] Feed = 1e-300, outside 0.001 .. 25000"},
  };
  for (const auto& c : cases) {
    const QString project = SaveProject(1);
    IniFile ini(project);
    ini.WriteString(c.section, c.key, c.value);
    ASSERT_TRUE(ini.UpdateFile());
    QFile::remove(home.Path("record.txt"));
    TBatchRun run(library.Entry(), *options, services);
    EXPECT_EQ(run.Run(project), 1) << c.key;
    EXPECT_TRUE(run.Messages.join('\n').contains("The project " + project + " " + c.message))
        << run.Messages.join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(home.Path("record.txt"))) << c.key;  // the kernel was never asked
    EXPECT_TRUE(programs.isEmpty());
  }
}

// A NUL in a value is shown in the refusal, whose text it ended where it was printed, with all that follows it.
TEST_F(BatchRunning, AValueWithANulIsRefusedWithTheWholeValueShown) {
  Script("point 1 2 3 0\nend\n");
  const QString project = SaveProjectInserting("TURNANGLE=", QByteArray("1\0 and the rest", 16));
  TBatchRun run(library.Entry(), *options, services);
  EXPECT_EQ(run.Run(project), 1);
  const QString said = run.Messages.join('\n');
  EXPECT_TRUE(said.contains("holds [MODEL] TURNANGLE = 1\\x00 and the rest"));
  EXPECT_FALSE(said.contains(QChar(0))) << said.toStdString();
  EXPECT_TRUE(programs.isEmpty());
}

// A line of a section the program reads that is no key=value line is named in a warning, where "Feed 1200"
// left the plan at its default feed without a word; the job still runs. A line of a section the program does
// not know is no concern of its, and a comment none.
TEST_F(BatchRunning, ALineThatIsNoValueOfAKnownSectionIsNamed) {
  Script("point 1 2 3 0\nend\n");
  const QString project = SaveProjectInserting("[Params_1]\r\n", "Feed 1200\r\n; a comment\r\n");
  home.Write("jobs/X.MK3", ReadBytes(project) + "[Notes]\r\nmilled on the old machine\r\n");
  TBatchRun run(library.Entry(), *options, services);
  EXPECT_EQ(run.Run(project), 0) << run.Messages.join(" | ").toStdString();
  const QString said = run.Messages.join('\n');
  EXPECT_TRUE(said.contains("Warning: the project " + project +
                            " holds the line \"Feed 1200\" in [Params_1], which is no key=value line: it was not read"))
      << said.toStdString();
  EXPECT_FALSE(said.contains("comment")) << said.toStdString();
  EXPECT_FALSE(said.contains("old machine")) << said.toStdString();
}

// A batch run stopped from outside (Ctrl+C, a kill, a closed terminal) stops the kernel, writes no program and
// leaves no temporary folder behind.
TEST_F(BatchRunning, AStopSignalEndsTheRunAndRemovesItsTemporaryFolder) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    QFile::remove(home.Path("record.txt"));
    Script("until-stop 5124 10\n");
    programs.clear();
    const QString project = SaveProject(2);
    TBatchRun run(library.Entry(), *options, services);
    // The signal comes once the kernel has its macro: a fixed delay is outrun where the run starts slowly.
    std::thread sender([signal, record = home.Path("record.txt")] {
      for (int waited = 0; waited < 60000 && !ReadBytes(record).contains("macro "); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      kill(getpid(), signal);
    });
    const int status = run.Run(project);
    sender.join();
    EXPECT_EQ(status, 128 + signal);
    EXPECT_TRUE(programs.isEmpty());
    EXPECT_TRUE(run.Messages.join('\n').contains(QStringLiteral("Stopped by SIG%1 during machining plan 1")
                                                     .arg(QString::fromUtf8(sigabbrev_np(signal)))))
        << run.Messages.join(" | ").toStdString();
    const QByteArray record = ReadBytes(home.Path("record.txt"));
    const qsizetype at = record.indexOf("macro ");
    ASSERT_GE(at, 0) << record.toStdString();
    const QString macro = QString::fromUtf8(record.mid(at + 6, record.indexOf('\n', at) - at - 6));
    EXPECT_FALSE(QFileInfo(macro).absoluteDir().exists()) << macro.toStdString();
  }
}

// A definition for the batch run's own post tests: a plain metric RS274 control, listed as "Test".
constexpr char kTestPost[] = R"([AXES]
NUMBER OF AXES=3
AXIS SEPERATOR={32}
[OPTIONS]
FILE EXTENSION=nc
ADD COMMENTS=TRUE
[FORMAT STRINGS]
TOOL=%d
AXIS0=%1.4f
SPINDLE=%1.0f
FEEDRATE=%1.1f
LINENUMBER=%d
[SCALING]
AXIS0=1
SPINDLE=1
[LINEAR MOVES]
RAPID=G0 {POSITION}
INITIAL FEED=G1 {POSITION} F{FEEDRATE}
FEED={POSITION}
[HEADER]
G17 G90
[TOOL CHANGE]
T{TOOL} M6
M3 S{SPINDLERPM}
[FOOTER]
M30
)";

class BatchPosting : public BatchRunning {
protected:
  void SetUp() override {
    BatchRunning::SetUp();
    Script("point 1 2 3 0\npoint 4 5 -1 1\nend\n");
    QDir().mkpath(home.Path("bin"));
    real.WriteModel = services.WriteModel;
    options->LastPostIndex = 0;
    options->LastPostName = "Test";
  }
  TBatchServices real = TBatchServices::Default();
};

// A definition is checked whole as it loads: one that would write over the job's files, end the program on a
// format or write numbers no control reads is refused by its file and key, and nothing is written.
TEST_F(BatchPosting, ABadDefinitionIsRefusedByItsKeyAndWritesNothing) {
  const struct {
    const char* from;
    const char* to;
    const char* message;
    bool feedSeparator = false;
  } cases[] = {
      {"FILE EXTENSION=nc", "FILE EXTENSION=MK3", "its FILE EXTENSION \"MK3\" is a kind of file the program reads"},
      {"FILE EXTENSION=nc", "FILE EXTENSION=stl", "its FILE EXTENSION \"stl\" is a kind of file the program reads"},
      // Cut at the NUL when opened, the name was the project's or the model's.
      {"FILE EXTENSION=nc", "FILE EXTENSION=MK3<NUL>x", "its FILE EXTENSION \"MK3\\x00x\" holds a control character"},
      {"FILE EXTENSION=nc", "FILE EXTENSION=stl<NUL>", "its FILE EXTENSION \"stl\\x00\" holds a control character"},
      {"FILE EXTENSION=nc", "FILE EXTENSION=nc\x1b", "its FILE EXTENSION \"nc\\x1b\" holds a control character"},
      {"FILE EXTENSION=nc", "FILE EXTENSION=nc/../../X", "its FILE EXTENSION \"nc/../../X\" holds a control character or a path separator"},
      {"FILE EXTENSION=nc", "FILE EXTENSION=MOF", "its FILE EXTENSION \"MOF\" is a kind of file the program reads"},
      {"FILE EXTENSION=nc", "FILE EXTENSION=nc.mco", "its FILE EXTENSION \"nc.mco\" is a kind of file the program reads"},
      // A scale that is no number was taken as 1.
      {"AXIS0=1\n", "AXIS0=nan\n", "its SCALING AXIS0 (nan) is not a finite number"},
      {"AXIS0=1\n", "AXIS0=1\nAXIS1=inf\n", "its SCALING AXIS1 (inf) is not a finite number"},
      {"AXIS0=1\n", "AXIS0=1\nAXIS2=-INFINITY\n", "its SCALING AXIS2 (-INFINITY) is not a finite number"},
      {"AXIS0=1\n", "AXIS0=1e999\n", "its SCALING AXIS0 (1e999) is not a finite number"},
      {"FEEDRATE=%1.1f", "FEEDRATE=%1.1x", "its FORMAT STRINGS FEEDRATE \"%1.1x\" cannot write a decimal number"},
      // A separator that writes the feed once ended the program through the format of the definition before.
      {"FEEDRATE=%1.1f", "FEEDRATE=%1.1x", "its FORMAT STRINGS FEEDRATE \"%1.1x\" cannot write", true},
      {"TOOL=%d", "TOOL=%11f", "its FORMAT STRINGS TOOL \"%11f\" cannot write a whole number"},
      {"AXIS0=%1.4f", "AXIS0=%1024.1024f", "its FORMAT STRINGS AXIS0 \"%1024.1024f\" asks for a field wider than 24"},
      {"AXIS0=1\n", "AXIS0=1e300\n", "its SCALING AXIS0 (1E300) must lie between 0.0001 and 10000"},
      {"SPINDLE=1\n", "SPINDLE=0\n", "its SCALING SPINDLE (0) must lie between"},
      // A negative scale wrote M3 S-12000, or F-1200.0, which a control refuses.
      {"SPINDLE=1\n", "SPINDLE=-1\n",
       "its SCALING SPINDLE (-1) must lie between 0.0001 and 10000, as a control refuses a negative speed or feed."},
      {"SPINDLE=1\n", "SPINDLE=1\nFEEDRATE=-0.5\n",
       "its SCALING FEEDRATE (-0.5) must lie between 0.0001 and 10000, as a control refuses a negative speed or feed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    QByteArray text(kTestPost);
    ASSERT_TRUE(text.contains(c.from));
    text.replace(c.from, c.to);
    text.replace("<NUL>", QByteArray(1, '\0'));
    if (c.feedSeparator) text.replace("AXIS SEPERATOR={32}", "AXIS SEPERATOR={FEEDRATE}");
    home.Write("bin/Test.ppl", text);
    QFile::remove(home.Path("jobs/X.nc"));
    const QString project = SavePostedProject();
    const QByteArray projectBytes = ReadBytes(project);
    TBatchRun run(library.Entry(), *options, real);
    EXPECT_EQ(run.Run(project), 1);
    const QString messages = run.Messages.join(" | ");
    EXPECT_TRUE(messages.contains("The post processor file " + home.Path("bin/Test.ppl") + " cannot be used: " +
                                  QString::fromUtf8(c.message)))
        << messages.toStdString();
    EXPECT_EQ(ReadBytes(project), projectBytes);
    EXPECT_TRUE(QDir(home.Path("jobs")).entryList({"X.*"}, QDir::Files) == QStringList{"X.MK3"})
        << QDir(home.Path("jobs")).entryList().join(' ').toStdString();
  }
}

// The shipped LinuxCNC definition as a user starts from it, its clock line left out so that two runs compare.
QByteArray UsersLinuxCncPost() {
  QByteArray text = ReadBytes(MILLROOK_POSTS "/LinuxCNC.ppl");
  text.replace("{59} Written by {APPLICATION} on {DATE} at {TIME}\n", "");
  return text;
}

// A definition is judged by what it writes: one key changed so that a move template loses its move, the tool
// change leaves the spindle stopped, or a key writes a control character (rs274 reads a line to its NUL, and a
// line end splits every move into one-axis moves) is refused by its key, and nothing is written.
TEST_F(BatchPosting, ADefinitionThatLosesTheMovesOrTheSpindleIsRefusedByItsKey) {
  const struct {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      // Every cut ran under the modal G0 of the rapid before it.
      {"INITIAL FEED=G1 {POSITION} F{FEEDRATE}\n", "INITIAL FEED=\n",
       "its INITIAL FEED \"\" does not write the move's position ({POSITION}), so the program would lose the move."},
      {"\nFEED={POSITION}\n", "\nFEED=\n", "its FEED \"\" does not write the move's position"},
      {"\nFEED={POSITION}\n", "\nFEED=G1\n", "its FEED \"G1\" does not write the move's position"},
      // The plunge came down wherever the tool was.
      {"RAPID=G0 {POSITION}\n", "RAPID=\n", "its RAPID \"\" does not write the move's position"},
      // A placeholder that writes nothing empties what the line held before it.
      {"RAPID=G0 {POSITION}\n", "RAPID=G0 {POSITION} {SAFE7}\n",
       "its RAPID \"G0 {POSITION} {SAFE7}\" does not write the move's position"},
      {"INITIAL CW MOVE=G2 {POSITION} {CENTREPOSITION} F{FEEDRATE}\n", "INITIAL CW MOVE=G2 {POSITION} F{FEEDRATE}\n",
       "its INITIAL CW MOVE \"G2 {POSITION} F{FEEDRATE}\" does not write the move's centre or radius "
       "({CENTREPOSITION}), so the program would lose the move."},
      // The first cut after a rapid ran under its G0, or with no feed in force.
      {"INITIAL FEED=G1 {POSITION} F{FEEDRATE}\n", "INITIAL FEED={POSITION} F{FEEDRATE}\n",
       "its INITIAL FEED \"{POSITION} F{FEEDRATE}\" does not write the motion word G1, which the move before it "
       "leaves otherwise, so the control would make the move in another mode or at another feed."},
      {"INITIAL FEED=G1 {POSITION} F{FEEDRATE}\n", "INITIAL FEED=G17 {POSITION} F{FEEDRATE}\n",
       "its INITIAL FEED \"G17 {POSITION} F{FEEDRATE}\" does not write the motion word G1"},
      {"INITIAL FEED=G1 {POSITION} F{FEEDRATE}\n", "INITIAL FEED=G1 {POSITION}\n",
       "its INITIAL FEED \"G1 {POSITION}\" does not write the feed ({FEEDRATE})"},
      {"INITIAL FEED NO FEED=G1 {POSITION}\n", "INITIAL FEED NO FEED={POSITION} (G1)\n",
       "its INITIAL FEED NO FEED \"{POSITION} (G1)\" does not write the motion word G1"},
      {"RAPID=G0 {POSITION}\n", "RAPID={POSITION}\n", "its RAPID \"{POSITION}\" does not write the motion word G0"},
      {"INITIAL CCW MOVE NO FEED=G3 {POSITION} {CENTREPOSITION}\n",
       "INITIAL CCW MOVE NO FEED=G2 {POSITION} {CENTREPOSITION}\n",
       "its INITIAL CCW MOVE NO FEED \"G2 {POSITION} {CENTREPOSITION}\" does not write the motion word G3"},
      {"INITIAL CW MOVE=G2 {POSITION} {CENTREPOSITION} F{FEEDRATE}\n",
       "INITIAL CW MOVE=G2 {POSITION} {CENTREPOSITION}\n",
       "its INITIAL CW MOVE \"G2 {POSITION} {CENTREPOSITION}\" does not write the feed ({FEEDRATE})"},
      // No T word and no M03: the job cut with the spindle stopped.
      {"[TOOL CHANGE]\nM05\nG91 G28 Z0\nG90\nT{TOOL} M6\nG43 H{TOOL}\nM03 S{SPINDLERPM}\n", "[TOOL CHANGE]\n",
       "its TOOL CHANGE lines do not start the spindle at the plan's speed (M3 or M4 with {SPINDLERPM}), so the job "
       "would cut with the spindle stopped."},
      {"M03 S{SPINDLERPM}\n", "S{SPINDLERPM}\n", "its TOOL CHANGE lines do not start the spindle"},
      {"M03 S{SPINDLERPM}\n", "M03 S{SPINDLERPM}\nM05\n", "its TOOL CHANGE lines do not start the spindle"},
      // Before the first move the last axis letter has no value: the spindle line was never written.
      {"M03 S{SPINDLERPM}\n", "M03 S{SPINDLERPM} {FIRSTAXISLETTER}\n",
       "its TOOL CHANGE lines do not start the spindle"},
      {"AXIS SEPERATOR={32}\n", "AXIS SEPERATOR={0}\n",
       "its AXIS SEPERATOR \"{0}\" writes the control character \\x00 into the program"},
      {"AXIS SEPERATOR={32}\n", "AXIS SEPERATOR={10}\n",
       "its AXIS SEPERATOR \"{10}\" writes the control character \\x0a into the program"},
      {"INITIAL FEED=G1 {POSITION} F{FEEDRATE}\n", "INITIAL FEED=G1 {POSITION} F{FEEDRATE}{266}\n",
       "its INITIAL FEED \"G1 {POSITION} F{FEEDRATE}{266}\" writes the control character \\x0a into the program"},
      {"G17 G40 G49 G80 G90 G94 G91.1\n", "G17 G40 G49 G80 G90 G94 G91.1{13}\n",
       "its HEADER line \"G17 G40 G49 G80 G90 G94 G91.1{13}\" writes the control character \\x0d into the program"},
      {"M30\n", "M30{127}\n", "its FOOTER line \"M30{127}\" writes the control character \\x7f into the program"},
      {"COMMENT CHAR={59}\n", "COMMENT CHAR={7}\n",
       "its COMMENT CHAR \"{7}\" writes the control character \\x07 into the program"},
      {"METRIC CODE=G21\n", "METRIC CODE=G\x1b"
                            "21\n",
       "its METRIC CODE \"G\\x1b21\" writes the control character \\x1b into the program"},
      {"AXIS0=%1.4f\n", "AXIS0=%1.4f\x01%%\n",
       "its FORMAT STRINGS AXIS0 \"%1.4f\\x01%%\" writes the control character \\x01 into the program"},
      {"SAFE2=5\n", "SAFE2=5\nAXIS LETTER1=Y\x02Y\n",
       "its AXIS LETTER1 \"Y\\x02Y\" writes the control character \\x02 into the program"},
  };
  options->LastPostName = "Test - RS274/NGC controls, metric";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    QByteArray text = UsersLinuxCncPost();
    ASSERT_TRUE(text.contains(c.from));
    text.replace(c.from, c.to);
    home.Write("bin/Test.ppl", text);
    const QString project = SavePostedProject();
    TBatchRun run(library.Entry(), *options, real);
    EXPECT_EQ(run.Run(project), 1);
    const QString messages = run.Messages.join(" | ");
    EXPECT_TRUE(messages.contains("The post processor file " + home.Path("bin/Test.ppl") + " cannot be used: " +
                                  QString::fromUtf8(c.message)))
        << messages.toStdString();
    EXPECT_TRUE(QDir(home.Path("jobs")).entryList({"X.*"}, QDir::Files) == QStringList{"X.MK3"})
        << QDir(home.Path("jobs")).entryList().join(' ').toStdString();
  }
}

// Lines that come out empty where the reference says they may still load and write the program as before: a
// header or footer line whose placeholder has no value yet, arc templates left empty where arcs are written as
// lines, a tool change that only starts the spindle (the router of the reference's example).
TEST_F(BatchPosting, LinesThatMayComeOutEmptyStillWriteTheProgram) {
  options->LastPostName = "Test - RS274/NGC controls, metric";
  const auto written = [&](const QByteArray& definition) {
    home.Write("bin/Test.ppl", definition);
    QFile::remove(home.Path("jobs/X.ngc"));
    const QString project = SavePostedProject();
    TBatchRun run(library.Entry(), *options, real);
    EXPECT_EQ(run.Run(project), 0) << run.Messages.join(" | ").toStdString();
    return ReadBytes(home.Path("jobs/X.ngc"));
  };
  const QByteArray shipped = written(UsersLinuxCncPost());
  ASSERT_TRUE(shipped.contains("M03 S")) << shipped.toStdString();
  ASSERT_TRUE(shipped.contains("G1 ")) << shipped.toStdString();
  const struct {
    const char* from;
    const char* to;
    bool same;  // the program is the shipped definition's, byte for byte
  } cases[] = {
      {"G90\n\n[TOOL CHANGE]", "G90\nT{FIRSTAXISLETTER}\n\n[TOOL CHANGE]", true},
      {"M30\n", "M30\n{91}{SHIFT9}\n", true},
      {"EXPAND ARCS=FALSE\n",
       "EXPAND ARCS=TRUE\nCW MOVE=\nCCW MOVE=\nINITIAL CW MOVE=\nINITIAL CW MOVE NO FEED=\nINITIAL CCW MOVE=\n"
       "INITIAL CCW MOVE NO FEED=\n",
       true},
      {"[TOOL CHANGE]\nM05\nG91 G28 Z0\nG90\nT{TOOL} M6\nG43 H{TOOL}\n", "[TOOL CHANGE]\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    QByteArray text = UsersLinuxCncPost();
    ASSERT_TRUE(text.contains(c.from));
    text.replace(c.from, c.to);
    const QByteArray program = written(text);
    if (c.same) {
      EXPECT_EQ(program, shipped);
      continue;
    }
    EXPECT_TRUE(program.contains("M03 S")) << program.toStdString();
    EXPECT_FALSE(program.contains("M6")) << program.toStdString();
    EXPECT_TRUE(program.contains("G1 ")) << program.toStdString();
  }
}

// A model named as the program would be is never written over, whatever the definition's extension.
TEST_F(BatchPosting, TheProgramIsNeverWrittenOverTheModel) {
  home.Write("bin/Test.ppl", kTestPost);
  QDir().mkpath(home.Path("jobs"));
  ASSERT_TRUE(QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", home.Path("jobs/X.nc")));
  const QByteArray model = ReadBytes(home.Path("jobs/X.nc"));
  const QString project = SaveProject(1, home.Path("jobs/X.nc"));
  IniFile ini(project);
  ini.WriteBool("FILES", "NATIVEOUTPUT", false);
  ASSERT_TRUE(ini.UpdateFile());
  // The model is placed as the test's writer reads it, whatever its name.
  real.PlaceModel = [](const TOptions&, TPlacedModel&, QString&) { return true; };
  TBatchRun run(library.Entry(), *options, real);
  EXPECT_EQ(run.Run(project), 1);
  EXPECT_TRUE(run.Messages.join('\n').contains(home.Path("jobs/X.nc") + " is a file this job reads"))
      << run.Messages.join(" | ").toStdString();
  EXPECT_EQ(ReadBytes(home.Path("jobs/X.nc")), model);
}

// A pipe or a device among the definitions holds up nothing: listed, it is skipped; named by the project, it is
// refused by its path.
TEST_F(BatchPosting, APipeOrADeviceAmongTheDefinitionsNeitherHangsNorAborts) {
  home.Write("bin/Test.ppl", kTestPost);
  ASSERT_EQ(mkfifo(QFile::encodeName(home.Path("bin/Fifo.ppl")).constData(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", QFile::encodeName(home.Path("bin/Zero.ppl")).constData()), 0);
  const QString project = SavePostedProject();
  {
    TBatchRun run(library.Entry(), *options, real);
    EXPECT_EQ(run.Run(project), 0) << run.Messages.join(" | ").toStdString();
    EXPECT_TRUE(ReadBytes(home.Path("jobs/X.nc")).contains("G17 G90\r\n"));
  }
  for (const char* name : {"Fifo", "Zero"}) {
    options->LastPostName = name;
    const QString named = SavePostedProject();
    TBatchRun run(library.Entry(), *options, real);
    EXPECT_EQ(run.Run(named), 1) << name;
    EXPECT_TRUE(run.Messages.join('\n').contains(
        "The post processor file " + home.Path(QString("bin/%1.ppl").arg(name)) + " cannot be used: it is not a "
        "readable regular file of at most 1 MB."))
        << run.Messages.join(" | ").toStdString();
  }
}

// A program named as a FIFO, also through a link (a DNC sender's port), is written into it for its reader, and
// the FIFO stays; one that no program reads is refused by its reason and left as it was.
TEST_F(BatchPosting, AProgramNamedAsAFifoGoesToItsReaderAndTheFifoStays) {
  home.Write("bin/Test.ppl", kTestPost);
  const QString project = SavePostedProject();
  QDir().mkpath(home.Path("dnc"));
  const auto isFifo = [](const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
  };
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "through a link" : "named");
    const QString port = linked ? home.Path("dnc/port") : home.Path("jobs/X.nc");
    QFile::remove(port);
    QFile::remove(home.Path("jobs/X.nc"));
    FifoReader reader(QFile::encodeName(port).toStdString());
    ASSERT_TRUE(reader.IsOpen());
    if (linked) {
      ASSERT_EQ(symlink("../dnc/port", QFile::encodeName(home.Path("jobs/X.nc")).constData()), 0);
    }
    TBatchRun run(library.Entry(), *options, real);
    EXPECT_EQ(run.Run(project), 0) << run.Messages.join(" | ").toStdString();
    const std::string program = reader.Finish();
    EXPECT_NE(program.find("G17 G90\r\n"), std::string::npos) << program;
    EXPECT_NE(program.find("M30\r\n"), std::string::npos) << program;
    EXPECT_TRUE(isFifo(port));
    EXPECT_TRUE(QFileInfo(home.Path("jobs/X.nc")).isSymLink() == linked);
  }
  QFile::remove(home.Path("jobs/X.nc"));
  ASSERT_EQ(mkfifo(QFile::encodeName(home.Path("jobs/X.nc")).constData(), 0600), 0);
  TBatchRun run(library.Entry(), *options, real);
  EXPECT_EQ(run.Run(project), 1);
  EXPECT_TRUE(run.Messages.join('\n').contains(home.Path("jobs/X.nc") + ": " + QString::fromLocal8Bit(strerror(ENXIO))))
      << run.Messages.join(" | ").toStdString();
  EXPECT_TRUE(isFifo(home.Path("jobs/X.nc")));
}

// A run killed outright leaves its temporary folder: the next run removes it, and never a folder whose run
// is still going (it holds the folder's lock), nor one it cannot tell, nor a user's folder that only begins
// as a run's does, lock file and all.
TEST_F(BatchRunning, ARunRemovesTheFoldersOfRunsThatWereKilled) {
  QDir().mkpath(home.Path("tmp"));
  qputenv("TMPDIR", QFile::encodeName(home.Path("tmp")));
  const auto folder = [&](const char* name, bool lockFile) {
    QDir().mkpath(home.Path(QString("tmp/%1/macros").arg(name)));
    home.Write(QString("tmp/%1/temp.stl").arg(name), "solid");
    if (lockFile) home.Write(QString("tmp/%1/.owner").arg(name), "");
    return home.Path(QString("tmp/%1").arg(name));
  };
  const QString killed = folder("MillrookPRO-kill01", true);
  const QString running = folder("MillrookPRO-live01", true);
  const QString unknown = folder("MillrookPRO-made01", false);
  const QString other = folder("Other-kill01", true);
  const QStringList usersOwn = {folder("MillrookPRO-my important results", true), folder("MillrookPRO-kill0", true),
                                folder("MillrookPRO-kill012", true), folder("MillrookPRO-kill-1", true)};
  const int held = ::open(QFile::encodeName(running + "/.owner").constData(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

  Script("point 1 2 3 0\nend\n");
  const QString project = SaveProject(1);
  TBatchRun run(library.Entry(), *options, services);
  EXPECT_EQ(run.Run(project), 0) << run.Messages.join(" | ").toStdString();
  ::close(held);
  qunsetenv("TMPDIR");
  EXPECT_FALSE(QFileInfo::exists(killed));
  EXPECT_TRUE(QFileInfo::exists(running + "/temp.stl"));
  EXPECT_TRUE(QFileInfo::exists(unknown));
  EXPECT_TRUE(QFileInfo::exists(other));
  for (const QString& kept : usersOwn) EXPECT_TRUE(QFileInfo::exists(kept + "/temp.stl")) << kept.toStdString();
  // The run's own folder went with it.
  EXPECT_EQ(QDir(home.Path("tmp")).entryList({"MillrookPRO-*"}, QDir::Dirs).size(), 2 + usersOwn.size());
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

// Without a display the program refuses what the batch run does not take, naming it, where the window's
// platform aborted (exit 134); a batch project still runs (the neighbour that must stay).
TEST(BatchProgram, WithoutADisplayWhatTheBatchRunDoesNotTakeIsRefused) {
  TestHome home;
  const QString project = home.Write("jobs/x.mrp", "[MachiningList]\r\nCount=0\r\n");
  const struct {
    QStringList arguments;
    const char* said;
  } cases[] = {
      {{project}, "x.mrp was not opened: the window needs a display and there is none"},
      {{}, "The window needs a display and there is none"},
  };
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(MILLROOK_PROGRAM, c.arguments);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains(c.said));
  }
  QProcess batch;
  batch.setProcessEnvironment(environment);
  batch.start(MILLROOK_PROGRAM, {home.Path("gone.MK3")});
  ASSERT_TRUE(batch.waitForFinished(60000));
  EXPECT_EQ(batch.exitCode(), 1);
  EXPECT_TRUE(batch.readAllStandardError().contains("The project " + QFile::encodeName(home.Path("gone.MK3")) +
                                                    " does not exist"));
}

// A temporary folder no run folder can be made in names the folder and the system's reason, where it said
// "run this app in administrator mode", "Invalid argument" without the folder, or "Code: 0" (the kernel's
// macro could not hold the long path): one with a line break, one too long for the kernel's macros and, where
// the test may write anywhere, /proc, which lets a superuser pass its permission check but makes no folder.
TEST(BatchProgram, ATemporaryFolderThatTakesNoRunFolderIsNamedWithTheReason) {
  TestHome home;
  QDir().mkpath(home.Path("jobs"));
  ASSERT_TRUE(QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", home.Path("jobs/stepped_block.stl")));
  ASSERT_TRUE(QFile::copy(MILLROOK_EXAMPLES "/stepped_block.MK3", home.Path("jobs/stepped_block.MK3")));
  QString deep = home.Path("deep");
  while (deep.size() < 1000) deep += "/" + QString(100, u'd');
  struct Case {
    QString folder;
    QString shown;
    int error;
  };
  std::vector<Case> cases = {{home.Path("line\nbreak"), home.Path("line\\x0abreak"), EINVAL},
                             {deep, deep, ENAMETOOLONG}};
  if (::geteuid() == 0) cases.push_back({"/proc", "/proc/", 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    ASSERT_TRUE(QDir().mkpath(c.folder));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TMPDIR", c.folder);
    program.setProcessEnvironment(environment);
    program.start(MILLROOK_PROGRAM, {home.Path("jobs/stepped_block.MK3")});
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    const QString said = "The folder for this run's files could not be made in the temporary folder " + c.shown +
                         (c.shown.endsWith('/') ? "" : "/") + " (TMPDIR): ";
    EXPECT_TRUE(errors.contains(said)) << errors.toStdString();
    if (c.error != 0) {
      EXPECT_TRUE(errors.contains(said + QString::fromLocal8Bit(strerror(c.error)))) << errors.toStdString();
    }
    EXPECT_FALSE(errors.contains("administrator")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Code:")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(home.Path("jobs/stepped_block.fnc")));
  }
}

// Past a file-size limit (ulimit -f) the batch run names the file it could not write and the system's reason,
// keeping the old program: the program itself (the limit's signal ended the run without a word), and the
// temporary model when the limit is below the model's size (which was said to need "administrator mode").
TEST(BatchProgram, AFileSizeLimitNamesTheFileAndTheReasonAndKeepsTheOldProgram) {
  const struct {
    const char* name;
    const char* blocks;  // of 512 bytes
    const char* stepOver;
    const char* file;  // what is named: the program, or else the temporary model
  } cases[] = {
      // Passes 0.15 mm apart: a program of about 330 KB, past the limit, where the placed model is 100 KB.
      {"the program", "400", "0.15", "program"},
      {"the temporary model", "100", "2", "model"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHome home;
    QDir().mkpath(home.Path("jobs"));
    ASSERT_TRUE(QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", home.Path("jobs/stepped_block.stl")));
    QByteArray project = ReadBytes(MILLROOK_EXAMPLES "/stepped_block.MK3");
    ASSERT_TRUE(project.contains("StepOverMM=2\r\n") || project.contains("StepOverMM=2\n"));
    project.replace("StepOverMM=2", QByteArray("StepOverMM=") + c.stepOver);
    const QString path = home.Write("jobs/stepped_block.MK3", project);
    home.Write("jobs/stepped_block.fnc", "old");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start("/bin/sh", {"-c", QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(c.blocks), MILLROOK_PROGRAM, path});
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QByteArray errors = program.readAllStandardError();
    if (std::string(c.file) == "program") {
      EXPECT_TRUE(errors.contains("The program " + QFile::encodeName(home.Path("jobs/stepped_block.fnc")) +
                                  " was not written: ") && errors.contains("File too large"))
          << errors.toStdString();
    } else {
      EXPECT_TRUE(errors.contains("Could not write ") && errors.contains("temp.stl: File too large"))
          << errors.toStdString();
      EXPECT_FALSE(errors.contains("administrator")) << errors.toStdString();
    }
    EXPECT_EQ(ReadBytes(home.Path("jobs/stepped_block.fnc")), "old");
  }
}

}  // namespace
