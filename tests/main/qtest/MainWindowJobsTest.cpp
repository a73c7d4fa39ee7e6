// Whole jobs in the main window with the stand-in kernel, compared by the native program they write: a model
// job after a car job (after Restart, and in a new session) is the job a fresh home writes; a picture project
// and a car project reopened write the program they wrote when saved; a written program is handed to the
// simulator's executable, or the user is told it cannot be found.
#include <QFile>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

#include <memory>

#include "WindowFixture.h"
#include "base/MainMessages.h"
#include "controls/LengthSpinBox.h"
#include "controls/SpinSliderEdit.h"
#include "forms/ImageAdjust.h"
#include "forms/PlanDialog.h"
#include "forms/ToolEditor.h"
#include "model/CarMode.h"
#include "window/MachiningPage.h"

namespace {

// The native program without the lines that name its own file and the day it was written.
QByteArray Program(const QString& file) {
  QFile read(file);
  if (!read.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> kept;
  const QList<QByteArray> lines = read.readAll().split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (i != 1 && !lines[i].startsWith("(DATE =")) kept << lines[i];
  return kept.join('\n');
}

QByteArray ReadAll(const QString& file) {
  QFile read(file);
  return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

const char* kScript = "point 1 2 -1 0\npoint 4 5 -2 1\npoint 9 5 -2 1\nend\n";

}  // namespace

class MainWindowJobsTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<TWindowFixture> fixture_;
  QStringList messages_;

  // A window on the options kept in the fixture's home, as a user starts the program there.
  std::unique_ptr<TMLRK3DProForm> Window(TWindowFixture& fixture) {
    auto window = fixture.Window();
    window->Hooks().MessageBox = [this](const QString& text) { messages_ << text; };
    window->Hooks().AskYesNo = [](const QString&) { return false; };
    TWindowFixture::AnswerRasterPlans(*window);
    window->Hooks().ImageDialogHook = [](TImageResizer& dialog) {
      dialog.UpdatePreview();
      return int(QDialog::Accepted);
    };
    // Tool 1 is the 1/4" ball-nosed cutter a car job needs.
    window->Tools().SetCount(std::max(1, window->Tools().Count()));
    window->Tools().GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
    window->Tools().GetItemData(1).SetDiameter(6.35);
    window->show();
    return window;
  }

  // Ends the session as the user does: the window closes (saving the settings) and the settings reach the disk.
  static void EndSession(TWindowFixture& fixture, std::unique_ptr<TMLRK3DProForm>& window) {
    window->close();
    window.reset();
    fixture.options.reset();
    fixture.netUtil.reset();
  }

  // From the page shown to the Machining page, one raster plan computed, then to the CNC page.
  void WalkWithAPlan(TMLRK3DProForm& window, TWizardPage stop = TWizardPage::CNCTab) {
    QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::MachiningTab));
    QTest::qWait(TMachiningPageController::kEnterDelayMs + 100);  // a car job looks for its plan list
    if (window.Plans().Count() == 0) QTest::mouseClick(window.PlanButton("AddPlanButt"), Qt::LeftButton);
    QVERIFY(window.Plans().Count() > 0);
    QVERIFY(TWindowFixture::WalkTo(window, stop));
  }

  // The bundled box as a model job from the load page, written as `program`.
  void ModelJob(TMLRK3DProForm& window, const QString& model, const QString& program) {
    window.Hooks().OpenFileDialog = [model](const QString&, const QString&, const QString&) { return model; };
    QTest::mouseClick(window.PlanButton("Open3DButt"), Qt::LeftButton);
    QVERIFY(window.ModelLoaded());
    WalkWithAPlan(window);
    QVERIFY(window.SaveNativeProgram(program));
  }

  // A car job from the load page, written as `program`.
  void CarJob(TMLRK3DProForm& window, const QString& car, const QString& program) {
    // The user's last tool was a 10 mm flat cutter.
    window.Tools().SetCount(2);
    window.Tools().GetItemData(2).SetToolType(TCutterTypes::ctEndMill);
    window.Tools().GetItemData(2).SetDiameter(10);
    window.Tools().SetCurrentIndex(2);
    window.Hooks().OpenFileDialog = [car](const QString&, const QString&, const QString&) { return car; };
    QTest::mouseClick(window.PlanButton("OpenTorvexButt"), Qt::LeftButton);
    QVERIFY(window.TorvexMode());
    QVERIFY(window.ModelLoaded());
    QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::Orientate));
    window.RotationEdit(0)->SetValue(90);
    QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::TorvexCentreTab));
    window.CarCentreEdit()->setValue(25);
    // A plan added by hand in car mode starts with tool 1, the car's cutter.
    int tool = 0;
    window.Hooks().ParamDialogHook = [&tool](TMachParamEdit& dialog) {
      tool = dialog.ToolList->currentIndex() + 1;
      dialog.OKButt->click();
      return dialog.result();
    };
    WalkWithAPlan(window);
    TWindowFixture::AnswerRasterPlans(window);
    QCOMPARE(tool, 1);
    QVERIFY(window.SaveNativeProgram(program));
  }

