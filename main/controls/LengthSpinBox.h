#pragma once
// A spin box for a length: it always holds millimetres; in inch mode it shows and reads inches (4 decimals, steps
// of 1/16 inch), in metric mode millimetres (3 decimals, steps of 1 mm). Typed text may use a point or a comma.

#include <QDoubleSpinBox>

#include "base/GeneralUtils.h"

class TLengthSpinBox : public QDoubleSpinBox {
  Q_OBJECT
public:
  static constexpr double kMillimetresPerInch = 25.4;
  static constexpr double kInchStep = 1.5875;  // 1/16 inch

  explicit TLengthSpinBox(QWidget* parent = nullptr);

  bool InchMode() const { return inchMode_; }
  void SetInchMode(bool inch);
  void SetUnits(TUnits units) { SetInchMode(units == TUnits::Inch); }

  QString textFromValue(double millimetres) const override;
  double valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& position) const override;

private:
  bool inchMode_ = false;
};
