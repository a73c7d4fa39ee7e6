// The main window's model set-up on the offscreen platform with the stand-in kernel: the load buttons and
// their messages, the pages' edits (orientation, cut plane, billet, proportional size, fit), the machining
// model written for the kernel only when there is one, projects saved and opened again, the tutorials menu
// and the STL export's name check.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

#include "WindowFixture.h"
#include "base/MainMessages.h"
#include "compute/BatchRun.h"
#include "compute/KernelLibrary.h"
#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"
#include "forms/ImageAdjust.h"
#include "forms/PlanDialog.h"
#include "geometry/StlFile.h"
#include "view/SceneView.h"
#include "window/MainWindow.h"

class MainWindowModelTest : public QObject {
  Q_OBJECT
private:
  TWindowFixture fixture_;
  QTemporaryDir& home_ = fixture_.home;
  std::unique_ptr<TOptions>& options_ = fixture_.options;
  QStringList messages_;

  std::unique_ptr<TMLRK3DProForm> Window() {
    auto window = fixture_.RecordingWindow(messages_);
    TWindowFixture::AnswerRasterPlans(*window);
    return window;
  }

  QString Box(const QString& name, const TVector3f& size) { return fixture_.Box(name, size); }
  static bool WalkTo(TMLRK3DProForm& window, TWizardPage page) { return TWindowFixture::WalkTo(window, page); }

private slots:
  void initTestCase() { QVERIFY(fixture_.SetUp("point 1 2 -1 0\npoint 4 5 -2 1\npoint 9 5 -2 1\nend\n")); }

