/*
 * Drives a block that slides inside a scale, along one axis or two, by mouse, by typed distances
 * from either end or, with two axes, by nine buttons. The axis computes and clamps the numbers;
 * the widgets turn them into pixels and route the input. Layout has to run before Place, which
 * uses the lengths Layout derives. Each changed value restarts a timer, and OnChange runs once the
 * values have rested for its interval. The changing flags mark where a change came from, so that
 * writing the other edits does not feed back into Place.
 */
#include "controls/RangeSlider.h"

#include <QApplication>
#include <QLabel>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <cmath>

#include "controls/SpinSliderEdit.h"

namespace {

TSpinSliderEdit* OffsetEdit(QWidget* parent) {
  auto* edit = new TSpinSliderEdit(parent);
  edit->SetNumberType(TNumberType::ntFloat);
  edit->SetFormatString(QStringLiteral("0.000"));
  edit->SetIncrement(1);
  // Layout later replaces the float maximum with the block's real room to travel.
  edit->SetMaxValue(9999);
  edit->SetMaxValueFloat(9999);
  edit->SetSliderSpeed(-1);
  edit->resize(81, 22);
  return edit;
}

// A position button's picture: the billet's outline with the model, a dark block, where the button puts it
// (column tag % 3 from the left, row tag / 3 from the top, as the buttons stand).
QIcon PadGlyph(int tag) {
  constexpr int kSize = 22, kBlock = 6, kMargin = 2;
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  painter.drawRect(0, 0, kSize - 1, kSize - 1);
  // The step is (22 - 4 - 6) / 2 = 6, so blocks start at 2, 8 or 14. Tag 5 is column 2, row 1, and
  // lands at (14, 8).
  const int step = (kSize - 2 * kMargin - kBlock) / 2;
  painter.fillRect(kMargin + step * (tag % 3), kMargin + step * (tag / 3), kBlock, kBlock, QColor(0x20, 0x40, 0x90));
  return QIcon(picture);
}

// Starting over on each change merges a quick series of changes into one report.
void RestartTimer(QTimer& timer) {
  timer.stop();
  timer.start();
}

// Override cursors form one stack for the whole application; this empties it, whoever pushed the
// entries.
void RestoreCursor() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void SetCursor(Qt::CursorShape shape) {
  // Emptying the stack first means that one restore is enough afterwards, even if two presses come
  // without a release between them.
  RestoreCursor();
  QApplication::setOverrideCursor(shape);
}

}  // namespace

// Moves the block so that its top stands at x and returns whether the top value changed. Rounding
// comes before the limits, so a limit that is not a whole number can still be reached. With Max 0,
// Min -20 and a block of 10, x = -15 is raised to -10, which gives a top offset of 10 and a bottom
// offset of 0.
bool TSliderAxis::Place(double x, bool floatFormat, bool changingSlider) {
  if (!floatFormat) x = std::nearbyint(x);
  if (x > Max) x = Max;
  if (x < Min + RealCubeHeight) x = Min + RealCubeHeight;
  const double old = TopValue;
  TopValue = x;
  BottomValue = x - RealCubeHeight;
  TopOffset = Max - x;
  BottomOffset = RealScaleHeight - TopOffset - RealCubeHeight;
  // An edit is written when the change came from the opposite edit or from the slider itself, so
  // the text being typed is left alone. The flags are cleared only after both writes, because
  // until then they hold back a change notice from the edit being written.
  if ((ChangingBottom || changingSlider) && TopEdit) TopEdit->SetValueFloat(TopOffset);
  if ((ChangingTop || changingSlider) && BottomEdit) BottomEdit->SetValueFloat(BottomOffset);
  ChangingTop = ChangingBottom = false;
  return x != old;
}

