// The load page on a real display (Xvfb, Mesa's software renderer): the model the user loads is drawn there at
// once, in the model's colour, over the box it fills in the view, before any other page is shown; whatever its
// size, it fills the view alone, and the billet page then shows the whole billet around it.
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVector3D>
#include <QtTest>

#include <array>

#include "BundledBlockWindow.h"
#include "TopDownView.h"

namespace {

// A text STL of the box from the origin to `size`, two triangles a face.
QByteArray BoxStl(const QVector3D& size) {
  QByteArray text = "solid box\n";
  const auto corner = [&](int k) {
    return QVector3D(k & 1 ? size.x() : 0, k & 2 ? size.y() : 0, k & 4 ? size.z() : 0);
  };
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces)
    for (const auto& t : {std::array{f[0], f[1], f[2]}, std::array{f[0], f[2], f[3]}}) {
      text += "facet normal 0 0 0\nouter loop\n";
      for (int k : t) {
        const QVector3D v = corner(k);
        text += QStringLiteral("vertex %1 %2 %3\n").arg(v.x()).arg(v.y()).arg(v.z()).toLatin1();
      }
      text += "endloop\nendfacet\n";
    }
  return text + "endsolid box\n";
}

bool IsModelGreen(QRgb c) { return qGreen(c) > 40 && qRed(c) < 40 && qBlue(c) < 40; }
bool IsBilletBlue(QRgb c) { return qBlue(c) > 40 && qRed(c) < 40 && qGreen(c) < 40; }
bool IsDrawn(QRgb c) { return !IsBackground(c); }

// The smallest rectangle that holds every pixel of `image` passing `test`; empty when none does.
QRect Extent(const QImage& image, bool (*test)(QRgb)) {
  QRect extent;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test(image.pixel(x, y))) extent |= QRect(x, y, 1, 1);
  return extent;
}

QImage NewFrame(TSceneView& view) {
  const int frames = view.FramesDrawn();
  view.Redraw();
  if (!QTest::qWaitFor([&] { return view.FramesDrawn() > frames; })) return {};
  return view.GrabFrame();
}

// Text for a failure: the extent against the frame.
QByteArray Shows(const QRect& extent, const QImage& frame) {
  return QStringLiteral("%1 x %2 at (%3, %4) in %5 x %6")
      .arg(extent.width()).arg(extent.height()).arg(extent.left()).arg(extent.top())
      .arg(frame.width()).arg(frame.height()).toLatin1();
}

// Whole in the frame, clear of its edges, and at least 40 % of its width or height.
bool FillsTheFrame(const QRect& extent, const QImage& frame) {
  return !extent.isEmpty() && frame.rect().adjusted(1, 1, -1, -1).contains(extent) &&
         (extent.width() * 10 >= frame.width() * 4 || extent.height() * 10 >= frame.height() * 4);
}

}  // namespace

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

  void AModelOfAnySizeFillsTheViewAlone_data() {
    QTest::addColumn<QVector3D>("size");
    QTest::newRow("4 mm cube") << QVector3D(4, 4, 4);
    QTest::newRow("4 x 3 x 1 mm plate") << QVector3D(4, 3, 1);
    QTest::newRow("the bundled block's size") << QVector3D(100, 60, 55);
    QTest::newRow("larger than the billet") << QVector3D(300, 200, 50);
  }
  void AModelOfAnySizeFillsTheViewAlone() {
    QFETCH(QVector3D, size);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    UseHome(home.path());
    TKernelLibrary kernel;
    QVERIFY2(kernel.Load(MILLROOK_STUB_KERNEL), qPrintable(kernel.Error()));
    BundledBlockWindow opened(home.path(), kernel.Entry(), {});
    TMLRK3DProForm& window = opened.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TSceneView& view = *window.SceneViewer();
    QVERIFY2(view.CanDraw(), "no OpenGL on this display");
    const QString file = home.path() + "/box.stl";
    {
      QFile stl(file);
      QVERIFY(stl.open(QIODevice::WriteOnly));
      stl.write(BoxStl(size));
    }
    // "3D Model . . .", the file chosen; a small model's inches question answered No.
    window.Hooks().OpenFileDialog = [&](const QString&, const QString&, const QString&) { return file; };
    QTest::mouseClick(window.PlanButton("Open3DButt"), Qt::LeftButton);
    QVERIFY(window.ModelLoaded());
    QCOMPARE(window.ActivePage(), TWizardPage::LoadModel);
    QCOMPARE(window.Placement().ModelSizeX, double(size.x()));
    view.SetBackground({0, 0, 0, 1});
    view.SetModelColour({0, 1, 0, 1});

    QImage frame = NewFrame(view);
    QVERIFY(!frame.isNull());
    const QRect model = Extent(frame, IsModelGreen);
    QVERIFY2(FillsTheFrame(model, frame), Shows(model, frame));
    // Nothing but the model is drawn: no billet has been set up yet.
    const QRect drawn = Extent(frame, IsDrawn);
    QVERIFY2(model.adjusted(-2, -2, 2, 2).contains(drawn), Shows(drawn, frame));

    // The orientation page shows the model as the load page left it.
    QTest::mouseClick(window.NextButt(), Qt::LeftButton);
    QTRY_COMPARE(window.ActivePage(), TWizardPage::Orientate);
    frame = NewFrame(view);
    const QRect oriented = Extent(frame, IsModelGreen);
    QVERIFY2(FillsTheFrame(oriented, frame), Shows(oriented, frame));

    // The billet page: the whole billet in view, however small the model in it.
    for (TWizardPage page : {TWizardPage::CutPlaneTab, TWizardPage::DefineBillet}) {
      QTRY_VERIFY(window.NextButt()->isEnabled());
      QTest::mouseClick(window.NextButt(), Qt::LeftButton);
      QTRY_COMPARE(window.ActivePage(), page);
    }
    view.SetBilletColour({0, 0, 1, 1});
    frame = NewFrame(view);
    const QRect billet = Extent(frame, IsBilletBlue);
    QVERIFY2(!billet.isEmpty() && frame.rect().adjusted(1, 1, -1, -1).contains(billet), Shows(billet, frame));
    QCOMPARE(opened.messages, QStringList());
  }
};

QTEST_MAIN(LoadPageScreenTest)
#include "LoadPageScreenTest.moc"
