/*
 * Turns typing, arrow clicks, held arrows, cursor keys and handle drags into one clamped number
 * shown as formatted text. Arrows, cursor keys and drags all end in Step, which reads the shown
 * text, adds the increment and writes the result back through SetValue or SetValueFloat. Those
 * clamp and store the number, and ShowValue writes its text. Typed text stays only text until
 * Enter, a loss of focus or a step reads it into the stored value. A text change, typed or written
 * by code, passes through TextChanged, which emits OnChange directly or restarts a single-shot
 * timer. Lengths and limits stay in millimetres; inches exist only in the text.
 */
#include "controls/SpinSliderEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kMillimetresPerInch = 25.4;

QString GroupThousands(const QString& digits) {
  QString out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // The comma goes where a multiple of three digits remains: for "1234" that is i = 1, giving
    // "1,234". The test i > 0 keeps "123" from starting with a comma.
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
    out += digits[i];
  }
  return out;
}

bool IsEmptyNumberText(const QString& text) {
  // A lone sign is what the edit holds while a number is being started, so both readers take it as
  // 0 and leave the text alone.
  return text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+");
}

// Saturates instead of casting out of range, which is undefined in C++. The comparisons are
// negated so that NaN, which fails every comparison, also leaves here, as INT_MIN. Halves go to
// the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(double value) {
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(rounded > INT_MIN)) return INT_MIN;
  if (!(rounded < INT_MAX)) return INT_MAX;
  return static_cast<int>(rounded);
}

}  // namespace