  void TheModelButtonLoadsOrSaysWhyNot_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("message");
    QTest::newRow("bundled model") << QStringLiteral(MILLROOK_EXAMPLES "/stepped_block.stl") << true << QString();
    QTest::newRow("missing") << QStringLiteral("/nowhere/part.stl") << false << QStringLiteral("File does not exist !");
    QTest::newRow("unreadable") << QStringLiteral("garbage.stl") << false << QStringLiteral("Could not read from file:\r");
    QTest::newRow("IGES part") << QStringLiteral("part.igs") << false << QString();
  }
  void TheModelButtonLoadsOrSaysWhyNot() {
    QFETCH(QString, file);
    QFETCH(bool, loads);
    QFETCH(QString, message);
    if (!file.startsWith(u'/')) {
      QFile garbage(home_.path() + "/" + file);
      QVERIFY(garbage.open(QIODevice::WriteOnly));
      garbage.write("solid x\nfacet normal 0 0 1\n");
      file = garbage.fileName();
    }
    auto window = Window();
    window->Hooks().OpenFileDialog = [&](const QString&, const QString&, const QString&) { return file; };
    QTest::mouseClick(window->PlanButton("Open3DButt"), Qt::LeftButton);
    QCOMPARE(window->ModelLoaded(), loads);
    QCOMPARE(window->NextButt()->isEnabled(), loads);
    if (loads) {
      QCOMPARE(messages_, QStringList());
      QCOMPARE(options_->LastFileUsed(), file);
      QCOMPARE(window->Placement().ModelSizeZ, 55.0);
      QVERIFY(window->PlanButton("InvertModelButt")->isVisible());
    } else {
      // Each refusal says what the dialog reads; an IGES part is named as one.
      const QString formats = QStringLiteral(
          "\r\rThe 3D Model dialog reads STL (binary or text) and 3DS models. IGES parts are read by the kernel's "
          "macros: see docs/macros.md");
      QCOMPARE(messages_.size(), 1);
      QVERIFY2(messages_[0].startsWith(message), qPrintable(messages_[0]));
      if (message.startsWith("Could")) QCOMPARE(messages_[0], message + file + formats);
      if (message.startsWith("File")) QCOMPARE(messages_[0], message + "\r" + file);  // the file is named
      if (message.isEmpty()) QCOMPARE(messages_[0], file + " is an IGES file." + formats);
      QVERIFY(options_->LastFileUsed().isEmpty());
    }
  }

  // A model too thin for one grid cell is refused where the cut model is built, and the wizard stays put.
  void AModelWithNothingToMachineIsNotPlaced() {
    auto window = Window();
    const QString file = Box("thin.stl", {1e7f, 0.001f, 1});
    QVERIFY(window->OpenModelFile(file));
    QVERIFY(WalkTo(*window, TWizardPage::CutPlaneTab));
    messages_.clear();
    QTest::mouseClick(window->NextButt(), Qt::LeftButton);
    QCOMPARE(window->ActivePage(), TWizardPage::CutPlaneTab);
    QCOMPARE(messages_, QStringList{MainMessage(TMainMessage::ModelWithoutExtent).arg(options_->LastFileUsed())});
  }

  void TheMachiningModelIsWrittenOnlyWhenThereIsOne() {
    auto window = Window();
    window->GotoWizardStep(8);
    QCOMPARE(window->ActivePage(), TWizardPage::MachiningTab);
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QVERIFY(messages_.contains(MainMessage(TMainMessage::NoModelToMachine)));
    QCOMPARE(window->Plans().Count(), 0);

    // A 40 x 20 x 10 box, cut at its middle on the way: temp.stl holds the box's upper half moved into the
    // billet, centred in X and Y, its top at the billet's top.
    messages_.clear();
    QVERIFY(window->OpenModelFile(Box("box.stl", {40, 20, 10})));
    window->GotoWizardStep(0);
    QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
    QCOMPARE(window->Placement().CutModelSizeZ, 5.0);
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(" | ")));
    QCOMPARE(window->Plans().Count(), 1);
    const std::optional<TMeshObject> temp = ReadStlFile(window->Computation().OutputPath() + "temp.stl");
    QVERIFY(temp.has_value());
    QCOMPARE(temp->TriangleCount(), 12);
    TExtents box;
    for (const TVector3f& v : temp->Vertices) box.Widen(v);
    QCOMPARE(box.Min.X, 30.f);
    QCOMPARE(box.Max.X, 70.f);
    QCOMPARE(box.Min.Y, 40.f);
    QCOMPARE(box.Max.Y, 60.f);
    QCOMPARE(box.Max.Z, 0.f);
    QCOMPARE(box.Min.Z, -10.f);
    // The plan's default bounds are the model's box in the billet.
    const TMachiningParams& params = window->Plans().ItemAt(1)->MachiningParams;
    QCOMPARE(params.BoundsMin.X, 30.f);
    QCOMPARE(params.BoundsMax.Y, 60.f);
    QCOMPARE(params.BoundsMin.Z, -5.f);
  }

  // A border wider than the room beside the model: the plan still keeps to the billet.
  void APlanKeepsToTheBilletWhateverTheBorder() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(Box("wide.stl", {85.82f, 40, 10})));
    QVERIFY(WalkTo(*window, TWizardPage::DefineBillet));
    window->BilletEdit(0)->SetValueFloat(90);
    QTRY_COMPARE(window->Placement().BilletSizeX, 90.0);
    QVERIFY(WalkTo(*window, TWizardPage::ModelBoundary));
    window->BorderEdit(0)->SetValueFloat(2.1);
    window->BorderEdit(1)->SetValueFloat(2.1);
    QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QCOMPARE(window->Plans().Count(), 1);
    const TMachiningParams& params = window->Plans().ItemAt(1)->MachiningParams;
    QCOMPARE(params.BoundsMin.X, 0.f);
    QCOMPARE(params.BoundsMax.X, 90.f);
    QVERIFY2(params.BoundsMax.Y - params.BoundsMin.Y > 44.1f, "a border with room beside the model stays whole");
  }

  // A place typed on the position page is the model's as the page is left, however soon after the typing, on
  // either button: the sliders report a change only after a pause, and the plans were computed without it.
  void APlaceTypedJustBeforeLeavingIsKept_data() {
    QTest::addColumn<bool>("next");
    QTest::newRow("Next") << true;
    QTest::newRow("Prev") << false;
  }
  void APlaceTypedJustBeforeLeavingIsKept() {
    QFETCH(bool, next);
    auto window = Window();
    QVERIFY(window->OpenModelFile(Box("placed.stl", {40, 20, 10})));
    QVERIFY(WalkTo(*window, TWizardPage::ModelPosition));
    QTRY_VERIFY(window->NextButt()->isEnabled());
    window->ZPosSlider()->TopOffsetEdit()->SetValueFloat(3);
    window->XYPosSlider()->BottomOffsetEditX()->SetValueFloat(7);
    QTest::mouseClick(next ? window->NextButt() : window->PrevButt(), Qt::LeftButton);
    QCOMPARE(window->ActivePage(), next ? TWizardPage::ModelBoundary : TWizardPage::ModelSize);
    QCOMPARE(options_->ModelZPos, 3.0);
    QCOMPARE(options_->ModelPosX, 7.0);
    if (next) QCOMPARE(window->Placement().ModelPosZ, 3.0);
  }

  void TheOrientationEditsTurnTheModel() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(Box("turn.stl", {40, 20, 10})));
    QVERIFY(WalkTo(*window, TWizardPage::Orientate));
    TSpinSliderEdit* z = window->RotationEdit(2);
    z->SetValue(90);
    QCOMPARE(window->Placement().ModelSizeX, 20.0);
    QCOMPARE(window->Placement().ModelSizeY, 40.0);
    QCOMPARE(options_->LastRollAngle, 90.f);
    z->SetValue(360);
    QCOMPARE(z->text(), QStringLiteral("0"));
    QCOMPARE(window->Placement().ModelSizeX, 40.0);
    window->RotationEdit(0)->SetValue(-90);
    QCOMPARE(window->RotationEdit(0)->text(), QStringLiteral("270"));
    QCOMPARE(window->Placement().ModelSizeZ, 20.0);
    QTest::mouseClick(window->PlanButton("ResetRotations"), Qt::LeftButton);
    QCOMPARE(window->RotationEdit(0)->text(), QStringLiteral("0"));
    QCOMPARE(window->Placement().ModelSizeZ, 10.0);
  }

  void TheSizeEditsKeepTheProportionsAndTheBilletLimitsThem() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(Box("size.stl", {40, 20, 10})));
    QVERIFY(WalkTo(*window, TWizardPage::ModelSize));
    QCOMPARE(window->SizeEdit(0)->ValueFloat(), 40.0);
    QCOMPARE(window->SizeEdit(2)->ValueFloat(), 5.0);
    window->SizeEdit(0)->SetValueFloat(80);
    QCOMPARE(window->SizeEdit(1)->ValueFloat(), 40.0);
    QCOMPARE(window->SizeEdit(2)->ValueFloat(), 10.0);
    QCOMPARE(window->ScaleEdit()->ValueFloat(), 200.0);
    QCOMPARE(window->Placement().CutModelSizeX, 80.0);
    QVERIFY(window->BilletSmallerPanel()->isHidden());
    QVERIFY(window->NextButt()->isEnabled());
    // 120 mm wide is outside the 100 mm billet: shown, and the job waits until it fits.
    window->SizeEdit(0)->SetValueFloat(120);
    QVERIFY(!window->BilletSmallerPanel()->isHidden());
    QVERIFY(!window->NextButt()->isEnabled());
    // "Fit to Billet": the X ratio 100 / 40 is the smallest (Z: 30 / 5).
    QTest::mouseClick(window->PlanButton("AutoSizeModel"), Qt::LeftButton);
    QCOMPARE(window->ScaleEdit()->ValueFloat(), 250.0);
    QCOMPARE(window->Placement().CutModelSizeX, 100.0);
    QVERIFY(window->BilletSmallerPanel()->isHidden());
    QVERIFY(window->NextButt()->isEnabled());
    // A billet edit redraws once the typing has paused, and the model size page cuts an oversized model.
    QVERIFY(QTest::qWaitFor([&] { return window->PrevButt()->isEnabled(); }));
    QTest::mouseClick(window->PrevButt(), Qt::LeftButton);
    QCOMPARE(window->ActivePage(), TWizardPage::DefineBillet);
    window->BilletEdit(0)->SetValueFloat(30);
    QCOMPARE(window->Placement().BilletSizeX, 100.0);
    QTRY_COMPARE(window->Placement().BilletSizeX, 30.0);
    QCOMPARE(options_->BilletSizeX, 30.0);
    QTest::mouseClick(window->NextButt(), Qt::LeftButton);
    QCOMPARE(window->ActivePage(), TWizardPage::ModelSize);
    QCOMPARE(window->SizeEdit(0)->ValueFloat(), 30.0);
    QCOMPARE(window->SizeEdit(1)->ValueFloat(), 15.0);
    QVERIFY(window->BilletSmallerPanel()->isHidden());
  }

  // A 500 mm part scaled to 40 % for a 210 mm billet: the view fits what it shows, not the part's unscaled size,
  // as soon as the scale changes and again on View > Reset; the status bar gives the size the part is cut at.
  void TheViewAndTheStatusBarFollowTheScale() {
    auto window = Window();
    window->resize(1000, 700);
    QVERIFY(window->OpenModelFile(Box("long.stl", {500, 120, 72})));
    QVERIFY(WalkTo(*window, TWizardPage::DefineBillet));
    const double billet[3] = {210, 60, 40};
    for (int a = 0; a < 3; ++a) window->BilletEdit(a)->SetValueFloat(billet[a]);
    QTRY_COMPARE(window->Placement().BilletSizeZ, 40.0);
    QVERIFY(WalkTo(*window, TWizardPage::ModelSize));
    window->ScaleEdit()->SetValueFloat(40);
    QCOMPARE(window->Placement().CutModelSizeX, 200.0);
    QCOMPARE(window->SizeLabel(0)->text(), QStringLiteral("X:200.000"));
    QCOMPARE(window->SizeLabel(1)->text(), QStringLiteral("Y:48.000"));
    QCOMPARE(window->SizeLabel(2)->text(), QStringLiteral("Z:14.400"));
    TSceneView& view = *window->SceneViewer();
    // The billet, which holds the part, spans most of the view's width.
    const auto billetWidth = [&] {
      return double(view.ProjectedBox({-105, -30, -20}, {105, 30, 20}).width()) / view.width();
    };
    QVERIFY2(billetWidth() > 0.5, qPrintable(QString::number(billetWidth())));
    view.Interaction().Reset({0, 0, 0}, 1000);  // the user zooms far out
    QVERIFY(billetWidth() < 0.5);
    QAction* reset = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
      if (action->text() == MainCaption(TMainCaption::ResetItem)) reset = action;
    QVERIFY(reset);
    reset->trigger();
    QVERIFY2(billetWidth() > 0.5, qPrintable(QString::number(billetWidth())));
    QCOMPARE(messages_, QStringList());
  }

  void AProjectOpensAgainAsItWasSaved() {
    const QString project = home_.path() + "/job.MKJ";
    {
      auto window = Window();
      QVERIFY(window->OpenModelFile(Box("project.stl", {40, 20, 10})));
      QVERIFY(WalkTo(*window, TWizardPage::DefineBillet));
      for (int a = 0; a < 3; ++a) window->BilletEdit(a)->SetValueFloat(60 + a);
      QTRY_COMPARE(window->Placement().BilletSizeZ, 62.0);
      QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
      QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
      QCOMPARE(window->Plans().Count(), 1);
      QVERIFY(window->SaveProjectFile(project));
    }
    auto window = Window();
    QVERIFY(window->OpenProjectFile(project));
    QCOMPARE(messages_, QStringList());
    QVERIFY(window->ModelLoaded());
    QCOMPARE(options_->LastFileUsed(), home_.path() + "/project.stl");
    QCOMPARE(window->Plans().Count(), 1);
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stReCalculate);
    QCOMPARE(window->BilletEdit(1)->ValueFloat(), 61.0);
    QCOMPARE(window->Placement().BilletSizeZ, 62.0);
    QCOMPARE(window->BorderEdit(0)->ValueFloat(), 0.0);
    QVERIFY(!window->OpenProjectFile(home_.path() + "/none.MKJ"));
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].contains("does not exist"));
  }

  // The window and the batch run compute one job from one file: the cut plane as saved, also on its page.
  void AProjectKeepsItsCutPlane_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("type");
    QTest::newRow("bottom") << "BottomButt" << -10.0 << static_cast<int>(TCutPlaneType::cpBottom);
    QTest::newRow("centre") << "CentraliseButt" << -5.0 << static_cast<int>(TCutPlaneType::cpMiddle);
    QTest::newRow("value") << QString() << -7.5 << static_cast<int>(TCutPlaneType::cpValue);
  }
  void AProjectKeepsItsCutPlane() {
    QFETCH(QString, button);
    QFETCH(double, height);
    QFETCH(int, type);
    const QString project = home_.path() + "/cut.MKJ";
    {
      auto window = Window();
      QVERIFY(window->OpenModelFile(Box("cut.stl", {40, 20, 10})));
      QVERIFY(WalkTo(*window, TWizardPage::CutPlaneTab));
      if (button.isEmpty()) window->CutPlaneEdit()->SetValueFloat(height);
      else QTest::mouseClick(window->PlanButton(qPrintable(button)), Qt::LeftButton);
      QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
      QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
      QVERIFY(window->SaveProjectFile(project));
    }
    options_->CutPlaneType = TCutPlaneType::cpMiddle;
    options_->CutPlaneHeight = -1;
    auto window = Window();
    QVERIFY(window->OpenProjectFile(project));
    QCOMPARE(window->Placement().CutPlane, height);
    QVERIFY(WalkTo(*window, TWizardPage::CutPlaneTab));
    QCOMPARE(window->CutPlaneEdit()->ValueFloat(), height);
    QCOMPARE(static_cast<int>(options_->CutPlaneType), type);
    QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
    QCOMPARE(window->Placement().CutPlane, height);
  }

  // One project, three ways to its program: the window that saved it, the window that opened it from the
  // command line and ran it, and the batch run. Only the line naming the program file may differ.
  void SavedReopenedAndBatchRunProjectsGiveOneProgram() {
    const QString project = home_.path() + "/same.MKJ";
    const auto program = [](const QString& file) {
      QFile read(file);
      if (!read.open(QIODevice::ReadOnly)) return QByteArray();
      QList<QByteArray> lines = read.readAll().split('\n');
      if (lines.size() > 1) lines.removeAt(1);  // "(" + the file's own name
      return lines.join('\n');
    };
    {
      auto window = Window();
      window->OpenModelFile(Box("same.stl", {40, 20, 10}));
      QVERIFY(WalkTo(*window, TWizardPage::CutPlaneTab));
      QTest::mouseClick(window->PlanButton("BottomButt"), Qt::LeftButton);
      QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
      QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
      QVERIFY(window->SaveNativeProgram(home_.path() + "/saved.fnc"));
      QVERIFY(window->SaveProjectFile(project));
    }
    {
      auto window = fixture_.Window({project});
      window->Hooks().MessageBox = [this](const QString& text) { messages_ << text; };
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window.get()));
      QTRY_VERIFY(window->GLShowing());
      QVERIFY(window->ModelLoaded());
      QCOMPARE(window->Plans().Count(), 1);
      QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
      window->AutoRunClick();
    }
    QCOMPARE(messages_.join(" | "), QString());
    const QByteArray saved = program(home_.path() + "/saved.fnc");
    QVERIFY(saved.contains("(Cutplane Depth:-10.000"));
    QCOMPARE(program(home_.path() + "/same.fnc"), saved);
    QVERIFY(QFile::copy(project, home_.path() + "/batch.MK3"));
    TBatchRun batch(fixture_.kernel.Entry(), *options_);
    QCOMPARE(batch.Run(home_.path() + "/batch.MK3"), 0);
    QCOMPARE(program(home_.path() + "/batch.fnc"), saved);
  }

  // Inches and back change only what is shown: the program is the same to the byte and the plan keeps its
  // toolpath.
  void AUnitsRoundTripLeavesTheJobAsItWas() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(Box("units.stl", {85.82f, 40.33f, 27.22f})));
    QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QCOMPARE(window->Plans().Count(), 1);
    const int moves = window->Plans().ItemAt(1)->PathCount();
    QVERIFY(moves > 1);
    const auto program = [&](const QString& name) {
      const QString file = home_.path() + "/" + name;
      if (!window->SaveNativeProgram(file)) return QByteArray();
      QFile read(file);
      if (!read.open(QIODevice::ReadOnly)) return QByteArray();
      QList<QByteArray> lines = read.readAll().split('\n');
      lines.removeAt(1);  // "(" + the file's own name
      return lines.join('\n');
    };
    const QByteArray before = program("metric.fnc");
    QVERIFY(before.contains("(Model Scale:100.000"));
    window->InchRadioClick(TUnits::Inch);
    QTest::qWait(500);  // the edits' quiet period, after which their changes are reported
    window->InchRadioClick(TUnits::Metric);
    QTest::qWait(500);
    QCOMPARE(messages_.join(" | "), QString());
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stEnabled);
    QCOMPARE(window->Plans().ItemAt(1)->PathCount(), moves);
    QCOMPARE(program("again.fnc"), before);
  }

  void TheTutorialsMenuListsTheTutorialFiles() {
    const QString folder = home_.path() + "/program/Tutorials";
    QDir().mkpath(folder + "/sub");
    for (const QString& name : {folder + "/Start.pdf", folder + "/sub/Cutting.avi", folder + "/notes.txt"}) {
      QFile file(name);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto window = Window();
    QStringList opened;
    window->Hooks().OpenTutorialHook = [&](const QString& path) { opened << path; };
    QMenu* tutorials = nullptr;
    const QList<QAction*> items = window->HelpMenu()->actions();
    for (int i = 0; i < items.size(); ++i)
      if (items[i]->menu() && items[i]->text() == QStringLiteral("Tutorials")) {
        tutorials = items[i]->menu();
        QCOMPARE(items[i + 1]->text(), QStringLiteral("&About"));
      }
    QVERIFY(tutorials);
    QStringList captions;
    for (QAction* a : tutorials->actions()) captions << a->text();
    QCOMPARE(captions, (QStringList{"Start", "Cutting"}));
    tutorials->actions()[1]->trigger();
    QCOMPARE(opened, QStringList{folder + "/sub/Cutting.avi"});
  }

  void APictureBecomesARelief() {
    // A 3 x 2 picture of greys 50 .. 250, adjusted in the image dialog (here without a change).
    QImage image(3, 2, QImage::Format_RGB32);
    const int greys[2][3] = {{50, 100, 150}, {150, 200, 250}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(greys[y][x], greys[y][x], greys[y][x]));
    const QString file = home_.path() + "/picture.png";
    QVERIFY(image.save(file));
    auto window = Window();
    QSize adjusted;
    window->Hooks().ImageDialogHook = [&](TImageResizer& dialog) {
      dialog.UpdatePreview();
      adjusted = dialog.Result().size();
      return int(QDialog::Accepted);
    };
    window->Hooks().OpenFileDialog = [&](const QString&, const QString&, const QString&) { return file; };
    QTest::mouseClick(window->PlanButton("OpenBMPButt"), Qt::LeftButton);
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(" | ")));
    QVERIFY(window->ModelLoaded());
    QVERIFY(window->BitmapMode());
    QVERIFY(options_->LastFileWasBMP);
    QCOMPARE(options_->LastBMPUsed(), file);
    QVERIFY(!adjusted.isEmpty());
    // The picture plane: one millimetre per pixel.
    QCOMPARE(window->Placement().CutModelSizeX, double(adjusted.width()));
    QVERIFY(WalkTo(*window, TWizardPage::DefineBillet));
    QCOMPARE(window->Placement().BilletSizeZ, 3.0);  // a relief's billet is 3 mm deep
    QCOMPARE(window->Placement().BilletSizeX, options_->DefaultImageX);
    QVERIFY(WalkTo(*window, TWizardPage::SetupBMP));
    QCOMPARE(window->ReliefDepthEdit()->ValueFloat(), 1.5);
    window->ReliefDepthEdit()->SetValueFloat(2);
    QVERIFY(WalkTo(*window, TWizardPage::ModelPosition));
    // Leaving the relief page built the relief: two triangles per pixel square, 2 mm deep.
    QCOMPARE(window->DisplayForm().TriangleCount(), (adjusted.width() - 1) * (adjusted.height() - 1) * 2);
    QCOMPARE(window->Placement().CutModelSizeZ, 2.0);
    QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(" | ")));
    const std::optional<TMeshObject> temp = ReadStlFile(window->Computation().OutputPath() + "temp.stl");
    QVERIFY(temp.has_value());
    TExtents box;
    for (const TVector3f& v : temp->Vertices) box.Widen(v);
    // The relief stands on the billet's floor, 0.5 above its bottom, its top below the billet's top.
    QCOMPARE(window->Placement().ModelPosZ, 0.5);
    QVERIFY2(std::fabs(box.Max.Z + 0.5f) < 1e-4f && std::fabs(box.Max.Z - box.Min.Z - 2) < 1e-4f,
             qPrintable(QStringLiteral("%1 .. %2").arg(box.Min.Z).arg(box.Max.Z)));
  }

  // A part scaled to 40 %: the program's header gives the cut plane's depth in the part as it is cut.
  void TheHeaderGivesTheCutPlaneAtThePartsScale() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(Box("block.stl", {40, 20, 10})));
    QVERIFY(WalkTo(*window, TWizardPage::ModelSize));
    window->ScaleEdit()->SetValueFloat(40);
    QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    const QString file = home_.path() + "/scaled.nc";
    QVERIFY(window->SavePostedProgram(file));
    QFile program(file);
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray text = program.readAll();
    QVERIFY2(text.contains("Cutplane Depth:-2.000"), text.left(1500).constData());  // half of 10 mm, at 40 %
    QVERIFY(text.contains("Model Size Z:2.000"));
  }

  // A model centred on the billet stays centred when a new cut plane changes its size, where it kept its old
  // offset and sat off centre.
  void ACentredModelStaysCentredWhenTheCutPlaneChanges() {
    // A pyramid 40 x 40 at its base and 20 high: cut at its middle it is 20 x 20, cut at its bottom 40 x 40.
    QFile stl(home_.path() + "/pyramid.stl");
    QVERIFY(stl.open(QIODevice::WriteOnly));
    const float apex[3] = {20, 20, 20};
    const float base[4][3] = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}};
    QByteArray text = "solid pyramid\n";
    const auto facet = [&text](const float* a, const float* b, const float* c) {
      text += "facet normal 0 0 0\nouter loop\n";
      for (const float* v : {a, b, c}) text += QStringLiteral("vertex %1 %2 %3\n").arg(v[0]).arg(v[1]).arg(v[2]).toUtf8();
      text += "endloop\nendfacet\n";
    };
    for (int i = 0; i < 4; ++i) facet(base[i], base[(i + 1) % 4], apex);
    facet(base[0], base[2], base[1]);
    facet(base[0], base[3], base[2]);
    text += "endsolid pyramid\n";
    stl.write(text);
    stl.close();
    auto window = Window();
    QVERIFY(window->OpenModelFile(stl.fileName()));
    QVERIFY(WalkTo(*window, TWizardPage::DefineBillet));
    for (int a = 0; a < 3; ++a) window->BilletEdit(a)->SetValueFloat(a < 2 ? 100 : 30);
    QTRY_COMPARE(window->Placement().BilletSizeZ, 30.0);
    QVERIFY(WalkTo(*window, TWizardPage::ModelPosition));
    QTest::mouseClick(window->XYPosSlider()->PadButton(TBigSliderXY::MiddleMiddle), Qt::LeftButton);
    const double size = window->Placement().CutModelSizeX;
    QVERIFY(size < 30);
    QVERIFY(std::fabs(window->Placement().ModelPosX - (100 - size) / 2) < 1e-3);
    window->GotoWizardStep(2);
    QCOMPARE(window->ActivePage(), TWizardPage::CutPlaneTab);
    QTest::mouseClick(window->PlanButton("BottomButt"), Qt::LeftButton);
    QVERIFY(WalkTo(*window, TWizardPage::ModelPosition));
    const TModelPlacement& placed = window->Placement();
    QVERIFY(placed.CutModelSizeX > 35);
    QVERIFY2(std::fabs(placed.ModelPosX - (100 - placed.CutModelSizeX) / 2) < 1e-3, qPrintable(QString::number(placed.ModelPosX)));
    QVERIFY(std::fabs(placed.ModelPosY - (100 - placed.CutModelSizeY) / 2) < 1e-3);
  }

  // A project's model goes where the project put it, whatever the model before it was centred at.
  void AProjectsModelIsPlacedAsSavedAfterACentredModel() {
    const QString project = home_.path() + "/placed.MKJ";
    const auto billet = [](TMLRK3DProForm& window) {
      QVERIFY(WalkTo(window, TWizardPage::DefineBillet));
      for (int a = 0; a < 3; ++a) window.BilletEdit(a)->SetValueFloat(a < 2 ? 100 : 30);
      QTRY_COMPARE(window.Placement().BilletSizeZ, 30.0);
      QVERIFY(WalkTo(window, TWizardPage::ModelPosition));
    };
    {
      auto window = Window();
      QVERIFY(window->OpenModelFile(Box("wide.stl", {40, 40, 10})));
      billet(*window);
      window->XYPosSlider()->BottomOffsetEditX()->SetValueFloat(40);
      QTRY_COMPARE(window->Placement().ModelPosX, 40.0);
      QVERIFY(WalkTo(*window, TWizardPage::MachiningTab));
      QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
      QVERIFY(window->SaveProjectFile(project));
    }
    auto window = Window();
    QVERIFY(window->OpenModelFile(Box("narrow.stl", {20, 20, 10})));
    billet(*window);
    QTest::mouseClick(window->XYPosSlider()->PadButton(TBigSliderXY::MiddleMiddle), Qt::LeftButton);
    QCOMPARE(window->Placement().ModelPosX, 40.0);  // centred: where the project's model stands
    window->RestartClick();
    QVERIFY(window->OpenProjectFile(project));
    QVERIFY(WalkTo(*window, TWizardPage::ModelPosition));
    QCOMPARE(window->Placement().ModelPosX, 40.0);
  }

  // A picture's view was fitted to the picture and stayed so when the billet page gave it the (far larger)
  // default picture billet: it is fitted to the billet.
  void APictureJobsViewShowsItsBillet() {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(qRgb(120, 120, 120));
    const QString file = home_.path() + "/small.png";
    QVERIFY(image.save(file));
    auto window = Window();
    options_->DefaultImageX = 900;
    options_->DefaultImageY = 700;
    window->Hooks().ImageDialogHook = [](TImageResizer& dialog) {
      dialog.UpdatePreview();
      return int(QDialog::Accepted);
    };
    QVERIFY(window->OpenImageFile(file));
    TSceneView& view = *window->SceneViewer();
    const float fittedToPicture = view.Camera().DistanceToTarget();
    QVERIFY(WalkTo(*window, TWizardPage::DefineBillet));
    QCOMPARE(window->Placement().BilletSizeX, 900.0);
    const float shown = view.Camera().DistanceToTarget();
    view.ResetView();
    QVERIFY(view.Camera().DistanceToTarget() > fittedToPicture * 2);
    QCOMPARE(shown, view.Camera().DistanceToTarget());
  }

  void TheStlExportWantsAnStlName() {
    auto window = Window();
    QString chosen = home_.path() + "/out.txt";
    window->Hooks().SaveFileDialog = [&](const QString&, const QString&, const QString&) { return chosen; };
    window->ExportStlClick();
    QCOMPARE(messages_, QStringList{"Filename \"" + chosen + "\" Invalid.\nMust be ?????????.STL"});
    QVERIFY(!QFile::exists(chosen));
    messages_.clear();
    chosen = home_.path() + "/out.stl";
    window->ExportStlClick();
    QCOMPARE(messages_, QStringList{"No 3D model to save !"});
    messages_.clear();
    QVERIFY(window->OpenModelFile(Box("export.stl", {40, 20, 10})));
    QVERIFY(WalkTo(*window, TWizardPage::DefineBillet));  // leaving the cut plane builds the display model
    window->ExportStlClick();
    QCOMPARE(messages_, QStringList());
    const std::optional<TMeshObject> written = ReadStlFile(chosen);
    QVERIFY(written.has_value());
    QCOMPARE(written->TriangleCount(), 12);
  }
};

QTEST_MAIN(MainWindowModelTest)
#include "MainWindowModelTest.moc"
