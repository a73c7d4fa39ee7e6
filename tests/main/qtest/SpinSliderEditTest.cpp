// The numeric edit as the user drives it: typing, Enter, the arrows held down, the drag handle, and the
// quiet-period change report.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "controls/SpinSliderEdit.h"

namespace {

// Equal limits switch the range off, so `FloatEdit(0, 0)` takes any value, such as the 25.4 and
// 50.8 of the inch test.
std::unique_ptr<TSpinSliderEdit> FloatEdit(double min, double max) {
  auto edit = std::make_unique<TSpinSliderEdit>();
  edit->SetNumberType(TNumberType::ntFloat);
  edit->SetMinValueFloat(min);
  edit->SetMaxValueFloat(max);
  edit->resize(120, 24);
  return edit;
}

// Delivers the event straight to `widget`, and its handler has run by the time this returns. `y`
// is in the widget's own coordinates and may lie outside it, as the drag tests' 100 can.
void SendMouse(QWidget* widget, QEvent::Type type, int y) {
  const QPointF at(widget->width() / 2.0, y);
  // Qt's convention for the two button arguments: the held set already leaves out the button being
  // released, and a move names no button of its own while the left one stays in the held set.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

// Qt Test runs the private slots one by one. A slot ending in `_data` fills a table, and its
// namesake runs once per row, fetching the columns by name. The edits are built inside the slots,
// so no state passes from one test to the next.
class SpinSliderEditTest : public QObject {
  Q_OBJECT
private slots:
  // In a pattern, `0` stands for a digit that is shown in any case and `#` for one left out when
  // it is not needed: 3.0 under `0.##` loses even its decimal point.
  void FormatsByPattern_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three decimals") << "0.000" << 12.3456 << "12.346";
    QTest::newRow("five decimals of an inch") << "0.00000" << 1.0 << "1.00000";
    QTest::newRow("negative") << "0.000" << -0.5 << "-0.500";
    // The sign has to follow the rounded number: -0.0001 rounds to zero at three decimals and must
    // not show as -0.000.
    QTest::newRow("negative that rounds to zero") << "0.000" << -0.0001 << "0.000";
    QTest::newRow("optional decimals") << "0.0#" << 2.5 << "2.5";
    QTest::newRow("optional decimals all zero") << "0.##" << 3.0 << "3";
    QTest::newRow("thousands and two decimals") << "#,##0.00" << 1250.0 << "1,250.00";
    QTest::newRow("whole number") << "0" << 7.6 << "8";
  }
  void FormatsByPattern() {
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(FormatFloatPattern(pattern, value), shown);
  }

  // The default pattern `0.000` is already set but has no effect on an integer edit, which shows a
  // plain 0. The idle timer shows that construction leaves no change report waiting.
  void NewEditShowsZeroAsAnInteger() {
    TSpinSliderEdit edit;
    QCOMPARE(edit.text(), QStringLiteral("0"));
    QCOMPARE(edit.NumberType(), TNumberType::ntInteger);
    QCOMPARE(edit.Increment(), 1.0);
    QCOMPARE(edit.FormatString(), QStringLiteral("0.000"));
    QVERIFY(!edit.Button()->SliderEnabled());
    QVERIFY(!edit.ChangeDelayTimer()->isActive());
  }

  void InchModeShowsAndReadsInches() {
    auto edit = FloatEdit(0, 0);
    edit->SetInchMode(true);
    edit->SetFormatString(QStringLiteral("0.00000"));
    edit->SetValueFloat(25.4);
    QCOMPARE(edit->text(), QStringLiteral("1.00000"));
    edit->show();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit.get(), QStringLiteral("2"));
    QTest::keyClick(edit.get(), Qt::Key_Return);
    // The stored value is checked before `ValueFloat()` is called, so Enter itself must have
    // turned the typed 2 inches into 2 * 25.4 = 50.8 mm.
    QCOMPARE(edit->StoredValueFloat(), 50.8);
    QCOMPARE(edit->ValueFloat(), 50.8);
    QCOMPARE(edit->text(), QStringLiteral("2.00000"));
  }

