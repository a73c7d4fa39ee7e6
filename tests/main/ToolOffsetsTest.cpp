/*
 * Checks how a tool table is read from and written to a sectioned text file, and how it behaves in
 * memory. The loading tests write a text into the test folder, load it under the name "TOOLS",
 * which selects [MILL_TOOLS], and look at the resulting tools, numbered from 1. The saving tests
 * go the other way and compare the file's bytes or load it into a fresh table. GoogleTest makes
 * the fixture anew for each test, so no table contents carry over.
 */
#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "model/ToolOffsets.h"
#include "support/Goldens.h"
#include "support/TestFolders.h"

namespace {

// Gives the eight keys that make up one tool. _TOOLANGLE has to stay last, because
// SevenKeysGiveTheDefaultTool cuts the text off there.
QByteArray ToolKeys(int tool, const char* diameter = "6", const char* flute = "35", const char* angle = "0") {
  const QByteArray n = QByteArray::number(tool);
  return n + "_ZOFFSETDOXI=0\n" + n + "_ZOFFSETREAL=1.5\n" + n + "_LENGTH=60\n" + n + "_DIAMETER=" + diameter + "\n" +
         n + "_FLUTELENGTH=" + flute + "\n" + n + "_TOOLTYPE=1\n" + n + "_DESCRIPTION=Tool " + n + "\n" + n +
         "_TOOLANGLE=" + angle + "\n";
}

class ToolTable : public ::testing::Test {
 protected:
  QString WriteFile(const QByteArray& text) { return home.Write("AllOffsets.MOF", Crlf(text)); }
  TestHome home;
  TToolOffsets tools;
};

TEST_F(ToolTable, SeventeenKeysGiveTwoTools) {
  // The number of keys decides the number of tools: 8 + 8 + 1 = 17 keys hold two whole sets of
  // eight, and the single key of tool 3 does not make a third.
  tools.LoadFrom(WriteFile("[MILL_TOOLS]\n" + ToolKeys(1) + ToolKeys(2) + "3_LENGTH=1\n"), "TOOLS", true);
  ASSERT_EQ(tools.Count(), 2);
  EXPECT_EQ(tools.GetItemData(2).Description(), "Tool 2");
  EXPECT_EQ(tools.GetItemData(2).ZOffsetReal, 1.5);
  EXPECT_EQ(tools.GetItemData(1).ToolType(), TCutterTypes::ctEndMill);
}

TEST_F(ToolTable, SevenKeysGiveTheDefaultTool) {
  QByteArray seven = ToolKeys(1);
  // Cutting the last key leaves 7, less than one whole tool. The values in those seven are then
  // ignored and a ready-made ball nose takes their place, so the table still has a tool 1.
  seven.truncate(seven.lastIndexOf("1_TOOLANGLE"));
  tools.LoadFrom(WriteFile("[MILL_TOOLS]\n" + seven), "TOOLS", true);
  ASSERT_EQ(tools.Count(), 1);
  EXPECT_EQ(tools.GetItemData(1).Description(), "6mm Ball Nose (Default)");
  EXPECT_EQ(tools.GetItemData(1).ToolType(), TCutterTypes::ctBallNose);
  EXPECT_EQ(tools.GetItemData(1).FluteLength(), 40);
  EXPECT_EQ(tools.GetItemData(1).ToolAngle(), 30);
}

TEST_F(ToolTable, AZeroAngleIsComputedFromTheFlute) {
  // A stored angle of 0 is replaced by twice the arctangent of radius over flute length: 2 *
  // atan(3 / 35) = 9.798 degrees, to three decimals. Tool 2 has a flute of 0, which opens the
  // angle to 180.
  tools.LoadFrom(WriteFile("[MILL_TOOLS]\n" + ToolKeys(1) + ToolKeys(2, "6", "0")), "TOOLS", false);
  EXPECT_EQ(tools.GetItemData(1).ToolAngle(), 9.798);
  EXPECT_EQ(tools.GetItemData(2).ToolAngle(), 180);
}

TEST_F(ToolTable, ValuesOutsideTheirRangeTakeTheirDefaults) {
  // Lower-case section and key names are found too. Each bad value falls back on its own: the
  // decimal comma gives 0, the empty length 50, the diameter's letters 6, and the flute length too
  // large for a double 35. That 35 belongs to loading; a tool made by SetCount starts with 40.
  tools.LoadFrom(WriteFile("[mill_tools]\n1_zoffsetdoxi=x\n1_ZOFFSETREAL=0,5\n1_LENGTH=\n1_DIAMETER=abc\n"
                           "1_FLUTELENGTH=1e999\n1_TOOLTYPE=11\n1_DESCRIPTION=\"quoted\"\n1_TOOLANGLE=45\n"
                           "[MILL_TOOLS_CURRENT]\nCURRENT_ACTIVE=7\n"),
                 "TOOLS", true);
  ASSERT_EQ(tools.Count(), 1);
  const TToolData& t = tools.GetItemData(1);
  EXPECT_EQ(t.ZOffsetDoxi, 0);
  EXPECT_EQ(t.ZOffsetReal, 0);
  EXPECT_EQ(t.Length(), 50);
  EXPECT_EQ(t.Diameter(), 6);
  EXPECT_EQ(t.FluteLength(), 35);
  EXPECT_EQ(t.ToolType(), TCutterTypes::ctUnknown);
  EXPECT_EQ(t.Description(), "quoted");
  EXPECT_EQ(tools.CurrentIndex(), 1);  // clamped to the table
}

TEST_F(ToolTable, AMissingFileGivesTheDefaultToolAndKeepsTheIndex) {
  tools.LoadFrom(home.Path("none.MOF"), "TOOLS", true);
  EXPECT_EQ(tools.Count(), 1);
  EXPECT_EQ(tools.CurrentFile(), home.Path("none.MOF"));
}

TEST_F(ToolTable, CurrentIndexClampsAndAToolChangeCanBeUndone) {
  tools.SetCount(4);
  tools.SetCurrentIndex(2);
  // 9 lies beyond the four tools and becomes 4, while LastIndex keeps the 2 that ToolChangeFailed
  // goes back to.
  tools.SetCurrentIndex(9);
  EXPECT_EQ(tools.CurrentIndex(), 4);
  EXPECT_EQ(tools.LastIndex(), 2);
  tools.ToolChangeFailed();
  EXPECT_EQ(tools.CurrentIndex(), 2);
  EXPECT_EQ(tools.GetItemData(3).Length(), 50);
  EXPECT_EQ(tools.GetItemData(3).FluteLength(), 40);
}

TEST_F(ToolTable, SavesTheGoldenFileAndSnapsTinyLengths) {
  // Both passes are compared with the same golden file, so the numbers written must not depend on
  // the locale's decimal sign.
  for (const bool german : {false, true}) {
    const DecimalCommaLocale locale(german);
    TToolOffsets tools;
    const QString path = WriteFile("; shared with the simulator\n[MILL_LIBRARY]\n1_LENGTH=70\n[Other]\nkeep=1\n");
    tools.SetCount(3);
    tools.GetItemData(1).SetLength(0.000004);
    tools.GetItemData(1).SetDiameter(6);
    tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
    tools.GetItemData(1).SetDescription("6mm Ball");
    tools.GetItemData(2).SetDiameter(3.175);
    tools.GetItemData(2).ZOffsetDoxi = -0.25;
    tools.GetItemData(3).SetDescription("goes");
    tools.DestroyItem(3);
    tools.SetCurrentIndex(2);
    ASSERT_TRUE(tools.SaveTo(path, "TOOLS"));
    EXPECT_EQ(tools.GetItemData(1).Length(), 0);
    EXPECT_TRUE(MatchesGolden(ReadBytes(path), "two-tools.MOF"));
    TToolOffsets again;
    again.LoadFrom(path, "TOOLS", true);
    EXPECT_EQ(again.Count(), 2);
    EXPECT_EQ(again.CurrentIndex(), 2);
    EXPECT_EQ(again.GetItemData(2).Diameter(), 3.175);
  }
}

TEST_F(ToolTable, RefusedAndSkippedSavesAreReportedAndChangeNothing) {
  const QByteArray old = Crlf("[MILL_TOOLS]\n" + ToolKeys(1));
  // The text already has CRLF line ends and passes through Crlf a second time here, so the byte
  // comparison below relies on Crlf leaving such ends as they are.
  const QString path = WriteFile(old);
  tools.SetCount(2);
  tools.MainIniPath = path;
  TToolSaveResult saved = tools.SaveTo(path, "TOOLS");
  EXPECT_EQ(saved.outcome, TToolSaveOutcome::RefusedMainIni);
  EXPECT_EQ(saved.message, "WARNING - Cannot save tool data to the Main INI file: " + path);
  // Each obstacle is removed before the next is set up, so that every outcome has a single cause.
  tools.MainIniPath.clear();
  tools.SimulatorRunning = [] { return true; };
  EXPECT_EQ(tools.SaveTo(path, "TOOLS").outcome, TToolSaveOutcome::SimulatorRunning);
  tools.SimulatorRunning = {};
  SetFileWriteFaultForTesting([](const QString&) { return true; });
  saved = tools.SaveTo(path, "TOOLS");
  // Reset before any check, since the fault is set through a free function and is not undone with
  // the fixture.
  SetFileWriteFaultForTesting({});
  EXPECT_EQ(saved.outcome, TToolSaveOutcome::Failed);
  EXPECT_FALSE(saved.message.isEmpty());
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(tools.SaveTo(home.Path(), "TOOLS").outcome, TToolSaveOutcome::NotWritable);
}

TEST_F(ToolTable, BothTablesShareOneFile) {
  const QString path = home.Path("AllOffsets.MOF");
  TToolOffsets library;
  tools.SetCount(1);
  library.SetCount(2);
  library.GetItemData(2).SetDescription("Library 2");
  ASSERT_TRUE(tools.SaveTo(path, "TOOLS"));
  // The second save must leave the first table's section in place. The counts differ, 1 and 2, so
  // a mix-up of the sections would show.
  ASSERT_TRUE(library.SaveTo(path, "LIBRARY"));
  TToolOffsets loadedTools, loadedLibrary;
  loadedTools.LoadFrom(path, "TOOLS", true);
  loadedLibrary.LoadFrom(path, "LIBRARY", true);
  EXPECT_EQ(loadedTools.Count(), 1);
  ASSERT_EQ(loadedLibrary.Count(), 2);
  EXPECT_EQ(loadedLibrary.GetItemData(2).Description(), "Library 2");
}

TEST(ToolData, WritesNotifyWithTheToolsPlace) {
  TToolOffsets tools;
  std::vector<int> changed;
  tools.OnChange = [&](TToolData*, int index) { changed.push_back(index); };
  tools.SetCount(2);
  // Forgets whatever SetCount reported, so that only the writes below are compared.
  changed.clear();
  tools.GetItemData(2).SetDiameter(4);
  tools.SetDoxiOffsets(true);
  // With Doxi offsets on, the write goes to ZOffsetDoxi and leaves ZOffsetReal alone. Switching
  // the mode reports nothing itself: the two entries come from SetDiameter and SetZOffset.
  tools.GetItemData(2).SetZOffset(-1);
  EXPECT_EQ(tools.GetItemData(2).ZOffsetDoxi, -1);
  EXPECT_EQ(tools.GetItemData(2).ZOffsetReal, 0);
  EXPECT_EQ(changed, (std::vector<int>{2, 2}));
  tools.GetItemData(1).SwapFrom(&tools.GetItemData(2));
  EXPECT_EQ(tools.GetItemData(1).Diameter(), 4);
  EXPECT_EQ(tools.GetItemData(2).Diameter(), 0);
  EXPECT_EQ(tools.GetItemData(1).GenerateDescription(), "UnDefined");
}

}  // namespace