// Rounds to the total count of '0' and '#' decimals first, then strips trailing zeros down to the
// required ones. With "#,##0.0#", 1234.5 becomes "1234.50", loses one zero and is grouped to
// "1,234.5".
QString FormatFloatPattern(const QString& pattern, double value) {
  const qsizetype point = pattern.indexOf(QLatin1Char('.'));
  const QString integerPart = point < 0 ? pattern : pattern.left(point);
  const QString fractionPart = point < 0 ? QString() : pattern.mid(point + 1);
  const int requiredDecimals = static_cast<int>(fractionPart.count(QLatin1Char('0')));
  const int decimals = requiredDecimals + static_cast<int>(fractionPart.count(QLatin1Char('#')));
  const int requiredDigits = static_cast<int>(integerPart.count(QLatin1Char('0')));
  const bool grouped = integerPart.contains(QLatin1Char(','));

  // The sign is left out here and added last, so digit padding and grouping work on bare digits.
  QString text = QString::number(std::fabs(value), 'f', decimals);
  QString whole = text, fraction;
  if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) {
    whole = text.left(dot);
    fraction = text.mid(dot + 1);
  }
  while (fraction.size() > requiredDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  // A pattern without a '0' before the point drops a zero whole part: "#.##" shows 0.5 as ".5".
  // Zero itself would then leave nothing, which the later fallback to "0" covers.
  if (whole == QLatin1String("0") && requiredDigits == 0) whole.clear();
  while (whole.size() < requiredDigits) whole.prepend(QLatin1Char('0'));
  if (grouped) whole = GroupThousands(whole);
  QString result = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
  if (result.isEmpty()) result = QStringLiteral("0");
  // Looks at the rounded digits rather than the value, so -0.0004 under "0.000" shows "0.000" and
  // not "-0.000".
  const bool allZero = !std::any_of(result.begin(), result.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
  if (value < 0 && !allZero) result.prepend(QLatin1Char('-'));
  return result;
}

// Fifteen significant digits hide binary noise: 0.1 stays "0.1", where seventeen would print
// 0.10000000000000001.
QString ShortestNumberText(double value) { return QString::number(value, 'g', 15); }

// ---------------------------------------------------------------------------------------------------------------

TTimerSpeedButton::TTimerSpeedButton(QWidget* parent) : QToolButton(parent) { setFocusPolicy(Qt::NoFocus); }

void TTimerSpeedButton::SetFocusRect(bool on) {
  if (focusRect_ == on) return;
  focusRect_ = on;
  update();
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent* event) {
  // The base class must run first, because it sets the down state tested next.
  QToolButton::mousePressEvent(event);
  if (!allowTimer_ || event->button() != Qt::LeftButton || !isDown()) return;
  if (!repeatTimer_) {
    repeatTimer_ = new QTimer(this);
    repeatTimer_->setTimerType(Qt::PreciseTimer);
    connect(repeatTimer_, &QTimer::timeout, this, &TTimerSpeedButton::RepeatTimerExpired);
  }
  // The last hold may have left the interval at the short repeat time, so each press sets the long
  // first wait again.
  repeatTimer_->setInterval(kFirstRepeatMs);
  repeatTimer_->start();
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
  // Stopped before the base class handles the release, which may emit clicked, so no repeat can
  // fire while that click's handler runs.
  if (repeatTimer_) repeatTimer_->stop();
  QToolButton::mouseReleaseEvent(event);
}

void TTimerSpeedButton::RepeatTimerExpired() {
  repeatTimer_->setInterval(kRepeatMs);
  // While the pointer is dragged off the held button the timer keeps ticking without clicks, so
  // repeating resumes when the pointer comes back.
  if (!isDown()) return;
  // The timer rests during the handler, so a slow handler is not called again from within itself
  // and the next wait counts from its end.
  repeatTimer_->stop();
  emit clicked(false);  // click() would release the held button
  repeatTimer_->start();
}

void TTimerSpeedButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  if (!focusRect_) return;
  QPainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = rect().adjusted(3, 3, -3, -3);
  if (isDown()) option.rect.translate(1, 1);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// ---------------------------------------------------------------------------------------------------------------

TSpinSliderButton::TSpinSliderButton(QWidget* parent)
    : QWidget(parent),
      upButton_(new TTimerSpeedButton(this)),
      downButton_(new TTimerSpeedButton(this)),
      sliderButton_(new QToolButton(this)),
      focusedButton_(upButton_) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  upButton_->setArrowType(Qt::UpArrow);
  downButton_->setArrowType(Qt::DownArrow);
  upButton_->SetAllowTimer(true);
  downButton_->SetAllowTimer(true);
  sliderButton_->setFocusPolicy(Qt::NoFocus);
  sliderButton_->setAutoRaise(true);
  connect(upButton_, &QAbstractButton::clicked, this, [this] {
    if (OnUpClick) OnUpClick();
  });
  connect(downButton_, &QAbstractButton::clicked, this, [this] {
    if (OnDownClick) OnDownClick();
  });
  // The group watches its children's mouse events through eventFilter, so plain buttons can serve
  // for focus and dragging without subclasses of their own.
  for (QWidget* child : {static_cast<QWidget*>(upButton_), static_cast<QWidget*>(downButton_),
                         static_cast<QWidget*>(sliderButton_)})
    child->installEventFilter(this);
  SetSliderEnabled(true);
  resize(kMinimumSize, kMinimumSize);
  // A hidden widget gets its resize event only when shown, so the first layout is done directly.
  ApplyLayout();
}

bool TSpinSliderButton::SliderEnabled() const { return sliderButton_->isEnabled(); }

void TSpinSliderButton::SetSliderEnabled(bool enabled) {
  sliderButton_->setEnabled(enabled);
  sliderButton_->setCursor(enabled ? Qt::SplitVCursor : Qt::ArrowCursor);
  // Ends a drag in progress, since eventFilter ignores a disabled handle and would miss the
  // release.
  if (!enabled) sliderPressed_ = false;
}

// focusedButton_ is dereferenced without a check here and in the key and focus handlers, so button
// must not be null. The rectangle moves only while the group itself has the focus.
void TSpinSliderButton::SetFocusedButton(TTimerSpeedButton* button) {
  if (button == focusedButton_) return;
  focusedButton_->SetFocusRect(false);
  focusedButton_ = button;
  if (hasFocus()) focusedButton_->SetFocusRect(true);
}

void TSpinSliderButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyLayout();
}

