// The way down into the stock, on a dome standing on a plate computed by the real kernel in the window: the user
// sets the plunge rate on the Tooling page, and every way into the stock of the posted program runs at that
// rate: where the cuts are level (area clearance, corner offset), every feed that goes down into stock left
// uncut, steeper than a ramp, whether it comes after a traverse or steps down between levels; where the cuts
// follow the surface (raster roughing), every feed down into the stock from a traverse, the cuts down the
// dome's side keeping the cutting feed. No climb crawls at it. LinuxCNC's rs274 makes the moves as a control
// does.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cmath>
#include <memory>

#include "WindowFixture.h"
#include "controls/LengthSpinBox.h"
#include "controls/SpinSliderEdit.h"
#include "support/ModelFixtures.h"
#include "support/Rs274.h"
#include "support/StockMeeting.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBillet[3] = {70, 70, 30};
constexpr double kPlungeRate = 250;

// A plate 60 x 60 x 4 with a dome of radius 20 standing on its middle: 24 mm tall.
QString DomeOnPlate(const QString& file) {
  const float plate = 4, radius = 20;
  TFreeForm form;
  form.MeshObjects.push_back(Cuboid({0, 0, 0}, {60, 60, plate}));
  TMeshObject& m = form.MeshObjects.back();
  const int rings = 12, sectors = 36;
  const auto dome = [&](int ring, int sector) {
    const double up = kPi / 2 * ring / rings, round = 2 * kPi * sector / sectors;
    return TVector3f{static_cast<float>(30 + radius * std::cos(up) * std::cos(round)),
                     static_cast<float>(30 + radius * std::cos(up) * std::sin(round)),
                     static_cast<float>(plate + radius * std::sin(up))};
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sectors; ++s) {
      AddTriangle(m, dome(r, s), dome(r, s + 1), dome(r + 1, s + 1));
      if (r + 1 < rings) AddTriangle(m, dome(r, s), dome(r + 1, s + 1), dome(r + 1, s));
    }
  return WriteStlFile(form, file) ? file : QString();
}

}  // namespace

class PlungeFeedTest : public QObject {
  Q_OBJECT
private slots:
  void EveryWayDownIntoStockRunsAtThePlungeRate_data() {
    QTest::addColumn<int>("strategy");
    QTest::addColumn<bool>("ballNose");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<bool>("levelCuts");
    QTest::newRow("area clearance, 10 mm flat") << int(TMachiningType::mtAreaClear) << false << 10.0 << true;
    QTest::newRow("corner offset, 6 mm ball") << int(TMachiningType::mtCornerOffset) << true << 6.0 << true;
    QTest::newRow("raster roughing, 6 mm ball") << int(TMachiningType::mtRasterRoughing) << true << 6.0 << false;
  }

