/*
 * Writes jobs to project files in a temporary home, reads them back and compares the options,
 * plans and tools that arrive. The fixture holds one set of options and one plan list, which
 * MakeJob fills and the reads overwrite, so the order of saving, changing and reading matters
 * within a test. For the refusals a good project is saved first, one value in it is changed
 * through IniFile, and the read must fail with a message naming that value. Tools are read by a
 * call of their own, apart from options and plans. The last test checks file names alone and needs
 * no fixture.
 */
#include "model/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TestFolders.h"

namespace {

// A project saved from one set of options and plans, opened into a program started with other settings.
class ProjectFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The options are built from the net utility, so it has to exist first.
    netUtil = std::make_unique<TNetUtil>(TProgramLocation{home.Path("bin/MillrookPRO"), home.Path("bin")});
    options = std::make_unique<TOptions>(*netUtil);
  }
  // Options and two plans that differ from the defaults; the model is `model`.
  void MakeJob(const QString& model, double billetX, TCutPlaneType cutPlane) {
    // May be called more than once in a test: it sets the same fields again and rebuilds the plan
    // list, leaving the other options as they were.
    options->SetLastFileUsed(model);
    options->BilletSizeX = billetX;
    options->BilletSizeZ = 33.5;
    options->CutPlaneType = cutPlane;
    options->CutPlaneHeight = -7.25;
    options->LastUnits = TUnits::Inch;
    options->DatumPosZ = 2;
    options->XBorderSize = 4;
    options->DirectToDoxi = false;
    // Empties the list first, so that plans changed or read earlier in the test do not carry over
    // into the new job.
    plans.DestroyAllItems();
    plans.SetCount(2);
    // Plans are counted from 1, here and in the file's sections [Params_1] and [Params_2].
    plans.ItemAt(1)->MachiningType = TMachiningType::mtRaster;
    plans.ItemAt(1)->MachiningParams.SetDefault();
    // Set after SetDefault, which would otherwise put the default back.
    plans.ItemAt(1)->MachiningParams.StepOverMM = 0.75;
    plans.ItemAt(2)->MachiningType = TMachiningType::mtSpiral;
    plans.ItemAt(2)->MachiningParams.SetDefault();
    // Holds the characters an ini file uses as separators and comment signs, so a description that
    // is cut or split on the way shows.
    plans.ItemAt(2)->MachiningParams.Description = "spiral, ; and = in it";
  }
  // Members are destroyed in reverse order: the options go before the net utility they were built
  // from, and the home folder goes after both.
  TestHome home;
  std::unique_ptr<TNetUtil> netUtil;
  std::unique_ptr<TOptions> options;
  TMachiningList plans;
};

TEST_F(ProjectFiles, AProjectOpensAsItWasSaved) {
  MakeJob("/models/part.stl", 120, TCutPlaneType::cpValue);
  const QString path = home.Path("jobs/part.MK3");
  QDir().mkpath(home.Path("jobs"));
  ASSERT_TRUE(WriteProjectFile(path, *options, plans));

  // Options of a program in another folder, so the values checked below have to come from the
  // project file and not from settings shared with the first.
  TNetUtil freshUtil(TProgramLocation{home.Path("other/MillrookPRO"), home.Path("other")});
  TOptions fresh(freshUtil);
  TMachiningList opened;
  ASSERT_TRUE(ReadProjectFile(path, fresh, opened));
  EXPECT_EQ(fresh.LastFileUsed(), "/models/part.stl");
  // Exact comparison works because 120, 33.5, -7.25 and 0.75 are all exact in binary.
  EXPECT_EQ(fresh.BilletSizeX, 120);
  EXPECT_EQ(fresh.BilletSizeZ, 33.5);
  EXPECT_EQ(fresh.CutPlaneType, TCutPlaneType::cpValue);
  EXPECT_EQ(fresh.CutPlaneHeight, -7.25);
  EXPECT_EQ(fresh.LastUnits, TUnits::Inch);
  EXPECT_EQ(fresh.DatumPosZ, 2);
  EXPECT_FALSE(fresh.DirectToDoxi);
  EXPECT_EQ(fresh.XBorderSize, 4);  // the job's machining border
  // Opening a project also records its path and, with a closing slash, its folder.
  EXPECT_EQ(fresh.LastProjectFile(), path);
  EXPECT_EQ(fresh.LastProjectDir(), home.Path("jobs/"));
  ASSERT_EQ(opened.Count(), 2);
  EXPECT_EQ(opened.ItemAt(1)->MachiningParams.StepOverMM, 0.75);
  EXPECT_EQ(opened.ItemAt(2)->MachiningType, TMachiningType::mtSpiral);
  EXPECT_EQ(opened.ItemAt(2)->MachiningParams.Description, "spiral, ; and = in it");
  // A plan read from a project is marked for calculation, whatever its settings.
  EXPECT_EQ(opened.ItemAt(1)->Status, TStatus::stReCalculate);
}