void TSpinSliderButton::ApplyLayout() {
  if (width() < kMinimumSize || height() < kMinimumSize) {
    resize(std::max(width(), kMinimumSize), std::max(height(), kMinimumSize));
    return;  // the resize lays out again
  }
  // At 18 x 17, h is 8: the up arrow starts at 0, the down arrow at 9, and the handle at 8 with a
  // height of 3. An even height gives a handle of 2.
  const int w = width(), h = height() / 2;
  upButton_->setGeometry(0, 0, w, h);
  downButton_->setGeometry(0, height() - h, w, h);
  // The handle lies across the border of the two arrows.
  sliderButton_->setGeometry(1, h, w, height() - 2 * h + 2);
  // The handle overlaps the down arrow and must lie on top to receive the mouse there.
  sliderButton_->raise();
}

// Prefers the focus control, which for a TSpinSliderEdit is the edit itself, so pressing an arrow
// keeps the keyboard in the text. The group takes the focus only if its own policy, NoFocus from
// the constructor, has been changed to allow it.
void TSpinSliderButton::TakeFocusFor(QWidget* pressed) {
  const auto canTake = [](QWidget* w) { return w && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible(); };
  if (canTake(focusControl_)) {
    if (!focusControl_->hasFocus()) focusControl_->setFocus(Qt::MouseFocusReason);
  } else if (canTake(this)) {
    setFocus(Qt::MouseFocusReason);
  }
  // Remembered even when the focus went elsewhere, because Space clicks the arrow used last.
  if (pressed == upButton_ || pressed == downButton_) SetFocusedButton(static_cast<TTimerSpeedButton*>(pressed));
}

// Only observes: the result is the base class's, so the buttons still handle their own presses and
// clicks. Positions are relative to the handle, and both the press and the moves use that same
// frame.
bool TSpinSliderButton::eventFilter(QObject* watched, QEvent* event) {
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse) return QWidget::eventFilter(watched, event);
  auto* child = static_cast<QWidget*>(watched);
  if (!child->isEnabled()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
    TakeFocusFor(child);
    if (child == sliderButton_) {
      sliderPressed_ = true;
      sliderPressedY_ = qRound(mouse->position().y());
      if (OnMouseDown) OnMouseDown();
    }
  } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
    if (child == sliderButton_) sliderPressed_ = false;
  } else if (event->type() == QEvent::MouseMove && child == sliderButton_ && sliderPressed_) {
    sliderMouseY_ = qRound(mouse->position().y());
    if (OnMouseMove) OnMouseMove(sliderMouseY_);
  }
  return QWidget::eventFilter(watched, event);
}

void TSpinSliderButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
      emit focusedButton_->clicked(false);
      return;
    case Qt::Key_Up:
      SetFocusedButton(upButton_);
      emit upButton_->clicked(false);
      return;
    case Qt::Key_Down:
      SetFocusedButton(downButton_);
      emit downButton_->clicked(false);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void TSpinSliderButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  focusedButton_->SetFocusRect(true);
}

void TSpinSliderButton::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  focusedButton_->SetFocusRect(false);
}

// ---------------------------------------------------------------------------------------------------------------

TSpinSliderEdit::TSpinSliderEdit(QWidget* parent) : QLineEdit(parent), button_(new TSpinSliderButton(this)) {
  // The width set here lasts, as ApplyLayout reads it back from the button and changes only the
  // place and height.
  button_->resize(18, 17);
  button_->SetFocusControl(this);
  // The callbacks go through the virtual UpClick and DownClick, so a derived edit's overrides also
  // serve the arrows and the drag.
  button_->OnUpClick = [this] { UpClick(); };
  button_->OnDownClick = [this] { DownClick(); };
  button_->OnMouseMove = [this](int y) { SliderMoved(y); };
  button_->SetSliderEnabled(sliderSpeed_ != 0);
  changeDelayTimer_.setSingleShot(true);
  changeDelayTimer_.setTimerType(Qt::PreciseTimer);
  connect(&changeDelayTimer_, &QTimer::timeout, this, &TSpinSliderEdit::OnChange);
  // textChanged fires for setText as well as for typing, so values set by code are reported too.
  connect(this, &QLineEdit::textChanged, this, &TSpinSliderEdit::TextChanged);
  setAcceptDrops(false);
  const QFontMetrics metrics(font());
  setMinimumHeight(metrics.height() + metrics.height() / 4 + 4 + 2);
  setText(QStringLiteral("0"));
  ApplyLayout();
}

