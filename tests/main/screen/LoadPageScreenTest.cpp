// The load page on a real display (Xvfb, Mesa's software renderer): the model the user loads is drawn there at
// once, in the model's colour, over the box it fills in the view, before any other page is shown.
#include <QTemporaryDir>
#include <QtTest>

#include "BundledBlockWindow.h"
#include "TopDownView.h"

class LoadPageScreenTest : public QObject {
  Q_OBJECT
private slots:
  void TheLoadedModelIsDrawnOnTheLoadPage() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    UseHome(home.path());
    TKernelLibrary kernel;
    QVERIFY2(kernel.Load(MILLROOK_STUB_KERNEL), qPrintable(kernel.Error()));
    BundledBlockWindow opened(home.path(), kernel.Entry());
    TMLRK3DProForm& window = opened.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(window.SceneViewer()->CanDraw(), "no OpenGL on this display");
    // The bundled block named on the command line opens after the first frame, on the load page.
    QTRY_VERIFY_WITH_TIMEOUT(window.ModelLoaded(), 10000);
    QCOMPARE(window.ActivePage(), TWizardPage::LoadModel);
    TSceneView& view = *window.SceneViewer();
    view.SetBackground({0, 0, 0, 1});
    const int frames = view.FramesDrawn();
    view.Redraw();
    QTRY_VERIFY(view.FramesDrawn() > frames);
    const QImage frame = view.GrabFrame();
    // The block stands centred on the scene's origin: 100 x 60 x 55.
    const QRect box = view.ProjectedBox({-50, -30, -27.5f}, {50, 30, 27.5f});
    QVERIFY2(box.width() > 20 && box.height() > 20, "the model's box is not in the view");
    const QRect inner = box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
    const int covered = Count(frame, inner, [](QRgb c) { return !IsBackground(c); });
    QVERIFY2(covered > inner.width() * inner.height() * 9 / 10,
             qPrintable(QStringLiteral("%1 of %2 pixels drawn").arg(covered).arg(inner.width() * inner.height())));
    QCOMPARE(opened.messages, QStringList());
  }
};

QTEST_MAIN(LoadPageScreenTest)
#include "LoadPageScreenTest.moc"
