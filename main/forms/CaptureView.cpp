/*
 * Shows a picture in a scrolling label and writes it to disk on request. SetPicture keeps the
 * image itself beside the pixmap made for the label, and SaveClick saves that image. The file name
 * comes through the replaceable ChooseSaveFile function.
 */
#include "forms/CaptureView.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TBMPOutputForm::TBMPOutputForm(QWidget* parent) : QDialog(parent), image_(new QLabel) {
  setWindowTitle(QStringLiteral("BMPOutputForm"));
  image_->setAlignment(Qt::AlignCenter);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(image_);
  scroll->setAlignment(Qt::AlignCenter);
  auto* save = new QPushButton(QStringLiteral("Save . . ."), this);
  auto* exit = new QPushButton(QStringLiteral("Exit"), this);
  connect(save, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(exit, &QPushButton::clicked, this, &QDialog::close);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(exit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll, 1);
  layout->addLayout(buttons);
  // The lambda uses `this` as dialog parent, so it must not be called after the form is gone.
  ChooseSaveFile = [this] {
    QFileDialog dialog(this, QStringLiteral("Save screen capture as . . ."));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilters({QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Pictures (*.png *.jpg *.jpeg)")});
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
  };
}

void TBMPOutputForm::SetPicture(const QImage& picture) {
  picture_ = picture;
  image_->setPixmap(QPixmap::fromImage(picture));
  // The scroll area does not resize its widget, so the label must take the picture's size itself;
  // otherwise a larger picture would be cut off instead of scrolled.
  image_->adjustSize();
}

bool TBMPOutputForm::SaveClick() {
  const QString file = ChooseSaveFile();
  if (file.isEmpty()) return false;
  const QString suffix = QFileInfo(file).suffix().toLower();
  // A null format lets QImage choose by the extension, so "shot.png" is written as PNG. With no
  // extension there is nothing to choose by, and "BMP" is named.
  const bool saved = picture_.save(file, suffix.isEmpty() ? "BMP" : nullptr);
  if (!saved) QMessageBox::warning(this, windowTitle(), QStringLiteral("Cannot save the picture to ") + file);
  return saved;
}