// Derives the lengths, the pixel scale and the step from the limits, and returns the block's
// length in pixels, at least 3 so that it can still be grabbed. A scale of 20 with a block of 10
// on 200 pixels gives 10 pixels a unit and a block of 100 pixels.
int TSliderAxis::Layout(int length, double stepDivisor) {
  RealCubeHeight = CubeMax - CubeMin;
  RealScaleHeight = Max - Min;
  const bool scale = RealScaleHeight > 0;
  // An empty scale would divide by zero; the block then fills the whole length and positions
  // collapse to 0.
  CubeSizeFactor = scale ? RealCubeHeight / RealScaleHeight : 1;
  ScaleFactor = scale ? length / RealScaleHeight : 0;
  Increment = (RealScaleHeight - RealCubeHeight) / stepDivisor;
  for (TSpinSliderEdit* edit : {TopEdit, BottomEdit}) {
    if (!edit) continue;
    edit->SetIncrement(Increment);
    // An offset can be no larger than the room the block leaves free.
    edit->SetMaxValueFloat(RealScaleHeight - RealCubeHeight);
  }
  return std::max(3, static_cast<int>(std::lround(length * CubeSizeFactor)));
}

// The scale's limits and the block's limits give way to whichever was set last: lowering Max to 5
// pulls a CubeMax of 8 down to 5, whereas setting CubeMax to 12 lifts Max to 12. The order of
// these calls therefore matters. The derived lengths stay as they were until Layout runs.
void TSliderAxis::SetMax(double value) {
  Max = value;
  if (CubeMax > value) CubeMax = value;
}

void TSliderAxis::SetMin(double value) {
  Min = value;
  if (value > CubeMin) CubeMin = value;
}

void TSliderAxis::SetCubeMax(double value) {
  CubeMax = value;
  if (value > Max) Max = value;
}

void TSliderAxis::SetCubeMin(double value) {
  CubeMin = value;
  if (value < Min) Min = value;
}

// This step lasts until the next Layout, which computes its own from the free room.
void TSliderAxis::SetStep(double value) {
  Increment = value;
  for (TSpinSliderEdit* edit : {TopEdit, BottomEdit})
    if (edit) edit->SetIncrement(value);
}

void TSliderAxis::SetUnits(TUnits units) {
  const bool inch = units == TUnits::Inch;
  for (TSpinSliderEdit* edit : {TopEdit, BottomEdit}) {
    if (!edit) continue;
    edit->SetInchMode(inch);
    edit->SetFormatString(inch ? QStringLiteral("0.0000") : QStringLiteral("0.000"));
    // 1.5875 is 25.4 / 16, a sixteenth of an inch in millimetres.
    edit->SetIncrement(inch ? 1.5875 : 1);
  }
}

TSliderCube::TSliderCube(QWidget* parent) : QFrame(parent) {
  setAutoFillBackground(true);
  QPalette blue = palette();
  blue.setColor(QPalette::Window, Qt::blue);
  setPalette(blue);
}

// The block only passes its mouse events on. Their positions are relative to the block, not to the
// slider, and the drag code depends on that.
void TSliderCube::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) OnMouseDown(event);
}
void TSliderCube::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event);
}
void TSliderCube::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp) OnMouseUp(event);
}

// ---------------------------------------------------------------------------------------------------------------

TBigSlider::TBigSlider(QWidget* parent)
    : QWidget(parent),
      topPanel_(new QWidget(this)),
      bottomPanel_(new QWidget(this)),
      background_(new QWidget(this)),
      cube_(new TSliderCube(background_)) {
  resize(144, 225);
  axis_.TopEdit = OffsetEdit(topPanel_);
  axis_.BottomEdit = OffsetEdit(bottomPanel_);
  background_->setAutoFillBackground(true);
  QPalette green = background_->palette();
  green.setColor(QPalette::Window, QColor(0xE1, 0xEA, 0xE1));
  background_->setPalette(green);
  timer_.setInterval(kChangeDelayMs);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &TBigSlider::TimerExpired);
  connect(axis_.TopEdit, &TSpinSliderEdit::OnChange, this, &TBigSlider::TopOffsetEditChange);
  connect(axis_.BottomEdit, &TSpinSliderEdit::OnChange, this, &TBigSlider::BottomOffsetEditChange);
  cube_->OnMouseDown = [this](QMouseEvent* event) { ViewerMouseDown(event); };
  cube_->OnMouseMove = [this](QMouseEvent* event) { ViewerMouseMove(event); };
  cube_->OnMouseUp = [this](QMouseEvent*) { ViewerMouseUp(); };
  // The limits are written straight into the axis, so ApplyLayout must follow to derive the
  // lengths. The value 100 lies above Max and is clamped to 0, which puts the block at the top.
  axis_.Max = 0;
  axis_.Min = -16.792;
  axis_.CubeMax = 0;
  axis_.CubeMin = -8.396;
  ApplyLayout();
  SetTopValue(100);
}

