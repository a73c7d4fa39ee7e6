/*
 * Builds a small non-modal dialog with two numeric fields above a row of two buttons. SizeEdit
 * gives both fields the same limits and format, and the constructor lays everything out; no signal
 * is connected here, so the owner works through the public members.
 */
#include "forms/ImageBilletForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "controls/SpinSliderEdit.h"

namespace {

// The field is made without a parent; the grid in the constructor adopts it, so an edit that is
// never added to a layout would leak.
TSpinSliderEdit* SizeEdit(const char* name, int tag) {
  auto* edit = new TSpinSliderEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setProperty("tag", tag);
  edit->SetNumberType(TNumberType::ntFloat);
  edit->SetFormatString(QStringLiteral("0.000"));
  edit->SetMinValueFloat(10);
  edit->SetMaxValueFloat(2000);
  edit->SetIncrement(1);
  return edit;
}

}  // namespace

TImageBilletForm::TImageBilletForm(QWidget* parent)
    : QDialog(parent),
      DefImageXValue(SizeEdit("DefImageXValue", 1)),
      DefImageYValue(SizeEdit("DefImageYValue", 2)),
      bOK(new QPushButton(QStringLiteral("&OK"))),
      bCancel(new QPushButton(QStringLiteral("C&ancel"))) {
  setObjectName(QStringLiteral("DefaultBilletWin"));
  setWindowTitle(QStringLiteral("Default Image relief Billet "));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setModal(false);
  QPalette silver = palette();
  silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  setPalette(silver);
  setAutoFillBackground(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("X")), 0, 0);
  grid->addWidget(DefImageXValue, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Y")), 1, 0);
  grid->addWidget(DefImageYValue, 1, 1);
  grid->addWidget(bOK, 2, 0);
  grid->addWidget(bCancel, 2, 1);
}
