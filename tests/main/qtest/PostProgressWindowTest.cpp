// The post-processor's progress window while a program is written: it counts the program's lines every
// UpdateEvery lines while it shows, calls back once it has come up, and closes itself after its two timers.
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "forms/PostProgressWindow.h"
#include "nc/PostProcessor.h"

class PostProgressWindowTest : public QObject {
  Q_OBJECT
private slots:
  void CountsLinesWhileShownAndClosesItself() {
    QTemporaryDir folder;
    TPostProc post(folder.path(), folder.path());
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TPostProgressWindow window(post, &owner);
    int cameUp = 0;
    window.OnShowingNow = [&] { ++cameUp; };
    for (int i = 0; i < 3; ++i) post.RapidMove(TAxisSet::XYZ(), AxisPositionsXYZ(i, 0, 0));
    QVERIFY(!post.ProgressShown);
    window.show();
    QVERIFY(post.ProgressShown);
    QTRY_COMPARE(window.Status()->text(), QStringLiteral("3 blocks"));
    QCOMPARE(cameUp, 1);
    post.SetUpdateEvery(2);
    for (int i = 3; i < 8; ++i) post.RapidMove(TAxisSet::XYZ(), AxisPositionsXYZ(i, 0, 0));
    QCOMPARE(window.Status()->text(), QStringLiteral("7 blocks"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    QVERIFY(!post.ProgressShown);
    post.RapidMove(TAxisSet::XYZ(), AxisPositionsXYZ(9, 0, 0));  // the output goes on without the window
    QCOMPARE(post.CNCProg.size(), 9);
    QCOMPARE(window.windowTitle(), QStringLiteral("Post Processor"));
  }
};

QTEST_MAIN(PostProgressWindowTest)
#include "PostProgressWindowTest.moc"