// Without this, a slider destroyed in the middle of a drag would leave its cursor on the whole
// application.
TBigSlider::~TBigSlider() { RestoreCursor(); }

// The common way in for drags, edits and setters. Only a changed value restarts the timer, but the
// block is moved in either case, since the scale factor may have changed since the last call.
void TBigSlider::Place(double x) {
  if (!enabled_) RestoreCursor();
  if (axis_.Place(x, FloatFormat, changingSlider_)) RestartTimer(timer_);
  cube_->move(cube_->x(), static_cast<int>(std::lround((axis_.Max - axis_.TopValue) * axis_.ScaleFactor)));
}

void TBigSlider::SetTopValue(double value) {
  // The flag makes the axis refresh both edits and makes their change handlers return at once. The
  // former state is put back, so a call during a drag does not end the drag.
  const bool was = changingSlider_;
  changingSlider_ = true;
  axis_.ChangingTop = axis_.ChangingBottom = false;
  Place(value);
  changingSlider_ = was;
}

void TBigSlider::SetBottomValue(double distance) {
  // The distance is measured from Min to the block's lower end, and a negative one counts as 0.
  // With Min -16.792 and a block of 8.396, a distance of 2 puts the top at -6.396.
  SetTopValue(axis_.Min + std::max(distance, 0.0) + axis_.RealCubeHeight);
}

void TBigSlider::SetMax(double value) {
  axis_.SetMax(value);
  ApplyLayout();
}

void TBigSlider::SetMin(double value) {
  axis_.SetMin(value);
  ApplyLayout();
}

void TBigSlider::SetCubeMax(double value) {
  axis_.SetCubeMax(value);
  ApplyLayout();
}

void TBigSlider::SetCubeMin(double value) {
  axis_.SetCubeMin(value);
  ApplyLayout();
}

void TBigSlider::SetIncrement(double value) { axis_.SetStep(value); }

void TBigSlider::SetUnits(TUnits units) {
  units_ = units;
  axis_.SetUnits(units);
}

void TBigSlider::SetSliderEnabled(bool enabled) {
  // A block that fills the scale has nowhere to go, so dragging stays off whatever is asked; the
  // edits still follow the request.
  enabled_ = axis_.BlockFillsScale() ? false : enabled;
  axis_.TopEdit->setEnabled(enabled);
  axis_.BottomEdit->setEnabled(enabled);
}

void TBigSlider::ApplyLayout() {
  axis_.TopEdit->setGeometry(1, 1, topPanel_->width() - 22, 22);
  axis_.BottomEdit->setGeometry(1, 1, bottomPanel_->width() - 22, 22);
  // Only the block's size is set here; its y is kept, and Place is what moves it.
  const int length = axis_.Layout(background_->height(), kStepDivisor);
  cube_->setGeometry(1, cube_->y(), background_->width() - 1, length);
  // Layout can switch dragging off but not on again; that takes a call to SetSliderEnabled.
  if (axis_.BlockFillsScale()) enabled_ = false;
}

void TBigSlider::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  topPanel_->setGeometry(0, 0, width(), 30);
  bottomPanel_->setGeometry(0, height() - 30, width(), 30);
  // The two edit strips take 30 pixels each. The background needs its new height before
  // ApplyLayout reads it.
  background_->setGeometry(0, 30, width(), height() - 60);
  ApplyLayout();
}

void TBigSlider::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ApplyLayout();
}

// Delivers a waiting change at once; with none waiting, nothing is reported.
void TBigSlider::Flush() {
  if (timer_.isActive()) TimerExpired();
}

void TBigSlider::TimerExpired() {
  // The timer repeats by itself, so it is stopped before the report. A handler that sets a new
  // value then starts a fresh wait.
  timer_.stop();
  axis_.ChangingTop = axis_.ChangingBottom = false;
  if (OnChange) OnChange(this);
}

