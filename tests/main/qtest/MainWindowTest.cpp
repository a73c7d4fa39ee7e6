// The main window on the offscreen platform: it starts on the load page, each kind of job walks its own page
// sequence with "Next >" and back with "< Prev", leaving the machining page asks first, the command-line file
// is opened once the window runs, and a plan added from the machining page is computed by the stand-in kernel
// and gets its row.
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "WindowFixture.h"
#include "compute/KernelLibrary.h"
#include "forms/PlanBoundsWindow.h"
#include "forms/PlanDialog.h"
#include "forms/PlanPanel.h"
#include "forms/ToolEditor.h"
#include "model/CarMode.h"
#include "window/MachiningPage.h"
#include "window/MainWindow.h"

class MainWindowTest : public QObject {
  Q_OBJECT
private:
  TWindowFixture fixture_;
  QTemporaryDir& home_ = fixture_.home;
  std::unique_ptr<TOptions>& options_ = fixture_.options;

  // The program runs from the fixture's own folder, where car plan lists are put.
  std::unique_ptr<TMLRK3DProForm> Window(const QStringList& arguments = {}) {
    auto window = fixture_.Window(arguments);
    window->Hooks().MessageBox = [](const QString& text) { qInfo("message: %s", qPrintable(text)); };
    return window;
  }

  // Presses "Next >" until it stops moving and returns the physical pages visited.
  static QList<int> WalkForward(TMLRK3DProForm& window) {
    QList<int> pages{static_cast<int>(window.ActivePage())};
    for (int guard = 0; guard < 20; ++guard) {
      QCoreApplication::processEvents();
      if (window.NextButt()->isHidden() || !window.NextButt()->isEnabled()) break;
      QTest::mouseClick(window.NextButt(), Qt::LeftButton);
      QCoreApplication::processEvents();
      pages << static_cast<int>(window.ActivePage());
    }
    return pages;
  }

  // A loaded model whose machining copy is an empty file: the stand-in kernel does not read it.
  static void WithAModel(TMLRK3DProForm& window) {
    window.SetModelLoaded(true);
    window.Hooks().WriteCutModel = [](const QString& name) {
      QFile file(name);
      return file.open(QIODevice::WriteOnly);
    };
  }

  // A shown window with a model on the Machining page, whose messages go to `messages` and whose new plans are
  // raster plans.
  std::unique_ptr<TMLRK3DProForm> RasterPlanWindow(QStringList& messages) {
    auto window = Window();
    window->Hooks().MessageBox = [&messages](const QString& text) { messages << text; };
    window->show();
    WithAModel(*window);
    window->GotoWizardStep(8);
    window->Hooks().ChoosePlanHook = [] { return std::optional<TMachiningType>(TMachiningType::mtRaster); };
    return window;
  }

  static QByteArray ReadAll(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

private slots:
  void initTestCase() {
    QVERIFY(fixture_.SetUp("progress 5124 50\npoint 1 2 -1 0\npoint 4 5 -2 1\npoint 9 5 -2 1\nend\n"));
  }

  void StartsOnTheLoadPage() {
    auto window = Window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->windowTitle(), QStringLiteral("Millrook PRO"));
    QCOMPARE(window->ActivePage(), TWizardPage::LoadModel);
    QCOMPARE(window->PageControl()->count(), kWizardPageCount);
    QVERIFY(!window->NextButt()->isEnabled());  // no model yet
    QVERIFY(!window->PrevButt()->isEnabled());
    QCOMPARE(window->HelpContext(), 1001);
    QTest::mouseClick(window->PrevButt(), Qt::LeftButton);
    QCOMPARE(window->PageIndex(), 0);
  }