  void EveryWayDownIntoStockRunsAtThePlungeRate() {
    QFETCH(int, strategy);
    QFETCH(bool, ballNose);
    QFETCH(double, diameter);
    QFETCH(bool, levelCuts);
    const auto controller = Controller::Find();
    if (!controller) QSKIP("LinuxCNC's rs274 is not available");
    TWindowFixture fixture;
    QVERIFY(fixture.SetUp({}, MILLROOK_REAL_KERNEL));
    QDir().mkpath(fixture.home.path() + "/program");
    for (const QString& post : QDir(MILLROOK_MAIN_SOURCE "/posts").entryList({"*.ppl"}))
      QFile::copy(MILLROOK_MAIN_SOURCE "/posts/" + post, fixture.home.path() + "/program/" + post);
    const QString model = DomeOnPlate(fixture.home.path() + "/dome.stl");
    QVERIFY(!model.isEmpty());
    QStringList messages;
    auto window = fixture.Window({}, [](TOptions& o) {
      o.BilletSizeX = kBillet[0];
      o.BilletSizeY = kBillet[1];
      o.BilletSizeZ = kBillet[2];
    });
    window->Hooks().MessageBox = [&messages](const QString& text) { messages << text; };
    window->Hooks().AskYesNo = [](const QString&) { return false; };
    window->Hooks().ChoosePlanHook = [strategy] { return std::optional<TMachiningType>(TMachiningType(strategy)); };
    window->Hooks().ParamDialogHook = [](TMachParamEdit& dialog) {
      dialog.OKButt->click();
      return dialog.result();
    };
    window->show();
    window->Tools().SetCount(1);
    window->Tools().GetItemData(1).SetToolType(ballNose ? TCutterTypes::ctBallNose : TCutterTypes::ctEndMill);
    window->Tools().GetItemData(1).SetDiameter(diameter);
    window->Tools().SetCurrentIndex(1);
    window->Hooks().OpenFileDialog = [model](const QString&, const QString&, const QString&) { return model; };
    QTest::mouseClick(window->PlanButton("Open3DButt"), Qt::LeftButton);
    QVERIFY(window->ModelLoaded());
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::CutPlaneTab));
    QTest::mouseClick(window->PlanButton("BottomButt"), Qt::LeftButton);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::DefineBillet));
    for (int a = 0; a < 3; ++a) window->BilletEdit(a)->SetValueFloat(kBillet[a]);

    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ToolTab));
    TLengthSpinBox* plunge = window->PlungeRateEdit();
    QVERIFY(plunge && plunge->isVisible());
    plunge->clear();
    QTest::keyClicks(plunge, "250");
    QTest::keyClick(plunge, Qt::Key_Tab);
    QCOMPARE(plunge->value(), kPlungeRate);

    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QVERIFY(window->Plans().Count() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(window->Plans().ItemAt(1)->Status == TStatus::stEnabled, 120000);
    QVERIFY(window->Plans().ItemAt(1)->MachiningParams.Feed > kPlungeRate);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::CNCTab));
    const int linuxCnc = window->PostCombo()->findText("LinuxCNC", Qt::MatchStartsWith);
    QVERIFY(linuxCnc >= 0);
    window->PostCombo()->setCurrentIndex(linuxCnc);
    const QString program = fixture.home.path() + "/dome.ngc";
    QVERIFY(window->SavePostedProgram(program));
    QCOMPARE(messages, QStringList());

    const Interpretation run = controller->Run(program, fixture.home.path(), 60);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    const StockMeeting met = DeepestTraverseIntoStock(run.path, kBillet, diameter / 2, kPlungeRate, ballNose);
    // Level cuts are gone into along ramps and steps down; the passes that follow the surface, from traverses.
    if (!levelCuts) QVERIFY(met.entries > 0);
    QVERIFY2(met.entriesAtOtherRate == 0, qPrintable(QStringLiteral("%1 of %2 entries from a traverse at another rate")
                                                         .arg(met.entriesAtOtherRate)
                                                         .arg(met.entries)));
    QVERIFY(met.plunges > 0);
    const Motion& wrong = run.path[met.firstWrongPlunge];
    QVERIFY2(!levelCuts || met.plungesAtOtherRate == 0,
             qPrintable(QStringLiteral("%1 of %2 plunges at another rate; the first, move %3 to %4 %5 %6, at F%7")
                            .arg(met.plungesAtOtherRate)
                            .arg(met.plunges)
                            .arg(met.firstWrongPlunge)
                            .arg(wrong.end[0])
                            .arg(wrong.end[1])
                            .arg(wrong.end[2])
                            .arg(wrong.feedRate)));
    QCOMPARE(met.climbsAtPlungeRate, 0);

    // The rate is the job's: it is kept for the next session.
    window->close();
    window.reset();
    fixture.options.reset();
    fixture.netUtil.reset();
    window = fixture.Window();
    QCOMPARE(fixture.options->LastPlungeRate, int(kPlungeRate));
  }
};

QTEST_MAIN(PlungeFeedTest)
#include "PlungeFeedTest.moc"