void TBigSlider::TopOffsetEditChange() {
  if (changingSlider_ || axis_.ChangingBottom) return;
  // Set before Place, so that only the bottom edit is rewritten. A typed 3 with Max 0 asks for a
  // top value of -3.
  axis_.ChangingTop = true;
  Place(axis_.Max - axis_.TopEdit->ValueFloat());
}

void TBigSlider::BottomOffsetEditChange() {
  if (changingSlider_ || axis_.ChangingTop) return;
  axis_.ChangingBottom = true;
  Place(axis_.Min + std::max(axis_.BottomEdit->ValueFloat(), 0.0) + axis_.RealCubeHeight);
}

void TBigSlider::ViewerMouseDown(QMouseEvent* event) {
  // The anchor is the grabbed point within the block and stays fixed for the drag. As the block
  // follows the pointer, later moves measure only what is left between the two.
  anchor_ = event->position().toPoint();
  SetCursor(enabled_ ? Qt::SizeVerCursor : Qt::ForbiddenCursor);
  changingSlider_ = true;
  axis_.ChangingTop = axis_.ChangingBottom = false;
}

void TBigSlider::ViewerMouseMove(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !enabled_) return;
  const int y = qRound(event->position().y());
  // Moving up raises the block.
  if (y < anchor_.y()) Place(axis_.TopValue + (anchor_.y() - y) * axis_.Increment);
  else Place(axis_.TopValue - (y - anchor_.y()) * axis_.Increment);
}

void TBigSlider::ViewerMouseUp() {
  RestoreCursor();
  // A running timer is left alone, so the last change is still reported after the release.
  changingSlider_ = false;
}

// ---------------------------------------------------------------------------------------------------------------

TBigSliderXY::TBigSliderXY(QWidget* parent)
    : QWidget(parent), background_(new QWidget(this)), cube_(new TSliderCube(background_)) {
  resize(295, 296);
  auto* pad = new QWidget(this);
  // The resize handler finds both panels by these object names, so the strings must match there.
  pad->setObjectName(QStringLiteral("Panel1"));
  auto* edits = new QWidget(this);
  edits->setObjectName(QStringLiteral("Panel2"));
  x_.TopEdit = OffsetEdit(edits);
  x_.BottomEdit = OffsetEdit(edits);
  y_.TopEdit = OffsetEdit(edits);
  y_.BottomEdit = OffsetEdit(edits);
  y_.TopEdit->move(84, 5);
  x_.BottomEdit->move(13, 41);
  x_.TopEdit->move(145, 41);
  y_.BottomEdit->move(84, 77);
  for (const auto& [text, at] : {std::pair{"X", QPoint(2, 44)}, std::pair{"X", QPoint(230, 44)},
                                 std::pair{"Y", QPoint(170, 8)}, std::pair{"Y", QPoint(170, 80)}})
    (new QLabel(QString::fromLatin1(text), edits))->move(at);
  static constexpr int kColumns[] = {6, 37, 67};
  static constexpr int kRows[] = {0, 29, 59};
  static const char* const kNames[] = {"TopLeft",    "TopMiddle",  "TopRight",    "MiddleLeft", "MiddleMiddle",
                                       "MiddleRight", "BottomLeft", "BottomMiddle", "BottomRight"};
  // Tags run row by row from the top left, and the names, icons and click targets all rely on that
  // order.
  for (int tag = 0; tag < 9; ++tag) {
    auto* button = new QToolButton(pad);
    button->setObjectName(QString::fromLatin1(kNames[tag]));
    button->setGeometry(kColumns[tag % 3], kRows[tag / 3], 30, 30);
    button->setIcon(PadGlyph(tag));
    button->setIconSize(QSize(22, 22));
    connect(button, &QToolButton::clicked, this, [this, tag] { PadClicked(tag); });
    pad_[static_cast<std::size_t>(tag)] = button;
  }
  background_->setAutoFillBackground(true);
  QPalette grey = background_->palette();
  grey.setColor(QPalette::Window, QColor(0xDD, 0xE1, 0xDD));
  background_->setPalette(grey);
  timer_.setInterval(kChangeDelayMs);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &TBigSliderXY::TimerExpired);
  connect(x_.TopEdit, &TSpinSliderEdit::OnChange, this, [this] { TopOffsetEditChange(x_); });
  connect(x_.BottomEdit, &TSpinSliderEdit::OnChange, this, [this] { BottomOffsetEditChange(x_); });
  connect(y_.TopEdit, &TSpinSliderEdit::OnChange, this, [this] { TopOffsetEditChange(y_); });
  connect(y_.BottomEdit, &TSpinSliderEdit::OnChange, this, [this] { BottomOffsetEditChange(y_); });
  cube_->OnMouseDown = [this](QMouseEvent* event) { ViewerMouseDown(event); };
  cube_->OnMouseMove = [this](QMouseEvent* event) { ViewerMouseMove(event); };
  cube_->OnMouseUp = [this](QMouseEvent*) { ViewerMouseUp(); };
  x_.Max = y_.Max = 0;
  x_.Min = -20;
  y_.Min = -10;
  x_.CubeMax = y_.CubeMax = 0;
  x_.CubeMin = -10;
  y_.CubeMin = -1;
  // Assigned directly rather than through Place, which would start the timer. Both values equal
  // Max, the right end of X and the top of Y.
  x_.TopValue = y_.TopValue = 0;
  ApplyLayout();
}

