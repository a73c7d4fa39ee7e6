#pragma once
// The range sliders that place the model inside the billet: TBigSlider places a block (the model's height range)
// on a vertical scale (the billet's depth); TBigSliderXY does the same on X and Y at once and adds a pad of nine
// position buttons. The user drags the block or types its distances to the scale's ends; OnChange comes once
// the movement has paused. All values are millimetres.

#include <QFrame>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

#include "base/GeneralUtils.h"

class TSpinSliderEdit;
class QToolButton;

// One axis of a range slider: the scale Min..Max, the block CubeMin..CubeMax and the block's place (its top or
// right end), with the two offset edits that show the distances to the scale's ends.
struct TSliderAxis {
  double TopValue = -9090, BottomValue = -9090, TopOffset = 0, BottomOffset = 0;
  double Max = 0, Min = 0, RealScaleHeight = 0, CubeMax = 0, CubeMin = 0, RealCubeHeight = 0, Increment = 0;
  double CubeSizeFactor = 0, ScaleFactor = 0;
  bool ChangingTop = false, ChangingBottom = false;
  TSpinSliderEdit* TopEdit = nullptr;
  TSpinSliderEdit* BottomEdit = nullptr;

  // Computes the place for top value x (rounded to whole millimetres without floatFormat, clamped to the scale)
  // and shows the offsets in the edits that the flags name; true when the top value changed.
  bool Place(double x, bool floatFormat, bool changingSlider);
  // Scale and block lengths, the pixels per millimetre and the step, for a background `length` pixels long;
  // the block's length in pixels.
  int Layout(int length, double stepDivisor);
  bool BlockFillsScale() const { return RealCubeHeight >= RealScaleHeight; }
  double CentreTopValue() const { return Max - RealScaleHeight / 2 + RealCubeHeight / 2; }
  void SetUnits(TUnits units);
  // The limits keep the block inside the scale: a block end beyond the scale moves the scale's end with it.
  void SetMax(double value);
  void SetMin(double value);
  void SetCubeMax(double value);
  void SetCubeMin(double value);
  // The step of the block and of both offset edits.
  void SetStep(double value);
};

// The block the user drags; it reports its mouse events to its form.
class TSliderCube : public QFrame {
  Q_OBJECT
public:
  explicit TSliderCube(QWidget* parent);
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TBigSlider : public QWidget {
  Q_OBJECT
public:
  static constexpr int kChangeDelayMs = 100;
  static constexpr double kStepDivisor = 250;

  explicit TBigSlider(QWidget* parent = nullptr);
  ~TBigSlider() override;

  double TopValue() const { return axis_.TopValue; }
  void SetTopValue(double value);
  double BottomValue() const { return axis_.BottomValue; }
  // Places the block with its bottom `distance` above Min (a negative distance counts as 0).
  void SetBottomValue(double distance);
  double TopOffset() const { return axis_.TopOffset; }
  double BottomOffset() const { return axis_.BottomOffset; }
  double Max() const { return axis_.Max; }
  void SetMax(double value);
  double Min() const { return axis_.Min; }
  void SetMin(double value);
  double CubeMax() const { return axis_.CubeMax; }
  void SetCubeMax(double value);
  double CubeMin() const { return axis_.CubeMin; }
  void SetCubeMin(double value);
  double Increment() const { return axis_.Increment; }
  void SetIncrement(double value);
  TUnits Units() const { return units_; }
  void SetUnits(TUnits units);
  bool SliderEnabled() const { return enabled_; }
  void SetSliderEnabled(bool enabled);
  // A change still waiting out its delay is reported now, as the page it sets up is left.
  void Flush();

  bool FloatFormat = true;
  bool ShowPercent = true;
  std::function<void(TBigSlider* sender)> OnChange;

  TSpinSliderEdit* TopOffsetEdit() const { return axis_.TopEdit; }
  TSpinSliderEdit* BottomOffsetEdit() const { return axis_.BottomEdit; }
  TSliderCube* Cube() const { return cube_; }
  QWidget* Background() const { return background_; }
  const QTimer* Timer() const { return &timer_; }

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Place(double x);
  void ApplyLayout();
  void TimerExpired();
  void TopOffsetEditChange();
  void BottomOffsetEditChange();
  void ViewerMouseDown(QMouseEvent* event);
  void ViewerMouseMove(QMouseEvent* event);
  void ViewerMouseUp();

  TSliderAxis axis_;
  QWidget* topPanel_;
  QWidget* bottomPanel_;
  QWidget* background_;
  TSliderCube* cube_;
  QTimer timer_;
  QPoint anchor_;
  TUnits units_ = TUnits::Metric;
  bool enabled_ = true;
  bool changingSlider_ = false;
};

class TBigSliderXY : public QWidget {
  Q_OBJECT
public:
  static constexpr int kChangeDelayMs = 200;
  static constexpr double kStepDivisor = 500;
  enum TPadButton { TopLeft, TopMiddle, TopRight, MiddleLeft, MiddleMiddle, MiddleRight, BottomLeft, BottomMiddle, BottomRight };

