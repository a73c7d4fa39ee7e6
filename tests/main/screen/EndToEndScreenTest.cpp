// The whole job on a real display (Xvfb, Mesa's software renderer) with the real kernel: the program opens the
// bundled model named on its command line after its first frame, walks the 3D-model pages (orientation, cut
// plane, billet, size, position, border, tooling), adds a Raster Finishing plan and computes it with the
// progress panel showing, draws the toolpaths over the model, and writes a native program whose moves lie in
// the billet and never below the ball dropped on the model's triangles (computed here, triangle by triangle).
#include <QDir>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "BundledBlockWindow.h"
#include "TopDownView.h"
#include "compute/KernelLibrary.h"
#include "controls/CalculatingPanel.h"
#include "controls/SpinSliderEdit.h"
#include "forms/PlanDialog.h"
#include "geometry/StlFile.h"
#include "window/MainWindow.h"

namespace {

using Vec = std::array<double, 3>;

Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The lowest tip height of a ball of radius r above (x, y) that touches none of the triangles: the highest
// contact over every face, edge and vertex of every triangle; -1e300 where nothing lies below the ball.
double DropBall(const std::vector<std::array<Vec, 3>>& triangles, double r, double x, double y) {
  double best = -1e300;
  const auto vertex = [&](const Vec& v) {
    const double d2 = (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]);
    if (d2 <= r * r) best = std::max(best, v[2] + std::sqrt(r * r - d2) - r);
  };
  const auto edge = [&](const Vec& a, const Vec& b) {
    const Vec d = Sub(b, a);
    const double length = std::sqrt(Dot(d, d));
    if (length < 1e-12) return;
    const Vec u{d[0] / length, d[1] / length, d[2] / length};
    const double a2 = 1 - u[2] * u[2];
    if (a2 < 1e-12) return;  // vertical: its ends decide
    const double p = x - a[0], q = y - a[1], k = p * u[0] + q * u[1];
    const double b2 = -2 * k * u[2], c2 = p * p + q * q - k * k - r * r;
    const double disc = b2 * b2 - 4 * a2 * c2;
    if (disc < 0) return;
    const double s = (-b2 + std::sqrt(disc)) / (2 * a2);
    const double t = (k + s * u[2]) / length;
    if (t >= 0 && t <= 1) best = std::max(best, a[2] + s - r);
  };
  for (const auto& t : triangles) {
    for (const Vec& v : t) vertex(v);
    for (int e = 0; e < 3; ++e) edge(t[e], t[(e + 1) % 3]);
    Vec n = Cross(Sub(t[1], t[0]), Sub(t[2], t[0]));
    const double length = std::sqrt(Dot(n, n));
    if (length < 1e-12) continue;
    for (double& c : n) c /= length;
    if (n[2] < 0)
      for (double& c : n) c = -c;
    if (n[2] < 1e-9) continue;
    const double zc = t[0][2] + (r - n[0] * (x - t[0][0]) - n[1] * (y - t[0][1])) / n[2];
    // The contact point, inside the triangle seen from above.
    const double px = x - r * n[0], py = y - r * n[1];
    const auto side = [&](const Vec& a, const Vec& b) {
      return (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
    };
    const double s0 = side(t[0], t[1]), s1 = side(t[1], t[2]), s2 = side(t[2], t[0]);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) best = std::max(best, zc - r);
  }
  return best;
}

struct Move {
  int g = 0;
  Vec end;
};

