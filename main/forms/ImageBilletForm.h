#pragma once
// "Default Image relief Billet ": the X and Y size of the billet a newly loaded picture starts with, 10 to
// 2000 mm each. It stays on top and does not block the main window; "&OK" and "C&ancel" are the owner's to bind.

#include <QDialog>

class QPushButton;
class TSpinSliderEdit;

class TImageBilletForm : public QDialog {
  Q_OBJECT
public:
  explicit TImageBilletForm(QWidget* parent = nullptr);

  TSpinSliderEdit* DefImageXValue;  // tag 1
  TSpinSliderEdit* DefImageYValue;  // tag 2
  QPushButton* bOK;
  QPushButton* bCancel;
};