  explicit TBigSliderXY(QWidget* parent = nullptr);
  ~TBigSliderXY() override;

  const TSliderAxis& X() const { return x_; }
  const TSliderAxis& Y() const { return y_; }
  void SetTopValueX(double value) { SetTopValue(x_, value); }
  void SetTopValueY(double value) { SetTopValue(y_, value); }
  void SetBottomValueX(double distance) { SetBottomValue(x_, distance); }
  void SetBottomValueY(double distance) { SetBottomValue(y_, distance); }
  void SetMaxX(double value) { SetMax(x_, value); }
  void SetMaxY(double value) { SetMax(y_, value); }
  void SetMinX(double value) { SetMin(x_, value); }
  void SetMinY(double value) { SetMin(y_, value); }
  void SetCubeMaxX(double value) { SetCubeMax(x_, value); }
  void SetCubeMaxY(double value) { SetCubeMax(y_, value); }
  void SetCubeMinX(double value) { SetCubeMin(x_, value); }
  void SetCubeMinY(double value) { SetCubeMin(y_, value); }
  // The Y step; the X step follows the layout.
  void SetIncrement(double value);
  TUnits Units() const { return units_; }
  void SetUnits(TUnits units);
  bool SliderEnabled() const { return enabled_; }
  void SetSliderEnabled(bool enabled);
  // A change still waiting out its delay is reported now, as the page it sets up is left.
  void Flush();
  void Centre();
  void PadClicked(int tag);

  bool FloatFormat = true;
  bool ShowPercent = true;
  std::function<void(TBigSliderXY* sender)> OnChange;

  TSpinSliderEdit* TopOffsetEditX() const { return x_.TopEdit; }
  TSpinSliderEdit* BottomOffsetEditX() const { return x_.BottomEdit; }
  TSpinSliderEdit* TopOffsetEditY() const { return y_.TopEdit; }
  TSpinSliderEdit* BottomOffsetEditY() const { return y_.BottomEdit; }
  QToolButton* PadButton(int tag) const { return pad_[static_cast<std::size_t>(tag)]; }
  TSliderCube* Cube() const { return cube_; }
  QWidget* Background() const { return background_; }
  const QTimer* Timer() const { return &timer_; }

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void SetTopValue(TSliderAxis& axis, double value);
  void SetBottomValue(TSliderAxis& axis, double distance);
  void SetMax(TSliderAxis& axis, double value);
  void SetMin(TSliderAxis& axis, double value);
  void SetCubeMax(TSliderAxis& axis, double value);
  void SetCubeMin(TSliderAxis& axis, double value);
  void Place(TSliderAxis& axis, double x);
  void MoveCube();
  void ApplyLayout();
  void TimerExpired();
  void TopOffsetEditChange(TSliderAxis& axis);
  void BottomOffsetEditChange(TSliderAxis& axis);
  void ViewerMouseDown(QMouseEvent* event);
  void ViewerMouseMove(QMouseEvent* event);
  void ViewerMouseUp();

  TSliderAxis x_, y_;
  QWidget* background_;
  TSliderCube* cube_;
  std::array<QToolButton*, 9> pad_{};
  QTimer timer_;
  QPoint anchor_;
  TUnits units_ = TUnits::Metric;
  bool enabled_ = true;
  bool changingSlider_ = false;
};
