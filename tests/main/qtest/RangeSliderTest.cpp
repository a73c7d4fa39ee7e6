// The range sliders: placing the block by value, by the offset edits, by dragging and by the position pad, and
// the one change report after a pause.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QToolButton>
#include <QtTest>

#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"

namespace {

// The scale of the cases: 0 down to −100 with a block 10 long.
void SetScale(TBigSlider& slider) {
  // The block can travel 100 − 10 = 90 on this scale, so its top runs from 0 down to −90. That 90
  // is behind the offsets, steps and edit limit expected below.
  slider.SetMax(0);
  slider.SetMin(-100);
  slider.SetCubeMax(0);
  slider.SetCubeMin(-10);
}

// Delivers the event synchronously, so the handler has finished when this returns and a test can
// read the new value on its next line. The position is in the widget's own coordinates; the global
// one is worked out per call because a drag moves the block between events.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  // Qt expects a move to name no causing button; a button kept down during it shows only in the
  // held set.
  QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data feeds its namesake once per
// row. Every test builds its own slider, so no state passes between them.
class RangeSliderTest : public QObject {
  Q_OBJECT
private slots:
  void CreationDefaults() {
    TBigSlider slider;
    QCOMPARE(slider.Min(), -16.792);
    QCOMPARE(slider.TopValue(), 0.0);  // placed at 100, clamped to the top
    QCOMPARE(slider.TopOffset(), 0.0);
    QCOMPARE(slider.TopOffsetEdit()->FormatString(), QStringLiteral("0.000"));
    QCOMPARE(slider.TopOffsetEdit()->SliderSpeed(), -1);
    TBigSliderXY xy;
    QCOMPARE(xy.X().Min, -20.0);
    QCOMPARE(xy.Y().CubeMin, -1.0);
    QCOMPARE(xy.X().Increment, 10.0 / 500);
  }

  // In each row bottom is top − 10, the top offset is the distance down from 0 and the bottom
  // offset the distance up from −100, so the two offsets add up to 90.
  void PlacesTheBlockOnTheScale_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("topOffset");
    QTest::addColumn<double>("bottomOffset");
    QTest::newRow("above the scale") << "top" << 5.0 << 0.0 << -10.0 << 0.0 << 90.0;
    // A top at −95 would put the bottom at −105, so the block stops with its bottom on −100 and
    // its top on −90.
    QTest::newRow("below the scale") << "top" << -95.0 << -90.0 << -100.0 << 90.0 << 0.0;
    // The bottom value is set as a height above the scale's lower end but read back as a scale
    // position: 0.5 gives −100 + 0.5 = −99.5.
    QTest::newRow("bottom 0.5 up") << "bottom" << 0.5 << -89.5 << -99.5 << 89.5 << 0.5;
    QTest::newRow("negative bottom counts as 0") << "bottom" << -3.0 << -90.0 << -100.0 << 90.0 << 0.0;
    QTest::newRow("typed top offset") << "top edit" << 20.0 << -20.0 << -30.0 << 20.0 << 70.0;
    QTest::newRow("typed bottom offset") << "bottom edit" << 30.0 << -60.0 << -70.0 << 60.0 << 30.0;
  }
  void PlacesTheBlockOnTheScale() {
    QFETCH(QString, how);
    QFETCH(double, value);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(double, topOffset);
    QFETCH(double, bottomOffset);
    TBigSlider slider;
    SetScale(slider);
    // The last branch takes any other text in the how column, so a misspelt name would silently
    // test the bottom edit.
    if (how == QLatin1String("top")) slider.SetTopValue(value);
    else if (how == QLatin1String("bottom")) slider.SetBottomValue(value);
    else if (how == QLatin1String("top edit")) slider.TopOffsetEdit()->setText(QString::number(value));
    else slider.BottomOffsetEdit()->setText(QString::number(value));
    QCOMPARE(slider.TopValue(), top);
    QCOMPARE(slider.BottomValue(), bottom);
    QCOMPARE(slider.TopOffset(), topOffset);
    QCOMPARE(slider.BottomOffset(), bottomOffset);
    // Both edits must follow the block, including the one that was not typed into.
    QCOMPARE(slider.TopOffsetEdit()->ValueFloat(), topOffset);
    QCOMPARE(slider.BottomOffsetEdit()->ValueFloat(), bottomOffset);
  }