// A change still waiting out its delay is dropped with the edit, not reported.
TSpinSliderEdit::~TSpinSliderEdit() { changeDelayTimer_.stop(); }

void TSpinSliderEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  emit OnDblClick();
}

// Text that is no whole number, such as "12.5", reads as the minimum. A value above the maximum is
// cut and written back, which changes the text and so reports again; one below the minimum is
// returned as typed, and SetValue raises it on acceptance. Equal limits mean no limits.
int TSpinSliderEdit::Value() {
  const QString shown = text();
  if (IsEmptyNumberText(shown)) return 0;
  bool ok = false;
  int value = shown.toInt(&ok, 10);
  if (!ok) return minValue_;
  if (maxValue_ != minValue_ && value > maxValue_) {
    value = maxValue_;
    setText(QString::number(value));
  }
  return value;
}

void TSpinSliderEdit::SetValue(int value) {
  if (maxValue_ != minValue_) {
    if (value < minValue_) value = minValue_;
    else if (value > maxValue_) value = maxValue_;
  }
  // Stored before it is shown, because setText can emit OnChange at once and a handler may read
  // StoredValue.
  value_ = value;
  ShowValue();
}

double TSpinSliderEdit::ValueFloat() {
  const QString shown = text();
  // Text the edit wrote itself stands for the value it holds: read back through its few decimals (in inches
  // above all), a switch of units and back would move every length by the rounding.
  if (!shownText_.isEmpty() && shown == shownText_) return ClampedFloat(valueFloat_);
  if (IsEmptyNumberText(shown)) return 0;
  QString normalised;
  bool separator = false;
  // Keeps ASCII digits, minus signs and the first separator, turned into a point; the rest is
  // dropped. "12,5 mm" becomes "12.5". The check below 128 is needed because isDigit also accepts
  // the digits of other scripts.
  for (const QChar c : shown) {
    if (c.isDigit() && c.unicode() < 128) normalised += c;
    else if (c == QLatin1Char('-')) normalised += c;
    else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !separator) {
      normalised += QLatin1Char('.');
      separator = true;
    }
  }
  if (normalised.isEmpty() || normalised == QLatin1String("-")) normalised = QStringLiteral("0");
  if (normalised != shown) setText(normalised);
  bool ok = false;
  double value = normalised.toDouble(&ok);
  // A misplaced minus, as in "5-3", survives the filter but fails here and reads as the minimum.
  if (!ok || !std::isfinite(value)) return minValueFloat_;
  // Converted before the limits are applied, since they are in millimetres: 2 inches is compared
  // as 50.8.
  if (inchMode_) value *= kMillimetresPerInch;
  if (maxValueFloat_ != minValueFloat_) {
    if (value > maxValueFloat_) {
      value = maxValueFloat_;
      // The limit goes back in the shown unit and at full precision, not in the edit's format: a
      // maximum of 100 reads "3.93700787401575" in inch mode.
      setText(ShortestNumberText(inchMode_ ? maxValueFloat_ / kMillimetresPerInch : maxValueFloat_));
    } else if (value < minValueFloat_) {
      value = minValueFloat_;
    }
  }
  return value;
}

// The limit setters leave the stored value alone, so it may lie outside limits set later and is
// clamped again on reading.
double TSpinSliderEdit::ClampedFloat(double value) const {
  if (maxValueFloat_ == minValueFloat_) return value;
  return value > maxValueFloat_ ? maxValueFloat_ : value < minValueFloat_ ? minValueFloat_ : value;
}

void TSpinSliderEdit::SetValueFloat(double millimetres) {
  if (maxValueFloat_ != minValueFloat_) {
    if (millimetres < minValueFloat_) millimetres = minValueFloat_;
    else if (millimetres > maxValueFloat_) millimetres = maxValueFloat_;
  }
  valueFloat_ = millimetres;
  ShowValue();
}

