// The simulated billet on a real display (Xvfb, Mesa's software renderer): the cut shows in the removed colour
// where it projects, the uncut top in the billet's colour, a later cut reaches the screen through an upload of
// the changed rows only, and the tool is drawn where the run stands.
#include <QtTest>

#include "TopDownView.h"
#include "base/MillrookOptions.h"
#include "forms/SimulationPage.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "simulation/SimulationField.h"
#include "view/SceneView.h"

namespace {

bool IsWhitish(QRgb c) { return qRed(c) > 90 && qGreen(c) > 90 && qBlue(c) > 90; }
bool IsOrange(QRgb c) { return qRed(c) > 90 && qBlue(c) < 40; }

// Where a billet-frame point of a 100 x 100 x 20 billet shows in the view.
QPoint Pixel(const TSceneView& view, const QImage& frame, float x, float y, float z) {
  const QRect r = view.ProjectedBox({x - 50, y - 50, z + 10}, {x - 50, y - 50, z + 10});
  return {std::clamp(r.center().x(), 0, frame.width() - 1), std::clamp(r.center().y(), 0, frame.height() - 1)};
}

// The simulated top of a 100 x 100 x 20 billet seen from above, lit from above, with nothing else drawn.
bool ShowSimulatedBillet(TSceneView& view, TSimulationGrid& grid) {
  if (!ShowTopDown(view, {400, 400})) return false;
  view.Lamp() = {0, 0, 300};
  view.SetBillet(100, 100, 20);
  view.SetVisible(SceneSet(TSceneObject::SimGrid));
  grid.Reset(0.5, 100, 100, 20);
  return true;
}

}  // namespace

class SimulationScreenTest : public QObject {
  Q_OBJECT
private slots:
  void DrawsTheCutBilletAndUploadsOnlyChangedRows() {
    TSceneView view;
    TSimulationGrid grid;
    QVERIFY2(ShowSimulatedBillet(view, grid), "no OpenGL on this display");
    grid.SelectTool({3, true, 25, 25});
    grid.SimulateCut({10, 50, -2}, {90, 50, -2});  // along X through the middle
    TSimulationField field;
    field.SetColours({230, 120, 0, 255}, {255, 255, 255, 255});
    field.Build(grid, 0);
    view.SetSimulationField(&field);
    QTRY_VERIFY(view.FieldUploads() > 0);
    QImage frame = view.GrabFrame();
    QVERIFY(!frame.isNull());
    const QPoint cut = Pixel(view, frame, 50, 50, -2), top = Pixel(view, frame, 50, 20, 0);
    QVERIFY2(IsWhitish(frame.pixel(cut)), qPrintable(QString::number(frame.pixel(cut), 16)));
    QVERIFY2(IsOrange(frame.pixel(top)), qPrintable(QString::number(frame.pixel(top), 16)));
    QVERIFY(IsBackground(frame.pixel(2, 2)));
    // The cut runs from x = 10 to 90: a band of the removed colour along the middle row, none far above it.
    const QPoint left = Pixel(view, frame, 15, 50, -2), right = Pixel(view, frame, 85, 50, -2);
    QVERIFY(Count(frame, QRect(left.x(), cut.y() - 1, right.x() - left.x(), 3), IsWhitish) > (right.x() - left.x()) * 2);
    const QPoint high = Pixel(view, frame, 50, 80, 0);
    QCOMPARE(Count(frame, QRect(left.x(), high.y() - 2, right.x() - left.x(), 5), IsWhitish), 0);

    // A second cut across Y: only the changed rows are uploaded, and the new cut shows.
    const int uploads = view.FieldUploads(), rows = view.FieldRowUploads();
    grid.SimulateCut({30, 10, -3}, {30, 90, -3});
    field.Update(grid, grid.TakeChanged());
    view.FieldChanged();
    QTRY_COMPARE(view.FieldRowUploads(), rows + 1);
    QCOMPARE(view.FieldUploads(), uploads);
    frame = view.GrabFrame();
    const QPoint across = Pixel(view, frame, 30, 80, -3);
    QVERIFY2(IsWhitish(frame.pixel(across)), qPrintable(QString::number(frame.pixel(across), 16)));
    // Frames drawn without changes upload nothing.
    const int framesBefore = view.FramesDrawn();
    view.Redraw();
    QTRY_VERIFY(view.FramesDrawn() > framesBefore);
    QCOMPARE(view.FieldRowUploads(), rows + 1);
    QCOMPARE(view.FieldUploads(), uploads);

    // The tool stands over the billet's corner region, grey where the top was orange.
    const QPoint toolAt = Pixel(view, frame, 80, 20, 0);
    QVERIFY(IsOrange(frame.pixel(toolAt)));
    view.SetSimTool(grid.ToolScenePosition({80, 20, 0}), ShapeSimTool({3, true, 25, 25}));
    view.SetObjectVisible(TSceneObject::ToolTip, true);
    const int before = view.FramesDrawn();
    QTRY_VERIFY(view.FramesDrawn() > before);
    frame = view.GrabFrame();
    const QRgb tool = frame.pixel(toolAt);
    QVERIFY2(qBlue(tool) > 60 && !IsOrange(tool), qPrintable(QString::number(tool, 16)));
  }

