// Jobs saved as projects and opened again in a new session, computed by the real kernel: an STL job (cut from the
// bottom, scaled, placed and bordered), an inverted picture relief, a 3DS model the user said was drawn in inches,
// and a car each write the program they wrote before they were saved, byte for byte, though a job of another kind
// (with other tools and another post) came in between. That holds opened from the command line and by File > Open
// Project, with every page walked forward and back before computing; the batch run of the project writes it too. The programs go through LinuxCNC's rs274: no feed with
// the spindle at rest or at F0 or F1, and no rapid into stock left uncut.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "ProgramText.h"
#include "WindowFixture.h"
#include "base/IniFile.h"
#include "base/MainMessages.h"
#include "base/SpecialFolders.h"
#include "compute/BatchRun.h"
#include "controls/LengthSpinBox.h"
#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"
#include "forms/ImageAdjust.h"
#include "support/ModelFixtures.h"
#include "support/Rs274.h"
#include "support/StockMeeting.h"

namespace {

enum class TJob { Stl, Picture, ThreeDsInInches, Car };

// A plate `width` square and `plate` thick, with a ball of `radius` on its middle whose top is `height` up.
TAffineVectorList SphereOnPlate(float width, float plate, float radius, float height) {
  TAffineVectorList t;
  const auto quad = [&t](TVector3f a, TVector3f b, TVector3f c, TVector3f d) { t.insert(t.end(), {a, b, c, a, c, d}); };
  const float w = width;
  quad({0, 0, 0}, {0, w, 0}, {w, w, 0}, {w, 0, 0});
  quad({0, 0, plate}, {w, 0, plate}, {w, w, plate}, {0, w, plate});
  quad({0, 0, 0}, {w, 0, 0}, {w, 0, plate}, {0, 0, plate});
  quad({0, w, 0}, {0, w, plate}, {w, w, plate}, {w, w, 0});
  quad({0, 0, 0}, {0, 0, plate}, {0, w, plate}, {0, w, 0});
  quad({w, 0, 0}, {w, w, 0}, {w, w, plate}, {w, 0, plate});
  const int around = 48, up = 24;
  const double centre = height - radius;
  const auto at = [&](int i, int j) {
    const double u = 2 * M_PI * i / around, v = M_PI * j / up;
    return TVector3f{float(w / 2 + radius * std::sin(v) * std::cos(u)), float(w / 2 + radius * std::sin(v) * std::sin(u)),
                     float(centre + radius * std::cos(v))};
  };
  for (int i = 0; i < around; ++i)
    for (int j = 0; j < up; ++j) quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
  return t;
}

// The words of a program's lines outside their comments.
QStringList Words(const QByteArray& program, QChar letter) {
  static const QRegularExpression comment(QStringLiteral("\\([^)]*\\)|;.*$"));
  const QRegularExpression word(QStringLiteral("(?:^|\\s)") + letter + QStringLiteral("(-?[0-9.]+)"));
  QStringList words;
  for (const QString& line : QString::fromUtf8(program).split(u'\n')) {
    const QString code = QString(line).remove(comment);
    for (const QRegularExpressionMatch& m : word.globalMatch(code)) words << m.captured(1);
  }
  return words;
}

}  // namespace

class ProjectRoundTripTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<TWindowFixture> fixture_;
  QStringList messages_, questions_;

  QString Home() const { return fixture_->home.path(); }

  // The shipped posts beside the program, as an installation has them.
  void InstallPosts() {
    const QString folder = Home() + "/program";
    fixture_->InstallShippedPosts();
    QFile::copy(MILLROOK_MAIN_SOURCE "/car/TorvexCarPlan.mrp", folder + "/TorvexCarPlan.mrp");
  }

  std::unique_ptr<TMLRK3DProForm> Window(const QStringList& arguments = {}) {
    auto window = fixture_->Window(arguments);
    window->Hooks().MessageBox = [this](const QString& text) { messages_ << text; };
    window->Hooks().AskYesNo = [this](const QString& text) {
      questions_ << text;
      return false;
    };
    TWindowFixture::AnswerRasterPlans(*window);
    window->Hooks().ImageDialogHook = [](TImageResizer& dialog) {
      dialog.UpdatePreview();
      return int(QDialog::Accepted);
    };
    window->show();
    return window;
  }

  void EndSession(std::unique_ptr<TMLRK3DProForm>& window) {
    window->close();
    window.reset();
    fixture_->options.reset();
    fixture_->netUtil.reset();
  }

  static void SetTool(TMLRK3DProForm& window, double diameter) {
    window.Tools().SetCount(std::max(1, window.Tools().Count()));
    window.Tools().GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
    window.Tools().GetItemData(1).SetDiameter(diameter);
    window.Tools().SetCurrentIndex(1);
  }

  static void ChoosePost(TMLRK3DProForm& window, const QString& name) {
    const int index = window.PostCombo()->findText(name, Qt::MatchStartsWith);
    QVERIFY(index >= 0);
    window.PostCombo()->setCurrentIndex(index);
  }

  // The billet page reached and the billet typed on it.
  static void TypeBillet(TMLRK3DProForm& window, double x, double y, double z) {
    QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::DefineBillet));
    const double billet[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) window.BilletEdit(a)->SetValueFloat(billet[a]);
    QTRY_COMPARE(window.Placement().BilletSizeZ, z);
  }

  // From the page shown to the Machining page, the plans computed (one raster plan added to a job without
  // any), then to the CNC Output page.
  void Compute(TMLRK3DProForm& window) {
    QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::MachiningTab));
    if (window.Plans().Count() == 0) QTest::mouseClick(window.PlanButton("AddPlanButt"), Qt::LeftButton);
    else if (window.Plans().ItemAt(1)->Status != TStatus::stEnabled)
      QTest::mouseClick(window.PlanButton("ReCalcAllButt"), Qt::LeftButton);
    QVERIFY(window.Plans().Count() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(window.Plans().ItemAt(1)->Status == TStatus::stEnabled, 60000);
    QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::CNCTab));
  }

  // The job's model set up from the load page as a new user does; the window stands on the Machining page.
  void SetUp(TMLRK3DProForm& window, TJob job) {
    switch (job) {
      case TJob::Stl:
      case TJob::ThreeDsInInches: {
        SetTool(window, 3);
        QString model;
        if (job == TJob::Stl) {
          // A ball on a plate, 76.492 x 76.492 x 31.872: its slopes show any shift of the model, however
          // small, in the program's heights.
          model = Home() + "/sphere on plate.stl";
          QFile file(model);
          QVERIFY(file.open(QIODevice::WriteOnly));
          file.write(TextStl(SphereOnPlate(76.492f, 4, 15, 31.872f)));
          file.close();
        } else {
          // 1.6 x 1.2 x 0.6 inches: the user says it was drawn in inches.
          model = Home() + "/roof.3ds";
          QFile file(model);
          QVERIFY(file.open(QIODevice::WriteOnly));
          file.write(Minimal3ds({{0, 0, 0}, {1.6f, 0, 0}, {1.6f, 1.2f, 0}, {0, 1.2f, 0}, {0.8f, 0.6f, 0.6f}},
                                {0, 2, 1, 0, 3, 2, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}));
          file.close();
          window.Hooks().AskYesNo = [](const QString& q) { return q == MainMessage(TMainMessage::ModelInInches); };
        }
        window.Hooks().OpenFileDialog = [model](const QString&, const QString&, const QString&) { return model; };
        QTest::mouseClick(window.PlanButton("Open3DButt"), Qt::LeftButton);
        QVERIFY(window.ModelLoaded());
        window.Hooks().AskYesNo = [](const QString&) { return false; };
        if (job == TJob::ThreeDsInInches) QVERIFY(window.Placement().ModelSizeX > 40);
        {
          // Cut from the bottom, scaled (the 3DS model on a billet smaller than it), centred 2 mm below the
          // billet's top, inside a 4 mm border.
          const bool stl = job == TJob::Stl;
          const double scale = stl ? 50 : 40;
          QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::CutPlaneTab));
          QTest::mouseClick(window.PlanButton("BottomButt"), Qt::LeftButton);
          if (stl) TypeBillet(window, 90, 90, 35);
          else TypeBillet(window, 60, 40, 12);
          QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::ModelSize));
          window.ScaleEdit()->SetValueFloat(scale);
          QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::ModelPosition));
          QTest::mouseClick(window.XYPosSlider()->PadButton(TBigSliderXY::MiddleMiddle), Qt::LeftButton);
          window.ZPosSlider()->TopOffsetEdit()->SetValueFloat(2);
          QTRY_COMPARE(window.Placement().ModelPosZ, 2.0);
          QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::ModelBoundary));
          for (int a = 0; a < 2; ++a) window.BorderEdit(a)->SetValueFloat(4);
          QCOMPARE(window.Placement().ScalePercent(), scale);
        }
        QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::MachiningTab));
        break;
      }
      case TJob::Picture: {
        SetTool(window, 3);
        QImage image(60, 40, QImage::Format_RGB32);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 60; ++x) image.setPixel(x, y, qRgb(4 * x, 4 * x, 4 * x));
        const QString picture = Home() + "/relief.png";
        QVERIFY(image.save(picture));
        // Black is to stand highest: the picture's greys are turned over.
        window.Hooks().ImageDialogHook = [](TImageResizer& dialog) {
          if (!dialog.Invert()->isChecked()) dialog.Invert()->click();
          return int(QDialog::Accepted);
        };
        QVERIFY(window.OpenImageFile(picture));
        TypeBillet(window, 60, 40, 12);
        QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::SetupBMP));
        window.ReliefDepthEdit()->SetValueFloat(6);
        QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::ModelPosition));
        // The relief starts off the billet's floor; the user puts its top at the billet's top.
        window.ZPosSlider()->TopOffsetEdit()->SetValueFloat(0);
        QTRY_COMPARE(window.Placement().ModelPosZ, 0.0);
        QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::MachiningTab));
        break;
      }
      case TJob::Car: {
        SetTool(window, 6.35);
        const QString car = fixture_->Box("car.stl", {200, 60, 40});
        window.Hooks().OpenFileDialog = [car](const QString&, const QString&, const QString&) { return car; };
        QTest::mouseClick(window.PlanButton("OpenTorvexButt"), Qt::LeftButton);
        QVERIFY(window.TorvexMode());
        QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::Orientate));
        window.RotationEdit(0)->SetValue(90);
        QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::TorvexCentreTab));
        window.CarCentreEdit()->setValue(25);
        QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::MachiningTab));
        // The car's own plan list comes in and is computed.
        QTRY_COMPARE(window.Plans().Count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(window.Plans().ItemAt(1)->Status == TStatus::stEnabled, 60000);
        break;
      }
    }
  }

  // The project opened as the user chooses: named on the command line, or by File > Open Project.
  std::unique_ptr<TMLRK3DProForm> Reopen(const QString& project, bool byMenu) {
    if (!byMenu) {
      auto window = Window({project});
      if (!QTest::qWaitFor([&] { return window->ModelLoaded(); }, 10000)) return nullptr;
      return window;
    }
    auto window = Window();
    window->Hooks().OpenFileDialog = [project](const QString&, const QString&, const QString&) { return project; };
    QAction* open = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
      if (action->text() == MainCaption(TMainCaption::OpenProjectItem)) open = action;
    if (!open || !open->isEnabled()) return nullptr;
    open->trigger();
    return window->ModelLoaded() ? std::move(window) : nullptr;
  }

  // Every page of the reopened job walked with "Next >" and back with "< Prev" to the first page after the
  // load page, each page passed as it was shown; then the plans computed.
  void WalkEveryPageAndCompute(TMLRK3DProForm& window, TJob job) {
    const TWizardPage last = job == TJob::Car ? TWizardPage::ModelBoundary : TWizardPage::ToolTab;
    const TWizardPage first = job == TJob::Picture ? TWizardPage::DefineBillet : TWizardPage::Orientate;
    for (int pass = 0; pass < 2; ++pass) {
      if (job == TJob::Car) {
        // The centre page shows the centre the job is cut about.
        QVERIFY(TWindowFixture::WalkTo(window, TWizardPage::TorvexCentreTab));
        QCOMPARE(window.CarCentreEdit()->value(), 25.0);
      }
      QVERIFY(TWindowFixture::WalkTo(window, last));
      for (int guard = 0; guard < 20 && window.ActivePage() != first; ++guard) {
        QVERIFY(QTest::qWaitFor([&] { return window.PrevButt()->isEnabled(); }, 2000));
        QTest::mouseClick(window.PrevButt(), Qt::LeftButton);
      }
      QCOMPARE(window.ActivePage(), first);
    }
    Compute(window);
  }

  // A program as LinuxCNC takes it: no error, every feed above 1 and every spindle speed above 0, the spindle
  // running before the first cut, and no traverse into stock that the moves before it left.
  void ExpectAControlRunsIt(const QString& program, const double (&billet)[3], double radius) {
    const auto controller = Controller::Find();
    if (!controller) QSKIP("LinuxCNC's rs274 is not available");
    const QByteArray text = ReadAll(program);
    const QStringList feeds = Words(text, u'F'), speeds = Words(text, u'S');
    QVERIFY(!feeds.isEmpty());
    QVERIFY(!speeds.isEmpty());
    for (const QString& f : feeds) QVERIFY2(f.toDouble() > 1, qPrintable("F" + f));
    for (const QString& s : speeds) QVERIFY2(s.toDouble() > 0, qPrintable("S" + s));
    const QString folder = QFileInfo(program).absolutePath();
    const Interpretation run = controller->Run(program, folder, 60);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    qsizetype firstCut = 0;
    while (firstCut < run.calls.size() && run.calls[firstCut] != "STRAIGHT_FEED" && run.calls[firstCut] != "ARC_FEED")
      ++firstCut;
    QVERIFY(firstCut < run.calls.size());
    for (const char* call : {"SET_SPINDLE_SPEED", "START_SPINDLE_CLOCKWISE"}) {
      const qsizetype at = run.calls.indexOf(call);
      QVERIFY2(at >= 0 && at < firstCut, call);
    }
    const StockMeeting worst = DeepestTraverseIntoStock(run.path, billet, radius, 0);
    QVERIFY2(worst.depth < 0.05, qPrintable(QStringLiteral("traverse %1 to %2 %3 %4, %5 mm into stock")
                                                .arg(worst.motion)
                                                .arg(worst.end[0])
                                                .arg(worst.end[1])
                                                .arg(worst.end[2])
                                                .arg(worst.depth)));
  }