void TSpinSliderEdit::ShowValue() {
  if (numberType_ == TNumberType::ntInteger) {
    setText(QString::number(value_));
    return;
  }
  const QString text = FormatFloatPattern(formatString_, inchMode_ ? valueFloat_ / kMillimetresPerInch : valueFloat_);
  // Set before setText, whose change signal can lead straight to a handler calling ValueFloat;
  // that call must already recognise this text.
  shownText_ = text;
  setText(text);
}

// Reading and writing back clamps, stores and reformats in one go: "2" under "0.000" becomes
// "2.000".
void TSpinSliderEdit::AcceptValue() {
  if (numberType_ == TNumberType::ntInteger) SetValue(Value());
  else SetValueFloat(ValueFloat());
}

void TSpinSliderEdit::SetSliderSpeed(int speed) {
  sliderSpeed_ = speed;
  button_->SetSliderEnabled(speed != 0);
}

void TSpinSliderEdit::SetFormatString(const QString& format) {
  formatString_ = format;
  // Shows the stored value again, so typed text not yet accepted is replaced.
  SetValueFloat(valueFloat_);
}

void TSpinSliderEdit::SetInchMode(bool inch) {
  // Replaces any format set earlier, even when the mode stays the same; the text is then not
  // redrawn until the next write. On a real switch the stored 25.4 goes from "25.400" to "1.00000"
  // without changing itself.
  formatString_ = inch ? QStringLiteral("0.00000") : QStringLiteral("0.000");
  if (inch == inchMode_) return;
  inchMode_ = inch;
  ShowValue();
}

void TSpinSliderEdit::SetCalculator(bool on) {
  if (on == (calcButton_ != nullptr)) return;
  if (on) {
    calcButton_ = new QToolButton(this);
    calcButton_->setText(QStringLiteral("="));
    calcButton_->setToolTip(QStringLiteral("Calculator"));
    calcButton_->setFocusPolicy(Qt::NoFocus);
    calcButton_->setCursor(Qt::ArrowCursor);
    calcButton_->installEventFilter(this);
    // A child added to a parent already on screen stays hidden until shown explicitly.
    calcButton_->show();
  } else {
    delete calcButton_;
    calcButton_ = nullptr;
  }
  ApplyLayout();
}

bool TSpinSliderEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == calcButton_ && event->type() == QEvent::MouseButtonRelease)
    CalculatorReleased(static_cast<QMouseEvent*>(event)->position().toPoint());
  return QLineEdit::eventFilter(watched, event);
}

void TSpinSliderEdit::CalculatorReleased(const QPoint& releasePoint) {
  if (!OnCalcClick) return;
  // Global cursor position minus the position inside the button gives the button's top left corner
  // on screen: (510, 305) less (10, 5) is (500, 300).
  const QPoint corner = QCursor::pos() - releasePoint;
  QString current = text();
  OnCalcClick(this, corner.x(), corner.y(), current);
  // The result arrives as if typed, so it is stored only when the entry is accepted.
  setText(current);
}