// The job's tools, its post and its answers travel with it: a project opened after a job with other tools and
// another post gives its own back; one saved without tools leaves the table as it is.
TEST_F(ProjectFiles, AProjectKeepsItsToolsPostAndAnswers) {
  MakeJob("/models/roof.3ds", 120, TCutPlaneType::cpMiddle);
  options->LastPostIndex = 1;
  options->LastPostName = "LinuxCNC - RS274/NGC";
  options->ModelInInches = true;
  options->ModelPlaced = true;
  options->ModelPosX = 12.5;
  options->ModelZPos = 0;
  TToolOffsets tools;
  tools.SetCount(2);
  tools.GetItemData(1).SetDiameter(3);
  tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
  tools.GetItemData(2).SetDiameter(10);
  tools.SetCurrentIndex(2);
  ASSERT_TRUE(WriteProjectFile(home.Path("roof.MKJ"), *options, plans, &tools));
  // The same job without the tools argument, to compare a project that has a tool table with one
  // that has none.
  ASSERT_TRUE(WriteProjectFile(home.Path("no tools.MKJ"), *options, plans));

  TOptions fresh(*netUtil);
  // Differs from the saved index 1, so the value checked below can only come from the file.
  fresh.LastPostIndex = 0;
  TToolOffsets car;
  car.SetCount(1);
  car.GetItemData(1).SetDiameter(6.35);
  // Reads into the fixture's own plan list, so the byte comparison at the end also shows that
  // plans read back are written again as the same text.
  ASSERT_TRUE(ReadProjectFile(home.Path("roof.MKJ"), fresh, plans));
  EXPECT_EQ(fresh.LastPostIndex, 1);
  EXPECT_EQ(fresh.LastPostName, "LinuxCNC - RS274/NGC");
  EXPECT_TRUE(fresh.ModelInInches);
  EXPECT_TRUE(fresh.ModelPlaced);
  EXPECT_EQ(fresh.ModelPosX, 12.5);
  // Tried before the project with tools, while the table still holds its single 6.35 mm tool: the
  // call returns false and leaves that tool alone.
  EXPECT_FALSE(ReadProjectTools(home.Path("no tools.MKJ"), car));
  EXPECT_EQ(car.Count(), 1);
  EXPECT_EQ(car.GetItemData(1).Diameter(), 6.35);
  // The table is replaced, not added to: one tool becomes the two saved ones, and the selected
  // tool comes along.
  ASSERT_TRUE(ReadProjectTools(home.Path("roof.MKJ"), car));
  ASSERT_EQ(car.Count(), 2);
  EXPECT_EQ(car.GetItemData(1).Diameter(), 3);
  EXPECT_EQ(car.GetItemData(2).Diameter(), 10);
  EXPECT_EQ(car.CurrentIndex(), 2);
  // The text a job is compared by is the file's.
  EXPECT_EQ(ProjectFileBytes(*options, plans, &tools), ReadBytes(home.Path("roof.MKJ")));
}

