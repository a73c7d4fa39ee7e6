#include "model/CarMode.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "support/ModelFixtures.h"
#include "support/Rs274.h"
#include "support/StockMeeting.h"
#include "support/TestFolders.h"

namespace {

TEST(CarMode, SizeLimits) {
  EXPECT_FALSE(CarSizeWarnings(212.0, 50.0, 65.0).Any());
  EXPECT_TRUE(CarSizeWarnings(212.01, 50, 65).Length);
  EXPECT_TRUE(CarSizeWarnings(100, 50.01, 65).Height);
  EXPECT_TRUE(CarSizeWarnings(100, 40, 65.01).Width);
  EXPECT_FALSE(CarSizeWarnings(100, 40, 65.01).Length);
}

TEST(CarMode, ChamberCentreHeight) {
  for (double ok : {21.0, 25.0, 29.0}) EXPECT_TRUE(CarCentreInRange(ok)) << ok;
  for (double bad : {20.99, 29.01, 0.0}) EXPECT_FALSE(CarCentreInRange(bad)) << bad;
}

TEST(CarMode, ToolOneMustBeAQuarterInchBall) {
  struct Case {
    TCutterTypes type;
    double diameter;
    bool ok;
  };
  const Case cases[] = {{TCutterTypes::ctBallNose, 6.35, true},
                        {TCutterTypes::ctBallNose, 6.34, false},
                        {TCutterTypes::ctBallNose, 6.36, false},
                        {TCutterTypes::ctEndMill, 6.35, false}};
  for (const Case& c : cases) {
    TToolOffsets tools;
    tools.SetCount(2);
    tools.GetItemData(1).SetToolType(c.type);
    tools.GetItemData(1).SetDiameter(c.diameter);
    tools.GetItemData(2).SetToolType(TCutterTypes::ctBallNose);
    tools.GetItemData(2).SetDiameter(6.35);
    EXPECT_EQ(CarToolOK(tools), c.ok) << c.diameter;
  }
  EXPECT_FALSE(CarToolOK(TToolOffsets{}));
}

TEST(CarMode, ThePostIsFoundIgnoringCase) {
  EXPECT_EQ(CarPostIndex({"Fanuc", "QUARROW (metric) - milling", "Quarrow (Metric) - Milling"}), 1);
  EXPECT_EQ(CarPostIndex({"Fanuc"}), -1);
}

TEST(CarMode, FilesBesideTheProgram) {
  EXPECT_EQ(CarPlanListPath("/opt/millrook"), "/opt/millrook/TorvexCarPlan.mrp");
  EXPECT_EQ(CarHelpPath("/opt/millrook/"), "/opt/millrook/Tutorials/Millrook Pro Car Wizard.pdf");
}

// A car's body as a text STL, oriented as car mode wants it: 200 long (X), 20 to 36 high (Y) along a hump, 60
// wide (Z).
QByteArray CarBody() {
  constexpr double kPi = 3.14159265358979323846;
  TAffineVectorList triangles;
  const auto quad = [&](const TVector3f& a, const TVector3f& b, const TVector3f& c, const TVector3f& d) {
    triangles.insert(triangles.end(), {a, b, c, a, c, d});
  };
  const auto height = [&](double x) { return static_cast<float>(20 + 16 * std::sin(kPi * x / 200)); };
  const int pieces = 40;
  for (int i = 0; i < pieces; ++i) {
    const float x0 = 200.0f * i / pieces, x1 = 200.0f * (i + 1) / pieces, h0 = height(x0), h1 = height(x1);
    quad({x0, h0, 0}, {x1, h1, 0}, {x1, h1, 60}, {x0, h0, 60});
    quad({x0, 0, 0}, {x0, 0, 60}, {x1, 0, 60}, {x1, 0, 0});
    quad({x0, 0, 0}, {x1, 0, 0}, {x1, h1, 0}, {x0, h0, 0});
    quad({x0, 0, 60}, {x0, h0, 60}, {x1, h1, 60}, {x1, 0, 60});
  }
  for (const float x : {0.0f, 200.0f}) quad({x, 0, 0}, {x, height(x), 0}, {x, height(x), 60}, {x, 0, 60});
  return TextStl(triangles, "solid car");
}

// The car program as LinuxCNC reads the car controller's dialect: its directive lines ("[BILLET ...") are its
// own, a comment runs to the line's end, and T0101 is tool 1 with its offset 1.
QByteArray CarProgramForRs274(QByteArray program) {
  QByteArray read;
  for (QByteArray line : program.split('\n')) {
    line = line.trimmed();
    if (line.startsWith('[')) continue;
    if (line.contains('(') && !line.contains(')')) line += ')';
    read += line.replace("T0101", "T1") + "\n";
  }
  return read;
}

// The car's side in batch, from the block the wizard gives it: each level's way down ends the plan's clearance
// above the stock, where the level above (or the block's top) left it, and is fed from there at the cutting
// feed, along its 15 degree ramp into the stock too; no rapid comes down onto the stock, and nothing runs at the
// plunge rate above it.
TEST(CarProgram, RapidsDownOnlyToAClearanceAboveTheStock) {
  const auto controller = Controller::Find();
  if (!controller) GTEST_SKIP() << "LinuxCNC's rs274 is not available: scripts/setup.sh unpacks it into "
                                << Rs274Place().toStdString();
  TestHome home;
  home.Write("car/car.stl", CarBody());
  const QString project = home.Path("car/car.MK3");
  const double block[3] = {212, 50, 65};
  {
    IniFile ini(project);
    ini.WriteString("FILES", "LASTFILEOPENED", "car.stl");
    ini.WriteBool("FILES", "LASTFILEWASTORVEX", true);
    ini.WriteBool("FILES", "NATIVEOUTPUT", false);
    ini.WriteString("UNITS", "UNITS", "METRIC");
    ini.WriteInteger("MODEL", "SCALE", 100);
    ini.WriteInteger("MODEL", "MODELPOS", 4);
    const char* names[3] = {"BILLETX", "BILLETY", "BILLETZ"};
    for (int k = 0; k < 3; ++k) ini.WriteFloat("BILLET", names[k], block[k]);
    // The car's plan list, as the wizard takes it.
    const IniFile plans(MILLROOK_POSTS "/../car/TorvexCarPlan.mrp");
    for (const QString& section : {QStringLiteral("MachiningList"), QStringLiteral("Params_1")})
      for (const QString& key : plans.ReadSection(section)) ini.WriteString(section, key, plans.ReadString(section, key, {}));
    ASSERT_TRUE(ini.UpdateFile());
  }
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  program.setProcessEnvironment(environment);
  program.start(MILLROOK_PROGRAM, {project});
  ASSERT_TRUE(program.waitForFinished(600000));
  ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  const QString read = home.Write("car/car.ngc", CarProgramForRs274(ReadBytes(home.Path("car/car.fnc"))));
  const Interpretation interpreted = controller->Run(read, home.Path("car"), 60);
  ASSERT_EQ(interpreted.exitCode, 0) << interpreted.errors.toStdString();
  const StockMeeting met = DeepestTraverseIntoStock(interpreted.path, block, 6.35 / 2, 100);
  EXPECT_GT(met.traverses, 0);
  // The plan's clearance is 5 mm; the stock is known to the simulation's grid, a fifth of a millimetre.
  const Motion& lowest = interpreted.path[met.lowestDescent];
  EXPECT_GT(met.lowestDescentGap, 4.8) << "traverse " << met.lowestDescent << " to " << lowest.end[0] << ", "
                                       << lowest.end[1] << ", " << lowest.end[2];
  EXPECT_EQ(met.rampsAtPlungeRate, 0);
  EXPECT_LT(met.plungeRateInAir, 1.0) << "mm; the first, move " << met.firstPlungeInAir;
}

}  // namespace
