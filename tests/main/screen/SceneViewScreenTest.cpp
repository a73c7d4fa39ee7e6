// The 3D view on a real display (Xvfb, Mesa's software renderer): the billet's outline and the toolpaths are
// drawn where they project, and the vertex buffers are uploaded again only when their content changes.
#include <QtTest>

#include "TopDownView.h"
#include "view/SceneView.h"

namespace {

bool IsRed(QRgb c) { return qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60; }

}  // namespace

class SceneViewScreenTest : public QObject {
  Q_OBJECT
private slots:
  void DrawsTheToolpathsWhereTheyProjectAndUploadsOnlyChanges() {
    TSceneView view;
    // Looking straight down on a 100 x 100 x 20 billet.
    QVERIFY2(ShowTopDown(view, {400, 400}), "no OpenGL on this display");
    view.SetBillet(100, 100, 20);
    view.SetVisible(SceneSet(TSceneObject::SolidBillet, TSceneObject::TheBillet, TSceneObject::ToolPathDirect));

    // One strip along the billet's middle in X (billet frame y = 50, z = 0: the scene's X axis at the top).
    TToolpathLines lines;
    lines.Points = {10, 50, 0, 90, 50, 0, 90, 51, 0};
    lines.Colours = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    lines.Strips = {{0, 3, 2.5f, 1}};
    view.SetToolpaths(lines);
    QTRY_VERIFY(view.FramesDrawn() > 0);
    QImage frame = view.GrabFrame();
    QVERIFY(!frame.isNull());
    const int w = frame.width(), h = frame.height();
    // The strip crosses the middle row from about a sixth to five sixths of the width.
    QVERIFY(Count(frame, QRect(w / 3, h / 2 - 4, w / 3, 9), IsRed) > w / 6);
    // Nothing red far from it, and the corner of the view is background.
    QCOMPARE(Count(frame, QRect(0, 0, w, h / 4), IsRed), 0);
    QVERIFY(IsBackground(frame.pixel(2, 2)));
    // The billet's projection holds the strip and leaves the corners of the view free.
    const QRect billet = view.ProjectedBox({-50, -50, -10}, {50, 50, 10});
    QVERIFY(billet.contains(3 * w / 8, h / 2) && billet.contains(5 * w / 8, h / 2));
    QVERIFY(!billet.contains(2, 2));

    const int uploads = view.ToolpathUploads();
    const int frames = view.FramesDrawn();
    for (int i = 0; i < 3; ++i) {
      view.Redraw();
      QTest::qWait(30);
    }
    QTRY_VERIFY(view.FramesDrawn() > frames);
    QCOMPARE(view.ToolpathUploads(), uploads);
    view.SetToolpaths(lines);
    QTRY_COMPARE(view.ToolpathUploads(), uploads + 1);

    // Hidden with the billet group, the strip is gone.
    view.SetObjectVisible(TSceneObject::SolidBillet, false);
    const int before = view.FramesDrawn();
    QTRY_VERIFY(view.FramesDrawn() > before);
    frame = view.GrabFrame();
    QCOMPARE(Count(frame, QRect(0, 0, w, h), IsRed), 0);
  }

  void DrawsTheModelAndUploadsItOnce() {
    TSceneView view;
    QVERIFY2(ShowTopDown(view, {300, 300}), "no OpenGL on this display");
    view.SetModelColour({0, 1, 0, 1});
    view.SetVisible(SceneSet(TSceneObject::DummyLoadedModel, TSceneObject::LoadedModel));
    // A square of 40 mm about the origin, facing the camera.
    const int framesBefore = view.FramesDrawn();
    view.SetLoadedModel({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, -20, 0}, {20, 20, 0}, {-20, 20, 0}});
    QTRY_VERIFY(view.FramesDrawn() > framesBefore);
    const int uploads = view.ModelUploads();
    for (int i = 0; i < 3; ++i) {
      view.Redraw();
      QTest::qWait(30);
    }
    const QImage frame = view.GrabFrame();
    const QRgb centre = frame.pixel(frame.width() / 2, frame.height() / 2);
    QVERIFY2(qGreen(centre) > 60 && qRed(centre) < 40, qPrintable(QString::number(centre, 16)));
    QVERIFY(IsBackground(frame.pixel(3, 3)));
    QCOMPARE(view.ModelUploads(), uploads);
  }
};

QTEST_MAIN(SceneViewScreenTest)
#include "SceneViewScreenTest.moc"