  // A length its inch text cannot hold (27.22 mm is 1.07165... inch) reads back as it was set while nobody typed:
  // a switch of units and back leaves the job as it was.
  void ALengthReadsBackExactlyInEitherUnit() {
    auto edit = FloatEdit(-500, 1000);
    edit->SetValueFloat(-27.22);
    for (const bool inch : {true, false, true}) {
      edit->SetInchMode(inch);
      edit->SetFormatString(inch ? QStringLiteral("0.0000") : QStringLiteral("0.000"));
      // Reading the rounded text back would fail here: 1.0717 * 25.4 = 27.22118, not 27.22. The
      // value has to come from what was set, not from what is shown.
      QCOMPARE(edit->ValueFloat(), -27.22);
    }
    QCOMPARE(edit->text(), QStringLiteral("-1.0717"));
    edit->setText(QStringLiteral("-2"));  // typed: the text's value
    QCOMPARE(edit->ValueFloat(), -50.8);
  }

  // `SetInchMode` brings its own pattern, five decimals for inches and three for millimetres, so a
  // caller who wants another one must set it after switching.
  void SwitchingUnitsKeepsTheMillimetres() {
    auto edit = FloatEdit(0, 1000);
    edit->SetValueFloat(50.8);
    edit->SetInchMode(true);
    QCOMPARE(edit->FormatString(), QStringLiteral("0.00000"));
    QCOMPARE(edit->text(), QStringLiteral("2.00000"));
    QCOMPARE(edit->ValueFloat(), 50.8);
    edit->SetInchMode(false);
    QCOMPARE(edit->FormatString(), QStringLiteral("0.000"));
    QCOMPARE(edit->text(), QStringLiteral("50.800"));
    QCOMPARE(edit->StoredValueFloat(), 50.8);
  }