TEST_F(ProjectFiles, EachProjectOpensWithItsOwnSettings) {
  MakeJob("/models/a.stl", 80, TCutPlaneType::cpMiddle);
  ASSERT_TRUE(WriteProjectFile(home.Path("a.MK3"), *options, plans));
  MakeJob("/models/b.stl", 150, TCutPlaneType::cpBottom);
  // Drops the second plan, so the two projects also differ in their number of plans.
  plans.SetCount(1);
  ASSERT_TRUE(WriteProjectFile(home.Path("b.MK3"), *options, plans));
  // The first round starts from the job made by MakeJob, the second from what reading b.MK3 left.
  // Anything a read fails to replace, such as the plan count going from 1 back to 2, shows up in
  // one of them.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(ReadProjectFile(home.Path("a.MK3"), *options, plans));
    EXPECT_EQ(options->LastFileUsed(), "/models/a.stl");
    EXPECT_EQ(options->BilletSizeX, 80);
    EXPECT_EQ(plans.Count(), 2);
    ASSERT_TRUE(ReadProjectFile(home.Path("b.MK3"), *options, plans));
    EXPECT_EQ(options->LastFileUsed(), "/models/b.stl");
    EXPECT_EQ(options->CutPlaneType, TCutPlaneType::cpBottom);
    EXPECT_EQ(options->LastProjectFile(), home.Path("b.MK3"));
    EXPECT_EQ(plans.Count(), 1);
  }
}

TEST_F(ProjectFiles, WhatIsNoProjectChangesNothing) {
  MakeJob("/models/kept.stl", 99, TCutPlaneType::cpMiddle);
  const struct {
    const char* name;
    QByteArray bytes;  // empty: no such file
    const char* error;
  } cases[] = {
      {"missing.MK3", {}, "does not exist"},
      {"settings.MK3", "[BILLET]\r\nBILLETX=5\r\n", "could not be read"},
      {"empty.MK3", " ", "could not be read"},
  };
  for (const auto& c : cases) {
    // Empty bytes mean that no file is written, which is why the case of a file without content
    // holds one blank.
    const QString path = c.bytes.isEmpty() ? home.Path(c.name) : home.Write(c.name, c.bytes);
    const TProjectResult result = ReadProjectFile(path, *options, plans);
    EXPECT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error.contains(c.error)) << result.error.toStdString();
    // The file with only a [BILLET] section holds BILLETX=5, so a read that took values before
    // finding the plans missing would leave 5 here.
    EXPECT_EQ(options->BilletSizeX, 99) << c.name;
    EXPECT_EQ(plans.Count(), 2) << c.name;
  }
}

TEST_F(ProjectFiles, AFailedSaveLeavesTheOldProject) {
  MakeJob("/models/part.stl", 120, TCutPlaneType::cpValue);
  const QString path = home.Path("part.MKJ");
  ASSERT_TRUE(WriteProjectFile(path, *options, plans));
  const QByteArray before = ReadBytes(path);
  // The hook answers true for any path, which makes the write fail. It stays set until replaced,
  // so it is cleared right after the save, with no ASSERT between that could return early and
  // leave it on for later tests.
  SetFileWriteFaultForTesting([](const QString&) { return true; });
  // Makes the new content differ from the old; otherwise the comparison of bytes could not tell a
  // kept file from an overwritten one.
  options->BilletSizeX = 1;
  const TProjectResult failed = WriteProjectFile(path, *options, plans);
  SetFileWriteFaultForTesting({});
  EXPECT_FALSE(failed);
  // The text after the path, the reason for the failure, is left open.
  EXPECT_TRUE(failed.error.startsWith("The project was not saved: " + path));
  EXPECT_EQ(ReadBytes(path), before);
}

