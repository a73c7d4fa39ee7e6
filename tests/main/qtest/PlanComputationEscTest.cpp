// A long computation through the real kernel (the bundled block, raster passes 0.1 mm apart) with the kernel
// polling every 50 ms: the calculating panel follows each progress message while the window keeps handling
// its events, and Esc pressed on the window stops the kernel, which ends the run with 104; the user is told
// "Machining Plan cancelled" and the plan made for the run stays, marked for recalculation.
#include <QApplication>
#include <QElapsedTimer>

#include "CalculatingWindow.h"
#include "compute/KernelLibrary.h"

class PlanComputationEscTest : public QObject {
  Q_OBJECT
private slots:
  void EscEndsALongRealComputation() {
    qputenv("MILLROOK_POLL_INTERVAL_MS", "50");
    TKernelLibrary library;
    QVERIFY2(library.Load(MILLROOK_REAL_KERNEL), qPrintable(library.Error()));
    CalculatingWindow calc;
    QVERIFY(calc.Show());
    PanelHost& host = calc.host;
    host.model = QStringLiteral(MILLROOK_EXAMPLES "/stepped_block.stl");

    TMachiningList list;
    list.SetCount(1);
    TMachiningData& plan = *list.ItemAt(1);
    plan.MachiningType = TMachiningType::mtRaster;
    plan.MachiningParams.SetDefault();
    plan.MachiningParams.BoundsMin = {0, 0, -1};
    plan.MachiningParams.BoundsMax = {100, 60, 60};
    plan.MachiningParams.StepOverMM = 0.1;
    plan.MachiningParams.SafeHeight = 60;
    TToolOffsets tools;
    tools.SetCount(1);
    tools.GetItemData(1).SetDiameter(6);
    tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
    TPlanComputation computation(library.Entry(), list, tools, host);

    // Esc once several polls have reached the panel, pressed on the window from the event loop the run keeps.
    qsizetype shownAtEscape = 0;
    int ticksAtEscape = 0;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
      if (host.shown.size() < 6) return;
      escape.stop();
      shownAtEscape = host.shown.size();
      ticksAtEscape = calc.ticks;
      QTest::keyClick(&calc.window, Qt::Key_Escape);
    });
    escape.start(10);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!computation.RunPlan(plan, true));
    qInfo("stopped after %lld progress messages, %lld ms", static_cast<long long>(shownAtEscape),
          static_cast<long long>(clock.elapsed()));
    qunsetenv("MILLROOK_POLL_INTERVAL_MS");

    QVERIFY2(shownAtEscape >= 6, "the run ended before Esc was pressed");
    for (qsizetype i = 0; i < host.shown.size(); ++i)
      QCOMPARE(host.shown[i], QStringLiteral("%1/ %2 %").arg(std::clamp(host.percents[i], 0, 100)).arg(host.percents[i]));
    QVERIFY2(ticksAtEscape > 3, "the window stopped handling events during the computation");
    QCOMPARE(computation.LastKernelStatus(), 104);
    QCOMPARE(host.messages, QStringList{kPlanCancelledMessage});
    QCOMPARE(list.Count(), 1);
    QCOMPARE(plan.Status, TStatus::stReCalculate);
    QVERIFY(calc.panel->isHidden());
  }
};

QTEST_MAIN(PlanComputationEscTest)
#include "PlanComputationEscTest.moc"
