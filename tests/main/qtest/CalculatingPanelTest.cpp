// The calculating panel during a computation through the stand-in kernel: the bar and its label follow each
// progress message while the window keeps handling events, and Esc, pressed on the window, stops the kernel.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "CalculatingPanel.h"
#include "KestrumKernel.h"
#include "PlanComputation.h"

class PanelHost : public TComputationHost {
public:
  explicit PanelHost(TCalculatingPanel& panel) : panel_(panel) {}
  void ShowMessage(const QString& text) override { messages << text; }
  void StartCalculating() override { panel_.show(); }
  void StopCalculating() override { panel_.hide(); }
  void ShowProgress(int percent) override {
    panel_.ShowProgress(percent);
    shown << QStringLiteral("%1/%2").arg(panel_.ProgBar()->value()).arg(panel_.ProgLabel()->text());
  }
  void KernelFinished() override {}
  bool WriteTempModel(const QString&) override { return true; }
  void AttachPlanButtons(TMachiningData&) override {}
  QStringList messages, shown;

private:
  TCalculatingPanel& panel_;
};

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

  void EscStopsTheComputationAndRemovesTheNewPlan() {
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

    QMainWindow window;
    auto* panel = new TCalculatingPanel(&window);
    window.setCentralWidget(panel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TMachiningList list;
    list.SetCount(1);
    TToolOffsets tools;
    tools.SetCount(1);
    PanelHost host(*panel);
    TPlanComputation computation(library.Entry(), list, tools, host);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    // Esc once the kernel is in its long stretch, from the event loop the computation keeps running.
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
      if (host.shown.size() < 20) return;
      escape.stop();
      QTest::keyClick(&window, Qt::Key_Escape);
    });
    escape.start(20);
    QVERIFY(!computation.RunPlan(*list.ItemAt(1), true));
    QVERIFY2(ticks > 3, "the window stopped handling events during the computation");
    QCOMPARE(host.shown.mid(0, 3), (QStringList{"0/ 0 %", "10/ 10 %", "55/ 55 %"}));
    QVERIFY(host.shown.size() > 5);
    QCOMPARE(host.messages, QStringList{kPlanCancelledMessage});
    QCOMPARE(list.Count(), 0);
    QVERIFY(panel->isHidden());
  }
};

QTEST_MAIN(CalculatingPanelTest)
#include "CalculatingPanelTest.moc"
