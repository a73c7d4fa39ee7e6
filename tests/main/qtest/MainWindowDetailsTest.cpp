// The main window's finer details on the offscreen platform: the units menu switching every length edit and
// label to inches, the double-click resets of the model size page, Alt+S saving the displayed model as the
// view places it, the default picture billet dialog, the image dialog's adjustments kept between pictures, the
// car's fixed position and its explanation panels, the datum symbol and the size labels.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QtTest>
#include <cmath>

#include "WindowFixture.h"
#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"
#include "forms/ImageAdjust.h"
#include "forms/ImageBilletForm.h"
#include "forms/PickerColours.h"
#include "forms/PlanBoundsWindow.h"
#include "model/CarMode.h"
#include "window/MainWindow.h"

namespace {

// The text has to match exactly, with the "&" of the shortcut letter and any trailing dots.
// Without a match the result is null, so callers check it before use.
QAction* MenuAction(QWidget& window, const QString& text) {
  for (QAction* action : window.findChildren<QAction*>())
    if (action->text() == text) return action;
  return nullptr;
}

// A mesh without vertices gives back the box as TExtents creates it, since nothing widens it.
TExtents ExtentsOf(const TMeshObject& mesh) {
  TExtents box;
  for (const TVector3f& v : mesh.Vertices) box.Widen(v);
  return box;
}

}  // namespace

// Each test builds its own window but shares fixture_, with its options and its home folder, for
// the whole run. Tests therefore set the options they depend on, or read the expected values from
// them, and use file names of their own. Dialogs are answered through the window's hooks, which
// lets a test run without a user.
class MainWindowDetailsTest : public QObject {
  Q_OBJECT
private:
  TWindowFixture fixture_;
  QStringList messages_;

  // messages_ collects the texts the window would show. A test that goes on after an expected
  // message clears the list first, so that later checks see just the new ones.
  std::unique_ptr<TMLRK3DProForm> Window() { return fixture_.RecordingWindow(messages_); }

private slots:
  // When this check fails, Qt Test runs none of the tests below.
  void initTestCase() { QVERIFY(fixture_.SetUp("point 1 2 -1 0\npoint 4 5 -2 1\nend\n")); }

