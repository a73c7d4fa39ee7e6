#pragma once
// The screen-capture viewer: shows a captured picture and saves it to a picture file of the user's choice.

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>

class QLabel;

class TBMPOutputForm : public QDialog {
  Q_OBJECT
public:
  explicit TBMPOutputForm(QWidget* parent = nullptr);

  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  // Asks for the file to save to ("" when cancelled); a test may answer instead of the dialog.
  std::function<QString()> ChooseSaveFile;
  // Saves the picture to the chosen file in the format its extension names (a bitmap without one); false when
  // the user cancelled or the file could not be written.
  bool SaveClick();
  QLabel* Image1() const { return image_; }

private:
  QImage picture_;
  QLabel* image_;
};