// The moves of a native program: modal G0 to G3 with modal X, Y and Z words.
std::vector<Move> ReadMoves(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::vector<Move> moves;
  Vec at{0, 0, 0};
  int g = 0;
  bool seen[3] = {false, false, false};
  static const QRegularExpression word(QStringLiteral("([GXYZ])(-?[0-9]*\\.?[0-9]+)"));
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromLatin1(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u'(') || line.startsWith(u'[') || line.startsWith(QStringLiteral("G91")))
      continue;
    bool moved = false;
    for (auto it = word.globalMatch(line); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const QChar letter = m.captured(1).at(0);
      const double value = m.captured(2).toDouble();
      if (letter == u'G') {
        if (value <= 3) g = static_cast<int>(value);
        continue;
      }
      const int axis = letter.unicode() - u'X';
      at[static_cast<std::size_t>(axis)] = value;
      seen[axis] = moved = true;
    }
    if (moved && seen[0] && seen[1] && seen[2]) moves.push_back({g, at});
  }
  return moves;
}

constexpr auto IsToolpathColour = BundledBlockWindow::IsToolpathColour;

}  // namespace

class EndToEndScreenTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir home_;
  TKernelLibrary kernel_;

private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    UseHome(home_.path());
    QVERIFY2(kernel_.Load(MILLROOK_REAL_KERNEL), qPrintable(kernel_.Error()));
  }

  void TheBundledModelGoesFromTheCommandLineToAnNcProgram() {
    const QString model = BundledBlockWindow::Model();
    BundledBlockWindow opened(home_.path(), kernel_.Entry());
    TMLRK3DProForm& window = opened.window;
    const QStringList& messages = opened.messages;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(window.SceneViewer()->CanDraw(), "no OpenGL on this display");

    // The file opens once the first frame is drawn: 100 x 60 x 55.
    QTRY_VERIFY_WITH_TIMEOUT(window.ModelLoaded(), 10000);
    QVERIFY(window.GLShowing());
    QCOMPARE(messages, QStringList());
    QCOMPARE(window.Placement().ModelSizeX, 100.0);
    QCOMPARE(window.Placement().ModelSizeY, 60.0);
    QCOMPARE(window.Placement().ModelSizeZ, 55.0);

    // With MILLROOK_SCREENSHOTS naming a folder, the steps a user sees are kept there, small, for the README
    // and the user guide's pages.
    const auto shot = [&](const char* name) {
      const QString folder = qEnvironmentVariable("MILLROOK_SCREENSHOTS");
      if (folder.isEmpty()) return;
      const int drawn = window.SceneViewer()->FramesDrawn();
      window.SceneViewer()->Redraw();
      QTRY_VERIFY(window.SceneViewer()->FramesDrawn() > drawn);
      const QImage image = window.grab().toImage().scaledToWidth(560, Qt::SmoothTransformation);
      const QString path = folder + "/" + name + ".png";
      QVERIFY(QDir().mkpath(QFileInfo(path).path()));
      QVERIFY(image.convertToFormat(QImage::Format_Indexed8).save(path));
    };
    const auto next = [&](TWizardPage expected) {
      QTRY_VERIFY2(window.NextButt()->isEnabled(), qPrintable(QString::number(int(window.ActivePage()))));
      QTest::mouseClick(window.NextButt(), Qt::LeftButton);
      QTRY_COMPARE(window.ActivePage(), expected);
    };
    QList<int> pages{int(window.ActivePage())};
    shot("pages/load-model");
    next(TWizardPage::Orientate);
    pages << int(window.ActivePage());
    shot("1-model");
    next(TWizardPage::CutPlaneTab);
    pages << int(window.ActivePage());
    // The cut plane starts in the middle of the model; "Bottom" keeps all of it.
    QCOMPARE(window.Placement().CutPlane, -27.5);
    QTest::mouseClick(window.PlanButton("BottomButt"), Qt::LeftButton);
    QCOMPARE(window.Placement().CutPlane, -55.0);
    QCOMPARE(window.CutPlaneEdit()->StoredValueFloat(), -55.0);
    shot("pages/cut-plane");
    next(TWizardPage::DefineBillet);
    pages << int(window.ActivePage());
    // Leaving the cut plane built the cut model: the whole model.
    QCOMPARE(window.Placement().CutModelSizeX, 100.0);
    QCOMPARE(window.Placement().CutModelSizeY, 60.0);
    QCOMPARE(window.Placement().CutModelSizeZ, 55.0);
    const Vec billet{120, 80, 60};
    for (int a = 0; a < 3; ++a) window.BilletEdit(a)->SetValueFloat(billet[static_cast<std::size_t>(a)]);
    QTRY_COMPARE(window.Placement().BilletSizeZ, billet[2]);
    QCOMPARE(window.Placement().BilletSizeX, billet[0]);
    shot("2-billet");
    next(TWizardPage::ModelSize);
    pages << int(window.ActivePage());
    QCOMPARE(window.Placement().CurrentScale, 1.0);  // it fits: no size is cut to the billet
    QVERIFY(window.BilletSmallerPanel()->isHidden());
    shot("pages/model-size");
    next(TWizardPage::ModelPosition);
    pages << int(window.ActivePage());
    // The position sliders start with the model centred in X and Y and its top at the billet's top.
    QCOMPARE(window.Placement().ModelPosX, 10.0);
    QCOMPARE(window.Placement().ModelPosY, 10.0);
    QCOMPARE(window.Placement().ModelPosZ, 0.0);
    shot("pages/model-position");
    next(TWizardPage::ModelBoundary);
    pages << int(window.ActivePage());
    shot("pages/model-boundary");
    next(TWizardPage::ToolTab);
    pages << int(window.ActivePage());
    shot("pages/tooling");
    next(TWizardPage::MachiningTab);
    pages << int(window.ActivePage());

    // The model's box in the scene: billet frame X 10 .. 110, Y 10 .. 70, Z -55 .. 0.
    const TVector3f boxMin{10 - 60.f, 10 - 40.f, -55.f + 30}, boxMax{110 - 60.f, 70 - 40.f, 0 + 30};
    int frames = window.SceneViewer()->FramesDrawn();
    window.SceneViewer()->Redraw();
    QTRY_VERIFY(window.SceneViewer()->FramesDrawn() > frames);
    const QImage before = window.SceneViewer()->GrabFrame();
    QVERIFY(!before.isNull());
    const QRect box = window.SceneViewer()->ProjectedBox(boxMin, boxMax);
    QVERIFY2(box.width() > 20 && box.height() > 20, qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    const int modelPixels = box.width() * box.height() - Count(before, box, IsBackground);
    QVERIFY2(modelPixels > box.width() * box.height() / 4, qPrintable(QString::number(modelPixels)));
    QCOMPARE(Count(before, box, IsToolpathColour), 0);

    // A Raster Finishing plan, 3 mm apart, computed by the real kernel with the progress panel showing.
    window.Hooks().ChoosePlanHook = [] { return std::optional<TMachiningType>(TMachiningType::mtRaster); };
    window.Hooks().ParamDialogHook = [](TMachParamEdit& dialog) {
      dialog.StepOverPercent->setValue(50);
      dialog.OKButt->click();
      return dialog.result();
    };
    bool panelShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { panelShown = panelShown || window.CalculatingPanel()->isVisible(); });
    watch.start(2);
    QTest::mouseClick(window.PlanButton("AddPlanButt"), Qt::LeftButton);
    watch.stop();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
    QVERIFY(panelShown);
    QVERIFY(window.CalculatingPanel()->isHidden());
    QCOMPARE(window.Plans().Count(), 1);
    const TMachiningData& plan = *window.Plans().ItemAt(1);
    QCOMPARE(plan.Status, TStatus::stEnabled);
    QVERIFY2(plan.PathCount() > 100, qPrintable(QString::number(plan.PathCount())));

    frames = window.SceneViewer()->FramesDrawn();
    window.SceneViewer()->Redraw();
    QTRY_VERIFY(window.SceneViewer()->FramesDrawn() > frames);
    const QImage after = window.SceneViewer()->GrabFrame();
    const int toolpathPixels = Count(after, box, IsToolpathColour);
    QVERIFY2(toolpathPixels > 200, qPrintable(QString::number(toolpathPixels)));
    after.save(home_.path() + "/after.png");
    shot("3-toolpaths");

    next(TWizardPage::SimulationTab);
    pages << int(window.ActivePage());
    shot("pages/simulation");
    next(TWizardPage::CNCTab);
    pages << int(window.ActivePage());
    shot("4-nc-output");
    QCOMPARE(pages, (QList<int>{0, 1, 3, 4, 5, 8, 9, 10, 11, 12, 13}));
    QVERIFY(window.NextButt()->isHidden());

    // The machining model the kernel read: the model's own triangles moved into the billet frame.
    const Vec offset{10 - 0.0, 10 - 0.0, 0 - 55.0};
    const std::optional<TMeshObject> original = ReadStlFile(model);
    QVERIFY(original.has_value());
    std::vector<std::array<Vec, 3>> triangles;
    for (int t = 0; t < original->TriangleCount(); ++t) {
      std::array<Vec, 3> tri;
      for (int k = 0; k < 3; ++k) {
        const TVector3f& v = original->Vertices[static_cast<std::size_t>(3 * t + k)];
        tri[static_cast<std::size_t>(k)] = {v.X + offset[0], v.Y + offset[1], v.Z + offset[2]};
      }
      triangles.push_back(tri);
    }
    const QString temp = window.Computation().OutputPath() + "temp.stl";
    const std::optional<TMeshObject> written = ReadStlFile(temp);
    QVERIFY2(written.has_value(), qPrintable(temp));
    QCOMPARE(written->TriangleCount(), original->TriangleCount());
    for (int t = 0; t < written->TriangleCount(); ++t)
      for (int k = 0; k < 3; ++k) {
        const TVector3f& v = written->Vertices[static_cast<std::size_t>(3 * t + k)];
        const Vec& e = triangles[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
        QVERIFY(std::fabs(v.X - e[0]) < 1e-4 && std::fabs(v.Y - e[1]) < 1e-4 && std::fabs(v.Z - e[2]) < 1e-4);
      }

    // The NC program: every move inside the billet, never below the ball dropped on the model.
    const QString program = home_.path() + "/part.fnc";
    QVERIFY(window.SaveNativeProgram(program));
    const std::vector<Move> moves = ReadMoves(program);
    QVERIFY2(moves.size() > 100, qPrintable(QString::number(moves.size())));
    int checked = 0;
    double worst = 1e300;
    for (const Move& move : moves) {
      const Vec& p = move.end;
      QVERIFY2(p[0] >= -1e-3 && p[0] <= billet[0] + 1e-3 && p[1] >= -1e-3 && p[1] <= billet[1] + 1e-3 &&
                   p[2] >= -billet[2],
               qPrintable(QStringLiteral("G%1 X%2 Y%3 Z%4").arg(move.g).arg(p[0]).arg(p[1]).arg(p[2])));
      if (p[2] > 1) continue;  // clear above the billet
      // The program rounds X and Y too: on a steep flank the drop changes fast, so the move stands for any
      // point of its rounding square, where the drop is lowest at a corner.
      double drop = 1e300;
      for (const double dx : {-0.0005, 0.0005})
        for (const double dy : {-0.0005, 0.0005}) drop = std::min(drop, DropBall(triangles, 3, p[0] + dx, p[1] + dy));
      worst = std::min(worst, p[2] - drop);
      ++checked;
    }
    qInfo("%d moves, %d near the part; the closest lies %.4f mm above the dropped ball", int(moves.size()), checked,
          worst);
    QVERIFY(checked > 100);
    // The program writes three decimals: half a unit of the last one in Z.
    QVERIFY2(worst >= -0.0006, qPrintable(QString::number(worst)));
  }
};

QTEST_MAIN(EndToEndScreenTest)
#include "EndToEndScreenTest.moc"