  void TheUnitsMenuSwitchesEveryLengthToInches() {
    auto window = Window();
    QAction* imperial = MenuAction(*window, QStringLiteral("&Imperial"));
    QAction* metric = MenuAction(*window, QStringLiteral("&Metric"));
    QVERIFY(imperial && metric);
    QVERIFY(metric->isChecked());
    imperial->trigger();
    QVERIFY(imperial->isChecked());
    QCOMPARE(fixture_.options->LastUnits, TUnits::Inch);

    // A billet edit showing 1.0000 holds 25.4; one step adds 1/16 inch.
    TSpinSliderEdit* billet = window->BilletEdit(0);
    // The edit keeps millimetres whatever unit it shows, so values are set and read in millimetres
    // throughout: 25.4 is one inch.
    billet->SetValueFloat(25.4);
    QCOMPARE(billet->text(), QStringLiteral("1.0000"));
    billet->UpClick();
    QCOMPARE(billet->ValueFloat(), 25.4 + 1.5875);
    QCOMPARE(window->BorderEdit(1)->Increment(), 1.5875);
    QCOMPARE(window->SizeEdit(2)->Increment(), 1.5875);
    // 0.1016 mm is 0.004 inch, a finer step than the 1/16 inch of the other edits.
    QCOMPARE(window->ReliefDepthEdit()->Increment(), 0.1016);
    QCOMPARE(window->CutPlaneEdit()->MaxValueFloat(), -0.005);
    // The block is 100 mm across, and 100 / 25.4 = 3.9370.
    QCOMPARE(window->SizeLabel(3)->text(), QStringLiteral("X: 3.9370"));

    // The spin boxes hold millimetres and read inches.
    for (QDoubleSpinBox* box : {static_cast<QDoubleSpinBox*>(window->DatumEdit(1)),
                                static_cast<QDoubleSpinBox*>(window->CarCentreEdit()),
                                window->CustomBorderWindow()->Edits[4]}) {
      box->setValue(25.4);
      QCOMPARE(box->text(), QStringLiteral("1.0000"));
      // The comma must be taken as a decimal sign: 2.5 inches is 63.5 mm. setText() alone changes
      // just the text, and interpretText() makes the box turn it into a value.
      box->findChild<QLineEdit*>()->setText(QStringLiteral("2,5"));
      box->interpretText();
      QVERIFY2(std::fabs(box->value() - 63.5) < 1e-9, qPrintable(QString::number(box->value())));
      QCOMPARE(box->singleStep(), 1.5875);
    }

    // The car's size warnings name the block in the chosen units.
    const QString warning = "Length must be less than " + FormatLength(TUnits::Inch, fixture_.options->DefaultTorvexBilletX) + " Inch";
    // The label is looked up by object name, so it is checked for null before its text is read.
    QVERIFY(window->findChild<QLabel*>("TorvexLengthWarning"));
    QCOMPARE(window->findChild<QLabel*>("TorvexLengthWarning")->text(), warning);

    billet->SetValueFloat(50.8);
    // 50.8 / 25.4 = 2. Going back to metric below shows the same value as "50.800", so a switch
    // changes the text and not the size.
    QCOMPARE(billet->text(), QStringLiteral("2.0000"));
    metric->trigger();
    QCOMPARE(fixture_.options->LastUnits, TUnits::Metric);
    QCOMPARE(billet->text(), QStringLiteral("50.800"));
    QCOMPARE(billet->Increment(), 1.0);
    QCOMPARE(window->ReliefDepthEdit()->Increment(), 0.1);
    QCOMPARE(window->CutPlaneEdit()->MaxValueFloat(), -1.0);
    // This is the 2.5 inches typed above; the datum keeps it through the switch.
    QCOMPARE(window->DatumEdit(1)->text(), QStringLiteral("63.500"));
    QCOMPARE(window->DatumEdit(1)->singleStep(), 1.0);
    QCOMPARE(window->findChild<QLabel*>("TorvexLengthWarning")->text(), QStringLiteral("Length must be less than 212.000 mm"));
  }

