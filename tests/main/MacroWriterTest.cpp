#include <gtest/gtest.h>

#include "compute/MacroWriter.h"
#include "support/ExamplePlan.h"
#include "support/Goldens.h"
#include "support/TestFolders.h"

namespace {

QDate Clock() { return QDate(2026, 12, 15); }

const TMacroTool kBallNose6{3, true};
const QString kStl = QStringLiteral("/home/user/.local/share/Quarrow/temp.stl");

QByteArray Text(const TMacroWriter& writer) {
  QByteArray bytes;
  for (const QString& line : writer.MacroText) bytes += line.toUtf8() + "\r\n";
  return bytes;
}

QString LineOf(const TMacroWriter& writer, const char* start) {
  for (const QString& line : writer.MacroText)
    if (line.startsWith(QString::fromLatin1(start))) return line;
  return {};
}

TEST(MacroWriter, EveryStrategyMatchesItsGolden) {
  const struct {
    TMachiningType type;
    const char* golden;
  } strategies[] = {
      {TMachiningType::mtAreaClear, "temp_AreaClear.mco"},
      {TMachiningType::mtHorizontalArea, "temp_Horizontal.mco"},
      {TMachiningType::mtRaster, "temp_Raster.mco"},
      {TMachiningType::mtCornerOffset, "temp_CornerOffset.mco"},
      {TMachiningType::mtConstStepover, "temp_ConstStepover.mco"},
      {TMachiningType::mtPencil, "temp_Pencil.mco"},
      {TMachiningType::mtParallelPencil, "temp_ParallelPencil.mco"},
      {TMachiningType::mtWaterLine, "temp_WaterLine.mco"},
      {TMachiningType::mtSpiral, "temp_Spiral.mco"},
      {TMachiningType::mtBaseRaster, "temp_BaseRaster.mco"},
  };
  for (const bool german : {false, true}) {
    const DecimalCommaLocale locale(german);
    for (const auto& s : strategies) {
      TMachiningParams plan = ExamplePlan();
      TMacroWriter writer(Clock);
      writer.BuildMacro(s.type, plan, kBallNose6, kStl);
      EXPECT_TRUE(MatchesGolden(Text(writer), QStringLiteral("macros/") + s.golden));
    }
  }
}

TEST(MacroWriter, TheExampleRasterValues) {
  TMachiningParams plan = ExamplePlan();
  TMacroWriter writer(Clock);
  writer.BuildMacro(TMachiningType::mtRaster, plan, kBallNose6, kStl);
  EXPECT_TRUE(LineOf(writer, "entity ekPlan4")
                  .endsWith("[s: \"3.0000\", \"-19.5000\", \"0.0000\", \"0.0000\", \"90.0000\", \"45\", \"0.6000\", "
                            "\"false\", \"100\", "
                            "\"55\", \"6.0000\", \"6.0000\", \"0.5000\"], bDisplayDialogs);"));
  EXPECT_TRUE(LineOf(writer, "entity ekPlan5")
                  .endsWith("[s: \"5.0000\", \"5.0000\", \"3.0000\", \"2\", \"5.0000\", \"1\"], bDisplayDialogs);"));
  EXPECT_TRUE(LineOf(writer, "entity ekPlan3").contains("[s: \"0.0000\", \"100.0000\", \"0.0000\", \"80.0000\"]"));
  EXPECT_EQ(writer.MacroText[1], "// 15 December 2026");
}

TEST(MacroWriter, ToolShapeAndFlagsInTheValues) {
  const auto passes = [](TMachiningType type, TMacroTool tool, std::function<void(TMachiningParams&)> change = {}) {
    TMachiningParams plan = ExamplePlan();
    if (change) change(plan);
    TMacroWriter writer(Clock);
    writer.BuildMacro(type, plan, tool, kStl);
    return LineOf(writer, "entity ekPlan4") + LineOf(writer, "entity ekPlan5");
  };
  EXPECT_TRUE(passes(TMachiningType::mtRaster, {3, false}).contains("[s: \"0.0000\", \"-19.5000\""));
  TToolData noDiameter;
  noDiameter.SetDiameter(0);
  EXPECT_EQ(TMacroTool::From(noDiameter).Radius, 3.175);
  EXPECT_TRUE(passes(TMachiningType::mtRaster, TMacroTool::From(noDiameter)).contains("\"6.3500\", \"6.3500\""));
  EXPECT_TRUE(passes(TMachiningType::mtAreaClear, kBallNose6).contains("[s: \"0.0000\", \"-19.5000\", \"5.0000\""));
  EXPECT_TRUE(passes(TMachiningType::mtParallelPencil, kBallNose6)
                  .contains("[s: \"5.0000\", \"true\", \"true\", \"0.6000\", \"false\"]"));
  EXPECT_TRUE(passes(TMachiningType::mtCornerOffset, kBallNose6, [](auto& p) {
                p.ContactOnly = true;
              }).contains("[s: \"5.0000\", \"true\", \"false\", \"0.6000\", \"false\"]"));
  EXPECT_TRUE(passes(TMachiningType::mtCornerOffset, kBallNose6)
                  .contains("[s: \"5.0000\", \"false\", \"false\", \"0.6000\", \"false\"]"));
  EXPECT_TRUE(passes(TMachiningType::mtConstStepover, kBallNose6, [](auto& p) {
                p.VerticalStepover = false;
              }).contains("\"true\", \"1\"], bDisplayDialogs"));
}

TEST(MacroWriter, BaseRasterKeepsItsRaisedTopOnly) {
  TMachiningParams plan = ExamplePlan();
  plan.AngleLo = 10;
  plan.AngleHi = 60;
  TMacroWriter writer(Clock);
  writer.BuildMacro(TMachiningType::mtBaseRaster, plan, kBallNose6, kStl);
  EXPECT_TRUE(LineOf(writer, "entity ekPlan4").contains("\"-19.5000\", \"-19.4000\", \"0.0000\", \"90.0000\""));
  EXPECT_FLOAT_EQ(plan.BoundsMax.Z, -19.4f);
  EXPECT_EQ(plan.AngleLo, 10);
  EXPECT_EQ(plan.AngleHi, 60);
}

TEST(MacroWriter, NoPathCanChangeTheMacro) {
  const struct {
    const char* path;
    const char* value;
  } cases[] = {
      {"/q/temp.stl", "[s: \"\\\"/q/temp.stl\\\"\"]"},
      {"/a\\\\\\b/temp.stl", "[s: \"\\\"/a\\\\\\\\\\\\\\\\\\\\\\\\b/temp.stl\\\"\"]"},  // three become twelve
      {"/say \"hi\"/temp.stl", "[s: \"\\\"/say \\\\\\\"hi\\\\\\\"/temp.stl\\\"\"]"},
      {"/x\"], bDisplayDialogs); Evil(); //\n/t.stl",
       "[s: \"\\\"/x\\\\\\\"], bDisplayDialogs); Evil(); //\\\\n/t.stl\\\"\"]"},
  };
  for (const auto& c : cases) {
    TMacroWriter writer(Clock);
    writer.WritePreparationPlans(QString::fromUtf8(c.path), ExamplePlan());
    EXPECT_EQ(writer.MacroText.size(), 8);
    EXPECT_TRUE(writer.MacroText[1].contains(QString::fromUtf8(c.value))) << writer.MacroText[1].toStdString();
  }
}

TEST(MacroWriter, SavingWritesCrLfAndReportsAnUnwritableFile) {
  TestHome home;
  TMacroWriter writer(Clock);
  writer.MacroText << "a"
                   << "b";
  ASSERT_TRUE(writer.SaveMacroFile(home.Path("m.mco")));
  EXPECT_EQ(ReadBytes(home.Path("m.mco")), "a\r\nb\r\n");
  const TMacroSaveResult refused = writer.SaveMacroFile(home.Path());
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.message, "Could not create temp file: \r" + home.Path() + "\r\r");
  SetFileWriteFaultForTesting([](const QString&) { return true; });
  const TMacroSaveResult failed = writer.SaveMacroFile(home.Path("m.mco"));
  SetFileWriteFaultForTesting({});
  EXPECT_FALSE(failed);
  EXPECT_TRUE(failed.message.isEmpty());
  EXPECT_EQ(ReadBytes(home.Path("m.mco")), "a\r\nb\r\n");
}

TEST(MacroWriter, FileNames) {
  EXPECT_EQ(TMacroWriter::MacroFileName(TMachiningType::mtRasterRoughing, 2), "temp_RasterRoughing2.mco");
  EXPECT_EQ(TMacroWriter::MacroFileName(TMachiningType::mtCombi, 1), "temp_Combi1.mco");
  EXPECT_EQ(TMacroWriter::MacroFileName(TMachiningType::mtBaseRaster), "temp_Raster.mco");
  EXPECT_EQ(TMacroWriter::MacroFileName(TMachiningType::mtHorizontalArea), "temp_Horizontal.mco");
}

}  // namespace