TBigSliderXY::~TBigSliderXY() { RestoreCursor(); }

void TBigSliderXY::Place(TSliderAxis& axis, double x) {
  if (!enabled_) RestoreCursor();
  if (axis.Place(x, FloatFormat, changingSlider_)) RestartTimer(timer_);
  MoveCube();
}

void TBigSliderXY::MoveCube() {
  // X grows to the right, so the gap to Max is taken off the right edge. With 200 pixels, 10
  // pixels a unit and a block of 100, a top value 4 below Max gives 200 - 40 - 100 = 60.
  const int left = background_->width() - static_cast<int>(std::lround((x_.Max - x_.TopValue) * x_.ScaleFactor)) -
                   cube_->width();
  cube_->move(left, static_cast<int>(std::lround((y_.Max - y_.TopValue) * y_.ScaleFactor)));
}

void TBigSliderXY::SetTopValue(TSliderAxis& axis, double value) {
  const bool was = changingSlider_;
  changingSlider_ = true;
  axis.ChangingTop = axis.ChangingBottom = false;
  Place(axis, value);
  changingSlider_ = was;
}

void TBigSliderXY::SetBottomValue(TSliderAxis& axis, double distance) {
  // As in the one-axis slider, the distance counts from the axis's low end, to which the block's
  // own length is added to reach its top value.
  SetTopValue(axis, axis.Min + std::max(distance, 0.0) + axis.RealCubeHeight);
}

void TBigSliderXY::SetMax(TSliderAxis& axis, double value) {
  axis.SetMax(value);
  ApplyLayout();
}

void TBigSliderXY::SetMin(TSliderAxis& axis, double value) {
  axis.SetMin(value);
  ApplyLayout();
}

void TBigSliderXY::SetCubeMax(TSliderAxis& axis, double value) {
  axis.SetCubeMax(value);
  ApplyLayout();
}

void TBigSliderXY::SetCubeMin(TSliderAxis& axis, double value) {
  axis.SetCubeMin(value);
  ApplyLayout();
}

void TBigSliderXY::SetIncrement(double value) { y_.SetStep(value); }

void TBigSliderXY::SetUnits(TUnits units) {
  units_ = units;
  x_.SetUnits(units);
  y_.SetUnits(units);
}

void TBigSliderXY::SetSliderEnabled(bool enabled) {
  // One axis with room to move is enough to stay usable. Unlike the one-axis slider, the whole
  // widget is disabled, edits and buttons included.
  enabled_ = (x_.BlockFillsScale() && y_.BlockFillsScale()) ? false : enabled;
  setEnabled(enabled_);
}

void TBigSliderXY::Centre() {
  const bool was = changingSlider_;
  // Marks the move as the slider's own, so all four edits are refreshed without answering back.
  changingSlider_ = true;
  Place(x_, x_.CentreTopValue());
  Place(y_, y_.CentreTopValue());
  changingSlider_ = was;
}