bool TSpinSliderEdit::IsValidChar(QChar key) const {
  const char16_t code = key.unicode();
  // Control codes pass except carriage return, and backspace counts as an edit, so it needs the
  // editor enabled.
  if (code < 32) return code != 13 && (editorEnabled_ || code != 8);
  if (!editorEnabled_) return false;
  if (key == QLatin1Char('+') || key == QLatin1Char('-') || (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
    return true;
  return numberType_ == TNumberType::ntFloat && key == QLatin1Char('.');
}

void TSpinSliderEdit::UpClick() { Step(1); }

void TSpinSliderEdit::DownClick() { Step(-1); }

// Starts from the shown text, so a typed 5 with an increment of 0.5 steps to 5.5 without Enter.
// Only read-only blocks it; with the editor merely disabled, stepping still works.
void TSpinSliderEdit::Step(int direction) {
  if (isReadOnly()) {
    QApplication::beep();
    return;
  }
  if (numberType_ == TNumberType::ntFloat) SetValueFloat(ValueFloat() + direction * increment_);
  else SetValue(RoundToInt(Value() + direction * increment_));
}

void TSpinSliderEdit::SliderMoved(int y) {
  if (isReadOnly()) {
    QApplication::beep();
    return;
  }
  // Zero would otherwise reach the division below.
  if (sliderSpeed_ == 0) sliderSpeed_ = 1;
  const int travel = button_->SliderPressedY() - y;
  // A positive speed is steps per pixel, a negative one pixels per step. Upward travel is
  // positive: 4 pixels at speed 3 give 12 steps, while 12 pixels at -5 give 2.
  const int steps = sliderSpeed_ > 0 ? sliderSpeed_ * travel : travel / -sliderSpeed_;
  if (steps == 0) return;  // slow moves add up until a whole step is reached
  // Only one of the two loops runs, depending on the sign. Going through the click methods applies
  // the limits and any override at each step.
  for (int i = 0; i < steps; ++i) UpClick();
  for (int i = 0; i < -steps; ++i) DownClick();
  button_->SetSliderPressedY(y);
}

void TSpinSliderEdit::TextChanged() {
  // Restarting on each change makes a burst end in a single report, after the last one.
  changeDelayTimer_.stop();
  if (changeDelayTime_ <= 0) emit OnChange();
  else changeDelayTimer_.start(changeDelayTime_);
}

void TSpinSliderEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)) {
    if (Editable()) QLineEdit::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Up:
      UpClick();
      break;
    case Qt::Key_Down:
      DownClick();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Returning here also means that QLineEdit's returnPressed is not emitted for Enter.
      AcceptValue();
      return;  // a CR never reaches the edit
    case Qt::Key_Backspace:
      if (!IsValidChar(QChar(8))) return;
      break;
    case Qt::Key_Delete:
      if (!editorEnabled_) return;
      break;
    default:
      // Ctrl combinations such as copy and select all pass unchecked; cut and paste were settled
      // above.
      if (!event->text().isEmpty() && !(event->modifiers() & Qt::ControlModifier) && !IsValidChar(event->text().front()))
        return;
  }
  QLineEdit::keyPressEvent(event);
}

void TSpinSliderEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Entering by keyboard selects everything for overtyping, while a mouse click keeps the cursor
  // where it was placed.
  if (!(QApplication::mouseButtons() & Qt::LeftButton)) selectAll();
}

void TSpinSliderEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Opening a popup, such as the context menu, must not accept and reformat a half-typed number.
  if (event->reason() != Qt::PopupFocusReason) AcceptValue();
}

void TSpinSliderEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The caller owns this menu, hence the delete once exec returns.
  QMenu* menu = createStandardContextMenu();
  // Qt gives its standard actions these object names, which, unlike their captions, do not depend
  // on the language.
  if (!Editable())
    for (QAction* action : menu->actions())
      if (action->objectName() == QLatin1String("edit-cut") || action->objectName() == QLatin1String("edit-paste") ||
          action->objectName() == QLatin1String("edit-delete"))
        action->setEnabled(false);
  menu->exec(event->globalPos());
  delete menu;
}

void TSpinSliderEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  ApplyLayout();
}

void TSpinSliderEdit::ApplyLayout() {
  // For a width of 100 and a group of 18, the group starts at 79 and the calculator button at 60.
  // The text margin is 20 without the calculator and 38 with it, which keeps the text from running
  // under the buttons.
  const int groupWidth = button_->width();
  const int h = std::max(height() - 3, TSpinSliderButton::kMinimumSize);
  button_->setGeometry(width() - groupWidth - 3, 0, groupWidth, h);
  int rightMargin = groupWidth + 2;
  if (calcButton_) {
    calcButton_->setGeometry(width() - groupWidth - kCalculatorWidth - 2, 0, kCalculatorWidth, h);
    rightMargin = groupWidth + kCalculatorWidth;
  }
  setTextMargins(0, 0, rightMargin, 0);
}
