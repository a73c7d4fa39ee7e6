// The calculating panel during a computation through the stand-in kernel: the bar and its label follow each
// progress message, placed within the whole plan, while the window keeps handling events, and Esc pressed on the
// window or the panel's Cancel button stops the kernel; the plan stays, marked for recalculation.
#include <QApplication>
#include <QTemporaryDir>

#include "CalculatingWindow.h"
#include "compute/KernelLibrary.h"

class CalculatingPanelTest : public QObject {
  Q_OBJECT
private slots:
  void ShowsPercentages() {
    TCalculatingPanel panel;
    QCOMPARE(panel.ProgLabel()->text(), QStringLiteral(" 0 %"));
    panel.ShowProgress(150);
    QCOMPARE(panel.ProgBar()->value(), 100);
    QCOMPARE(panel.ProgLabel()->text(), QStringLiteral(" 150 %"));
    panel.ShowProgress(-3);
    QCOMPARE(panel.ProgBar()->value(), 0);
    panel.ShowProgress(42);
    QCOMPARE(panel.ProgBar()->value(), 42);
    QCOMPARE(panel.ProgLabel()->text(), QStringLiteral(" 42 %"));
  }

  void EscOrCancelStopsTheComputationAndKeepsThePlan_data() {
    QTest::addColumn<bool>("button");
    QTest::newRow("Esc") << false;
    QTest::newRow("Cancel") << true;
  }
  void EscOrCancelStopsTheComputationAndKeepsThePlan() {
    QFETCH(bool, button);
    QTemporaryDir folder;
    const QString script = folder.path() + QStringLiteral("/script.txt");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("progress 5124 10\nprogress 5124 55\nuntil-stop 5124 5\n");
    file.close();
    qputenv("MILLROOK_STUB_SCRIPT", QFile::encodeName(script));
    qputenv("MILLROOK_STUB_RECORD", QFile::encodeName(folder.path() + QStringLiteral("/record.txt")));
    TKernelLibrary library;
    QVERIFY2(library.Load(MILLROOK_STUB_KERNEL), qPrintable(library.Error()));

    CalculatingWindow calc;
    QVERIFY(calc.Show());
    QMainWindow& window = calc.window;
    PanelHost& host = calc.host;
    TMachiningList list;
    list.SetCount(1);
    TToolOffsets tools;
    tools.SetCount(1);
    TPlanComputation computation(library.Entry(), list, tools, host);
    QObject::connect(calc.panel, &TCalculatingPanel::CancelRequested, [&] { computation.RequestStop(); });
    // Esc or Cancel once the kernel is in its long stretch, from the event loop the computation keeps running.
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
      if (host.shown.size() < 20) return;
      escape.stop();
      QVERIFY(calc.panel->CancelButton()->isVisible());
      if (button) QTest::mouseClick(calc.panel->CancelButton(), Qt::LeftButton);
      else QTest::keyClick(&window, Qt::Key_Escape);
    });
    escape.start(20);
    QVERIFY(!computation.RunPlan(*list.ItemAt(1), true));
    QVERIFY2(calc.ticks > 3, "the window stopped handling events during the computation");
    // The strategy's passes take the bar from 10 % to 80 %.
    QCOMPARE(host.shown.mid(0, 3), (QStringList{"0/ 0 %", "17/ 17 %", "48/ 48 %"}));
    QVERIFY(host.shown.size() > 5);
    QCOMPARE(host.messages, QStringList{kPlanCancelledMessage});
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.ItemAt(1)->Status, TStatus::stReCalculate);
    QVERIFY(calc.panel->isHidden());
  }
};

QTEST_MAIN(CalculatingPanelTest)
#include "CalculatingPanelTest.moc"
