// The bounds a new plan starts with, added from the Machining page of a loaded model: a plan dialog cancelled
// after a bound was typed, or after "Custom . . ." with the custom-bounds window cancelled, leaves nothing behind:
// the next plan follows the model rule, and once the model is moved and the plans computed again it machines the
// box the rule gives where the model now stands. Bounds typed and taken with OK stay for the next plan, and stay
// where they were through the move.
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "WindowFixture.h"
#include "compute/PlanBoxes.h"
#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"
#include "forms/PlanBoundsWindow.h"

class NewPlanBoundsTest : public QObject {
  Q_OBJECT
private:
  TWindowFixture fixture_;
  QStringList messages_;

  // A 40 x 20 x 10 box on the 100 x 100 x 30 billet, the window on its Machining page, Raster Finishing chosen.
  std::unique_ptr<TMLRK3DProForm> MachiningWindow() {
    auto window = fixture_.RecordingWindow(messages_);
    if (!window->OpenModelFile(fixture_.Box("part.stl", {40, 20, 10}))) return nullptr;
    if (!TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab)) return nullptr;
    window->Hooks().ChoosePlanHook = [] { return std::optional<TMachiningType>(TMachiningType::mtRaster); };
    return window;
  }

  // Add pressed, the dialog answered by `answer`.
  static void AddPlan(TMLRK3DProForm& window, const std::function<void(TMachParamEdit&)>& answer) {
    window.Hooks().ParamDialogHook = [answer](TMachParamEdit& dialog) {
      answer(dialog);
      return dialog.result();
    };
    QTest::mouseClick(window.PlanButton("AddPlanButt"), Qt::LeftButton);
  }

  static void AddPlanAsItOpens(TMLRK3DProForm& window) {
    AddPlan(window, [](TMachParamEdit& dialog) { dialog.OKButt->click(); });
  }

  // `text` typed into `edit` over what it shows.
  static void Type(QAbstractSpinBox* edit, const QString& text) {
    QLineEdit* line = edit->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, text);
  }

  // The Machining page left (its question answered Yes), the model moved 7 mm along X, the page shown again and
  // every plan computed with Calculate.
  static bool MovedAndCalculated(TMLRK3DProForm& window) {
    window.Hooks().AskYesNo = [](const QString&) { return true; };
    if (!WalkBackTo(window, TWizardPage::ModelPosition)) return false;
    window.XYPosSlider()->BottomOffsetEditX()->SetValueFloat(7);
    if (!TWindowFixture::WalkTo(window, TWizardPage::MachiningTab)) return false;
    QTest::mouseClick(window.PlanButton("ReCalcAllButt"), Qt::LeftButton);
    TMachiningList& plans = window.Plans();
    return QTest::qWaitFor([&] {
      for (int n = 1; n <= plans.Count(); ++n)
        if (plans.ItemAt(n)->Status != TStatus::stEnabled) return false;
      return true;
    }, 10000);
  }

  static bool WalkBackTo(TMLRK3DProForm& window, TWizardPage page) {
    for (int guard = 0; guard < 20 && window.ActivePage() != page; ++guard) {
      if (!QTest::qWaitFor([&] { return window.PrevButt()->isEnabled(); }, 2000)) return false;
      QTest::mouseClick(window.PrevButt(), Qt::LeftButton);
    }
    return window.ActivePage() == page;
  }

private slots:
  void initTestCase() { QVERIFY(fixture_.SetUp("point 1 2 -1 0\npoint 4 5 -2 1\nend\n")); }

  void ACancelledDialogLeavesNoBoundsForTheNextPlan_data() {
    QTest::addColumn<bool>("throughCustom");
    QTest::newRow("bound typed, Cancel") << false;
    QTest::newRow("bound typed, Custom, the window's Cancel") << true;
  }

  void ACancelledDialogLeavesNoBoundsForTheNextPlan() {
    QFETCH(bool, throughCustom);
    auto window = MachiningWindow();
    QVERIFY2(window, qPrintable(messages_.join(" | ")));
    AddPlan(*window, [&](TMachParamEdit& dialog) {
      Type(dialog.BoundEdits[0], "5");
      (throughCustom ? dialog.CustomButt : dialog.CancelButt)->click();
    });
    if (throughCustom) {
      TCustomBorder* bounds = window->CustomBorderWindow();
      QVERIFY(bounds->isVisible());
      bounds->Edits[1]->setValue(3);
      QTest::mouseClick(bounds->BoundsWinCancel, Qt::LeftButton);
    }
    QCOMPARE(window->Plans().Count(), 0);
    AddPlanAsItOpens(*window);
    QCOMPARE(window->Plans().Count(), 1);
    QVERIFY(MovedAndCalculated(*window));
    const TMachiningParams& params = window->Plans().ItemAt(1)->MachiningParams;
    const std::optional<TPlanBox> rule = RuleBox(window->Placement(), TBoundaryStyle::bsModel);
    QVERIFY(rule);
    QCOMPARE(params.BoundsMin.X, rule->Min.X);
    QCOMPARE(params.BoundsMin.Y, rule->Min.Y);
    QCOMPARE(params.BoundsMax.X, rule->Max.X);
    QCOMPARE(params.BoundaryStyle, TBoundaryStyle::bsModel);
    QCOMPARE(messages_, QStringList());
  }

  void BoundsTakenWithOKStayForTheNextPlan() {
    auto window = MachiningWindow();
    QVERIFY2(window, qPrintable(messages_.join(" | ")));
    AddPlan(*window, [](TMachParamEdit& dialog) {
      Type(dialog.BoundEdits[0], "5");
      dialog.OKButt->click();
    });
    AddPlanAsItOpens(*window);
    QCOMPARE(window->Plans().Count(), 2);
    QVERIFY(MovedAndCalculated(*window));
    for (int n = 1; n <= 2; ++n) {
      const TMachiningParams& params = window->Plans().ItemAt(n)->MachiningParams;
      QCOMPARE(params.BoundaryStyle, TBoundaryStyle::bsCustom);
      QCOMPARE(params.BoundsMin.X, 5.f);
    }
    QCOMPARE(messages_, QStringList());
  }
};

QTEST_MAIN(NewPlanBoundsTest)
#include "NewPlanBoundsTest.moc"