  // A relief's labels give the relief as it is cut, not the picture's pixels: a picture 150 by 100 pixels sized
  // to 80 mm across shows X 80 and Y 53.333.
  void TheSizeLabelsOfAReliefGiveItsSize() {
    QImage image(150, 100, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 90));
    // One lighter pixel keeps the picture from being a single flat grey.
    image.setPixel(3, 3, qRgb(250, 250, 250));
    const QString file = fixture_.home.path() + "/relief.png";
    QVERIFY(image.save(file));
    auto window = Window();
    // The hook takes the place of running the dialog and its return value counts as the user's
    // answer, so no window waits for input.
    window->Hooks().ImageDialogHook = [](TImageResizer& dialog) {
      dialog.UpdatePreview();
      return int(QDialog::Accepted);
    };
    QVERIFY(window->OpenImageFile(file));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ModelSize));
    window->SizeEdit(0)->SetValueFloat(80);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ModelPosition));
    QCOMPARE(window->SizeLabel(0)->text(), QStringLiteral("X:80.000"));
    // Y follows the picture's proportions: 80 x 100 / 150 = 53.333.
    QCOMPARE(window->SizeLabel(1)->text(), QStringLiteral("Y:53.333"));
  }

  void TheSizeLabelsFollowTheModelTheCutAndTheBillet() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(fixture_.Box("labels.stl", {40, 20, 10})));
    QCOMPARE(window->SizeLabel(0)->text(), QStringLiteral("X:40.000"));
    QCOMPARE(window->SizeLabel(1)->text(), QStringLiteral("Y:20.000"));
    QCOMPARE(window->SizeLabel(2)->text(), QStringLiteral("Z:10.000"));
    // Labels 0 to 2 give the model and 3 to 5 the billet, whose texts have a space after the
    // colon.
    QCOMPARE(window->SizeLabel(5)->text(), QStringLiteral("Z: 30.000"));
    // From the cut-plane page on the model's height is the cut depth.
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::CutPlaneTab));
    // The cut depth is 5 here, half of the box's height of 10.
    QCOMPARE(window->SizeLabel(2)->text(), QStringLiteral("Z:5.000"));
  }

  void DoubleClicksReturnTheModelSizePageToItsStart() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(fixture_.Box("reset.stl", {40, 20, 10})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ModelSize));
    // A double click on any one of the three size edits has to bring back all three and the scale.
    for (int axis : {0, 1, 2}) {
      window->SizeEdit(0)->SetValueFloat(80);
      // 80 on a model 40 wide is 200 percent.
      QCOMPARE(window->ScaleEdit()->ValueFloat(), 200.0);
      QTest::mouseDClick(window->SizeEdit(axis), Qt::LeftButton);
      QCOMPARE(window->ScaleEdit()->ValueFloat(), 100.0);
      QCOMPARE(window->SizeEdit(0)->ValueFloat(), 40.0);
      QCOMPARE(window->SizeEdit(1)->ValueFloat(), 20.0);
      // On this page Z is the cut depth, so it returns to 5 and not to the model's height of 10.
      QCOMPARE(window->SizeEdit(2)->ValueFloat(), 5.0);
    }
    window->ScaleEdit()->SetValueFloat(150);
    // 150 percent of 40 is 60. The placement is checked as well as the edits, because it is a
    // separate value that has to follow them.
    QCOMPARE(window->Placement().CutModelSizeX, 60.0);
    QTest::mouseDClick(window->ScaleEdit(), Qt::LeftButton);
    QCOMPARE(window->ScaleEdit()->ValueFloat(), 100.0);
    QCOMPARE(window->Placement().CutModelSizeX, 40.0);
    window->SizeRotateEdit()->SetValue(90);
    // A quarter turn swaps the sides, so X takes the 20 that was Y.
    QCOMPARE(window->Placement().CutModelSizeX, 20.0);
    QTest::mouseDClick(window->SizeRotateEdit(), Qt::LeftButton);
    QCOMPARE(window->SizeRotateEdit()->Value(), 0);
    QCOMPARE(window->Placement().CutModelSizeX, 40.0);
  }

  void AltSSavesTheDisplayedModelWhereTheViewShowsIt() {
    auto window = Window();
    QString chosen = fixture_.home.path() + "/shown.stl";
    // The lambda captures chosen by reference, so assigning a new path later decides where the
    // next save goes, for Alt+S and for the export alike.
    window->Hooks().SaveFileDialog = [&](const QString&, const QString&, const QString&) { return chosen; };
    // A keyboard shortcut works in the active window, so the test waits for activation before
    // sending Alt+S.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(messages_, QStringList{"No 3D model to save !"});
    QVERIFY(!QFile::exists(chosen));
    messages_.clear();

    QVERIFY(window->OpenModelFile(fixture_.Box("shown-source.stl", {40, 20, 10})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::DefineBillet));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(" | ")));
    const std::optional<TMeshObject> first = ReadStlFile(chosen);
    QVERIFY(first.has_value());
    // A box has six faces of two triangles each.
    QCOMPARE(first->TriangleCount(), 12);
    // The view's frame: the model as "temp.stl" holds it in the billet frame, moved by half the 100 x 100 x 30
    // billet (x - 50, y - 50, z + 15); its top at the billet's top.
    const QString shown = chosen;
    // The export asks the same hook for a name, so the path changes first; shown keeps the path of
    // the first file for the byte comparison further down.
    chosen = fixture_.home.path() + "/machining.stl";
    window->ExportStlClick();
    const std::optional<TMeshObject> billetFrame = ReadStlFile(chosen);
    QVERIFY(billetFrame.has_value());
    // Vertices are compared by index below, so both files must hold the same number of them, in
    // the same order.
    QCOMPARE(billetFrame->Vertices.size(), first->Vertices.size());
    for (std::size_t i = 0; i < first->Vertices.size(); ++i) {
      const TVector3f& a = first->Vertices[i];
      const TVector3f& b = billetFrame->Vertices[i];
      QVERIFY2(std::fabs(a.X - (b.X - 50)) < 1e-4f && std::fabs(a.Y - (b.Y - 50)) < 1e-4f &&
                   std::fabs(a.Z - (b.Z + 15)) < 1e-4f,
               qPrintable(QStringLiteral("%1 %2 %3 / %4 %5 %6").arg(a.X).arg(a.Y).arg(a.Z).arg(b.X).arg(b.Y).arg(b.Z)));
    }
    // The billet is 30 thick and centred on zero in the view, so its top, and the model's, lies at
    // 15.
    QCOMPARE(ExtentsOf(*first).Max.Z, 15.f);
    // Saving leaves the displayed model as it was: a second save writes the same triangles.
    QFile firstFile(shown);
    QVERIFY(firstFile.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = firstFile.readAll();
    firstFile.close();
    chosen = fixture_.home.path() + "/again.stl";
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    QFile again(chosen);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so a shift added a second time or a changed triangle order
    // would show.
    QCOMPARE(again.readAll(), firstBytes);

    chosen = fixture_.home.path() + "/shown.obj";
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    // Another extension is refused with a message and no file is written; the name is not
    // corrected.
    QCOMPARE(messages_, QStringList{"Filename \"" + chosen + "\" Invalid.\nMust be ?????????.STL"});
    QVERIFY(!QFile::exists(chosen));
  }

  void TheDefaultPictureBilletIsStoredOnlyByOK() {
    auto window = Window();
    QAction* item = MenuAction(*window, QStringLiteral("Default Image Billet..."));
    QVERIFY(item && item->isEnabled());
    TImageBilletForm* form = window->DefaultBilletWin();
    QCOMPARE(form->windowTitle(), QStringLiteral("Default Image relief Billet "));
    // The form is filled from the options before it is first opened.
    QCOMPARE(form->DefImageXValue->ValueFloat(), fixture_.options->DefaultImageX);
    item->trigger();
    QVERIFY(form->isVisible());
    // Because the form is not modal, trigger() returns at once and the test can fill in the edits
    // and click the buttons itself.
    QVERIFY(!form->isModal());
    form->DefImageXValue->SetValueFloat(150);
    form->DefImageYValue->SetValueFloat(5);  // below the 10 mm floor
    QTest::mouseClick(form->bOK, Qt::LeftButton);
    QVERIFY(form->isHidden());
    QCOMPARE(fixture_.options->DefaultImageX, 150.0);
    // OK stores the 5 as 10: a value below the floor is raised, not refused.
    QCOMPARE(fixture_.options->DefaultImageY, 10.0);
    item->trigger();
    form->DefImageXValue->SetValueFloat(300);
    QTest::mouseClick(form->bCancel, Qt::LeftButton);
    QVERIFY(form->isHidden());
    // The 300 typed before Cancel is dropped, and the 150 stored by the earlier OK remains.
    QCOMPARE(fixture_.options->DefaultImageX, 150.0);
  }

  void TheImageDialogStartsWhereTheLastPictureLeftIt() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 90));
    image.setPixel(0, 0, qRgb(200, 200, 200));
    const QString file = fixture_.home.path() + "/adjust.png";
    QVERIFY(image.save(file));
    auto window = Window();
    fixture_.options->BMPTrack = 2;
    fixture_.options->BMPGamma = 20;
    fixture_.options->BMPBrightness = -10;
    fixture_.options->BMPContrast = 5;
    fixture_.options->BMPSmooth = 1;
    QList<int> seen;
    bool accept = true;
    window->Hooks().ImageDialogHook = [&](TImageResizer& dialog) {
      // The order is quality, gamma, brightness, contrast, resampler, matching the five options
      // set above: 2, 20, -10, 5, 1.
      seen = {dialog.Quality()->value(), dialog.Gamma()->value(), dialog.Brightness()->value(),
              dialog.Contrast()->value(), dialog.Resampler()->value()};
      dialog.Gamma()->setValue(-30);
      dialog.UpdatePreview();
      // accept is captured by reference, so the same hook accepts the first picture and cancels
      // the second.
      return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    QVERIFY(window->OpenImageFile(file));
    QCOMPARE(seen, (QList<int>{2, 20, -10, 5, 1}));
    QCOMPARE(fixture_.options->BMPGamma, -30);
    // Accepting stores the changed gamma and leaves the untouched contrast at 5.
    QCOMPARE(fixture_.options->BMPContrast, 5);
    // A cancelled dialog keeps the stored adjustments.
    accept = false;
    QVERIFY(!window->OpenImageFile(file));
    // The second dialog starts with the gamma accepted for the first picture, not with the 20 set
    // at the start.
    QCOMPARE(seen[1], -30);
    QCOMPARE(fixture_.options->BMPGamma, -30);
  }

  void TheCarIsPlacedByTheBlockAndItsChamberCentre() {
    auto window = Window();
    window->SetTorvexMode(true);
    QVERIFY(window->OpenModelFile(fixture_.Box("car.stl", {200, 40, 60})));
    fixture_.options->CarCentre = 25;
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::TorvexCentreTab));
    window->CarCentreEdit()->setValue(25);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::TorvexModelPosition));
    const TOptions& options = *fixture_.options;
    // Both position sliders are off for a car: its place follows from the block and the chamber
    // centre, not from the user.
    QVERIFY(!window->ZPosSlider()->SliderEnabled());
    QVERIFY(!window->XYPosSlider()->SliderEnabled());
    // Centred in the block's depth: (65 - 60) / 2 below its top; the chamber centre 29 - 25 above the bottom.
    const double top = -(options.DefaultTorvexBilletZ - 60) / 2;
    const double bottom = options.DefaultTorvexCarCentre - 25;
    QCOMPARE(window->CarOffsetLabel(0)->text(), QStringLiteral("Offset from left: 0.000"));
    QCOMPARE(window->CarOffsetLabel(1)->text(), "Offset from bottom: " + FormatLength(TUnits::Metric, bottom));
    QCOMPARE(window->CarOffsetLabel(2)->text(), "Offset from top: " + FormatLength(TUnits::Metric, top));
    QCOMPARE(window->Placement().ModelPosX, 0.0);
    QCOMPARE(window->Placement().ModelPosY, bottom);
    // The label and the placement have opposite signs: 2.5 below the top reads -2.5 on the label
    // and is stored as +2.5. The height above the bottom, 29 - 25 = 4, is the same in both.
    QCOMPARE(window->Placement().ModelPosZ, -top);
  }

  void TheCarsExplanationsReplaceTheNormalOnes() {
    auto window = Window();
    QStringList opened;
    // The hook receives the path of the help file, so nothing is opened during the test.
    window->Hooks().OpenTutorialHook = [&](const QString& path) { opened << path; };
    window->SetModelLoaded(true);
    for (bool car : {true, false}) {
      // The flag is set before the wizard returns to its first step and SortOutTabs() runs; the
      // click on Next then leads to the page with the panels that fit it.
      fixture_.options->LastFileWasTorvex = car;
      window->GotoWizardStep(0);
      window->SortOutTabs();
      QTest::mouseClick(window->NextButt(), Qt::LeftButton);
      QCOMPARE(window->ActivePage(), TWizardPage::Orientate);
      for (const char* name : {"TorvexOrientPanel", "TorvexBilletPanel", "TorvexToolingPanel", "TorvexPostPanel"})
        QCOMPARE(window->findChild<QWidget*>(name)->isVisibleTo(window->findChild<QWidget*>(name)->parentWidget()), car);
      for (const char* name : {"NormalOrientatePanel", "NormalBilletPanel", "NormalPostPanel"})
        QCOMPARE(window->findChild<QWidget*>(name)->isVisibleTo(window->findChild<QWidget*>(name)->parentWidget()), !car);
    }
    QTest::mouseClick(window->findChild<QWidget*>("TorvexOrientPanel")->findChild<QPushButton*>("btntorvexhelp"),
                      Qt::LeftButton);
    QCOMPARE(opened, QStringList{CarHelpPath(fixture_.netUtil->Get_app_path())});
  }

  void TheViewerColoursApplyWhateverTheDialogAnswers() {
    auto window = Window();
    QAction* item = MenuAction(*window, QStringLiteral("&Viewer Colours"));
    QVERIFY(item && item->isEnabled());
    TSceneColour shownWhileEditing{};
    window->Hooks().ViewerColoursHook = [&](TMainPicker& picker) {
      // Red is the low byte in these values, so 0x0000FF is red and 0xFF0000 is blue.
      picker.SetSwatchColour(TMainPicker::Background, 0x00FF00);  // 0x00BBGGRR
      picker.SetSwatchColour(TMainPicker::Linear, 0x0000FF);
      picker.SetSwatchColour(TMainPicker::Model, 0xFF0000);
      picker.SetSwatchColour(TMainPicker::Billet, 0x808080);
      picker.Initialise();
      if (picker.OnRefresh) picker.OnRefresh();  // "&Apply": the view follows at once
      // The background is read while the hook is still running, which proves that the view changed
      // before the dialog was answered.
      shownWhileEditing = window->SceneViewer()->Background();
      // The answer is Rejected on purpose: the checks below expect the colours to be stored and
      // shown all the same.
      return int(QDialog::Rejected);
    };
    item->trigger();
    QCOMPARE(shownWhileEditing, (TSceneColour{0, 1, 0, 1}));
    const TOptions& options = *fixture_.options;
    QCOMPARE(options.BackgroundColor, 0x00FF00);
    QCOMPARE(options.LinearColor, 0x0000FF);
    QCOMPARE(options.ModelColor, 0xFF0000);
    QCOMPARE(options.BilletColor, 0x808080);
    QCOMPARE(window->SceneViewer()->Background(), (TSceneColour{0, 1, 0, 1}));
    // The scene wants red, green, blue and alpha from 0 to 1, so the stored 0xFF0000 becomes 0, 0,
    // 1 with full alpha.
    QCOMPARE(window->SceneViewer()->ModelColour(), (TSceneColour{0, 0, 1, 1}));
    const TSceneColour billet = window->SceneViewer()->BilletColour();
    // 0x80 is 128, and 128 / 255 has no exact float, hence the small tolerance.
    QVERIFY(std::fabs(billet[0] - 128 / 255.f) < 1e-6f && billet[3] == 1);
  }

  void TheDatumSymbolStandsAtTheDatumInTheBilletFrame() {
    auto window = Window();
    window->GotoWizardStep(10);
    QCOMPARE(window->ActivePage(), TWizardPage::CNCTab);
    QVERIFY(window->SceneViewer()->ObjectDrawn(TSceneObject::DatumSymbol));
    window->DatumEdit(0)->setValue(10);
    window->DatumEdit(1)->setValue(20);
    window->DatumEdit(2)->setValue(-5);
    const TVector3f datum = window->SceneViewer()->Datum();
    // The edits count from the billet's corner and the view from its centre: 10 - 50 = -40 and 20
    // - 50 = -30. Z is moved up by half the thickness, -5 + 15 = 10.
    QCOMPARE(datum.X, -40.f);
    QCOMPARE(datum.Y, -30.f);
    QCOMPARE(datum.Z, 10.f);
    QCOMPARE(fixture_.options->DatumPosY, 20.0);
    // The edits reach 150 beyond the billet and no further.
    window->DatumEdit(0)->setValue(400);
    // The billet is 100 wide, so 100 + 150 = 250 is the furthest the edit goes; a larger value is
    // pulled back to it.
    QCOMPARE(window->DatumEdit(0)->value(), 250.0);
    window->DatumEdit(2)->setValue(-40);
    // Downwards the limit is the billet's thickness of 30, so -40 becomes -30.
    QCOMPARE(window->DatumEdit(2)->value(), -30.0);
  }
};

QTEST_MAIN(MainWindowDetailsTest)
#include "MainWindowDetailsTest.moc"
