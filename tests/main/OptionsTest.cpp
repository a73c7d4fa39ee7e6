/*
 * Runs the settings code against files laid out in a test home. Most tests write an INI first,
 * then build a TNetUtil, which finds and loads it, and a TOptions on top, which turns its entries
 * into typed values. Saving goes back through the same pair, and the results are checked by
 * reading the file from disk again. That order matters: an INI has to be in place before the
 * TNetUtil that should load it is made.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <clocale>

#include "base/MillrookOptions.h"
#include "base/NetUtils.h"
#include "base/SpecialFolders.h"
#include "support/Goldens.h"
#include "support/TestFolders.h"

namespace {

// An installation in a test home: the executable's folder, and the working folder the program starts in.
class Installation : public ::testing::Test {
 protected:
  TProgramLocation Location() const { return {home.Path("bin/MillrookPRO"), home.Path("work")}; }
  void SetUp() override {
    QDir().mkpath(home.Path("bin"));
    QDir().mkpath(home.Path("work"));
  }
  TestHome home;
};

TEST_F(Installation, SpecialFoldersLieInTheUsersHome) {
  EXPECT_EQ(GetSpecialFolderPath(kFolderCommonData) + u'/', home.Path("data/"));
  EXPECT_EQ(GetSpecialFolderPath(kFolderUserSettings) + u'/', home.Path("config/"));
  EXPECT_EQ(GetSpecialFolderPath(kFolderDocuments) + u'/', home.Documents());
  // Folder paths come without a closing slash, which is why the lines above add one. Two numbers
  // may share a folder, and 23 gives an empty path instead of an error.
  EXPECT_EQ(GetSpecialFolderPath(17), GetSpecialFolderPath(18));
  EXPECT_EQ(GetSpecialFolderPath(23), QString());
}

TEST_F(Installation, FirstRunReadsTheIniBesideTheProgramAndSavesToTheUsersFolder) {
  const QByteArray shipped = Crlf("[UNITS]\nUNITS=inch\n[FILES]\nMACHINE=Shipped\n");
  const QString beside = home.Write("bin/MillrookPRO.ini", shipped);
  ::chmod(QFile::encodeName(beside).constData(), 0444);
  {
    // The first run is confined to this block, so its objects are gone before the file is read
    // back and the later checks can rest only on what reached the disk.
    TNetUtil netUtil(Location());
    // This is the path that will be written, not the one that was read: the user's folder holds no
    // INI yet, and the inch units and "Shipped" below come from the file beside the program.
    EXPECT_EQ(netUtil.get_EXE_INI(), home.DataQuarrow() + "MillrookPRO.INI");
    EXPECT_TRUE(netUtil.CanWriteToIni());
    TOptions options(netUtil);
    EXPECT_EQ(options.LastUnits, TUnits::Inch);
    EXPECT_EQ(options.LastMachineName, "Shipped");
    options.LastMachineName = "Mine";
    ASSERT_TRUE(options.SaveOptions());
  }
  EXPECT_EQ(ReadBytes(beside), shipped);  // the shipped file is never written
  IniFile saved(home.DataQuarrow() + "MillrookPRO.INI");
  EXPECT_EQ(saved.ReadString("FILES", "MACHINE", {}), "Mine");
  // Loaded as "inch" and saved as "INCH": the units are written from the typed value in one fixed
  // spelling, not copied from the text that was read.
  EXPECT_EQ(saved.ReadString("UNITS", "UNITS", {}), "INCH");
  // Both files exist by now, so reading "Mine" shows that the user's copy wins over the one beside
  // the program.
  TNetUtil next(Location());
  EXPECT_EQ(next.MainIni.ReadString("FILES", "MACHINE", {}), "Mine");
}

TEST_F(Installation, AnUnwritableSettingsFolderIsReportedAndNothingIsWritten) {
  home.Write("data/Quarrow/MillrookPRO.INI", Crlf("[FILES]\nMACHINE=Old\n"));
  ::chmod(QFile::encodeName(home.DataQuarrow() + "MillrookPRO.INI").constData(), 0444);
  TNetUtil netUtil(Location());
  EXPECT_FALSE(netUtil.CanWriteToIni());
  TOptions options(netUtil);
  // The read-only mode stops saving but not loading, so the old value still arrives.
  EXPECT_EQ(options.LastMachineName, "Old");
  options.LastMachineName = "New";
  const FileWriteResult saved = options.SaveOptions();
  EXPECT_FALSE(saved);
  EXPECT_TRUE(saved.error.contains("MillrookPRO.INI"));
  EXPECT_EQ(ReadBytes(home.DataQuarrow() + "MillrookPRO.INI"), Crlf("[FILES]\nMACHINE=Old\n"));
}

TEST_F(Installation, AFailingSaveLeavesTheOldSettings) {
  const QByteArray old = Crlf("[FILES]\nMACHINE=Old\n");
  home.Write("data/Quarrow/MillrookPRO.INI", old);
  TNetUtil netUtil(Location());
  TOptions options(netUtil);
  options.LastMachineName = "New";
  // The fault hook is global and picks its victim by the end of the path. It is set after loading,
  // so that only the save meets it.
  SetFileWriteFaultForTesting([](const QString& path) { return path.endsWith("MillrookPRO.INI"); });
  const FileWriteResult saved = options.SaveOptions();
  // Cleared before any check, because the hook would otherwise stay in force and fail later saves
  // to a file of this name.
  SetFileWriteFaultForTesting({});
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadBytes(home.DataQuarrow() + "MillrookPRO.INI"), old);
}

TEST_F(Installation, OldStyleKeepsTheIniWhereItWasLoaded) {
  home.Write("work/MillrookPRO.ini", Crlf("[FILES]\nMACHINE=Local\n"));
  TNetUtil netUtil(Location());
  // Without this switch the path would be the one in the user's folder, as on a first run. With
  // it, the file found in the working folder is also the file written.
  netUtil.SetOldStyle(true);
  EXPECT_EQ(netUtil.get_EXE_INI(), home.Path("work/MillrookPRO.ini"));
  netUtil.MainIni.WriteString("FILES", "MACHINE", "Changed");
  ASSERT_TRUE(netUtil.UpdateMemINI());
  EXPECT_EQ(IniFile(home.Path("work/MillrookPRO.ini")).ReadString("FILES", "MACHINE", {}), "Changed");
}

// No INI is written here, neither in the user's folder nor beside the program nor in the working
// folder, so each value below is what TOptions uses when a key is absent.
TEST_F(Installation, AnEmptyIniGivesTheDefaults) {
  TNetUtil netUtil(Location());
  TOptions options(netUtil);
  EXPECT_EQ(options.LastToolFile(), home.DataQuarrow() + "AllOffsets.MOF");
  EXPECT_EQ(options.LastToolFileDir(), home.DataQuarrow());
  EXPECT_EQ(options.LastOpenDirectory(), home.Documents() + "Quarrow/3D Models/");
  EXPECT_FALSE(QFileInfo(options.LastOpenDirectory()).isDir());  // one level only: Quarrow is missing
  EXPECT_EQ(options.TextureDirectory, home.Documents() + "Quarrow/Images/");
  EXPECT_EQ(options.LastProjectDir(), home.Path("work/"));
  EXPECT_EQ(options.GNCFile(), home.ConfigQuarrow() + "MillrookPRO.GNC");
  EXPECT_EQ(options.LastUnits, TUnits::Metric);
  EXPECT_EQ(options.ArcStepSize, 0.3);
  EXPECT_EQ(options.MaterialType, TMatType::mtPlastic);
  EXPECT_EQ(options.MaterialColor, 16677555);
  EXPECT_EQ(options.ShowToolPath, true);
  EXPECT_EQ(options.LastRUFFCutType, TCutType::ctYOnly);
  EXPECT_EQ(options.BilletSizeZ, 20);
  QDir().mkpath(home.Documents() + "Quarrow");
  // Loading also acts on the disk: now that the parent exists, it creates the missing last folder,
  // "3D Models".
  options.LoadOptions();
  EXPECT_TRUE(QFileInfo(options.LastOpenDirectory()).isDir());
}

TEST_F(Installation, LoadingRepairsAndReadsTheValueTypes) {
  // A bad value is not treated like an absent one. Units of "mm" give Inch although a missing key
  // gives Metric, and an arc step of 0 is repaired to 0.2 although the default is 0.3. Text that
  // is no number, such as "2,5" or "fast", gives a plain number instead of stopping the load.
  struct Case {
    const char* ini;
    std::function<void(const TOptions&)> check;
  } cases[] = {
      {"[UNITS]\nUNITS=metric\n", [](const TOptions& o) { EXPECT_EQ(o.LastUnits, TUnits::Metric); }},
      {"[UNITS]\nUNITS=mm\n", [](const TOptions& o) { EXPECT_EQ(o.LastUnits, TUnits::Inch); }},
      {"[UNITS]\nARCSTEPSIZE=0\n", [](const TOptions& o) { EXPECT_EQ(o.ArcStepSize, 0.2); }},
      {"[UNITS]\nMINARCRADIUS=0.00005\n", [](const TOptions& o) { EXPECT_EQ(o.MinArcRadius, 0.01); }},
      {"[UNITS]\nSIMACCURACY=-1\nACCURACY=0\n",
       [](const TOptions& o) {
         EXPECT_EQ(o.SimAccuracy, 0.2);
         EXPECT_EQ(o.Accuracy(), 0.2);
       }},
      {"[UNITS]\nSAFEHEIGHT=2,5\n", [](const TOptions& o) { EXPECT_EQ(o.SafeHeight, 5.0f); }},
      {"[MATERIAL]\nCOLOR=0x00FF00\nMATERIALTYPE=2\n",
       [](const TOptions& o) {
         // The colour is read as hexadecimal, so 0x00FF00 arrives as 0xFF00, which is 65280.
         EXPECT_EQ(o.MaterialColor, 0xFF00);
         EXPECT_EQ(o.MaterialType, TMatType::mtMarble);
       }},
      {"[MENUOPTIONS]\nSHOWTOOLPATH=0\nRAPIDOVER=7\n",
       [](const TOptions& o) {
         EXPECT_FALSE(o.ShowToolPath);
         // A flag need not be 1 to be on: 7 counts as true and 0 as false.
         EXPECT_TRUE(o.RapidOver);
       }},
      {"[MACHINING]\nSPEED=fast\n", [](const TOptions& o) { EXPECT_EQ(o.LastSpeed, 22000); }},
  };
  for (const Case& c : cases) {
    // The whole file is replaced before the TNetUtil is built, so no key of the previous case is
    // left to be loaded.
    home.Write("data/Quarrow/MillrookPRO.INI", Crlf(c.ini));
    TNetUtil netUtil(Location());
    TOptions options(netUtil);
    c.check(options);
  }
}

TEST_F(Installation, SavingWritesTheTablesKeysAndKeepsTheReadOnlyOnes) {
  // Both rounds are compared with the same golden file, so a locale with a decimal comma must not
  // change a byte: 0.4 may not be saved as 0,4.
  for (const bool german : {false, true}) {
    const DecimalCommaLocale locale(german);
    const QByteArray before = Crlf("[FILES]\nGNCFILENAME=kept.gnc\nPOST=/posts/\nLASTTOOLFILE=/gone.MOF\n");
    home.Write("data/Quarrow/MillrookPRO.INI", before);
    TNetUtil netUtil(Location());
    TOptions options(netUtil);
    EXPECT_EQ(options.GNCFile(), "kept.gnc");
    EXPECT_EQ(options.PostDir(), "/posts/");
    // Setting the file also moves the folder, which is derived from the path: "/tools/Shop.MOF"
    // gives "/tools/".
    options.SetLastToolFile("/tools/Shop.MOF");
    EXPECT_EQ(options.LastToolFileDir(), "/tools/");
    options.TextureDirectory = "/textures/";
    ASSERT_TRUE(options.SaveOptions());
    EXPECT_TRUE(MatchesGolden(ReadBytes(home.DataQuarrow() + "MillrookPRO.INI"), "options-defaults.ini"));
    TNetUtil again(Location());
    // Read back while the round's locale is still in force, so the parsing has to ignore the
    // decimal comma as well.
    EXPECT_EQ(TOptions(again).GridSize, 0.4f);
  }
}

TEST_F(Installation, TheCommandLineFileIsLookedUpInTheWorkingFolder) {
  home.Write("work/part.stl", "solid");
  TNetUtil netUtil(Location());
  // A bare name is completed with the working folder from Location, and a full path is kept as it
  // is. A name with no file behind it gives an empty result, the same as no argument.
  EXPECT_EQ(TOptions(netUtil, {"part.stl"}).OpenWithFile(), home.Path("work/part.stl"));
  EXPECT_EQ(TOptions(netUtil, {"missing.stl"}).OpenWithFile(), QString());
  EXPECT_EQ(TOptions(netUtil, {home.Path("work/part.stl")}).OpenWithFile(), home.Path("work/part.stl"));
  EXPECT_EQ(TOptions(netUtil).OpenWithFile(), QString());
}

TEST_F(Installation, SimulatorFilesAndToolingFolder) {
  // One object serves the whole test while Cuttora5.ini changes underneath it. The answer changes
  // after the second write, so the tool file is looked up afresh and not remembered from an
  // earlier call.
  TNetUtil netUtil(Location());
  EXPECT_EQ(netUtil.MILLToolingFile(), home.DataQuarrow() + "AllOffsets.MOF");
  home.Write("data/Quarrow/Cuttora5.ini", Crlf("[Offsets]\nTool Offset File=/nowhere/x.MOF\n"
                                               "[Default Settings]\nActive Machine=Router\nMetric=0\n"));
  EXPECT_EQ(netUtil.MILLToolingFile(), home.DataQuarrow() + "AllOffsets.MOF");  // names a missing file
  const QString tools = home.Write("shop/Shop.MOF", "");
  home.Write("data/Quarrow/Cuttora5.ini", Crlf("[Offsets]\nTool Offset File=" + tools.toUtf8() +
                                               "\n[Default Settings]\nActive Machine=Router\nMetric=0\n"));
  EXPECT_EQ(netUtil.MILLToolingFile(), tools);
  EXPECT_EQ(netUtil.MILLToolingDirectory(), home.Path("shop/"));
  EXPECT_EQ(netUtil.GetDoxi5CurrentMachine(), "Router");
  EXPECT_EQ(netUtil.GetDoxi5Units(), TUnits::Inch);
  // The INI has no entry for a material file, and the answer is then empty rather than a default
  // path.
  EXPECT_EQ(netUtil.GetDoxi5MaterialFile(), QString());
  EXPECT_EQ(netUtil.FPSFile(), home.ConfigQuarrow() + "MillrookPRO.FPS");
}

TEST_F(Installation, PersonalSetUpFoldersCopyOnlyMissingFiles) {
  home.Write("data/Quarrow/Documents/3D Models/a.stl", "a");
  home.Write("data/Quarrow/Documents/3D Models/b.stl", "b");
  TNetUtil netUtil(Location());
  netUtil.CopyPersonalSetupDirectory("3D Models", {});
  EXPECT_EQ(ReadBytes(home.Documents() + "Quarrow/3D Models/a.stl"), "a");
  home.Write("home/Documents/Quarrow/3D Models/a.stl", "changed by the user");
  // The second copy finds a.stl in place and must leave the user's content alone, even though the
  // source differs and the pattern matches.
  netUtil.CopyPersonalSetupDirectory("3D Models", "*.stl");
  EXPECT_EQ(ReadBytes(home.Documents() + "Quarrow/3D Models/a.stl"), "changed by the user");
  home.Write("data/Quarrow/JustInstalled.ini", "x");
  // Asking for the path has a side effect: the file is copied from the data folder to the settings
  // folder, as the next check shows.
  EXPECT_EQ(netUtil.JustInstalledFile(), home.ConfigQuarrow() + "JustInstalled.ini");
  EXPECT_EQ(ReadBytes(home.ConfigQuarrow() + "JustInstalled.ini"), "x");
}

}  // namespace
