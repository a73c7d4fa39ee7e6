// The Simulation page on the offscreen platform: play runs the enabled plans in timer slices while the window's
// buttons are held off, pause holds the run (a held Escape lets it go on move by move), play resumes it, stop ends
// it at its next move, the speed bar coarsens the drawn field only during a run, and the window marks the job
// simulated so that its CNC Output page shows the cut billet.
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "compute/KernelLibrary.h"
#include "forms/PickerMaterial.h"
#include "forms/SimulationPage.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "view/SceneView.h"
#include "window/MainWindow.h"

namespace {

// One plan of a 6 mm ball: `passes` cuts along X at y = 5, 10, ... at `depth`, each entered and left by rapids.
void AddRasterPlan(TMachiningList& plans, int passes, float depth, TStatus status = TStatus::stEnabled) {
  plans.SetCount(plans.Count() + 1);
  TMachiningData& plan = plans.GetItemData(plans.Count());
  plan.Status = status;
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  for (int k = 0; k < passes; ++k) {
    const float y = 5.0f + 5.0f * static_cast<float>(k % 8);
    plan.AddMove({5, y, 5}, {}, {}, TCNCMoveType::cncRapid);
    plan.AddMove({5, y, depth}, {}, {}, TCNCMoveType::cncZFeed);
    plan.AddMove({55, y, depth}, {}, {}, TCNCMoveType::cncContourMove);
    plan.AddMove({55, y, 5}, {}, {}, TCNCMoveType::cncRapid);
  }
}

// Runs the event loop one round at a time until `done` holds (true) or `rounds` are used up.
template <class Condition>
bool RunUntil(Condition done, int rounds = 100000) {
  for (int k = 0; k < rounds && !done(); ++k) QCoreApplication::processEvents();
  return done();
}

double Height(const TSimulationGrid& grid, double x, double y) {
  double z = 99;
  grid.HeightAt(x, y, z);
  return z;
}

}  // namespace

class SimulationPageTest : public QObject {
  Q_OBJECT
private:
  TMachiningList plans_;
  TToolOffsets tools_;
  TOptionValues options_;
  std::unique_ptr<TSceneView> scene_;
  std::unique_ptr<TSimulationPage> page_;
  QStringList messages_;
  QList<bool> wizardButtons_;
  int flashes_ = 0, simulated_ = 0;

  void MakePage() {
    scene_ = std::make_unique<TSceneView>();
    page_ = std::make_unique<TSimulationPage>(plans_, tools_, options_, *scene_);
    page_->ShowMessage = [this](const QString& text) { messages_ << text; };
    page_->SetWizardButtonsEnabled = [this](bool enabled) { wizardButtons_ << enabled; };
    page_->FlashNextButton = [this] { ++flashes_; };
    page_->OnSimulated = [this] { ++simulated_; };
    page_->Enter();
  }

private slots:
  void init() {
    plans_.SetCount(0);
    tools_.SetCount(1);
    tools_.GetItemData(1).SetDiameter(6);
    tools_.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
    options_.BilletSizeX = 60;
    options_.BilletSizeY = 50;
    options_.BilletSizeZ = 20;
    options_.SimAccuracy = 0.5;
    messages_.clear();
    wizardButtons_.clear();
    flashes_ = simulated_ = 0;
  }
  void cleanup() {
    page_.reset();
    scene_.reset();
  }

  void OpensWithTurboDownAndTheSlowestSpeed() {
    MakePage();
    QVERIFY(page_->TurboButton()->isChecked());
    QVERIFY(!page_->GoButton()->isChecked() && !page_->StopButton()->isChecked() && !page_->PauseButton()->isChecked());
    QCOMPARE(page_->SpeedBar()->value(), 1);
    QCOMPARE(page_->SpeedBar()->minimum(), 1);
    QCOMPARE(page_->Grid().CountX(), 120);
    QCOMPARE(page_->Field().Step(), 0.5);
  }

