#include "controls/LengthSpinBox.h"

#include <QLineEdit>

#include <cmath>
#include <optional>

namespace {

// The number a user typed: a point or a comma as decimal separator, nothing else but digits and a sign.
std::optional<double> ParseTyped(const QString& text) {
  QString plain = text.trimmed();
  plain.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = plain.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

TLengthSpinBox::TLengthSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
  // Enough places that an inch entry keeps its value in millimetres.
  setDecimals(6);
  setSingleStep(1.0);
}

void TLengthSpinBox::SetInchMode(bool inch) {
  inchMode_ = inch;
  setSingleStep(inch ? kInchStep : 1.0);
  // Shows the held value in the new units without reporting a change.
  const QSignalBlocker quiet(this);
  const double held = value();
  lineEdit()->setText(textFromValue(held));
}

QString TLengthSpinBox::textFromValue(double millimetres) const {
  return QString::number(inchMode_ ? millimetres / kMillimetresPerInch : millimetres, 'f', inchMode_ ? 4 : 3);
}

double TLengthSpinBox::valueFromText(const QString& text) const {
  const std::optional<double> typed = ParseTyped(text);
  if (!typed) return value();
  return inchMode_ ? *typed * kMillimetresPerInch : *typed;
}

QValidator::State TLengthSpinBox::validate(QString& text, int&) const {
  const QString plain = text.trimmed();
  if (plain.isEmpty() || plain == QLatin1String("-") || plain == QLatin1String(".") || plain == QLatin1String(","))
    return QValidator::Intermediate;
  const std::optional<double> typed = ParseTyped(plain);
  if (!typed) return QValidator::Invalid;
  const double millimetres = inchMode_ ? *typed * kMillimetresPerInch : *typed;
  return millimetres >= minimum() && millimetres <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}