// A project saved through a symbolic link (two, one relative) updates the file they name; the links stay.
TEST_F(ProjectFiles, SavingThroughALinkWritesTheFileItNames) {
  MakeJob("/models/part.stl", 120, TCutPlaneType::cpValue);
  QDir().mkpath(home.Path("store"));
  const QString real = home.Path("store/part.MKJ");
  home.Write("store/part.MKJ", "old");
  ASSERT_TRUE(QFile::link(real, home.Path("store/near.MKJ")));
  // The target is relative to the folder of the link, not to the working directory. The chain is
  // then part.MKJ to store/near.MKJ to store/part.MKJ, with the second step absolute.
  ASSERT_EQ(symlink("store/near.MKJ", QFile::encodeName(home.Path("part.MKJ")).constData()), 0);
  ASSERT_TRUE(WriteProjectFile(home.Path("part.MKJ"), *options, plans));
  // Replacing the file at the given path would turn the link into a plain file and leave the real
  // project with its old content.
  EXPECT_TRUE(QFileInfo(home.Path("part.MKJ")).isSymLink());
  EXPECT_TRUE(QFileInfo(home.Path("store/near.MKJ")).isSymLink());
  EXPECT_TRUE(ReadBytes(real).contains("[MachiningList]")) << ReadBytes(real).toStdString();
  // The two entries are the link near.MKJ and the project part.MKJ.
  EXPECT_EQ(QDir(home.Path("store")).entryList(QDir::Files | QDir::System).size(), 2);  // no temporary file left
}

// A new job proposes its own model's name, never the project of the job before it (one Enter would overwrite it).
TEST_F(ProjectFiles, TheSaveDialogProposesTheJobsProjectOrItsModelsName) {
  options->SetLastFileUsed("/models/Gear Box.stl");
  options->SetLastBMPUsed("/pictures/face.png");
  // A project from an earlier job, in another folder than the model and the picture, so that a
  // proposal taken from it would be noticed.
  options->SetLastProjectFile("/jobs/other job.MK3");
  const struct {
    QString jobProject;
    bool picture;
    QString proposed;
  } cases[] = {
      {{}, false, "/models/Gear Box.MKJ"},
      {{}, true, "/pictures/face.MKJ"},
      {"/jobs/gear.MK3", false, "/jobs/gear.MK3"},
  };
  // A job that has a project keeps that name and its .MK3 ending. Without one, the name comes from
  // the picture or the model, whichever was opened last, with its ending replaced by .MKJ.
  for (const auto& c : cases) {
    options->LastFileWasBMP = c.picture;
    EXPECT_EQ(ProposedProjectFileName(c.jobProject, *options), c.proposed) << c.proposed.toStdString();
  }
  // The folder, unlike the proposed name, does follow the last project file.
  EXPECT_EQ(ProjectDialogFolder(*options), "/jobs/");
}

// A project names its files relative to its own folder, so that it opens wherever it was copied to.
TEST_F(ProjectFiles, RelativeNamesAreTakenFromTheProjectsFolder) {
  MakeJob("parts/block.stl", 100, TCutPlaneType::cpBottom);
  options->SetLastBMPUsed("/pictures/face.png");
  QDir().mkpath(home.Path("jobs"));
  ASSERT_TRUE(WriteProjectFile(home.Path("jobs/block.MK3"), *options, plans));
  ASSERT_TRUE(ReadProjectFile(home.Path("jobs/block.MK3"), *options, plans));
  // The test makes no such model file: the name is joined to the project's folder whether or not
  // the file exists. The absolute picture name below stays as it was.
  EXPECT_EQ(options->LastFileUsed(), home.Path("jobs/parts/block.stl"));
  EXPECT_EQ(options->LastOpenDirectory(), home.Path("jobs/parts/"));
  EXPECT_EQ(options->LastBMPUsed(), "/pictures/face.png");
}

