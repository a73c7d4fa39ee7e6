// Edit on a computed plan of the bundled example, as the Machining page opens it: the dialog shows the step-over
// the plan holds and OK with nothing changed leaves the plan as it was, in millimetres and in inches; a
// step-over typed in millimetres stays through a change of tool, one typed in percent is taken of the new tool;
// a feed of 0 is refused.
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "WindowFixture.h"
#include "base/IniFile.h"

class PlanEditTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<TWindowFixture> fixture_;
  QStringList messages_;

  QString Home() const { return fixture_->home.path(); }

  // The bundled example opened from a copy in the home and computed with Calculate.
  std::unique_ptr<TMLRK3DProForm> ComputedExample() {
    const QString project = fixture_->BundledExample();
    auto window = fixture_->RecordingWindow(messages_);
    // A 6 mm and a 10 mm ball-nosed cutter.
    window->Tools().SetCount(2);
    for (int n = 1; n <= 2; ++n) {
      window->Tools().GetItemData(n).SetToolType(TCutterTypes::ctBallNose);
      window->Tools().GetItemData(n).SetDiameter(n == 1 ? 6 : 10);
    }
    if (!window->OpenProjectFile(project)) return nullptr;
    if (!TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab)) return nullptr;
    QTest::mouseClick(window->PlanButton("ReCalcAllButt"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return window->Plans().ItemAt(1)->Status == TStatus::stEnabled; }, 10000)) return nullptr;
    return window;
  }

  // The plan as the project file holds it.
  static QByteArray PlanText(TMLRK3DProForm& window) {
    IniFile ini;
    window.Plans().SaveToIni(ini);
    return ini.ToBytes();
  }

  // Edit pressed, `answer` done in the dialog, then OK.
  static void Edit(TMLRK3DProForm& window, const std::function<void(TMachParamEdit&)>& answer) {
    window.Hooks().ParamDialogHook = [answer](TMachParamEdit& dialog) {
      answer(dialog);
      dialog.OKButt->click();
      return dialog.result();
    };
    QTest::mouseClick(window.PlanButton("EditPlanButt"), Qt::LeftButton);
  }

  // `text` typed into `edit` over what it shows.
  static void Type(QAbstractSpinBox* edit, const QString& text) {
    QLineEdit* line = edit->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, text);
  }

private slots:
  void init() {
    fixture_ = std::make_unique<TWindowFixture>();
    QVERIFY(fixture_->SetUp("point 1 2 -1 0\npoint 4 5 -2 1\nend\n"));
  }
  void cleanup() { fixture_.reset(); }

  void OKWithNothingChangedChangesNothing_data() {
    QTest::addColumn<bool>("inches");
    QTest::newRow("millimetres") << false;
    QTest::newRow("inches") << true;
  }
  void OKWithNothingChangedChangesNothing() {
    QFETCH(bool, inches);
    auto window = ComputedExample();
    QVERIFY2(window, qPrintable(messages_.join(" | ")));
    if (inches) window->UnitsMenuItem(TUnits::Inch)->trigger();
    const QByteArray before = PlanText(*window);
    QCOMPARE(window->Plans().ItemAt(1)->MachiningParams.StepOverMM, 2.0);
    double shownStepOver = 0, shownPercent = 0;
    Edit(*window, [&](TMachParamEdit& dialog) {
      shownStepOver = dialog.StepOverVal->value();
      shownPercent = dialog.StepOverPercent->value();
    });
    QCOMPARE(shownStepOver, inches ? 0.0787 : 2.0);
    QCOMPARE(shownPercent, 33.333);
    QCOMPARE(PlanText(*window), before);
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stEnabled);
    QCOMPARE(messages_, QStringList());
  }

  void AToolChangeKeepsTheStepOverTyped_data() {
    QTest::addColumn<bool>("inPercent");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("millimetres");
    QTest::addColumn<double>("percent");
    QTest::newRow("millimetres typed") << false << "0.8" << 0.8 << 8.0;
    QTest::newRow("percent typed") << true << "20" << 2.0 << 20.0;
  }
  void AToolChangeKeepsTheStepOverTyped() {
    QFETCH(bool, inPercent);
    QFETCH(QString, typed);
    QFETCH(double, millimetres);
    QFETCH(double, percent);
    auto window = ComputedExample();
    QVERIFY2(window, qPrintable(messages_.join(" | ")));
    double shownStepOver = 0, shownPercent = 0;
    Edit(*window, [&](TMachParamEdit& dialog) {
      Type(inPercent ? static_cast<QAbstractSpinBox*>(dialog.StepOverPercent) : dialog.StepOverVal, typed);
      dialog.ToolList->setCurrentIndex(1);
      shownStepOver = dialog.StepOverVal->value();
      shownPercent = dialog.StepOverPercent->value();
    });
    QCOMPARE(shownStepOver, millimetres);
    QCOMPARE(shownPercent, percent);
    const TMachiningParams& plan = window->Plans().ItemAt(1)->MachiningParams;
    QCOMPARE(plan.ToolNum, 2);
    QCOMPARE(plan.StepOverMM, millimetres);
    QCOMPARE(messages_, QStringList());
  }

  // A feed of 0 typed over a plan's is refused at OK with the batch run's reason, naming the plan by its own
  // number, and the plan keeps its feed and its toolpath.
  void AFeedOfZeroIsRefused() {
    auto window = ComputedExample();
    QVERIFY2(window, qPrintable(messages_.join(" | ")));
    const QByteArray before = PlanText(*window);
    Edit(*window, [](TMachParamEdit& dialog) { Type(dialog.FeedVal, "0"); });
    QCOMPARE(messages_, QStringList{"Machining plan 1 (Raster Finishing) has no feed rate: it needs a feed above 0"});
    QCOMPARE(PlanText(*window), before);
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stEnabled);
  }
};

QTEST_MAIN(PlanEditTest)
#include "PlanEditTest.moc"
