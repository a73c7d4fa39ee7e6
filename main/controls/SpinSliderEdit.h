#pragma once
// The program's numeric input: a line edit with up and down arrows that step and repeat while held, a drag
// handle between them, and an optional calculator button. Float values are held in millimetres; in inch mode
// the edit shows and reads inches. Changes are reported at once or once after a quiet period.

#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>

enum class TNumberType { ntInteger, ntFloat };

// Formats a number by a pattern of the "0.000" / "#,##0.0#" kind: '0' digits always shown, '#' digits only when
// not zero; the decimal separator is always a point.
QString FormatFloatPattern(const QString& pattern, double value);
// The shortest general text of a number ("100", "1.5", "0.1"), as a limit is written back into an edit.
QString ShortestNumberText(double value);

// An arrow button that clicks once after 400 ms held and then every 100 ms, and once more on its release.
class TTimerSpeedButton : public QToolButton {
  Q_OBJECT
public:
  static constexpr int kFirstRepeatMs = 400;
  static constexpr int kRepeatMs = 100;

  explicit TTimerSpeedButton(QWidget* parent = nullptr);
  bool AllowTimer() const { return allowTimer_; }
  void SetAllowTimer(bool allow) { allowTimer_ = allow; }
  bool FocusRect() const { return focusRect_; }
  void SetFocusRect(bool on);
  // Exists from the first press.
  const QTimer* RepeatTimer() const { return repeatTimer_; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void RepeatTimerExpired();

  QTimer* repeatTimer_ = nullptr;
  bool allowTimer_ = false;
  bool focusRect_ = false;
};

// The group of the two arrows and the drag handle at the edit's right edge.
class TSpinSliderButton : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMinimumSize = 15;

  explicit TSpinSliderButton(QWidget* parent = nullptr);

  TTimerSpeedButton* UpButton() const { return upButton_; }
  TTimerSpeedButton* DownButton() const { return downButton_; }
  QToolButton* SliderButton() const { return sliderButton_; }
  TTimerSpeedButton* FocusedButton() const { return focusedButton_; }
  void SetFocusedButton(TTimerSpeedButton* button);
  QWidget* FocusControl() const { return focusControl_; }
  void SetFocusControl(QWidget* control) { focusControl_ = control; }

  bool SliderEnabled() const;
  void SetSliderEnabled(bool enabled);
  bool SliderPressed() const { return sliderPressed_; }
  int SliderPressedY() const { return sliderPressedY_; }
  void SetSliderPressedY(int y) { sliderPressedY_ = y; }
  int SliderMouseY() const { return sliderMouseY_; }

  std::function<void()> OnUpClick;
  std::function<void()> OnDownClick;
  std::function<void()> OnMouseDown;          // the handle pressed with the left button
  std::function<void(int y)> OnMouseMove;     // handle moves while it is pressed

protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ApplyLayout();
  void TakeFocusFor(QWidget* pressed);

  TTimerSpeedButton* upButton_;
  TTimerSpeedButton* downButton_;
  QToolButton* sliderButton_;
  TTimerSpeedButton* focusedButton_;
  QWidget* focusControl_ = nullptr;
  int sliderMouseY_ = 0;
  int sliderPressedY_ = 0;
  bool sliderPressed_ = false;
};

class TSpinSliderEdit : public QLineEdit {
  Q_OBJECT
public:
  using EOnCalcClick = std::function<void(TSpinSliderEdit* sender, int x, int y, QString& currentText)>;
  static constexpr int kCalculatorWidth = 20;

  explicit TSpinSliderEdit(QWidget* parent = nullptr);
  ~TSpinSliderEdit() override;

  // Reading parses the shown text (and may normalise or reset it); writing clamps, stores and shows.
  int Value();
  void SetValue(int value);
  double ValueFloat();
  void SetValueFloat(double millimetres);
  // The last accepted values, as written or accepted by Enter and by leaving the edit.
  int StoredValue() const { return value_; }
  double StoredValueFloat() const { return valueFloat_; }

  int MinValue() const { return minValue_; }
  void SetMinValue(int v) { minValue_ = v; }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int v) { maxValue_ = v; }
  double MinValueFloat() const { return minValueFloat_; }
  void SetMinValueFloat(double v) { minValueFloat_ = v; }
  double MaxValueFloat() const { return maxValueFloat_; }
  void SetMaxValueFloat(double v) { maxValueFloat_ = v; }
  double Increment() const { return increment_; }
  void SetIncrement(double v) { increment_ = v; }
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool enabled) { editorEnabled_ = enabled; }
  int SliderSpeed() const { return sliderSpeed_; }
  void SetSliderSpeed(int speed);
  const QString& FormatString() const { return formatString_; }
  void SetFormatString(const QString& format);
  TNumberType NumberType() const { return numberType_; }
  void SetNumberType(TNumberType type) { numberType_ = type; }
  bool InchMode() const { return inchMode_; }
  void SetInchMode(bool inch);
  bool Calculator() const { return calcButton_ != nullptr; }
  void SetCalculator(bool on);
  QToolButton* CalcButton() const { return calcButton_; }
  int ChangeDelayTime() const { return changeDelayTime_; }
  void SetChangeDelayTime(int ms) { changeDelayTime_ = ms; }
  const QTimer* ChangeDelayTimer() const { return &changeDelayTimer_; }
  TSpinSliderButton* Button() const { return button_; }

  virtual bool IsValidChar(QChar key) const;
  virtual void UpClick();
  virtual void DownClick();

  EOnCalcClick OnCalcClick;

signals:
  // The text changed: at once, or ChangeDelayTime ms after the last change of a burst.
  void OnChange();
  // The edit was double-clicked.
  void OnDblClick();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowValue();
  void AcceptValue();
  void TextChanged();
  void Step(int direction);
  void SliderMoved(int y);
  void CalculatorReleased(const QPoint& releasePoint);
  void ApplyLayout();
  bool Editable() const { return editorEnabled_ && !isReadOnly(); }

  int minValue_ = 0, maxValue_ = 0;
  double minValueFloat_ = 0, maxValueFloat_ = 0;
  double increment_ = 1;
  TSpinSliderButton* button_;
  bool editorEnabled_ = true;
  int sliderSpeed_ = 0;
  QString formatString_ = QStringLiteral("0.000");
  QString shownText_;  // the text ShowValue wrote for valueFloat_
  double ClampedFloat(double value) const;
  TNumberType numberType_ = TNumberType::ntInteger;
  double valueFloat_ = 0;
  int value_ = 0;
  bool inchMode_ = false;
  QToolButton* calcButton_ = nullptr;
  int changeDelayTime_ = 0;
  QTimer changeDelayTimer_;
};