// Values no machine works with would write programs that ignore or mirror the model: refused, naming the value.
TEST_F(ProjectFiles, ValuesPastTheWindowsRangesAreRefused) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
    // Cases without a range of their own are checked up to the word "outside", since the message
    // is compared by its beginning.
    const char* range = ", outside";
  } cases[] = {
      {"MODEL", "SCALE", "0"},        {"MODEL", "SCALE", "1e-300"},     {"MODEL", "SCALE", "-100"},
      {"UNITS", "ACCURACY", "1e300"}, {"BILLET", "DATUMPOSX", "1e300"}, {"BILLET", "BILLETX", "-5"},
      {"BILLET", "DATUMPOSZ", "nan"},   {"MACHINING", "CUTPLANETYPE", "9"}, {"MACHINING", "CUTPLANETYPE", "1.5"},
      {"MODEL", "MODELPOS", "12"},
      {"MODEL", "PITCHANGLE", "1e300", ", outside -360 .. 360"}, {"MODEL", "ROLLANGLE", "nan", ", outside -360 .. 360"},
      {"UNITS", "UNITS", "CUBITS", ", not one of METRIC, INCH"},
      {"MODEL", "MODELPOSX", "-500", ", outside 0 .. 100"},  // the billet is 100 mm wide and the model placed
      {"MODEL", "MODELPOSY", "100.5", ", outside 0 .. 100"},
      {"MachiningList", "Type_1", "99", ", outside 0 .. 11"},
      {"MachiningList", "Count", "1000000000", ", outside 0 .. 10000"},
      {"MachiningList", "Count", "3", ", but not the sections [Params_1] .. [Params_3] alone"},
      {"MachiningList", "Count", "1", ", but not the sections [Params_1] .. [Params_1] alone"},
      {"MILL_PROJECT_TOOLS", "1_DIAMETER", "0", ", outside 0.01 .. 500"},
      {"MILL_PROJECT_TOOLS", "1_DIAMETER", "-6", ", outside 0.01 .. 500"},
      {"MILL_PROJECT_TOOLS", "1_DIAMETER", "nan"}, {"MILL_PROJECT_TOOLS", "1_DIAMETER", "inf"},
      // A cutter type the program does not know was machined as some other cutter.
      {"MILL_PROJECT_TOOLS", "1_TOOLTYPE", "99", ", a tool type this program does not know (types 0 .. 10)"},
      {"MILL_PROJECT_TOOLS", "1_TOOLTYPE", "-1", ", a tool type this program does not know (types 0 .. 10)"},
  };
  MakeJob("/models/part.stl", 99, TCutPlaneType::cpBottom);
  const QString path = home.Path("odd.MK3");
  for (const auto& c : cases) {
    // Saved afresh for every case, so the bad value of the case before is gone.
    ASSERT_TRUE(WriteProjectFile(path, *options, plans));
    IniFile ini(path);
    // These come before the case's own value, so that a case such as BILLETX = -5 overwrites the
    // 100. The 100 mm billet and the placed model give the range 0 .. 100 that the MODELPOSX and
    // MODELPOSY cases expect.
    ini.WriteString("BILLET", "BILLETX", "100");
    ini.WriteString("BILLET", "BILLETY", "100");
    ini.WriteString("MODEL", "MODELPLACED", "1");
    // The saved job has two plans, so Count = 3 lacks a section and Count = 1 leaves [Params_2]
    // over. Both are refused, although each number lies within 0 .. 10000.
    ini.WriteString(c.section, c.key, c.value);
    ASSERT_TRUE(ini.UpdateFile());
    // Neither the saved value nor the 100 in the file, so a read that took the billet before
    // refusing would show.
    options->BilletSizeX = 42;
    const TProjectResult read = ReadProjectFile(path, *options, plans);
    EXPECT_FALSE(read) << c.key << "=" << c.value;
    EXPECT_TRUE(read.error.startsWith(QStringLiteral("The project %1 holds [%2] %3 = %4%5")
                                          .arg(path, c.section, c.key, c.value, c.range)))
        << read.error.toStdString();
    EXPECT_EQ(options->BilletSizeX, 42);  // nothing was taken
  }
  // A tool no plan uses may be unset (a new tool has diameter 0).
  ASSERT_TRUE(WriteProjectFile(path, *options, plans));
  IniFile ini(path);
  // The same 0 is refused above for tool 1.
  ini.WriteString("MILL_PROJECT_TOOLS", "7_DIAMETER", "0");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_TRUE(ReadProjectFile(path, *options, plans));
}

