// The pencil strategies in the program on a real display (Xvfb, Mesa's software renderer) with the real kernel:
// the bundled stepped block is opened and placed with its top at the billet's top, and each of Pencil, Parallel
// Pencil and Corner Offset is added as the only plan and computed. Each computes without a message, and the view
// shows its toolpath along the inner corner of the step, where the wall at X 60 meets the lower floor.
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include "BundledBlockWindow.h"
#include "TopDownView.h"
#include "controls/SpinSliderEdit.h"
#include "forms/PlanDialog.h"
#include "window/MainWindow.h"

class PencilStrategiesScreenTest : public QObject {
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

  void EachDrawsItsToolpathAlongTheStepsInnerCorner_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("Pencil") << int(TMachiningType::mtPencil);
    QTest::newRow("Parallel Pencil") << int(TMachiningType::mtParallelPencil);
    QTest::newRow("Corner Offset") << int(TMachiningType::mtCornerOffset);
  }

  void EachDrawsItsToolpathAlongTheStepsInnerCorner() {
    QFETCH(int, type);
    BundledBlockWindow opened(home_.path(), kernel_.Entry());
    TMLRK3DProForm& window = opened.window;
    const QStringList& messages = opened.messages;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(window.SceneViewer()->CanDraw(), "no OpenGL on this display");
    QTRY_VERIFY_WITH_TIMEOUT(window.ModelLoaded(), 10000);

    // The pages up to the machining page with the whole model kept, in a 120 x 80 x 60 billet.
    const auto next = [&](TWizardPage expected) {
      QTRY_VERIFY2(window.NextButt()->isEnabled(), qPrintable(QString::number(int(window.ActivePage()))));
      QTest::mouseClick(window.NextButt(), Qt::LeftButton);
      QTRY_COMPARE(window.ActivePage(), expected);
    };
    next(TWizardPage::Orientate);
    next(TWizardPage::CutPlaneTab);
    QTest::mouseClick(window.PlanButton("BottomButt"), Qt::LeftButton);
    next(TWizardPage::DefineBillet);
    const double billet[3] = {120, 80, 60};
    for (int a = 0; a < 3; ++a) window.BilletEdit(a)->SetValueFloat(billet[a]);
    QTRY_COMPARE(window.Placement().BilletSizeZ, billet[2]);
    for (TWizardPage page : {TWizardPage::ModelSize, TWizardPage::ModelPosition, TWizardPage::ModelBoundary,
                             TWizardPage::ToolTab, TWizardPage::MachiningTab})
      next(page);

    window.Hooks().ChoosePlanHook = [type] { return std::optional<TMachiningType>(static_cast<TMachiningType>(type)); };
    window.Hooks().ParamDialogHook = [](TMachParamEdit& dialog) {
      dialog.OKButt->click();
      return dialog.result();
    };
    QTest::mouseClick(window.PlanButton("AddPlanButt"), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
    QCOMPARE(window.Plans().Count(), 1);
    const TMachiningData& plan = *window.Plans().ItemAt(1);
    QCOMPARE(plan.Status, TStatus::stEnabled);
    QVERIFY2(plan.PathCount() > 10, qPrintable(QString::number(plan.PathCount())));

    // The model lies at billet X 10 .. 110, Y 10 .. 70 with its top at Z 0; the scene's origin is the billet's
    // centre. The ball of radius 3 rests in the step's inner corner at billet X 73, Z -35, along Y.
    const int frames = window.SceneViewer()->FramesDrawn();
    window.SceneViewer()->Redraw();
    QTRY_VERIFY(window.SceneViewer()->FramesDrawn() > frames);
    const QImage frame = window.SceneViewer()->GrabFrame();
    QVERIFY(!frame.isNull());
    const QRect corner = window.SceneViewer()->ProjectedBox({73 - 60 - 1.5f, 15 - 40.f, -35 + 30 - 1.f},
                                                            {73 - 60 + 1.5f, 65 - 40.f, -35 + 30 + 1.f});
    QVERIFY2(corner.width() > 2 && corner.height() > 20,
             qPrintable(QStringLiteral("%1 x %2").arg(corner.width()).arg(corner.height())));
    const int along = Count(frame, corner, BundledBlockWindow::IsToolpathColour);
    const QString folder = qEnvironmentVariable("MILLROOK_SCREENSHOTS");
    if (!folder.isEmpty()) frame.save(folder + "/pencil-" + QString::number(type) + ".png");
    QVERIFY2(along > corner.height() / 2, qPrintable(QStringLiteral("%1 pixels in %2 x %3")
                                                         .arg(along)
                                                         .arg(corner.width())
                                                         .arg(corner.height())));
  }
};

QTEST_MAIN(PencilStrategiesScreenTest)
#include "PencilStrategiesScreenTest.moc"
