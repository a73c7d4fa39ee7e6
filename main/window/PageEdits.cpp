/*
 * Creates the pages' number edits and buttons with their object names set.
 */
#include "window/PageEdits.h"

#include <QPushButton>

TSpinSliderEdit* NumberEdit(const char* name, TNumberType type, double minimum, double maximum, double increment) {
  auto* edit = new TSpinSliderEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetNumberType(type);
  edit->SetIncrement(increment);
  // Integer edits drop the fraction of their limits: a minimum of 0.5 would become 0.
  if (type == TNumberType::ntInteger) {
    edit->SetMinValue(static_cast<int>(minimum));
    edit->SetMaxValue(static_cast<int>(maximum));
  } else {
    edit->SetMinValueFloat(minimum);
    edit->SetMaxValueFloat(maximum);
    edit->SetFormatString(QStringLiteral("0.000"));
  }
  // The edit has no parent yet; it gets one when the caller's layout takes it in.
  return edit;
}

QPushButton* PageButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}
