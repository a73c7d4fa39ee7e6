// The main window's pictures: a picture file adjusted in the image dialog becomes the part as a flat plane,
// then, when the relief page is left, a relief mesh whose depth follows the grey levels.
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "controls/SpinSliderEdit.h"
#include "forms/ImageAdjust.h"
#include "geometry/ModelImport.h"
#include "window/MainWindow.h"
#include "window/LoadPage.h"

QWidget* TMLRK3DProForm::BuildSetupBmpPage(QWidget* widget, QVBoxLayout* layout) {
  bmpDepthEdit_ = new TSpinSliderEdit;
  bmpDepthEdit_->setObjectName(QStringLiteral("BMPDepthValue"));
  bmpDepthEdit_->SetNumberType(TNumberType::ntFloat);
  bmpDepthEdit_->SetFormatString(QStringLiteral("0.000"));
  bmpDepthEdit_->SetIncrement(0.1);
  bmpDepthEdit_->SetMinValueFloat(0.001);
  bmpDepthEdit_->SetMaxValueFloat(500);
  bmpDepthEdit_->SetValueFloat(1.5);
  layout->addWidget(new QLabel(MainCaption(TMainCaption::DepthLabel)));
  layout->addWidget(bmpDepthEdit_);
  return widget;
}

void TMLRK3DProForm::OpenBMPButtClick() {
  const QString file = ChooseFile(MainCaption(TMainCaption::PictureTitle), options_.LastBMPDir(),
                                  MainCaption(TMainCaption::PictureFilter));
  if (file.isEmpty()) return;
  options_.LastFileWasTorvex = false;
  SetTorvexMode(false);
  OpenImageFile(file);
}

bool TMLRK3DProForm::OpenImageFile(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    ShowMessage(MainMessage(TMainMessage::ModelFileMissing));
    return false;
  }
  ResetModelState();
  BitmapMode = true;
  ModelLoaded = false;
  loadPage_->InvertButton()->hide();
  title_->setText(MainCaption(TMainCaption::FilePrefix) + path);
  title_->setToolTip(path);
  options_.SetLastBMPUsed(path);
  options_.LastFileWasBMP = true;
  options_.LastFileWasTorvex = false;
  loadedModel_ = TFreeForm{};
  displayModel_ = TFreeForm{};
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
  const int result = ImageDialogHook ? ImageDialogHook(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return false;
  for (int i = 0; i < 5; ++i) *stored[i] = bars[i]->value();
  options_.BMPInvert = dialog.Invert()->isChecked();
  if (dialog.Result().isNull()) return false;
  picture_ = TGreyPicture::FromImage(dialog.Result());
  bitmapJustLoaded_ = true;
  ShowPicturePlane(placement_, picture_.Width, picture_.Height);
  WriteSizeEdits(picture_.Width, picture_.Height, placement_.CutModelSizeZ);
  ModelLoaded = true;
  ShowModelsInScene();
  scene_->ResetView();
  if (ActivePage() == TWizardPage::LoadModel) EnableNext(true);
  return true;
}

void TMLRK3DProForm::BuildRelief() {
  placement_.ReliefDepth = bmpDepthEdit_->ValueFloat();
  // The depth entered is the project's, as the relief is built with it.
  if (!modelChanging_) options_.BitmapDepth = static_cast<float>(placement_.ReliefDepth);
  CreateRelief(picture_, placement_, displayModel_);
  // The relief takes the picture plane's place in the view.
  scene_->SetObjectVisible(TSceneObject::DisplayModel, true);
  scene_->SetObjectVisible(TSceneObject::BMPModel, false);
  computation_->TempModelDirty = true;
  RedrawBillet();
  ShowModelsInScene();
}