  void APictureCoversTheBilletAndRepeatsEvery100mm() {
    TSceneView view;
    TSimulationGrid grid;
    QVERIFY2(ShowSimulatedBillet(view, grid), "no OpenGL on this display");
    TSimulationField field;
    field.SetColours({255, 255, 255, 255}, {255, 255, 255, 255});
    field.Build(grid, 0);
    view.SetSimulationField(&field);
    // Two texels, red and blue: across the 100 mm billet the left half is red, the right half blue.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    view.SetSimulationTexture(picture);
    QTRY_VERIFY(view.FieldUploads() > 0);
    QImage frame = view.GrabFrame();
    const auto at = [&](float x, float y) { return frame.pixel(Pixel(view, frame, x, y, 0)); };
    const QRgb left = at(25, 50), right = at(75, 50);
    QVERIFY2(qRed(left) > 100 && qBlue(left) < 40, qPrintable(QString::number(left, 16)));
    QVERIFY2(qBlue(right) > 100 && qRed(right) < 40, qPrintable(QString::number(right, 16)));
    // Without the picture the field shows its own colours again.
    view.SetSimulationTexture(QImage());
    const int before = view.FramesDrawn();
    QTRY_VERIFY(view.FramesDrawn() > before);
    frame = view.GrabFrame();
    const QRgb plain = at(25, 50);
    QVERIFY2(qRed(plain) > 100 && qBlue(plain) > 100, qPrintable(QString::number(plain, 16)));
  }

  void SnapshotsAtOtherScalesShowTheSameScene() {
    TSceneView view;
    QVERIFY2(ShowTopDown(view, {301, 200}), "no OpenGL on this display");
    view.SetModelColour({0, 1, 0, 1});
    view.SetVisible(SceneSet(TSceneObject::DummyLoadedModel, TSceneObject::LoadedModel));
    view.SetLoadedModel({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, -20, 0}, {20, 20, 0}, {-20, 20, 0}});
    QTRY_VERIFY(view.FramesDrawn() > 0);
    TMachiningList plans;
    TToolOffsets tools;
    TOptionValues options;
    TSimulationPage page(plans, tools, options, view);
    const auto green = [](QRgb c) { return qGreen(c) > 60 && qRed(c) < 40; };
    const auto countGreen = [&](const QImage& image) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += green(image.pixel(x, y));
      return n;
    };
    const QImage one = page.CapturedView(1.0);
    QCOMPARE(one.size(), QSize(301, 200));
    QCOMPARE(one.dotsPerMeterX(), static_cast<int>(std::lround(96 / 0.0254)));
    // 301 x 1.5 = 451.5 rounds to the even 452.
    const QImage larger = page.CapturedView(1.5);
    QCOMPARE(larger.size(), QSize(452, 300));
    QCOMPARE(larger.dotsPerMeterX(), static_cast<int>(std::lround(144 / 0.0254)));
    QVERIFY(green(larger.pixel(226, 150)));
    QVERIFY(IsBackground(larger.pixel(3, 3)));
    // The square covers the same share of the picture: 2.25 times the pixels.
    const double ratio = static_cast<double>(countGreen(larger)) / countGreen(one);
    QVERIFY2(std::fabs(ratio - 2.25) < 0.1, qPrintable(QString::number(ratio)));
    // A snapshot shows the picture at the view's own size.
    QImage shown;
    QString shownCaption;
    page.ShowCapture = [&](const QImage& captured, const QString& caption) {
      shown = captured;
      shownCaption = caption;
    };
    page.SnapShotClick();
    QCOMPARE(shown.size(), QSize(301, 200));
    QCOMPARE(shownCaption, QStringLiteral("Simulation screen capture"));
  }
};

QTEST_MAIN(SimulationScreenTest)
#include "SimulationScreenTest.moc"