private slots:
  void init() {
    fixture_ = std::make_unique<TWindowFixture>();
    QVERIFY(fixture_->SetUp(kScript));
    messages_.clear();
  }

  void AModelJobAfterACarJobKeepsItsOwnSettings() {
    const QString model = fixture_->Box("block.stl", {40, 20, 10});
    const QString car = fixture_->Box("car.stl", {200, 60, 40});  // turned 90 about X: 200 x 40 x 60
    const QString home = fixture_->home.path();
    {
      auto window = Window(*fixture_);
      CarJob(*window, car, home + "/car.fnc");
      QVERIFY(Program(home + "/car.fnc").contains("(Datum offset Y:29.000"));
      window->RestartClick();
      ModelJob(*window, model, home + "/restarted.fnc");
      EndSession(*fixture_, window);
    }
    {
      auto window = Window(*fixture_);
      ModelJob(*window, model, home + "/next session.fnc");
      EndSession(*fixture_, window);
    }
    TWindowFixture fresh;
    QVERIFY(fresh.SetUp(kScript));
    auto window = Window(fresh);
    ModelJob(*window, model, fresh.home.path() + "/fresh.fnc");
    const QByteArray expected = Program(fresh.home.path() + "/fresh.fnc");
    QVERIFY(expected.contains("(Orientation X:0.000"));
    QCOMPARE(Program(home + "/restarted.fnc"), expected);
    QCOMPARE(Program(home + "/next session.fnc"), expected);
  }

  // A datum the billet no longer holds is clamped, and the program's comments name the datum it uses.
  void AClampedDatumIsTheOneTheProgramNames() {
    auto window = Window(*fixture_);
    QVERIFY(window->OpenModelFile(fixture_->Box("datum.stl", {40, 20, 10})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::DefineBillet));
    window->BilletEdit(2)->SetValueFloat(65);
    QTRY_COMPARE(window->Placement().BilletSizeZ, 65.0);
    window->DatumEdit(2)->setValue(-32.5);
    QCOMPARE(fixture_->options->DatumPosZ, -32.5);
    window->BilletEdit(2)->SetValueFloat(12);
    QTRY_COMPARE(window->Placement().BilletSizeZ, 12.0);
    QCOMPARE(window->DatumEdit(2)->value(), -12.0);
    QCOMPARE(fixture_->options->DatumPosZ, -12.0);
    WalkWithAPlan(*window);
    const QString file = fixture_->home.path() + "/datum.fnc";
    QVERIFY(window->SaveNativeProgram(file));
    const QByteArray program = Program(file);
    QVERIFY(program.contains("(Datum offset Z:-12.000"));
    QVERIFY(program.contains("(Z Datum is "));
    QVERIFY2(!program.contains("32.500"), program.constData());
  }

  void APictureProjectReopensAsTheJobItSaved() {
    QImage image(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) image.setPixel(x, y, qRgb(4 * x, 4 * x, 4 * x));
    const QString picture = fixture_->home.path() + "/relief.png";
    QVERIFY(image.save(picture));
    const QString home = fixture_->home.path();
    {
      auto window = Window(*fixture_);
      QVERIFY(window->OpenImageFile(picture));
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::DefineBillet));
      const double billet[3] = {120, 90, 10};
      for (int a = 0; a < 3; ++a) window->BilletEdit(a)->SetValueFloat(billet[a]);
      QTRY_COMPARE(window->Placement().BilletSizeZ, 10.0);
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ModelSize));
      window->ScaleEdit()->SetValueFloat(60);
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::SetupBMP));
      window->ReliefDepthEdit()->SetValueFloat(4.5);
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ModelPosition));
      // The relief, not the flat picture, stands in the view from here on.
      QVERIFY(window->SceneViewer()->Visible() & SceneBit(TSceneObject::DisplayModel));
      QVERIFY(!(window->SceneViewer()->Visible() & SceneBit(TSceneObject::BMPModel)));
      WalkWithAPlan(*window);
      QVERIFY(window->SceneViewer()->Visible() & SceneBit(TSceneObject::DisplayModel));
      QVERIFY(window->SaveNativeProgram(home + "/saved.fnc"));
      QVERIFY(window->SaveProjectFile(home + "/relief.MKJ"));
    }
    const QByteArray saved = Program(home + "/saved.fnc");
    QVERIFY(saved.contains("(Billet Size X:120.000 Y:90.000 Z:10.000"));
    QVERIFY(saved.contains("(Model Scale:60.000"));
    QVERIFY(saved.contains("(Image relief depth:4.500"));
    QFile project(home + "/relief.MKJ");
    QVERIFY(project.open(QIODevice::ReadOnly));
    QVERIFY(project.readAll().contains("BMPDEPTH=4.5"));
    auto window = Window(*fixture_);
    QVERIFY(window->OpenProjectFile(home + "/relief.MKJ"));
    WalkWithAPlan(*window, TWizardPage::MachiningTab);
    window->AutoRunClick();
    QCOMPARE(messages_, QStringList());
    QCOMPARE(Program(home + "/relief.fnc"), saved);
  }

  void ACarProjectReopensAsTheJobItSaved() {
    const QString car = fixture_->Box("car.stl", {200, 60, 40});
    const QString home = fixture_->home.path();
    {
      auto window = Window(*fixture_);
      CarJob(*window, car, home + "/saved.fnc");
      QVERIFY(window->SaveProjectFile(home + "/car.MKJ"));
    }
    const QByteArray saved = Program(home + "/saved.fnc");
    QVERIFY(saved.contains("(Orientation X:90.000"));
    auto window = Window(*fixture_);
    QVERIFY(window->OpenProjectFile(home + "/car.MKJ"));
    QVERIFY(window->TorvexMode());
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::TorvexCentreTab));
    window->CarCentreEdit()->setValue(25);  // opening a project sets the centre to 0
    WalkWithAPlan(*window, TWizardPage::MachiningTab);
    messages_.clear();
    window->AutoRunClick();
    QCOMPARE(messages_, QStringList());
    QCOMPARE(Program(home + "/car.fnc"), saved);
  }

  // The car wizard with what ships beside the program: the plan list is loaded and computed on the Machining
  // page, the car's post is chosen and locked, and both sides are written, the left-hand one with M71.
  void TheCarWizardWritesBothSidesWithTheShippedFiles() {
    const QString folder = fixture_->home.path() + "/program";
    QDir().mkpath(folder);
    QVERIFY(QFile::copy(MILLROOK_MAIN_SOURCE "/car/TorvexCarPlan.mrp", folder + "/TorvexCarPlan.mrp"));
    for (const QString& post : QDir(MILLROOK_MAIN_SOURCE "/posts").entryList({"*.ppl"}))
      QVERIFY(QFile::copy(MILLROOK_MAIN_SOURCE "/posts/" + post, folder + "/" + post));
    auto window = Window(*fixture_);
    const QString car = fixture_->Box("car.stl", {200, 60, 40});
    window->Hooks().OpenFileDialog = [car](const QString&, const QString&, const QString&) { return car; };
    QTest::mouseClick(window->PlanButton("OpenTorvexButt"), Qt::LeftButton);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::Orientate));
    window->RotationEdit(0)->SetValue(90);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::TorvexCentreTab));
    window->CarCentreEdit()->setValue(25);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    QTRY_COMPARE(window->Plans().Count(), 1);
    const TMachiningData& plan = *window->Plans().ItemAt(1);
    QCOMPARE(plan.MachiningParams.ToolNum, 1);
    QVERIFY(!plan.MachiningParams.ContactOnly);
    QTRY_VERIFY(plan.PathCount() > 1);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::CNCTab));
    QCOMPARE(messages_, QStringList());
    QCOMPARE(window->PostCombo()->currentText(), QStringLiteral("Quarrow (Metric) - Milling"));
    QVERIFY(!window->PostCombo()->isEnabled());
    const QString right = fixture_->home.path() + "/car_RHS.fnc";
    QVERIFY(window->SavePostedProgram(right));
    const QByteArray rhs = ReadAll(right), lhs = ReadAll(fixture_->home.path() + "/car_LHS.fnc");
    QVERIFY(rhs.contains("G1 "));
    QVERIFY(lhs.contains("\r\nM71\r\n(Source File: "));
    static const QRegularExpression clock(QStringLiteral("\\(Time: [^\\r]*\\r\\n"));
    const auto timeless = [](const QByteArray& text) { return QString::fromLatin1(text).remove(clock); };
    QCOMPARE(timeless(QByteArray(lhs).replace("M71\r\n", "").replace("car_LHS", "car_RHS")), timeless(rhs));
  }

  // The kernel knows the car, not the block round it: its first rapid came down 30 mm into the uncut block
  // past the car's nose. The window's plan keeps the rapid above the block and takes the tool the rest of the
  // way in along a ramp on the pass, no steeper than the car's ramp angle inside the block.
  void TheCarsFirstRapidStopsAboveTheBlock() {
    TWindowFixture fixture;
    QVERIFY(fixture.SetUp("point 206.87 25 5 0\npoint 206.87 25 -24.87 0\npoint 180 25 -24.87 1\n"
                          "point 180 25 5 0\npoint 206.87 25 -20 0\nend\n"));
    auto window = Window(fixture);
    CarJob(*window, fixture.Box("car.stl", {200, 60, 40}), fixture.home.path() + "/car.fnc");
    QCOMPARE(window->Placement().BilletSizeX, 212.0);
    const TMachiningData& plan = *window->Plans().ItemAt(1);
    const auto is = [&](int k, TCNCMoveType type, float x, float z) {
      return plan.Move(k).CNCMovetype == type && std::fabs(plan.Move(k).EndV.X - x) < 1e-3 &&
             std::fabs(plan.Move(k).EndV.Z - z) < 1e-3;
    };
    QVERIFY(is(1, TCNCMoveType::cncRapid, 206.87f, 5));
    // Fed from the safe height straight down to the block (move 2), then to and fro along the pass down to its
    // start, a lead at the cutting feed.
    const double slope = std::tan(kCarEntryRampAngle * std::acos(-1.0) / 180);
    int k = 2;
    for (; k < plan.PathCount() && !is(k, TCNCMoveType::cncContourMove, 206.87f, -24.87f); ++k) {
      const TCNCMove& move = plan.Move(k);
      QVERIFY2(move.CNCMovetype == TCNCMoveType::cncContourMove &&
                   move.Kind == (k == 2 ? TMoveKind::Plunge : TMoveKind::Lead),
               qPrintable(QString::number(k)));
      const TVector3f& from = plan.Move(k - 1).EndV;
      if (k > 2)
        QVERIFY(from.Z - move.EndV.Z <= slope * std::hypot(move.EndV.X - from.X, move.EndV.Y - from.Y) + 1e-3);
      QVERIFY(move.EndV.X >= 180 - 1e-3 && move.EndV.X <= 206.87f + 1e-3);
    }
    QVERIFY(k > 3);
    QVERIFY(is(k + 1, TCNCMoveType::cncContourMove, 180, -24.87f));
    QVERIFY(is(k + 2, TCNCMoveType::cncRapid, 180, 5));
    // Back down the cut it has made: a rapid as far as the clearance above the cut floor, the last of the way fed.
    const TCNCMove& back = plan.Move(k + 3);
    QVERIFY(back.CNCMovetype == TCNCMoveType::cncRapid && back.EndV.X < 206.87f && back.EndV.Z > -20);
    QVERIFY(is(k + 4, TCNCMoveType::cncContourMove, 206.87f, -20));
    QCOMPARE(plan.PathCount(), k + 5);
  }

  // Without the car's post the user is told which to choose instead.
  void TheCarWizardSaysWhenItsPostIsMissing() {
    auto window = Window(*fixture_);
    window->SetTorvexMode(true);
    window->GotoWizardStep(LastWizardStep(TJobKind::Car));
    QCOMPARE(window->ActivePage(), TWizardPage::CNCTab);
    QCOMPARE(messages_, QStringList{MainMessage(TMainMessage::CarPostMissing).arg(fixture_->home.path() + "/program/")});
  }

  // The car wizard's tool question opens the editor on tool 1, the tool it asks about.
  void TheCarToolQuestionEditsToolOne() {
    auto window = Window(*fixture_);
    window->Tools().SetCount(2);
    window->Tools().GetItemData(1).SetDiameter(10);
    window->Tools().SetCurrentIndex(2);
    window->Hooks().AskYesNo = [](const QString&) { return true; };
    int shown = 0;
    window->Hooks().ToolEditorHook = [&](TToolEditor& editor) {
      editor.show();
      shown = editor.SelectedTool();
      return int(QDialog::Rejected);
    };
    QTest::mouseClick(window->PlanButton("OpenTorvexButt"), Qt::LeftButton);
    QCOMPARE(shown, 1);
    QVERIFY(!window->TorvexMode());  // tool 1 is still no 1/4" ball: the wizard does not start
  }

  void AWrittenProgramGoesToTheSimulator() {
    const QString home = fixture_->home.path();
    const QString stand = home + "/Cuttora5.sh";
    QFile script(stand);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/handed.txt\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    auto window = fixture_->Window({}, [&](TOptions&) {
      fixture_->netUtil->MainIni.WriteString(QStringLiteral("Cuttora5"), QStringLiteral("Application"), stand);
    });
    window->Hooks().MessageBox = [this](const QString& text) { messages_ << text; };
    QVERIFY(window->DirectToDoxiItem()->isEnabled());
    QVERIFY(window->DirectToDoxiItem()->isChecked());
    const QString program = home + "/part one.fnc";
    QVERIFY(window->SaveNativeProgram(program));
    const QString expected = "1\n" + QFileInfo(program).absoluteFilePath() + "\n";
    QTRY_COMPARE(QString::fromUtf8(ReadAll(home + "/handed.txt")), expected);
    QCOMPARE(messages_, QStringList());

    // The simulator gone since the program started: the user is told, the program stays written.
    QVERIFY(QFile::remove(stand));
    QVERIFY(window->SaveNativeProgram(home + "/part two.fnc"));
    QVERIFY(QFile::exists(home + "/part two.fnc"));
    QCOMPARE(messages_, QStringList{QStringLiteral("Could not find Cuttora application")});

    // Direct output off: nothing is handed over.
    messages_.clear();
    window->DirectToDoxiItem()->setChecked(false);
    QVERIFY(window->SaveNativeProgram(home + "/part three.fnc"));
    QCOMPARE(messages_, QStringList());
  }

  // The native program loads no tool length at its tool changes: written with plans on two tools it says so,
  // and with one tool it says nothing.
  void ANativeProgramOfTwoToolsSaysItAppliesNoToolLength() {
    const QString home = fixture_->home.path();
    const QString model = fixture_->Box("block.stl", {40, 20, 10});
    auto window = Window(*fixture_);
    ModelJob(*window, model, home + "/one tool.fnc");
    QCOMPARE(messages_, QStringList());
    EndSession(*fixture_, window);

    window = Window(*fixture_);
    window->Tools().SetCount(2);
    window->Tools().GetItemData(2).SetToolType(TCutterTypes::ctEndMill);
    window->Tools().GetItemData(2).SetDiameter(10);
    window->Hooks().OpenFileDialog = [model](const QString&, const QString&, const QString&) { return model; };
    QTest::mouseClick(window->PlanButton("Open3DButt"), Qt::LeftButton);
    QVERIFY(window->ModelLoaded());
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    for (const int tool : {1, 2}) {
      window->Hooks().ParamDialogHook = [tool](TMachParamEdit& dialog) {
        dialog.ToolList->setCurrentIndex(tool - 1);
        dialog.OKButt->click();
        return dialog.result();
      };
      QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    }
    QCOMPARE(window->Plans().Count(), 2);
    QCOMPARE(window->Plans().ItemAt(2)->MachiningParams.ToolNum, 2);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::CNCTab));
    QVERIFY(window->SaveNativeProgram(home + "/two tools.fnc"));
    QCOMPARE(messages_, QStringList{MainMessage(TMainMessage::NativeToolLengths)});
    QVERIFY(ReadAll(home + "/two tools.fnc").contains("G90 M6 T2"));
  }

  // Without a simulator the menu item is disabled and writing a program says nothing about one.
  void WithoutASimulatorDirectOutputIsOff() {
    auto window = Window(*fixture_);
    QVERIFY(!window->DirectToDoxiItem()->isEnabled());
    QVERIFY(window->SaveNativeProgram(fixture_->home.path() + "/alone.fnc"));
    QCOMPARE(messages_, QStringList());
  }
};

QTEST_MAIN(MainWindowJobsTest)
#include "MainWindowJobsTest.moc"