  void WholeMillimetresWithoutFloatFormat() {
    TBigSlider slider;
    SetScale(slider);
    slider.FloatFormat = false;
    // The two halves are needed together: rounding away from zero would give −21 here, and
    // rounding upwards would give −21 for the second.
    slider.SetTopValue(-20.5);
    QCOMPARE(slider.TopValue(), -20.0);  // halves to even
    slider.SetTopValue(-21.5);
    QCOMPARE(slider.TopValue(), -22.0);
  }

  void LayoutSetsTheStepAndTheEditLimit() {
    TBigSlider slider;
    SetScale(slider);
    QCOMPARE(slider.Increment(), 90.0 / 250);
    QCOMPARE(slider.TopOffsetEdit()->Increment(), 90.0 / 250);
    QCOMPARE(slider.BottomOffsetEdit()->MaxValueFloat(), 90.0);
    QVERIFY(slider.SliderEnabled());
  }

  void InchUnitsShowInchesAndKeepMillimetres() {
    TBigSlider slider;
    SetScale(slider);
    slider.SetUnits(TUnits::Inch);
    // 35.4 mm down from the top is 35.4 / 25.4 = 1.3937 inches in the edit, while the offset
    // itself stays in millimetres.
    slider.SetTopValue(-25.4 - 10);
    QCOMPARE(slider.TopOffset(), 35.4);
    QCOMPARE(slider.TopOffsetEdit()->text(), QStringLiteral("1.3937"));
    QCOMPARE(slider.TopOffsetEdit()->Increment(), 1.5875);
    slider.SetMin(-200);  // the next layout gives the block step
    QCOMPARE(slider.TopOffsetEdit()->Increment(), 190.0 / 250);
  }