  // The limits are 0 to 100. A text over the maximum is replaced when read, while one under the
  // minimum yields the minimum and stays as typed. An empty text or a lone sign reads as 0 and is
  // left alone, so a half-typed number is not overwritten.
  void ReadsTypedAndPastedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("above the maximum resets the text") << "150" << 100.0 << "100";
    QTest::newRow("below the minimum keeps the text") << "-5" << 0.0 << "-5";
    QTest::newRow("pasted decimal comma") << "1,5" << 1.5 << "1.5";
    QTest::newRow("second separator dropped") << "1.2.3" << 1.23 << "1.23";
    QTest::newRow("letters dropped") << "4x2" << 42.0 << "42";
    QTest::newRow("nothing numeric left") << "abc" << 0.0 << "0";
    QTest::newRow("empty") << "" << 0.0 << "";
    QTest::newRow("minus alone") << "-" << 0.0 << "-";
    QTest::newRow("plus alone") << "+" << 0.0 << "+";
    QTest::newRow("no number after normalising") << "5-3" << 0.0 << "5-3";
  }
  void ReadsTypedAndPastedText() {
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, textAfter);
    auto edit = FloatEdit(0, 100);
    edit->setText(typed);
    // The value must be read before the text is compared, because this read is what tidies or
    // clamps the text.
    QCOMPARE(edit->ValueFloat(), value);
    QCOMPARE(edit->text(), textAfter);
  }

  void PasteTakesACommaThatTypingRefuses() {
    auto edit = FloatEdit(0, 100);
    edit->show();
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit.get(), QStringLiteral("1,5"));
    QCOMPARE(edit->text(), QStringLiteral("15"));
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("1,5"));
    QTest::keySequence(edit.get(), QKeySequence::Paste);
    // The pasted comma is still there at this point; the read on the next line turns it into a
    // point.
    QCOMPARE(edit->text(), QStringLiteral("1,5"));
    QCOMPARE(edit->ValueFloat(), 1.5);
    QCOMPARE(edit->text(), QStringLiteral("1.5"));
  }

  void IntegerReadingAndClamping_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("above the maximum") << 1 << 10 << "25" << 10 << "10";
    // A text that is no integer falls back to the minimum without being rewritten, so text and
    // value can differ: 1.5 stays on show while the value is 1.
    QTest::newRow("no integer reads as the minimum") << 1 << 10 << "1.5" << 1 << "1.5";
    QTest::newRow("equal limits are no limits") << 5 << 5 << "12345" << 12345 << "12345";
    // A lone minus reads as 0 even though 0 lies below the minimum of 1, so callers can get a
    // value outside the limits.
    QTest::newRow("minus alone") << 1 << 10 << "-" << 0 << "-";
  }
  void IntegerReadingAndClamping() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, textAfter);
    TSpinSliderEdit edit;
    edit.SetMinValue(min);
    edit.SetMaxValue(max);
    edit.setText(typed);
    QCOMPARE(edit.Value(), value);
    QCOMPARE(edit.text(), textAfter);
  }

  void WritesClampUnlessTheLimitsAreEqual() {
    TSpinSliderEdit edit;
    edit.SetMinValue(3);
    edit.SetMaxValue(3);
    edit.SetValue(-70);
    QCOMPARE(edit.text(), QStringLiteral("-70"));
    // With 3 and 10 the limits differ and clamping starts: the same -70 that was just accepted now
    // becomes 3.
    edit.SetMaxValue(10);
    edit.SetValue(-70);
    QCOMPARE(edit.text(), QStringLiteral("3"));
    edit.SetValue(11);
    QCOMPARE(edit.text(), QStringLiteral("10"));
  }

  void StepsRoundIntegersHalvesToEven() {
    TSpinSliderEdit edit;
    edit.SetIncrement(0.5);
    edit.SetValue(2);
    edit.UpClick();  // 2.5 rounds to 2
    QCOMPARE(edit.Value(), 2);
    edit.SetValue(3);
    edit.UpClick();  // 3.5 rounds to 4
    QCOMPARE(edit.Value(), 4);
    // 4 - 0.5 = 3.5 rounds back to 4, so with this increment a step down from an even number
    // changes nothing.
    edit.DownClick();
    QCOMPARE(edit.Value(), 4);
  }

  void ArrowKeysStepAndReadOnlyRefuses() {
    auto edit = FloatEdit(0, 10);
    edit->SetIncrement(0.25);
    edit->SetValueFloat(1);
    edit->show();
    edit->setFocus();
    QTest::keyClick(edit.get(), Qt::Key_Up);
    QCOMPARE(edit->text(), QStringLiteral("1.250"));
    QTest::keyClick(edit.get(), Qt::Key_Down);
    QTest::keyClick(edit.get(), Qt::Key_Down);
    QCOMPARE(edit->text(), QStringLiteral("0.750"));
    edit->setReadOnly(true);
    // Called directly rather than through a key, so the refusal has to sit in the step itself.
    edit->UpClick();
    QCOMPARE(edit->text(), QStringLiteral("0.750"));
  }

  void EditorDisabledDropsTypingButTheArrowsWork() {
    TSpinSliderEdit edit;
    edit.SetEditorEnabled(false);
    edit.show();
    edit.setFocus();
    // Puts the cursor behind the 0, so that Backspace would have a character to delete if it were
    // let through.
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, QStringLiteral("57"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("0"));
    QTest::mouseClick(edit.Button()->UpButton(), Qt::LeftButton);
    QCOMPARE(edit.text(), QStringLiteral("1"));
  }

  // A negative speed is the number of pixels per step, a positive one the steps per pixel, and
  // moving up raises the value. The reference point moves to the pointer only when a step is made.
  // At -5, going from 100 to 88 gives two steps and drops the 2 px left over, so 84 is just 4 px
  // further and adds nothing, while 83 adds a third step. Single-pixel moves still add up, with
  // steps at 95 and 90.
  void DragHandleSteps_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<QList<int>>("moves");  // pointer positions after the press at 100
    QTest::addColumn<int>("value");
    QTest::newRow("-5, 12 px up in one move") << -5 << QList<int>{88} << 2;
    QTest::newRow("-5, then 4 more px") << -5 << QList<int>{88, 84} << 2;
    QTest::newRow("-5, then 5 more px") << -5 << QList<int>{88, 83} << 3;
    QList<int> onePixel;
    for (int y = 99; y >= 90; --y) onePixel << y;
    QTest::newRow("-5, one pixel at a time") << -5 << onePixel << 2;
    QTest::newRow("2, 3 px down") << 2 << QList<int>{103} << -6;
    QTest::newRow("1, up then back down") << 1 << QList<int>{95, 97} << 3;
  }
  void DragHandleSteps() {
    QFETCH(int, speed);
    QFETCH(QList<int>, moves);
    QFETCH(int, value);
    TSpinSliderEdit edit;
    edit.SetSliderSpeed(speed);
    edit.show();
    QWidget* handle = edit.Button()->SliderButton();
    SendMouse(handle, QEvent::MouseButtonPress, 100);
    QVERIFY(edit.Button()->SliderPressed());
    for (const int y : moves) SendMouse(handle, QEvent::MouseMove, y);
    // Released where the pointer already is, so the release adds no travel of its own.
    SendMouse(handle, QEvent::MouseButtonRelease, moves.last());
    QVERIFY(!edit.Button()->SliderPressed());
    QCOMPARE(edit.Value(), value);
  }

  void SliderSpeedZeroDisablesTheHandle() {
    TSpinSliderEdit edit;
    edit.SetSliderSpeed(3);
    QVERIFY(edit.Button()->SliderEnabled());
    edit.SetSliderSpeed(0);
    QVERIFY(!edit.Button()->SliderEnabled());
    edit.show();
    SendMouse(edit.Button()->SliderButton(), QEvent::MouseButtonPress, 50);
    // These 40 px up would change the value many times over if the handle still worked.
    SendMouse(edit.Button()->SliderButton(), QEvent::MouseMove, 10);
    QCOMPARE(edit.Value(), 0);
  }

  void HeldArrowRepeatsAfter400ThenEvery100() {
    TSpinSliderEdit edit;
    edit.resize(100, 24);
    edit.show();
    // Waiting until the window is exposed keeps its start-up time out of the measured hold.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QElapsedTimer clock;
    QList<qint64> clicks;
    QObject::connect(edit.Button()->UpButton(), &QAbstractButton::clicked, [&] { clicks << clock.elapsed(); });
    clock.start();
    QTest::mousePress(edit.Button()->UpButton(), Qt::LeftButton);
    QTest::qWait(1000);
    // Counted before the release, which adds one more click. Repeats at 400, 500, ... 1000 ms make
    // at most 7 in the hold; the lower bound of 2 leaves room for a slow machine.
    const int held = static_cast<int>(clicks.size());
    QTest::mouseRelease(edit.Button()->UpButton(), Qt::LeftButton);
    QCOMPARE(clicks.size(), held + 1);  // the click of the release
    QVERIFY2(held >= 2, "the arrow repeats while held");
    QVERIFY(held <= 7);
    // This limit and the 95 below allow 5 ms of timer inaccuracy.
    QVERIFY2(clicks[0] >= 395, qPrintable(QString::number(clicks[0])));
    for (int i = 1; i < held; ++i) QVERIFY2(clicks[i] - clicks[i - 1] >= 95, qPrintable(QString::number(i)));
    QCOMPARE(edit.Value(), held + 1);
    QVERIFY(!edit.Button()->UpButton()->RepeatTimer()->isActive());
  }

  void BurstOfChangesIsReportedOnceAfterTheQuietPeriod() {
    TSpinSliderEdit edit;
    edit.SetChangeDelayTime(400);
    QElapsedTimer clock;
    qint64 lastChange = 0;
    QList<qint64> reports;
    QObject::connect(&edit, &TSpinSliderEdit::OnChange, [&] { reports << clock.elapsed(); });
    clock.start();
    for (int i = 1; i <= 5; ++i) {
      edit.SetValue(i);
      lastChange = clock.elapsed();
      // The 100 ms gaps are shorter than the 400 ms delay, so each change must restart the wait.
      // There is no pause after the fifth, so the check that nothing was reported yet follows it
      // at once.
      if (i < 5) QTest::qWait(100);
    }
    QVERIFY(reports.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 3000);
    // A timer started by the first change and not restarted would fire at about the time of the
    // fifth, and fail here.
    QVERIFY2(reports[0] - lastChange >= 395, qPrintable(QString::number(reports[0] - lastChange)));
    QTest::qWait(50);
    QCOMPARE(reports.size(), 1);
  }

  void WithoutDelayEveryTextChangeIsReported() {
    TSpinSliderEdit edit;
    QSignalSpy changes(&edit, &TSpinSliderEdit::OnChange);
    edit.SetValue(4);
    edit.SetValue(4);  // the same text: no change
    edit.SetValue(5);
    // No events are processed in between, so both reports must have been sent from within
    // `SetValue`.
    QCOMPARE(changes.size(), 2);
  }

  void CalculatorReplacesTheText() {
    TSpinSliderEdit edit;
    edit.resize(140, 24);
    QString seen;
    // `text` works both ways: it arrives holding the edit's current text, and what the handler
    // leaves in it becomes the new text.
    edit.OnCalcClick = [&](TSpinSliderEdit*, int, int, QString& text) {
      seen = text;
      text = QStringLiteral("12");
    };
    edit.SetCalculator(true);
    QVERIFY(edit.CalcButton());
    edit.show();
    edit.SetValue(3);
    QTest::mouseClick(edit.CalcButton(), Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral("3"));
    QCOMPARE(edit.text(), QStringLiteral("12"));
    edit.SetCalculator(false);
    QVERIFY(!edit.CalcButton());
  }
};

// The edits are widgets and need the application object that this macro creates. The moc include
// after it is required because the `Q_OBJECT` class is defined in a source file, not a header.
QTEST_MAIN(SpinSliderEditTest)
#include "SpinSliderEditTest.moc"