private slots:
  void init() {
    fixture_ = std::make_unique<TWindowFixture>();
    QVERIFY(fixture_->SetUp({}, MILLROOK_REAL_KERNEL));
    InstallPosts();
    messages_.clear();
    questions_.clear();
  }

  void AReopenedProjectWritesTheProgramItWrote_data() {
    QTest::addColumn<TJob>("job");
    QTest::addColumn<TJob>("between");
    QTest::newRow("STL") << TJob::Stl << TJob::Car;
    QTest::newRow("picture") << TJob::Picture << TJob::Car;
    QTest::newRow("3DS in inches") << TJob::ThreeDsInInches << TJob::Car;
    QTest::newRow("car") << TJob::Car << TJob::Stl;
  }

  void AReopenedProjectWritesTheProgramItWrote() {
    QFETCH(TJob, job);
    QFETCH(TJob, between);
    for (const char* folder : {"before", "after", "batch"}) QDir().mkpath(Home() + "/" + folder);
    const QString project = Home() + "/batch/job.MKJ";
    // The post's own extension, as the batch run names its program: the car's post is the maker's.
    const QString name = job == TJob::Car ? "job.fnc" : "job.ngc";
    double billet[3] = {};
    {
      auto window = Window();
      SetUp(*window, job);
      Compute(*window);
      if (job != TJob::Car) ChoosePost(*window, "LinuxCNC");
      QVERIFY(window->SavePostedProgram(Home() + "/before/" + name));
      QVERIFY(window->SaveProjectFile(project));
      for (int a = 0; a < 3; ++a) billet[a] = window->BilletEdit(a)->ValueFloat();
      // Another job, with its own tool and post, before the session ends.
      window->RestartClick();
      SetUp(*window, between);
      Compute(*window);
      if (between != TJob::Car) ChoosePost(*window, "GRBL");
      QVERIFY(window->SavePostedProgram(Home() + "/between.nc"));
      EndSession(window);
    }
    const QByteArray before = Timeless(Home() + "/before/" + name);
    QVERIFY(before.contains(job == TJob::Car ? "[BILLET" : "G21"));
    for (const bool byMenu : {false, true}) {
      // The project opened in a program whose settings are gone.
      QVERIFY(QFile::remove(Home() + "/data/Quarrow/MillrookPRO.INI"));
      auto window = Reopen(project, byMenu);
      QVERIFY(window);
      WalkEveryPageAndCompute(*window, job);
      QCOMPARE(window->PostCombo()->currentText().left(8), QString(job == TJob::Car ? "Quarrow " : "LinuxCNC"));
      QVERIFY(window->SavePostedProgram(Home() + "/after/" + name));
      EndSession(window);
      const QByteArray after = Timeless(Home() + "/after/" + name);
      QVERIFY2(after == before, (QByteArray(byMenu ? "File > Open Project, " : "command line, ") +
                                 FirstDifference(after, before)).constData());
    }

    // The batch run of the same project: a picture it refuses with the reason, any other job it writes alike.
    TNetUtil netUtil(TProgramLocation{Home() + "/program/MillrookPRO", Home() + "/program"});
    TOptions options(netUtil);
    TBatchRun batch(fixture_->kernel.Entry(), options);
    if (job == TJob::Picture) {
      QCOMPARE(batch.Run(project), 1);
      QVERIFY(batch.Messages.join(u' ').contains(Home() + "/relief.png"));
    } else {
      QCOMPARE(batch.Run(project), 0);
      const QByteArray batched = Timeless(Home() + "/batch/" + name);
      QVERIFY2(batched == before, ("batch run, " + FirstDifference(batched, before)).constData());
    }
    QCOMPARE(messages_, QStringList());
    // The maker's post writes its control's own directives, which rs274 does not know.
    if (job != TJob::Car) ExpectAControlRunsIt(Home() + "/before/" + name, billet, 1.5);
  }

  // The first run starts on the first post of the list; the post chosen outside car mode then stays the choice
  // after a car job (which writes through the car's post) and in the next session.
  void TheChosenPostOutlivesACarJobAndASession() {
    auto window = Window();
    SetUp(*window, TJob::Stl);
    Compute(*window);
    QCOMPARE(window->PostCombo()->currentText(), QStringLiteral("Quarrow (Metric) - Milling"));
    ChoosePost(*window, "GRBL");
    window->RestartClick();
    SetUp(*window, TJob::Car);
    Compute(*window);
    QCOMPARE(window->PostCombo()->currentText(), QStringLiteral("Quarrow (Metric) - Milling"));
    window->RestartClick();
    SetUp(*window, TJob::Stl);
    Compute(*window);
    QVERIFY(window->PostCombo()->currentText().startsWith("GRBL"));
    EndSession(window);
    window = Window();
    SetUp(*window, TJob::Stl);
    Compute(*window);
    QVERIFY(window->SavePostedProgram(Home() + "/grbl.nc"));
    const QByteArray program = ReadAll(Home() + "/grbl.nc");
    QVERIFY(program.contains("G17 G90 G94\r\n"));
    QVERIFY(!program.contains("[BILLET"));
    QCOMPARE(messages_, QStringList());
  }

  // Exit, Restart and Clear ask before a job changed since it was saved goes; Cancel keeps it, Save saves it.
  void ExitRestartAndClearAskFirst() {
    auto window = Window();
    QStringList asked;
    TSaveChangesAnswer answer = TSaveChangesAnswer::Cancel;
    window->Hooks().AskSaveChanges = [&](const QString& text) {
      asked << text;
      return answer;
    };
    SetUp(*window, TJob::Stl);
    QCOMPARE(asked.size(), 0);  // nothing to lose yet
    Compute(*window);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::CNCTab));
    window->close();
    QVERIFY(window->isVisible());
    window->RestartClick();
    QCOMPARE(window->ActivePage(), TWizardPage::CNCTab);
    window->GotoWizardStep(LastWizardStep(TJobKind::Model3D) - 2);
    QCOMPARE(window->ActivePage(), TWizardPage::MachiningTab);
    QTest::mouseClick(window->PlanButton("ClearButt"), Qt::LeftButton);
    QCOMPARE(window->Plans().Count(), 1);
    QCOMPARE(asked, QStringList(3, MainMessage(TMainMessage::SaveChangesQuestion)));

    // Save: the project is written under the name the user gives, then the plans go.
    answer = TSaveChangesAnswer::Save;
    window->Hooks().SaveFileDialog = [this](const QString&, const QString&, const QString&) { return Home() + "/kept.MKJ"; };
    QTest::mouseClick(window->PlanButton("ClearButt"), Qt::LeftButton);
    QCOMPARE(window->Plans().Count(), 0);
    QVERIFY(ReadAll(Home() + "/kept.MKJ").contains("[Params_1]"));

    // A job just saved is let go without a question.
    QVERIFY(window->OpenProjectFile(Home() + "/kept.MKJ"));
    asked.clear();
    window->RestartClick();
    window->close();
    QCOMPARE(asked, QStringList());
    QVERIFY(!window->isVisible());
  }

  // A picture job at half scale whose units go to inches on one page and back on the next writes the program
  // of the job that never changed them; written in inches, the posted program is the same (the post writes
  // millimetres, its comments too) and the native one is in inches throughout.
  void UnitsChangedOnTheWayGiveTheSameJob_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("size page") << int(TWizardPage::ModelSize);
    QTest::newRow("relief page") << int(TWizardPage::SetupBMP);
    QTest::newRow("position page") << int(TWizardPage::ModelPosition);
  }

  void UnitsChangedOnTheWayGiveTheSameJob() {
    QFETCH(int, page);
    QImage image(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) image.setPixel(x, y, qRgb(4 * x, 4 * x, 4 * x));
    const QString picture = Home() + "/units.png";
    QVERIFY(image.save(picture));
    const auto job = [&](bool change, const QString& name) {
      auto window = Window();
      SetTool(*window, 3);
      QVERIFY(window->OpenImageFile(picture));
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ModelSize));
      window->ScaleEdit()->SetValueFloat(50);
      bool inch = false;
      for (TWizardPage at : {TWizardPage::ModelSize, TWizardPage::SetupBMP, TWizardPage::ModelPosition,
                             TWizardPage::ModelBoundary}) {
        QVERIFY(TWindowFixture::WalkTo(*window, at));
        if (inch) window->UnitsMenuItem(TUnits::Metric)->trigger();
        inch = change && int(at) == page;
        if (inch) window->UnitsMenuItem(TUnits::Inch)->trigger();
        if (at == TWizardPage::SetupBMP) window->ReliefDepthEdit()->SetValueFloat(2);
      }
      Compute(*window);
      ChoosePost(*window, "LinuxCNC");
      QVERIFY(window->SavePostedProgram(Home() + "/" + name + ".ngc"));
      QVERIFY(window->SaveNativeProgram(Home() + "/" + name + ".fnc"));
      if (change) {
        window->UnitsMenuItem(TUnits::Inch)->trigger();
        QVERIFY(window->SavePostedProgram(Home() + "/inches.ngc"));
        QVERIFY(window->SaveNativeProgram(Home() + "/inches.fnc"));
        window->UnitsMenuItem(TUnits::Metric)->trigger();
        QVERIFY(window->SaveNativeProgram(Home() + "/back.fnc"));
      }
      EndSession(window);
    };
    job(false, "kept");
    job(true, "changed");
    const auto named = [&](const QString& file, const char* name) {
      return Timeless(Home() + "/" + file).replace(QFileInfo(file).completeBaseName().toUtf8() + ".", name);
    };
    const QByteArray kept = Timeless(Home() + "/kept.fnc");
    QVERIFY(kept.contains("(Model Scale:50.000"));
    QCOMPARE(named("changed.fnc", "kept."), kept);
    QCOMPARE(named("back.fnc", "kept."), kept);
    const QByteArray posted = Timeless(Home() + "/kept.ngc");
    QCOMPARE(named("changed.ngc", "kept."), posted);
    QCOMPARE(named("inches.ngc", "kept."), posted);
    const QByteArray inches = Timeless(Home() + "/inches.fnc");
    QVERIFY(inches.contains("G20\r\n"));
    QVERIFY(!inches.contains("G21"));
    QVERIFY(inches.contains("(Model Scale:50.000"));
    QCOMPARE(messages_, QStringList());
  }

  // The car's plan comes down into the block only inside its boundary, which keeps the cutter off the fixture:
  // its lead-in came down 33.5 mm at X 204, past the boundary's 201, into the block's uncut end.
  void TheCarsCutsStayInsideItsBoundary() {
    auto window = Window();
    SetUp(*window, TJob::Car);
    const TMachiningData& plan = *window->Plans().ItemAt(1);
    const TMachiningParams& p = plan.MachiningParams;
    int below = 0;
    double worst = 0;
    int at = -1;
    for (int k = 0; k < plan.PathCount(); ++k) {
      const TCNCMove& move = plan.Move(k);
      if (move.CNCMovetype == TCNCMoveType::cncSelectTool || !(move.EndV.Z < 0)) continue;
      ++below;
      const double outside = std::max({double(p.BoundsMin.X - move.EndV.X), double(move.EndV.X - p.BoundsMax.X),
                                       double(p.BoundsMin.Y - move.EndV.Y), double(move.EndV.Y - p.BoundsMax.Y), 0.0});
      if (outside > worst) {
        worst = outside;
        at = k;
      }
    }
    QVERIFY(below > 0);
    // The links between passes turn up to 0.375 mm past it, inside the border the boundary keeps round the car;
    // nothing goes a cutter's radius beyond.
    QVERIFY2(worst < 0.5, qPrintable(QStringLiteral("move %1, %2 mm outside").arg(at).arg(worst)));
  }

  // The car is cut out of a solid block: no pass takes more off at once than the plan's step-down, and the ball
  // never feeds steeply down into stock under its middle: it goes into each depth along a ramp. Its first pass
  // came down 36.5 mm into the block at X 201 and slotted its length at that depth. Judged on the native program
  // as LinuxCNC's rs274 runs it.
  void TheCarIsCutInStepsAndRampedIntoTheBlock() {
    const auto controller = Controller::Find();
    if (!controller) QSKIP("LinuxCNC's rs274 is not available");
    auto window = Window();
    SetUp(*window, TJob::Car);
    const TMachiningParams& p = window->Plans().ItemAt(1)->MachiningParams;
    QVERIFY(p.StepDown > 0);
    Compute(*window);
    // Without the maker's directives, which rs274 does not know, as the Options menu leaves them out.
    QAction* directives = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
      if (action->text() == MainCaption(TMainCaption::QuarrowDirectivesItem)) directives = action;
    QVERIFY(directives);
    if (directives->isChecked()) directives->trigger();
    const QString program = Home() + "/car.fnc";
    QVERIFY(window->SaveNativeProgram(program));
    const Interpretation run = controller->Run(program, Home(), 60);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    double billet[3] = {};
    std::array<double, 3> corner{};
    for (int a = 0; a < 3; ++a) {
      billet[a] = window->BilletEdit(a)->ValueFloat();
      // The program's coordinates are the billet's, less the datum.
      corner[a] = -window->DatumEdit(a)->value();
    }
    const StockBite worst = DeepestBites(run.path, billet, 6.35 / 2, corner);
    const auto where = [](std::size_t motion, const std::array<double, 3>& at) {
      return QStringLiteral("move %1 at %2 %3 %4").arg(motion).arg(at[0]).arg(at[1]).arg(at[2]);
    };
    // The grid stands for the billet to a fifth of a millimetre: near the ball's steep side, a few tenths in height.
    QVERIFY2(worst.depth < p.StepDown + 0.3,
             qPrintable(QStringLiteral("%1 mm deep: %2").arg(worst.depth).arg(where(worst.motion, worst.at))));
    QVERIFY2(worst.plunge < 1, qPrintable(QStringLiteral("%1 mm into stock under the ball's middle: %2")
                                              .arg(worst.plunge)
                                              .arg(where(worst.plungeMotion, worst.plungeAt))));
    QCOMPARE(messages_, QStringList());
  }

  // A car 48 mm tall fits the 50 mm block only with its chamber centre high enough: lower, its top would stand
  // out of the block and the machining would leave a web over it. The user is told on leaving the centre page.
  void ACarStandingOutOfTheBlockIsToldBeforeComputing() {
    const QString car = fixture_->Box("tall car.stl", {200, 60, 48});
    for (const double centre : {21.0, 29.0}) {
      messages_.clear();
      auto window = Window();
      SetTool(*window, 6.35);
      window->Hooks().OpenFileDialog = [car](const QString&, const QString&, const QString&) { return car; };
      QTest::mouseClick(window->PlanButton("OpenTorvexButt"), Qt::LeftButton);
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::Orientate));
      window->RotationEdit(0)->SetValue(90);
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::TorvexCentreTab));
      window->CarCentreEdit()->setValue(centre);
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::TorvexModelPosition));
      const QStringList expected =
          centre < 25 ? QStringList{MainMessage(TMainMessage::CarAboveBlock).arg("6.000")} : QStringList{};
      QCOMPARE(messages_, expected);
    }
  }

  // A project whose post is not installed here opens with the user told which post it needs.
  void AProjectsMissingPostIsNamed() {
    {
      auto window = Window();
      SetUp(*window, TJob::Stl);
      QVERIFY(window->SaveProjectFile(Home() + "/elsewhere.MKJ"));
      EndSession(window);
    }
    IniFile ini(Home() + "/elsewhere.MKJ");
    ini.WriteString("FILES", "LASTPOSTNAME", "Fanuc - 0i");
    QVERIFY(ini.UpdateFile());
    auto window = Window();
    QVERIFY(window->OpenProjectFile(Home() + "/elsewhere.MKJ"));
    QCOMPARE(messages_, QStringList{MainMessage(TMainMessage::ProjectPostMissing)
                                        .arg("\"Fanuc - 0i\"", Home() + "/program/",
                                             GetSpecialFolderPath(kFolderCommonData) + "/Quarrow/Posts/")});
  }

  // Save Project proposes the project of the job shown, and for a new job its model's name, never the project
  // of the job before it.
  void SaveProjectProposesTheJobsOwnName() {
    auto window = Window();
    QString proposed;
    window->Hooks().SaveFileDialog = [&](const QString&, const QString& start, const QString&) {
      proposed = start;
      return QString();
    };
    SetUp(*window, TJob::Stl);
    QVERIFY(window->SaveProjectFile(Home() + "/first.MKJ"));
    QVERIFY(!window->SaveProjectClick());
    QCOMPARE(proposed, Home() + "/first.MKJ");
    const QString other = fixture_->Box("other.stl", {30, 30, 5});
    QVERIFY(window->OpenModelFile(other));
    window->SaveProjectClick();
    QCOMPARE(proposed, Home() + "/other.MKJ");
  }
};

QTEST_MAIN(ProjectRoundTripTest)
#include "ProjectRoundTripTest.moc"