  void ABlockAsLongAsTheScaleCannotBeDragged() {
    TBigSlider slider;
    SetScale(slider);
    slider.SetCubeMin(-100);
    QVERIFY(!slider.SliderEnabled());
    slider.SetSliderEnabled(true);
    QVERIFY(!slider.SliderEnabled());
    QVERIFY(slider.TopOffsetEdit()->isEnabled());  // the edits follow what was asked
    slider.show();
    const double before = slider.TopValue();
    SendMouse(slider.Cube(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    SendMouse(slider.Cube(), QEvent::MouseMove, QPoint(5, -20), Qt::LeftButton);
    SendMouse(slider.Cube(), QEvent::MouseButtonRelease, QPoint(5, -20), Qt::NoButton);
    QCOMPARE(slider.TopValue(), before);
  }

  void DraggingMovesTheBlockAndReportsOnceAfterAPause() {
    TBigSlider slider;
    SetScale(slider);
    slider.SetTopValue(-50);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // Placing and showing the slider may leave a report pending; it has to run out before OnChange
    // is set, or it would be counted as the drag's.
    QTRY_VERIFY(!slider.Timer()->isActive());
    QElapsedTimer clock;
    QList<qint64> changes;
    slider.OnChange = [&](TBigSlider*) { changes << clock.elapsed(); };
    clock.start();
    SendMouse(slider.Cube(), QEvent::MouseButtonPress, QPoint(5, 10), Qt::LeftButton);
    SendMouse(slider.Cube(), QEvent::MouseMove, QPoint(5, 0), Qt::LeftButton);  // 10 px up
    QCOMPARE(slider.TopValue(), -50 + 10 * slider.Increment());
    // Positions are relative to the block, which was grabbed at y = 10, so 30 means 20 px down
    // from where the first move left it. The steps add up to a net 10 px down.
    SendMouse(slider.Cube(), QEvent::MouseMove, QPoint(5, 30), Qt::LeftButton);  // 20 px down
    const double expected = -50 + 10 * slider.Increment() - 20 * slider.Increment();
    QCOMPARE(slider.TopValue(), expected);
    const qint64 lastMove = clock.elapsed();
    QVERIFY(slider.Timer()->isActive());
    SendMouse(slider.Cube(), QEvent::MouseButtonRelease, QPoint(5, 30), Qt::NoButton);
    QTRY_COMPARE(changes.size(), 1);
    // The clock is read after the move was handled and timers may fire a little early, hence the 5
    // ms of slack.
    QVERIFY2(changes[0] - lastMove >= TBigSlider::kChangeDelayMs - 5, qPrintable(QString::number(changes[0] - lastMove)));
    // Waits on to catch a second report, such as one left over from the first move.
    QTest::qWait(150);
    QCOMPARE(changes.size(), 1);
  }

  // Travel is 80 in X and 40 in Y, so the middle is −40 and −20. The X top value is the right end:
  // 0 is far right, −80 far left.
  void PadButtonsAndCentre_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<double>("topX");
    QTest::addColumn<double>("topY");
    // X: scale −100..0, block 20; Y: scale −50..0, block 10.
    QTest::newRow("top left") << int(TBigSliderXY::TopLeft) << -80.0 << 0.0;
    QTest::newRow("middle middle") << int(TBigSliderXY::MiddleMiddle) << -40.0 << -20.0;
    QTest::newRow("bottom right") << int(TBigSliderXY::BottomRight) << 0.0 << -40.0;
    QTest::newRow("top middle") << int(TBigSliderXY::TopMiddle) << -40.0 << 0.0;
    QTest::newRow("middle right") << int(TBigSliderXY::MiddleRight) << 0.0 << -20.0;
  }
  void PadButtonsAndCentre() {
    QFETCH(int, tag);
    QFETCH(double, topX);
    QFETCH(double, topY);
    TBigSliderXY xy;
    xy.SetMinX(-100);
    xy.SetCubeMinX(-20);
    xy.SetMinY(-50);
    xy.SetCubeMinY(-10);
    // This start matches no row on either axis, so each button has to move both.
    xy.SetTopValueX(-60);
    xy.SetTopValueY(-5);
    xy.PadButton(tag)->click();
    QCOMPARE(xy.X().TopValue, topX);
    QCOMPARE(xy.Y().TopValue, topY);
    // For a top of 0 this expects −0.0, which compares equal to 0.0.
    QCOMPARE(xy.TopOffsetEditX()->ValueFloat(), -topX);
    // The bottom is topY − 10 and the scale ends at −50, so the offset is topY + 40; a top of −20
    // gives 20.
    QCOMPARE(xy.BottomOffsetEditY()->ValueFloat(), topY + 40);
    xy.Centre();
    QCOMPARE(xy.X().TopValue, -40.0);
    QCOMPARE(xy.Y().TopValue, -20.0);
  }

  void XYDragIgnoresOnePixelOnAnAxis() {
    TBigSliderXY xy;
    xy.SetMinX(-100);
    xy.SetCubeMinX(-20);
    xy.SetMinY(-50);
    xy.SetCubeMinY(-10);
    xy.Centre();
    xy.show();
    SendMouse(xy.Cube(), QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    SendMouse(xy.Cube(), QEvent::MouseMove, QPoint(11, 9), Qt::LeftButton);
    QCOMPARE(xy.X().TopValue, -40.0);
    QCOMPARE(xy.Y().TopValue, -20.0);
    // Still measured from the press at (10, 10), not from the ignored move: 15 − 10 = 5 px.
    SendMouse(xy.Cube(), QEvent::MouseMove, QPoint(15, 10), Qt::LeftButton);  // right: X grows
    QCOMPARE(xy.X().TopValue, -40.0 + 5 * xy.X().Increment);
    QCOMPARE(xy.Y().TopValue, -20.0);
    SendMouse(xy.Cube(), QEvent::MouseMove, QPoint(10, 14), Qt::LeftButton);  // down: Y falls
    QCOMPARE(xy.Y().TopValue, -20.0 - 4 * xy.Y().Increment);
    SendMouse(xy.Cube(), QEvent::MouseButtonRelease, QPoint(10, 14), Qt::NoButton);
  }

  // Only the Y step and its edit change; X keeps the step read beforehand.
  void XYIncrementSetsTheYStep() {
    TBigSliderXY xy;
    const double x = xy.X().Increment;
    xy.SetIncrement(0.25);
    QCOMPARE(xy.Y().Increment, 0.25);
    QCOMPARE(xy.TopOffsetEditY()->Increment(), 0.25);
    QCOMPARE(xy.X().Increment, x);
  }

  void XYBlockFillingBothScalesDisablesTheForm() {
    TBigSliderXY xy;
    xy.SetCubeMinX(-20);
    // X has no travel left, but Y can still move, so the form stays enabled until both are filled.
    QVERIFY(xy.SliderEnabled());
    xy.SetCubeMinY(-10);
    QVERIFY(!xy.SliderEnabled());
    QVERIFY(!xy.isEnabled());
  }
};

QTEST_MAIN(RangeSliderTest)
#include "RangeSliderTest.moc"
