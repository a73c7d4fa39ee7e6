// The thread-driven timer: when its ticks come, that slow handlers drop ticks instead of piling them up, and that
// it always ends its thread. Times are checked from below (a tick never comes early), with generous upper bounds.
#include <QElapsedTimer>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

#include "base/ThreadTimer.h"

class ThreadTimerTest : public QObject {
  Q_OBJECT
private slots:
  void DoesNotTickUntilEnabled() {
    TAsyncTimer timer;
    timer.SetInterval(50);
    int ticks = 0;
    timer.OnTimer = [&](TAsyncTimer* sender) {
      QCOMPARE(sender, &timer);
      ++ticks;
    };
    QTest::qWait(200);
    QCOMPARE(ticks, 0);
    QVERIFY(!timer.Enabled());
    QCOMPARE(timer.Interval(), 50);
  }

  void FirstTickCountsFromConstruction_data() {
    QTest::addColumn<int>("enableAfter");
    QTest::addColumn<int>("earliest");  // the first tick, in ms after construction
    QTest::addColumn<int>("latest");
    QTest::newRow("enabled within the first period") << 100 << 395 << 2000;
    QTest::newRow("enabled after the first period: at once") << 700 << 700 << 1100;
  }
  void FirstTickCountsFromConstruction() {
    QFETCH(int, enableAfter);
    QFETCH(int, earliest);
    QFETCH(int, latest);
    QElapsedTimer clock;
    clock.start();
    TAsyncTimer timer;
    timer.SetInterval(400);
    QList<qint64> ticks;
    timer.OnTimer = [&](TAsyncTimer*) { ticks << clock.elapsed(); };
    QTest::qWait(enableAfter);
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, 5000);
    QVERIFY2(ticks[0] >= earliest && ticks[0] <= latest, qPrintable(QString::number(ticks[0])));
    // The next period counts from the end of the wait, before the first tick reached this thread.
    QVERIFY2(ticks[1] - ticks[0] >= 300, qPrintable(QString::number(ticks[1] - ticks[0])));
  }

  void SlowHandlerGetsTheNextTickOnePeriodAfterItReturns() {
    TAsyncTimer timer;
    timer.SetInterval(100);
    QElapsedTimer clock;
    clock.start();
    QList<qint64> starts, ends;
    timer.OnTimer = [&](TAsyncTimer*) {
      starts << clock.elapsed();
      if (starts.size() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(350));
      ends << clock.elapsed();
    };
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(starts.size() >= 2, 5000);
    QVERIFY2(starts[1] - ends[0] >= 95, qPrintable(QString::number(starts[1] - ends[0])));
  }

  void DisablingInsideTheHandlerStopsTheTicks() {
    TAsyncTimer timer;
    timer.SetInterval(20);
    int ticks = 0;
    timer.OnTimer = [&](TAsyncTimer* sender) {
      ++ticks;
      sender->SetEnabled(false);
    };
    timer.SetEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, 5000);
    QTest::qWait(150);
    QCOMPARE(ticks, 1);
    timer.SetEnabled(true);  // the gate opens again
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 2, 5000);
  }

  void ZeroIntervalDeliversNothingAndStillEnds() {
    auto timer = std::make_unique<TAsyncTimer>();
    timer->SetInterval(0);
    int ticks = 0;
    timer->OnTimer = [&](TAsyncTimer*) { ++ticks; };
    timer->SetEnabled(true);
    QTest::qWait(100);
    QCOMPARE(ticks, 0);
    timer.reset();
  }

  void DestroyingWithATickPendingDoesNotHang() {
    auto timer = std::make_unique<TAsyncTimer>();
    timer->SetInterval(5);
    int ticks = 0;
    timer->OnTimer = [&](TAsyncTimer*) { ++ticks; };
    timer->SetEnabled(true);
    // Busy without serving events: the timer thread is now waiting on its tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    timer.reset();
    QCOMPARE(ticks, 0);  // the pending tick is dropped
  }

  void ThreadPriorityReadsBack() {
    TAsyncTimer timer;
    QCOMPARE(timer.ThreadPriority(), QThread::TimeCriticalPriority);
    timer.SetThreadPriority(QThread::HighPriority);
    QCOMPARE(timer.ThreadPriority(), QThread::HighPriority);
  }
};

QTEST_MAIN(ThreadTimerTest)
#include "ThreadTimerTest.moc"