  void NothingEnabledIsReportedAndNothingRuns() {
    AddRasterPlan(plans_, 2, -2, TStatus::stReCalculate);
    AddRasterPlan(plans_, 2, -2, TStatus::stDisabled);
    MakePage();
    QTest::mouseClick(page_->GoButton(), Qt::LeftButton);
    QCOMPARE(messages_, QStringList{MainMessage(TMainMessage::NothingToSimulate)});
    QVERIFY(!page_->Running());
    QCOMPARE(wizardButtons_, (QList<bool>{false, true}));
    QCOMPARE(flashes_, 1);
    QCOMPARE(simulated_, 0);
    QVERIFY(!page_->GoButton()->isChecked());
    QCOMPARE(Height(page_->Grid(), 30, 5), 0.0);
  }

  void PlayRunsToTheEndInSlices() {
    AddRasterPlan(plans_, 8, -2);
    AddRasterPlan(plans_, 1, -4, TStatus::stReCalculate);  // not simulated
    MakePage();
    page_->TurboButton()->click();  // off: a slice every 11 moves
    QVERIFY(!page_->TurboButton()->isChecked());
    QTest::mouseClick(page_->GoButton(), Qt::LeftButton);
    QVERIFY(page_->Running());
    QVERIFY(page_->GoButton()->isChecked());
    QCOMPARE(wizardButtons_, QList<bool>{false});
    QTRY_VERIFY(!page_->Running());
    QCOMPARE(wizardButtons_, (QList<bool>{false, true}));
    QCOMPARE(simulated_, 1);
    QCOMPARE(flashes_, 1);
    QVERIFY(!page_->GoButton()->isChecked());
    // Every pass cut 2 mm deep along its line; the recalculation plan's 4 mm pass did not run.
    for (int k = 0; k < 8; ++k) QCOMPARE(Height(page_->Grid(), 30, 5 + 5 * k), -2.0);
    QCOMPARE(Height(page_->Grid(), 30, 47), 0.0);
    // The drawn field follows the grid.
    TSimulationField fresh;
    fresh.Build(page_->Grid(), 0);
    QCOMPARE(page_->Field().SamplesX(), fresh.SamplesX());
    const int a = 62, b = 11;  // x = 30, y = 5
    QCOMPARE(page_->Field().At(a, b).Z, -2.0f);
    QCOMPARE(page_->Field().At(a, b).Z, fresh.At(a, b).Z);
  }

  void PauseHoldsTheRunAndPlayResumesIt() {
    AddRasterPlan(plans_, 400, -2);
    MakePage();
    page_->TurboButton()->click();
    QTest::mouseClick(page_->GoButton(), Qt::LeftButton);
    // Let the first pass be cut, then pause.
    QVERIFY(RunUntil([this] { return Height(page_->Grid(), 30, 5) < -1.9; }));
    QTest::mouseClick(page_->PauseButton(), Qt::LeftButton);
    QVERIFY(page_->Paused());
    const TVector3f held = page_->Run().ToolPoint();
    QTest::qWait(100);
    QCOMPARE(page_->Run().ToolPoint(), held);
    QVERIFY(page_->Running());
    // A held Escape lets the paused run go on one move per slice.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(page_.get(), &press);
    QTRY_VERIFY(!(page_->Run().ToolPoint() == held));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(page_.get(), &release);
    QTest::qWait(50);
    const TVector3f released = page_->Run().ToolPoint();
    QTest::qWait(100);
    QCOMPARE(page_->Run().ToolPoint(), released);
    // Play resumes the same run: the cuts made so far stay and the run goes to its end.
    QTest::mouseClick(page_->GoButton(), Qt::LeftButton);
    QVERIFY(!page_->Paused());
    QVERIFY(!page_->PauseButton()->isChecked());
    QCOMPARE(Height(page_->Grid(), 30, 5), -2.0);
    QTRY_VERIFY_WITH_TIMEOUT(!page_->Running(), 20000);
    QCOMPARE(simulated_, 1);
  }