// A plan's values reach the NC program as they stand: a feed no machine runs, a tool number that wraps or
// rounds as a float, a count past the dialog's are refused before any plan is read.
TEST_F(ProjectFiles, PlanValuesPastTheDialogsRangesAreRefused) {
  const struct {
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold: it would turn into
    // 16777216 without notice.
    const char* key;
    const char* value;
  } cases[] = {
      {"Feed", "1e300"},         {"Feed", "-1"},          {"Feed", "nan"},        {"ToolNum", "2147483647"},
      {"ToolNum", "16777217"},   {"ToolNum", "-5"},       {"ToolNum", "0"},       {"ToolNum", "1.5"},
      {"StepDown", "0"},         {"StepOverMM", "inf"},   {"SafeHeight", "-3"},   {"NumOffsets", "100000"},
      {"Speed", "1e9"},          {"MinZ", "-1e30"},       {"MachiningStyle", "7"}, {"RestAmount", "5"},
      {"RestAmount", "-0.5"},  // stock below the model, which the kernel refuses
  };
  MakeJob("/models/part.stl", 99, TCutPlaneType::cpBottom);
  const QString path = home.Path("plan.MK3");
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteProjectFile(path, *options, plans));
    IniFile ini(path);
    // The bad value goes into the second plan, so the first one is still good when the file is
    // refused.
    ini.WriteString("Params_2", c.key, c.value);
    ASSERT_TRUE(ini.UpdateFile());
    TMachiningList read;
    const TProjectResult result = ReadProjectFile(path, *options, read);
    EXPECT_FALSE(result) << c.key << "=" << c.value;
    // Cuts the message before its range, leaving for example "... holds [Params_2] Feed = 1e300".
    // Without ", outside" in it, indexOf gives -1 and left(-1) returns the whole text.
    EXPECT_EQ(result.error.left(result.error.indexOf(", outside")),
              "The project " + path + " holds [Params_2] " + c.key + " = " + c.value) << result.error.toStdString();
    // Not even the good first plan was handed over.
    EXPECT_EQ(read.Count(), 0);
  }
  // The values the dialog can set are read.
  ASSERT_TRUE(WriteProjectFile(path, *options, plans));
  // Starts from a newly saved project, since the file still held the last refused value.
  IniFile ini(path);
  ini.WriteString("Params_1", "ToolNum", "12");
  ini.WriteString("Params_1", "Feed", "25000");
  ASSERT_TRUE(ini.UpdateFile());
  TMachiningList read;
  ASSERT_TRUE(ReadProjectFile(path, *options, read));
  EXPECT_EQ(read.ItemAt(1)->MachiningParams.ToolNum, 12);
}

// The ending is recognised in any mix of case, but it needs its dot and must come last: "MKJ" and
// "a.MKJ.bak" are no projects.
TEST(ProjectFileNames, SavedAndBatchProjectsShareOneFormat) {
  for (const char* name : {"a.MKJ", "b/c.mkj", "d.MK3", "e.Mk3"}) EXPECT_TRUE(IsProjectFile(name)) << name;
  for (const char* name : {"a.mrp", "a.stl", "MKJ", "a.MKJ.bak"}) EXPECT_FALSE(IsProjectFile(name)) << name;
  // Adds .MKJ where a project ending is missing, keeps an existing .MK3, and leaves an empty name
  // empty instead of making a file called just ".MKJ".
  EXPECT_EQ(ProjectFileWithExtension("/jobs/gear"), "/jobs/gear.MKJ");
  EXPECT_EQ(ProjectFileWithExtension("/jobs/gear.MK3"), "/jobs/gear.MK3");
  EXPECT_EQ(ProjectFileWithExtension(""), "");
}

}  // namespace