void TBigSliderXY::PadClicked(int tag) {
  if (tag < 0 || tag > 8) return;
  const auto target = [](const TSliderAxis& axis, int third) {
    // The value is the block's high end, so the low position is Min plus the block's length. With
    // X from -20 to 0 and a block of 10, the left column gives -10 and the right one 0.
    return third == 0 ? axis.Min + axis.RealCubeHeight : third == 1 ? axis.CentreTopValue() : axis.Max;
  };
  const bool was = changingSlider_;
  changingSlider_ = true;
  Place(x_, target(x_, tag % 3));        // left, centre, right
  // Rows count downwards while Y grows upwards: tag 7 is row 2, which becomes third 0, the low
  // end.
  Place(y_, target(y_, 2 - tag / 3));    // top row is the high end of Y
  changingSlider_ = was;
}

void TBigSliderXY::ApplyLayout() {
  const int width = x_.Layout(background_->width(), kStepDivisor);
  const int height = y_.Layout(background_->height(), kStepDivisor);
  cube_->resize(width, height);
  if (x_.BlockFillsScale() && y_.BlockFillsScale()) {
    enabled_ = false;
    setEnabled(false);
  }
}

void TBigSliderXY::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (QWidget* edits = findChild<QWidget*>(QStringLiteral("Panel2"))) edits->setGeometry(0, 0, this->width(), 105);
  if (QWidget* pad = findChild<QWidget*>(QStringLiteral("Panel1"))) pad->setGeometry(0, 105, 103, height() - 105);
  background_->setGeometry(103, 105, this->width() - 103, height() - 105);
  ApplyLayout();
  // Has to come after ApplyLayout, because it uses the new scale factors and the block's new
  // width.
  MoveCube();
}

void TBigSliderXY::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ApplyLayout();
}

void TBigSliderXY::Flush() {
  if (timer_.isActive()) TimerExpired();
}

void TBigSliderXY::TimerExpired() {
  timer_.stop();
  // Clears both axes, since the one timer serves them together.
  x_.ChangingTop = x_.ChangingBottom = y_.ChangingTop = y_.ChangingBottom = false;
  if (OnChange) OnChange(this);
}

void TBigSliderXY::TopOffsetEditChange(TSliderAxis& axis) {
  if (changingSlider_ || axis.ChangingBottom) return;
  // The flag belongs to this axis alone, so typing an X offset does not hold back the Y edits.
  axis.ChangingTop = true;
  Place(axis, axis.Max - axis.TopEdit->ValueFloat());
}

void TBigSliderXY::BottomOffsetEditChange(TSliderAxis& axis) {
  if (changingSlider_ || axis.ChangingTop) return;
  axis.ChangingBottom = true;
  Place(axis, axis.Min + std::max(axis.BottomEdit->ValueFloat(), 0.0) + axis.RealCubeHeight);
}

void TBigSliderXY::ViewerMouseDown(QMouseEvent* event) {
  // Other buttons start no drag here and leave the anchor as it was.
  if (!(event->buttons() & Qt::LeftButton)) return;
  anchor_ = event->position().toPoint();
  SetCursor(enabled_ ? Qt::SizeAllCursor : Qt::ForbiddenCursor);
  changingSlider_ = true;
  x_.ChangingTop = x_.ChangingBottom = y_.ChangingTop = y_.ChangingBottom = false;
}

void TBigSliderXY::ViewerMouseMove(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !enabled_) return;
  const QPoint at = event->position().toPoint();
  // Each axis moves only when the pointer is more than a pixel from the anchor on it.
  if (at.y() < anchor_.y() - 1) Place(y_, y_.TopValue + (anchor_.y() - at.y()) * y_.Increment);
  else if (at.y() > anchor_.y() + 1) Place(y_, y_.TopValue - (at.y() - anchor_.y()) * y_.Increment);
  // X is handled apart from Y, so a diagonal drag moves both in one event. Moving right raises X:
  // with the anchor at 10 and the pointer at 14, it gains 4 steps.
  if (at.x() > anchor_.x() + 1) Place(x_, x_.TopValue + (at.x() - anchor_.x()) * x_.Increment);
  else if (at.x() < anchor_.x() - 1) Place(x_, x_.TopValue - (anchor_.x() - at.x()) * x_.Increment);
}

void TBigSliderXY::ViewerMouseUp() {
  RestoreCursor();
  changingSlider_ = false;
}