  void StopEndsTheRunAtItsNextMove() {
    AddRasterPlan(plans_, 400, -2);
    // The plan's last cut, at y = 47, is far behind the first ones.
    TMachiningData& plan = plans_.GetItemData(1);
    plan.AddMove({5, 47, -3}, {}, {}, TCNCMoveType::cncZFeed);
    plan.AddMove({55, 47, -3}, {}, {}, TCNCMoveType::cncContourMove);
    plan.AddMove({55, 47, 5}, {}, {}, TCNCMoveType::cncRapid);
    MakePage();
    page_->TurboButton()->click();
    QTest::mouseClick(page_->GoButton(), Qt::LeftButton);
    QVERIFY(RunUntil([this] { return Height(page_->Grid(), 30, 5) < -1.9; }));
    QTest::mouseClick(page_->StopButton(), Qt::LeftButton);
    QCOMPARE(wizardButtons_, (QList<bool>{false, true}));
    QVERIFY(!page_->GoButton()->isChecked() && !page_->StopButton()->isChecked());
    QTRY_VERIFY(!page_->Running());
    QCOMPARE(simulated_, 1);
    QCOMPARE(flashes_, 2);  // once by stop, once when the run ends
    QCOMPARE(Height(page_->Grid(), 30, 47), 0.0);
    const TVector3f stopped = page_->Run().ToolPoint();
    QTest::qWait(50);
    QCOMPARE(page_->Run().ToolPoint(), stopped);
  }

  void SpeedCoarsensTheFieldOnlyDuringARun() {
    AddRasterPlan(plans_, 200, -2);
    MakePage();
    page_->SpeedBar()->setValue(3);
    QCOMPARE(page_->Field().Step(), 0.5);  // no run: nothing changes
    QTest::mouseClick(page_->GoButton(), Qt::LeftButton);
    QCOMPARE(page_->Field().Step(), 1.5);  // position 3: three cells
    page_->SpeedBar()->setValue(6);
    QCOMPARE(page_->Field().Step(), 6.0);  // from position 5 on: twice the position in cells
    QTest::mouseClick(page_->PauseButton(), Qt::LeftButton);
    QCOMPARE(page_->Field().Step(), 0.5);  // full detail while paused
    QTest::mouseClick(page_->StopButton(), Qt::LeftButton);
    QTRY_VERIFY(!page_->Running());
    QCOMPARE(page_->Field().Step(), 0.5);
  }

  void AStaleGridIsBuiltAfreshOnEntering() {
    AddRasterPlan(plans_, 1, -2);
    MakePage();
    QTest::mouseClick(page_->GoButton(), Qt::LeftButton);
    QTRY_VERIFY(!page_->Running());
    QCOMPARE(Height(page_->Grid(), 30, 5), -2.0);
    page_->Enter();  // shown again without the plans changing: the cut billet stays
    QCOMPARE(Height(page_->Grid(), 30, 5), -2.0);
    page_->InvalidateGrid();
    page_->Enter();
    QCOMPARE(Height(page_->Grid(), 30, 5), 0.0);
  }

  void TheChosenMaterialColoursTheCutCells() {
    AddRasterPlan(plans_, 1, -2);
    MakePage();
    QTest::mouseClick(page_->GoButton(), Qt::LeftButton);
    QTRY_VERIFY(!page_->Running());
    const int a = 62, b = 11;  // x = 30, y = 5: cut
    QCOMPARE(page_->Field().At(a, b).Colour, (TSimulationField::TColour{255, 255, 255, 255}));
    TOptionValues chosen;
    page_->ShowMaterialPicker = [](TMaterialPicker& picker) {
      picker.UseDiffuseColorMode = true;
      picker.SetMaterialColor(0x00FF8040);  // 0x00BBGGRR
    };
    page_->SelectMaterialClick(chosen);
    QCOMPARE(chosen.MaterialColor, 0x00FF8040);
    QCOMPARE(page_->Field().At(a, b).Colour, (TSimulationField::TColour{0x40, 0x80, 0xFF, 255}));
    // The uncut top keeps the billet's colour.
    QCOMPARE(page_->Field().At(a, 60).Colour, page_->Field().At(30, 60).Colour);
  }

