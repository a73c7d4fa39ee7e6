// Typing into the wizard on a real display (Xvfb): every numeric field of every page of a model job, a picture
// job and a car job takes a value of several digits typed key by key, and reads it back after Enter. The
// change handlers that run at each key (sizes in proportion, the scale, the billet, the car's arrows) must
// leave the keys to the field the user types in.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

#include "../qtest/WindowFixture.h"
#include "controls/SpinSliderEdit.h"
#include "forms/ImageAdjust.h"
#include "forms/PlanDialog.h"
#include "forms/ToolEditor.h"

namespace {

// The first value of several digits inside [lo, hi]; any value when the field has no limits (lo == hi).
double TypedValue(double lo, double hi, bool integer) {
  const double floats[] = {123.5, 47.25, 25.5, 12.5, 2.75, -2.75, -12.5, -47.25};
  const double integers[] = {270, 45, 15, -45};
  for (const double v : integer ? std::vector<double>(std::begin(integers), std::end(integers))
                                : std::vector<double>(std::begin(floats), std::end(floats)))
    if (lo == hi || (v >= lo && v <= hi)) return v;
  return lo;
}

}  // namespace

class WizardTypingScreenTest : public QObject {
  Q_OBJECT
private:
  TWindowFixture fixture_;
  QStringList messages_;
  QStringList typed_;  // "page/field" of every field typed into

  std::unique_ptr<TMLRK3DProForm> Window() {
    auto window = fixture_.RecordingWindow(messages_);
    TWindowFixture::AnswerRasterPlans(*window);
    window->activateWindow();
    return window;
  }

  // Selects the field's text, types `text` key by key and presses Enter.
  static void TypeInto(QWidget* field, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

  // Types into every visible, enabled numeric field of the page shown, reads the value back and puts the
  // field's old value back, so that the job walks on as it was.
  void TypeIntoEveryField(TMLRK3DProForm& window) {
    QWidget* page = window.PageControl()->currentWidget();
    QVERIFY(page);
    for (TSpinSliderEdit* edit : page->findChildren<TSpinSliderEdit*>()) {
      if (!edit->isVisible() || !edit->isEnabled()) continue;
      const bool integer = edit->NumberType() == TNumberType::ntInteger;
      const double old = integer ? edit->Value() : edit->ValueFloat();
      const double value = integer ? TypedValue(edit->MinValue(), edit->MaxValue(), true)
                                   : TypedValue(edit->MinValueFloat(), edit->MaxValueFloat(), false);
      TypeInto(edit, QString::number(value));
      const QString where = page->objectName() + "/" + edit->objectName();
      QVERIFY2((integer ? edit->Value() : edit->ValueFloat()) == value,
               qPrintable(where + ": typed " + QString::number(value) + ", shows " + edit->text()));
      typed_ << where;
      if (integer) edit->SetValue(int(old));
      else edit->SetValueFloat(old);
    }
    for (QDoubleSpinBox* box : page->findChildren<QDoubleSpinBox*>()) {
      if (!box->isVisible() || !box->isEnabled()) continue;
      const double old = box->value();
      const double value = TypedValue(box->minimum(), box->maximum(), false);
      TypeInto(box, QString::number(value));
      const QString where = page->objectName() + "/" + box->objectName();
      QVERIFY2(qFuzzyCompare(box->value(), value), qPrintable(where + ": typed " + QString::number(value) + ", shows " + box->text()));
      typed_ << where;
      box->setValue(old);
    }
    QTest::qWait(300);  // the billet edits redraw after a quiet period
  }

  // Walks the wizard from the page shown to `last`, typing into every page on the way.
  void TypeOnEveryPageTo(TMLRK3DProForm& window, TWizardPage last) {
    for (int guard = 0; guard < 20; ++guard) {
      TypeIntoEveryField(window);
      if (QTest::currentTestFailed() || window.ActivePage() == last) return;
      if (window.ActivePage() == TWizardPage::MachiningTab) {
        QTest::mouseClick(window.PlanButton("AddPlanButt"), Qt::LeftButton);
        QVERIFY2(window.Plans().Count() == 1, qPrintable(messages_.join(" | ")));
      }
      QVERIFY2(QTest::qWaitFor([&] { return window.NextButt()->isEnabled(); }, 3000),
               qPrintable(window.PageControl()->currentWidget()->objectName()));
      QTest::mouseClick(window.NextButt(), Qt::LeftButton);
      // "Calculating . . .Please Wait" goes with the next frame.
      const QLabel* wait = window.findChild<QLabel*>(QStringLiteral("WaitModelPos"));
      QVERIFY(wait);
      QTRY_VERIFY_WITH_TIMEOUT(wait->isHidden(), 3000);
    }
    QCOMPARE(window.ActivePage(), last);
  }

private slots:
  void initTestCase() { QVERIFY(fixture_.SetUp("point 1 2 -1 0\npoint 4 5 -2 1\npoint 9 5 -2 1\nend\n")); }

  void EveryFieldOfAModelJobTakesATypedValue() {
    auto window = Window();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(window->OpenModelFile(fixture_.Box("typed.stl", {40, 20, 10})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::Orientate));
    typed_.clear();
    TypeOnEveryPageTo(*window, TWizardPage::CNCTab);
    for (const char* field : {"Orientate/XRotationEdit", "CutPlaneTab/CutPlaneHeight", "DefineBillet/XBilletEdit",
                              "DefineBillet/ZBilletEdit", "ModelSize/Scale", "ModelSize/SizeXEdit",
                              "ModelSize/SizeZEdit", "ModelSize/SizeRotate", "ModelBoundary/YBorderSize",
                              "CNCTab/XDatumPos", "CNCTab/ZDatumPos"})
      QVERIFY2(typed_.contains(field), qPrintable(field + (" not typed into; typed: " + typed_.join(", "))));
  }

  void TheReliefDepthTakesATypedValue() {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(qRgb(120, 120, 120));
    const QString file = fixture_.home.path() + "/typed.png";
    QVERIFY(image.save(file));
    auto window = Window();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->Hooks().ImageDialogHook = [](TImageResizer& dialog) {
      dialog.UpdatePreview();
      return int(QDialog::Accepted);
    };
    QVERIFY(window->OpenImageFile(file));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::DefineBillet));
    typed_.clear();
    TypeOnEveryPageTo(*window, TWizardPage::SetupBMP);
    QVERIFY2(typed_.contains("SetupBMP/BMPDepthValue"), qPrintable(typed_.join(", ")));
  }

  void TheCarCentreTakesATypedValue() {
    auto window = Window();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->SetTorvexMode(true);
    QVERIFY(window->OpenModelFile(fixture_.Box("typedcar.stl", {200, 40, 60})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::TorvexCentreTab));
    typed_.clear();
    TypeIntoEveryField(*window);
    QVERIFY2(typed_.contains("TorvexCentreTab/CarCentreEdit"), qPrintable(typed_.join(", ")));
  }
};

QTEST_MAIN(WizardTypingScreenTest)
#include "WizardTypingScreenTest.moc"
