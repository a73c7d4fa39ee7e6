#pragma once
// The edits and buttons the wizard's pages are made of.

#include "controls/SpinSliderEdit.h"

class QPushButton;
class QString;
class QWidget;

// A named number edit: integers as they are, lengths with three decimals.
TSpinSliderEdit* NumberEdit(const char* name, TNumberType type, double minimum, double maximum, double increment);
QPushButton* PageButton(const QString& caption, const char* name, QWidget* parent = nullptr);