  void ABuiltInOrCustomPictureCoversTheBillet() {
    QTemporaryDir textures;
    QImage wood(4, 4, QImage::Format_RGB32);
    wood.fill(qRgb(150, 90, 40));
    QVERIFY(wood.save(textures.path() + "/Wood.jpg"));
    AddRasterPlan(plans_, 1, -2);
    MakePage();
    QVERIFY(scene_->SimulationTexture().isNull());
    QTest::mouseClick(page_->GoButton(), Qt::LeftButton);
    QTRY_VERIFY(!page_->Running());
    TOptionValues chosen;
    chosen.TextureDirectory = textures.path() + "/";
    const auto pick = [&](TMatType type) {
      page_->ShowMaterialPicker = [type](TMaterialPicker& picker) {
        picker.MaterialButtonClicked(static_cast<int>(type));
      };
      page_->SelectMaterialClick(chosen);
    };
    pick(TMatType::mtWood);
    QCOMPARE(chosen.MaterialType, TMatType::mtWood);
    QCOMPARE(scene_->SimulationTexture().size(), QSize(4, 4));
    QCOMPARE(qRed(scene_->SimulationTexture().pixel(1, 1)), qRed(QImage(textures.path() + "/Wood.jpg").pixel(1, 1)));
    // Under a picture the cut cells are white, even in the diffuse mode that would colour them, so that the
    // picture shows its own colours.
    QVERIFY(page_->Field().At(62, 11).Colour == (TSimulationField::TColour{255, 255, 255, 255}));
    // A missing built-in picture shows the stand-in picture; a plain gloss colour shows none.
    pick(TMatType::mtMarble);
    TMaterialPicker reference;
    QCOMPARE(scene_->SimulationTexture(), reference.DefaultImage());
    pick(TMatType::mtPlastic);
    QVERIFY(scene_->SimulationTexture().isNull());
    // The window's start takes the stored material without showing the picker.
    chosen.MaterialType = TMatType::mtWood;
    page_->LoadMaterial(chosen);
    QCOMPARE(scene_->SimulationTexture().size(), QSize(4, 4));
  }

  // The window holds its buttons during a run and shows the simulated billet on the CNC Output page afterwards.
  void TheWindowShowsTheSimulatedBilletAfterARun() {
    QTemporaryDir home;
    TProgramLocation location = TProgramLocation::OfThisProcess();
    location.executable = home.path() + "/program/MillrookPRO";
    TNetUtil netUtil(location);
    TOptions options(netUtil);
    TMLRK3DProForm window(netUtil, options, nullptr);
    window.Hooks().MessageBox = [](const QString& text) { qInfo("message: %s", qPrintable(text)); };
    window.Tools().SetCount(1);
    window.Tools().GetItemData(1).SetDiameter(6);
    window.Tools().GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
    AddRasterPlan(window.Plans(), 2, -2);
    const TJobKind kind = window.JobKind();
    int simulation = 0, cnc = 0;
    for (int step = 0; step <= LastWizardStep(kind); ++step) {
      if (WizardPageOfStep(kind, step) == TWizardPage::SimulationTab) simulation = step;
      if (WizardPageOfStep(kind, step) == TWizardPage::CNCTab) cnc = step;
    }
    window.GotoWizardStep(simulation - 1);  // the machining page marks the grid stale
    QVERIFY(window.SimulationPage()->GridStale());
    window.GotoWizardStep(simulation);
    QVERIFY(!window.SimulationPage()->GridStale());
    QVERIFY(window.NextButt()->isEnabled());
    QVERIFY(!window.Simulated());
    QTest::mouseClick(window.SimulationPage()->GoButton(), Qt::LeftButton);
    QVERIFY(window.SimulationPage()->Running());
    QVERIFY(!window.NextButt()->isEnabled() && !window.PrevButt()->isEnabled());
    QTRY_VERIFY(!window.SimulationPage()->Running());
    QVERIFY(window.NextButt()->isEnabled() && window.PrevButt()->isEnabled());
    QVERIFY(window.Simulated());
    QVERIFY(window.NextFlash()->Flashing() || window.NextFlash()->LimePhases() > 0);
    QTRY_COMPARE(window.NextFlash()->LimePhases(), 4);
    window.GotoWizardStep(cnc);
    QVERIFY(window.SceneViewer()->ObjectDrawn(TSceneObject::SimGrid));
    QVERIFY(!window.SceneViewer()->ObjectDrawn(TSceneObject::TheBillet));
  }
};

QTEST_MAIN(SimulationPageTest)
#include "SimulationPageTest.moc"
