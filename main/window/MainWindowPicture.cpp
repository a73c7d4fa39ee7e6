// The main window's pictures: a picture file adjusted in the image dialog becomes the part as a flat plane,
// until the relief page builds the relief mesh whose depth follows the grey levels.
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "base/MainMessages.h"
#include "forms/ImageAdjust.h"
#include "geometry/ModelImport.h"
#include "model/ModelFile.h"
#include "window/MainWindow.h"
#include "window/LoadPage.h"

void TMLRK3DProForm::OpenBMPButtClick() {
  const QString file = dialogs_->ChooseFile(MainCaption(TMainCaption::PictureTitle), options_.LastBMPDir(),
                                            MainCaption(TMainCaption::PictureFilter));
  if (file.isEmpty()) return;
  options_.LastFileWasTorvex = false;
  SetTorvexMode(false);
  OpenImageFile(file);
}

bool TMLRK3DProForm::OpenImageFile(const QString& path) {
  // A folder, a FIFO or a device is refused with what it is, and nothing is opened.
  if (const QString problem = ModelFileProblem(path); !problem.isEmpty()) {
    ShowMessage(problem);
    return false;
  }
  ResetModelState();
  bitmapMode_ = true;
  modelLoaded_ = false;
  wizard_->Page<TLoadPageController>().InvertButton()->hide();
  title_->setText(MainCaption(TMainCaption::FilePrefix) + path);
  title_->setToolTip(path);
  options_.SetLastBMPUsed(path);
  options_.LastFileWasBMP = true;
  options_.LastFileWasTorvex = false;
  model_.LoadedModel = TFreeForm{};
  model_.DisplayModel = TFreeForm{};
  TImageResizer dialog(this);
  try {
    dialog.SetImageFile(path);
  } catch (const EPictureError& error) {
    ShowMessage(error.Message());
    return false;
  }
  // The adjustments of the last picture are where the user left them.
  QSlider* const bars[5] = {dialog.Quality(), dialog.Gamma(), dialog.Brightness(), dialog.Contrast(),
                            dialog.Resampler()};
  int* const stored[5] = {&options_.BMPTrack, &options_.BMPGamma, &options_.BMPBrightness, &options_.BMPContrast,
                          &options_.BMPSmooth};
  for (int i = 0; i < 5; ++i) bars[i]->setValue(*stored[i]);
  if (dialog.Invert()->isChecked() != options_.BMPInvert) dialog.Invert()->click();
  // A project holds its picture's adjustments: it opens as it was saved, without the dialog.
  const bool opening = opener_->Opening();
  if (opening) dialog.UpdatePreview();
  const int result = opening                  ? int(QDialog::Accepted)
                     : hooks_.ImageDialogHook ? hooks_.ImageDialogHook(dialog)
                                              : dialog.exec();
  if (result != QDialog::Accepted) return false;
  for (int i = 0; i < 5; ++i) *stored[i] = bars[i]->value();
  options_.BMPInvert = dialog.Invert()->isChecked();
  if (dialog.Result().isNull()) return false;
  model_.Picture = TGreyPicture::FromImage(dialog.Result());
  model_.BitmapJustLoaded = true;
  ShowPicturePlane(model_.Placement, model_.Picture.Width, model_.Picture.Height);
  WriteSizeEdits(model_.Picture.Width, model_.Picture.Height, model_.Placement.CutModelSizeZ);
  modelLoaded_ = true;
  ShowModelsInScene();
  scene_->ResetView();
  if (ActivePage() == TWizardPage::LoadModel) wizard_->EnableNext(true);
  return true;
}