  void EachKindOfJobWalksItsPages_data() {
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("car");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("3D model") << false << false << QList<int>{0, 1, 3, 4, 5, 8, 9, 10, 11, 12, 13};
    QTest::newRow("picture") << true << false << QList<int>{0, 4, 5, 6, 8, 9, 10, 11, 12, 13};
    QTest::newRow("car") << false << true << QList<int>{0, 1, 2, 3, 4, 7, 9, 11, 12, 13};
  }
  void EachKindOfJobWalksItsPages() {
    QFETCH(bool, picture);
    QFETCH(bool, car);
    QFETCH(QList<int>, pages);
    auto window = Window();
    options_->CarCentre = 25;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->SetBitmapMode(picture);
    window->SetTorvexMode(car);
    window->SetModelLoaded(true);
    window->Plans().SetCount(1);  // the machining page lets the job go on only with a plan
    window->GotoWizardStep(0);
    QCOMPARE(WalkForward(*window), pages);
    QVERIFY(window->NextButt()->isHidden());
    QCOMPARE(window->HelpContext(), 1012);

    int asked = 0;
    window->Hooks().AskYesNo = [&](const QString& text) {
      ++asked;
      return text.startsWith("All plans will have to be recalculated");
    };
    QList<int> back;
    while (window->PageIndex() > 0) {
      QTest::mouseClick(window->PrevButt(), Qt::LeftButton);
      QCoreApplication::processEvents();
      back.prepend(static_cast<int>(window->ActivePage()));
    }
    back << pages.last();
    QCOMPARE(back, pages);
    QCOMPARE(asked, 1);
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stReCalculate);
  }

  void AnsweringNoKeepsTheMachiningPage() {
    auto window = Window();
    window->show();
    window->SetModelLoaded(true);
    window->Plans().SetCount(1);
    window->GotoWizardStep(3);  // through the billet page, which enables "< Prev"
    window->GotoWizardStep(8);
    QCOMPARE(window->ActivePage(), TWizardPage::MachiningTab);
    QVERIFY(window->PrevButt()->isEnabled());
    QString asked;
    window->Hooks().AskYesNo = [&asked](const QString& question) {
      asked = question;
      return false;
    };
    QTest::mouseClick(window->PrevButt(), Qt::LeftButton);
    QCOMPARE(window->ActivePage(), TWizardPage::MachiningTab);
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stEnabled);
    QCOMPARE(asked, QStringLiteral("All plans will have to be recalculated if you go back now.\r"
                                   "Do you still wish to return to the previous screen?"));
  }

  void OpensTheCommandLineFileOnceTheWindowRuns() {
    const QString file = home_.path() + "/part.StL";
    QFile stl(file);
    QVERIFY(stl.open(QIODevice::WriteOnly));
    stl.close();
    auto window = Window({file});
    QList<QPair<TOpenKind, QString>> opened;
    window->Hooks().OpenCommandLineFile = [&](TOpenKind kind, const QString& name) { opened << qMakePair(kind, name); };
    QVERIFY(opened.isEmpty());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened[0].first, TOpenKind::Model);
    QCOMPARE(opened[0].second, file);
    QVERIFY(window->GLShowing());
    window->FirstFrameShown();
    QCOMPARE(opened.size(), 1);
  }

  void TheCarCentrePageAcceptsTwentyOneToTwentyNine() {
    auto window = Window();
    window->show();
    window->SetTorvexMode(true);
    window->SetModelLoaded(true);
    options_->CarCentre = 20.99;  // already out of range when the page is entered
    window->GotoWizardStep(2);
    QCOMPARE(window->ActivePage(), TWizardPage::TorvexCentreTab);
    QVERIFY(!window->NextButt()->isEnabled());
    QCOMPARE(window->CentreArrowColour().R, kCarArrowBad.R);
    for (double value : {21.0, 29.0, 29.01, 25.0, 20.99}) {
      window->CarCentreEdit()->setValue(value);
      QCOMPARE(window->NextButt()->isEnabled(), CarCentreInRange(value));
      QCOMPARE(options_->CarCentre, value);
    }
  }

  void TheCarPlanListLoadsOnceWhenTheMachiningPageIsFirstShown() {
    QStringList messages;
    {
      auto window = Window();
      window->Hooks().MessageBox = [&](const QString& text) { messages << text; };
      window->show();
      window->SetTorvexMode(true);
      window->SetModelLoaded(true);
      window->GotoWizardStep(7);
      QCOMPARE(window->ActivePage(), TWizardPage::MachiningTab);
      QTRY_COMPARE(messages.size(), 1);
      QVERIFY(messages[0].startsWith("Cannot find Torvex car plan list: \r" + home_.path() + "/program/TorvexCarPlan.mrp\r"));
    }
    // A list beside the program: its plans are loaded and computed, and showing the page again loads nothing.
    TMachiningList plans;
    plans.SetCount(2);
    QVERIFY(plans.SaveTo(home_.path() + "/program/TorvexCarPlan.mrp"));
    auto window = Window();
    window->Hooks().WriteCutModel = [](const QString& name) {
      QFile file(name);
      return file.open(QIODevice::WriteOnly);
    };
    window->show();
    window->SetTorvexMode(true);
    window->SetModelLoaded(true);
    window->GotoWizardStep(7);
    QTRY_COMPARE(window->Plans().Count(), 2);
    QTRY_COMPARE(window->Plans().ItemAt(2)->Status, TStatus::stEnabled);
    window->GotoWizardStep(6);
    window->GotoWizardStep(7);
    QTest::qWait(2 * TMachiningPageController::kEnterDelayMs);
    QCOMPARE(window->Plans().Count(), 2);
  }

  void TheToolingPageListsTheToolsAndInCarModeWantsAQuarterInchBall() {
    auto window = Window();
    window->show();
    window->SetModelLoaded(true);
    window->Tools().SetCount(2);
    window->Tools().GetItemData(1).SetToolType(TCutterTypes::ctEndMill);
    window->Tools().GetItemData(1).SetDiameter(6.35);
    window->GotoWizardStep(7);
    QCOMPARE(window->ActivePage(), TWizardPage::ToolTab);
    QCOMPARE(window->ToolList()->count(), 2);
    QVERIFY(window->ToolList()->item(0)->text().startsWith("T:1 - D:6.350mm - "));
    QVERIFY(window->NextButt()->isEnabled());
    window->SetTorvexMode(true);
    window->SortOutTabs();
    QVERIFY(!window->NextButt()->isEnabled());
    // The editor makes tool 1 a 1/4" ball; Next follows.
    window->Hooks().ToolEditorHook = [](TToolEditor& editor) {
      editor.ToolOffsets->GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
      editor.ToolOffsets->GetItemData(1).SetDiameter(6.35);
      return int(QDialog::Accepted);
    };
    QTest::mouseClick(window->PlanButton("EditTooling"), Qt::LeftButton);
    QVERIFY(window->NextButt()->isEnabled());
  }

  // "Edit" and OK computes the plan with the edit, as the guide says OK does: the plan is not left marked for
  // recalculation, and its row shows it computed.
  void EditAndOKComputesThePlan() {
    auto window = Window();
    window->show();
    WithAModel(*window);
    window->GotoWizardStep(8);
    TWindowFixture::AnswerRasterPlans(*window);
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QCOMPARE(window->Plans().Count(), 1);
    QFile::remove(home_.path() + "/record.txt");
    window->Hooks().ParamDialogHook = [](TMachParamEdit& dialog) {
      dialog.FeedVal->setValue(777);
      dialog.OKButt->click();
      return dialog.result();
    };
    QTest::mouseClick(window->PlanButton("EditPlanButt"), Qt::LeftButton);
    const TMachiningData& plan = *window->Plans().ItemAt(1);
    QCOMPARE(plan.MachiningParams.Feed, 777.0);
    QCOMPARE(plan.Status, TStatus::stEnabled);
    // As computed at Add: the tool selection, the way down to the first point fed from the clearance, the points.
    QCOMPARE(plan.PathCount(), 5);
    QVERIFY(ReadAll(home_.path() + "/record.txt").contains("macro "));
    QTRY_COMPARE(TPlanListButts::CheckStatus(window->PlanPanel()->CheckButton(1)), TStatus::stEnabled);
    QVERIFY(window->NextButt()->isEnabled());
  }

  // Plans not computed since they changed give no program: "Save CNC File . . ." says so before it asks for a
  // file name (or which control the program is for), and writes nothing.
  void SavingBeforeCalculateSaysSoFirst() {
    auto window = Window();
    window->show();
    WithAModel(*window);
    QStringList messages;
    window->Hooks().MessageBox = [&messages](const QString& text) { messages << text; };
    window->GotoWizardStep(8);
    TWindowFixture::AnswerRasterPlans(*window);
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    window->Commands().MarkAllPlansForRecalc();
    window->GotoWizardStep(10);
    int dialogs = 0, questions = 0;
    window->Hooks().SaveFileDialog = [&](const QString&, const QString&, const QString&) {
      ++dialogs;
      return home_.path() + "/early.nc";
    };
    window->Hooks().AskPost = [&](const QStringList&, int) {
      ++questions;
      return 0;
    };
    QVERIFY(!window->SavePostedProgram());
    QCOMPARE(dialogs, 0);
    QCOMPARE(questions, 0);
    QCOMPARE(messages, QStringList{QStringLiteral("The machining plan \"Raster Finishing\" must be recalculated before "
                                                  "the NC program is written.")});
    QVERIFY(!QFile::exists(home_.path() + "/early.nc"));
  }

  void TheCncPageWritesTheComputedPlans() {
    auto window = Window();
    window->show();
    WithAModel(*window);
    window->Hooks().ChoosePlanHook = [] { return std::optional<TMachiningType>(TMachiningType::mtRaster); };
    window->Hooks().ParamDialogHook = [](TMachParamEdit& dialog) {
      dialog.OKButt->click();
      return dialog.result();
    };
    window->GotoWizardStep(8);
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QCOMPARE(window->Plans().Count(), 1);
    window->GotoWizardStep(10);
    QCOMPARE(window->ActivePage(), TWizardPage::CNCTab);
    window->DatumEdit(0)->setValue(1);
    QCOMPARE(window->NcModelValues().XDatumPos, 1.0);
    const QString posted = home_.path() + "/part.nc", native = home_.path() + "/part.fnc";
    QVERIFY(window->SavePostedProgram(posted));
    QVERIFY(window->SaveNativeProgram(native));
    QVERIFY(ReadAll(posted).contains("(Datum offset X:1.000"));
    for (const QString& file : {posted, native}) {
      QFile written(file);
      QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(file));
      const QByteArray text = written.readAll();
      // The last streamed point (9, 5, -2) less the datum's X of 1.
      QVERIFY2(text.contains("X8.000") && text.contains("\r\n"), text.constData());
    }
  }

  void CommandLineFilesOpenByTheirExtension() {
    QCOMPARE(OpenKindOf("a/b.STL"), TOpenKind::Model);
    QCOMPARE(OpenKindOf("b.3ds"), TOpenKind::Model);
    QCOMPARE(OpenKindOf("b.Mk3"), TOpenKind::Project);
    QCOMPARE(OpenKindOf("b.MKJ"), TOpenKind::Project);  // as Save Project writes it
    QCOMPARE(OpenKindOf("b.bmp"), TOpenKind::Picture);
    QCOMPARE(OpenKindOf("b.stl.txt"), TOpenKind::Picture);
    QCOMPARE(AboutVersionText(1, 2, 3, 4, false, true), QStringLiteral("Ver: 1.2.3.4 Beta"));
  }

  void APlanAddedOnTheMachiningPageIsComputedAndGetsItsRow() {
    auto window = Window();
    window->show();
    WithAModel(*window);
    window->GotoWizardStep(8);
    QVERIFY(!window->NextButt()->isEnabled());
    window->Hooks().ChoosePlanHook = [] { return std::optional<TMachiningType>(TMachiningType::mtRaster); };
    window->Hooks().ParamDialogHook = [](TMachParamEdit& dialog) {
      dialog.StepOverPercent->setValue(50);
      dialog.OKButt->click();
      return dialog.result();
    };
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QCOMPARE(window->Plans().Count(), 1);
    // The tool selection and the three streamed points (on the plan's floor, the billet's top), the rapid down
    // onto the first stopped the clearance above it and fed the rest of the way.
    QCOMPARE(window->Plans().ItemAt(1)->PathCount(), 5);
    QCOMPARE(window->Plans().ItemAt(1)->MachiningParams.StepOverPercent, 50.0);
    QVERIFY(window->CalculatingPanel()->isHidden());
    QCOMPARE(window->PlanPanel()->RowCount(), 1);
    QCOMPARE(window->PlanPanel()->PlanButton(1)->text(), QStringLiteral("Raster Finishing [T:1]"));
    QVERIFY(window->NextButt()->isEnabled());
    QVERIFY(window->PlanButton("EditPlanButt")->isEnabled());

    QTest::mouseClick(window->PlanPanel()->CheckButton(1), Qt::LeftButton);
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stDisabled);
    QTRY_COMPARE(TPlanListButts::CheckStatus(window->PlanPanel()->CheckButton(1)), TStatus::stDisabled);
  }

  // A number typed outside a field's range is refused with the range when OK is pressed, where the spin box would
  // have turned it back to the value before without a word (a step-over of 0.05 became 0.900); the dialog stays
  // open with the number typed still shown, OK refuses it again until it is corrected, and the corrected value is
  // then taken. A negative finishing amount, which the kernel refuses, is refused here with the range, and a feed
  // of 0, which the edit's range allows, as the batch run refuses it.
  void AValueTypedOutsideItsRangeIsRefusedWithTheRange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("corrected");
    QTest::newRow("step-over below 0.1") << "StepOverVal" << "0.05" << "Step Over: 0.05 is outside 0.1 .. 100" << "0.5";
    QTest::newRow("spindle speed below 1000") << "SpeedVal" << "500" << "Spindle Speed: 500 is outside 1000 .. 25000"
                                              << "12000";
    QTest::newRow("negative finishing amount") << "RestAmountVal" << "-0.5"
                                               << "Finishing Amount: -0.5 is outside 0 .. 1" << "0.2";
    QTest::newRow("feed of 0") << "FeedVal" << "0"
                               << "Machining plan 1 (Raster Finishing) has no feed rate: it needs a feed above 0"
                               << "1500";
    QTest::newRow("step-over in range") << "StepOverVal" << "0.5" << QString() << QString();
  }

  void AValueTypedOutsideItsRangeIsRefusedWithTheRange() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, corrected);
    QStringList messages;
    auto window = RasterPlanWindow(messages);
    bool refusedFirst = false, refusedAgain = false;
    QString shownAfterRefusal;
    window->Hooks().ParamDialogHook = [&](TMachParamEdit& dialog) {
      dialog.show();
      [&] { QVERIFY(QTest::qWaitForWindowActive(&dialog)); }();
      QAbstractSpinBox* edit = field == "SpeedVal"        ? static_cast<QAbstractSpinBox*>(dialog.SpeedVal)
                               : field == "RestAmountVal" ? static_cast<QAbstractSpinBox*>(dialog.RestAmountVal)
                               : field == "FeedVal"       ? static_cast<QAbstractSpinBox*>(dialog.FeedVal)
                                                          : dialog.StepOverVal;
      const auto type = [&](const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::mouseClick(dialog.OKButt, Qt::LeftButton);
      };
      type(typed);
      refusedFirst = dialog.isVisible();
      if (refusedFirst) {
        shownAfterRefusal = edit->text();
        QTest::mouseClick(dialog.OKButt, Qt::LeftButton);
        refusedAgain = dialog.isVisible();
        type(corrected);
      }
      return dialog.result();
    };
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QCOMPARE(refusedFirst, !refusal.isEmpty());
    const QStringList refusals = refusal.isEmpty() ? QStringList() : QStringList{refusal, refusal};
    QCOMPARE(messages, refusals);
    QCOMPARE(window->Plans().Count(), 1);
    const TMachiningParams& taken = window->Plans().ItemAt(1)->MachiningParams;
    if (!refusal.isEmpty()) {
      QCOMPARE(shownAfterRefusal, typed);
      QVERIFY(refusedAgain);
    }
    const QString value = corrected.isEmpty() ? typed : corrected;
    if (field == "SpeedVal") QCOMPARE(taken.Speed, value.toInt());
    else if (field == "RestAmountVal") QCOMPARE(taken.RestAmount, value.toDouble());
    else if (field == "FeedVal") QCOMPARE(taken.Feed, value.toDouble());
    else QCOMPARE(taken.StepOverMM, value.toDouble());
  }

  // "Custom . . ." takes the edits as OK does, so it refuses what OK refuses, before the bounds window opens: the
  // plan was made with the value once its bounds were confirmed.
  void CustomRefusesWhatOKRefuses_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("feed of 0") << "FeedVal" << "0"
                               << "Machining plan 1 (Raster Finishing) has no feed rate: it needs a feed above 0";
    QTest::newRow("step-over below 0.1") << "StepOverVal" << "0.05" << "Step Over: 0.05 is outside 0.1 .. 100";
  }

  void CustomRefusesWhatOKRefuses() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QStringList messages;
    auto window = RasterPlanWindow(messages);
    bool refused = false;
    window->Hooks().ParamDialogHook = [&](TMachParamEdit& dialog) {
      dialog.show();
      [&] { QVERIFY(QTest::qWaitForWindowActive(&dialog)); }();
      QAbstractSpinBox* edit = field == "FeedVal" ? static_cast<QAbstractSpinBox*>(dialog.FeedVal) : dialog.StepOverVal;
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      QTest::mouseClick(dialog.CustomButt, Qt::LeftButton);
      refused = dialog.isVisible();
      if (refused) dialog.reject();
      return dialog.result();
    };
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QVERIFY(refused);
    QCOMPARE(messages, QStringList{refusal});
    QCOMPARE(window->Plans().Count(), 0);
    QVERIFY(window->CustomBorderWindow()->isHidden());
  }

  // Bounds below the billet's bottom, typed into the plan dialog or into the custom-bounds window, are refused with
  // the batch run's reason where they were typed, which stays open on them until they are corrected: the plan was
  // made and machined into what holds the billet. Bounds down to the bottom itself are taken.
  void BoundsBelowTheBilletAreRefusedWhereTheyAreTyped_data() {
    QTest::addColumn<bool>("custom");
    QTest::newRow("plan dialog") << false;
    QTest::newRow("custom bounds window") << true;
  }

  void BoundsBelowTheBilletAreRefusedWhereTheyAreTyped() {
    QFETCH(bool, custom);
    QStringList messages;
    auto window = RasterPlanWindow(messages);
    const double bottom = -options_->BilletSizeZ;
    QVERIFY(bottom < 0);
    const QString refusal = QStringLiteral("Machining plan 1 (Raster Finishing) reaches down to Z %1, below the billet's "
                                           "bottom at Z %2: it would cut into what holds the billet")
                                .arg(bottom - 10)
                                .arg(bottom);
    bool refused = false;
    window->Hooks().ParamDialogHook = [&](TMachParamEdit& dialog) {
      dialog.show();
      [&] { QVERIFY(QTest::qWaitForWindowActive(&dialog)); }();
      if (custom) {
        QTest::mouseClick(dialog.CustomButt, Qt::LeftButton);
        return dialog.result();
      }
      dialog.BoundEdits[2]->setValue(bottom - 10);
      QTest::mouseClick(dialog.OKButt, Qt::LeftButton);
      refused = dialog.isVisible();
      dialog.BoundEdits[2]->setValue(bottom);
      QTest::mouseClick(dialog.OKButt, Qt::LeftButton);
      return dialog.result();
    };
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    if (custom) {
      TCustomBorder* bounds = window->CustomBorderWindow();
      QVERIFY(bounds->isVisible());
      bounds->Edits[2]->setValue(bottom - 10);
      QTest::mouseClick(bounds->BoundsWinOK, Qt::LeftButton);
      refused = bounds->isVisible();
      QCOMPARE(window->Plans().Count(), 0);
      bounds->Edits[2]->setValue(bottom);
      QTest::mouseClick(bounds->BoundsWinOK, Qt::LeftButton);
      QVERIFY(bounds->isHidden());
    }
    QVERIFY(refused);
    QCOMPARE(messages, QStringList{refusal});
    QCOMPARE(window->Plans().Count(), 1);
    QCOMPARE(window->Plans().ItemAt(1)->MachiningParams.BoundsMin.Z, static_cast<float>(bottom));
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stEnabled);
  }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
