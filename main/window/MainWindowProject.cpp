// The main window's projects, its batch output, restarting the wizard and the Help menu's tutorials.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>

#include "base/GeneralUtils.h"
#include "base/MainMessages.h"
#include "compute/BatchRun.h"
#include "controls/LengthSpinBox.h"
#include "controls/SpinSliderEdit.h"
#include "controls/TutorialMenu.h"
#include "forms/ImageBilletForm.h"
#include "model/ModelFile.h"
#include "model/ProjectFile.h"
#include "window/BoundaryPage.h"
#include "window/CarCentrePage.h"
#include "window/CncPage.h"
#include "window/CutPlanePage.h"
#include "window/MainWindow.h"
#include "window/ModelSizePage.h"
#include "window/OrientatePage.h"
#include "window/ReliefPage.h"

namespace {

const QString kOpenProjectFilter = MainCaption(TMainCaption::ProjectOpenFilter);

}  // namespace

void TMLRK3DProForm::OpenProjectClick() {
  const QString file = dialogs_->ChooseFile(QString(), ProjectDialogFolder(options_), kOpenProjectFilter);
  if (!file.isEmpty()) OpenProjectFile(file);
}

bool TMLRK3DProForm::OpenProjectFile(const QString& path) {
  // The user's own settings, should the project be a car job.
  const TCarModeSettings before = carModeSettings_ ? *carModeSettings_ : TCarModeSettings::Take(options_);
  // Opening fails as a whole: the job shown keeps its settings when the project's model cannot be opened.
  const TOptionValues shown = options_;
  const auto refuse = [&](const QString& reason) {
    static_cast<TOptionValues&>(options_) = shown;
    if (!reason.isEmpty()) ShowMessage(reason);
    return false;
  };
  TMachiningList scratch;
  QStringList unreadLines;
  const TProjectResult read = ReadProjectFile(path, options_, scratch, &unreadLines);
  if (!read) return refuse(read.error);
  const QString model = options_.LastFileWasBMP ? options_.LastBMPUsed() : options_.LastFileUsed();
  if (const QString problem = ModelFileProblem(model); !problem.isEmpty()) return refuse(problem);
  // The project brings its own settings; a car project keeps those it fixes from the settings before it.
  carModeSettings_.reset();
  torvexMode_ = false;
  if (options_.LastFileWasTorvex) carModeSettings_ = before;
  const float angles[3] = {options_.LastPitchAngle, options_.LastTurnAngle, options_.LastRollAngle};
  const bool changing = model_.ModelChanging;
  model_.ModelChanging = true;
  openingProject_ = true;
  // The project's billet first: opening the model redraws the billet, which would write the old one back.
  SetBilletSize(options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ, true);
  torvexMode_ = options_.LastFileWasTorvex;
  const bool opened = options_.LastFileWasBMP ? OpenImageFile(options_.LastBMPUsed()) : OpenModelFile(options_.LastFileUsed());
  if (!opened) {
    // The model before is gone with the load that failed: the window holds no job, and names no project.
    model_.ModelChanging = changing;
    openingProject_ = false;
    carModeSettings_.reset();
    torvexMode_ = false;
    project_->Show({});
    return refuse({});
  }
  // The job's own tools, once its model is open: the tool file takes them too, so that the editor and the
  // simulator see the same table; a project that fails leaves the user's table as it was.
  if (ReadProjectTools(path, tools_) && CanWriteToFile(tools_.CurrentFile()))
    tools_.SaveTo(tools_.CurrentFile(), QStringLiteral("TOOLS"));
  // Opening the model turned it back to 0: the project's orientation comes back, as the batch run turns it.
  if (!options_.LastFileWasBMP && modelLoaded_)
    for (int a = 0; a < 3; ++a)
      RotationEdit(a)->SetValue(static_cast<int>(angles[a]));
  ScaleEdit()->SetValueFloat(options_.Scale);
  CarCentreEdit()->setValue(options_.CarCentre);
  model_.ModelChanging = changing;
  openingProject_ = false;
  project_->Show(QFileInfo(path).absoluteFilePath());
  // A car writes through the car's post; any other job needs the post it was saved with.
  const bool postMissing = !options_.LastFileWasTorvex && !post_->PostNamesList.isEmpty() &&
                           OptionsPostMissing(options_, post_->PostNamesList);
  const QString post = options_.LastPostName.isEmpty() ? QString::number(options_.LastPostIndex)
                                                       : QStringLiteral("\"%1\"").arg(options_.LastPostName);
  // A project saved before posts were kept by name keeps its post by number: that post is the job's choice, as
  // the batch run takes it, and the first-run question is not asked again. One that names no post (the bundled
  // example) has no control chosen: its first program asks.
  if (!postMissing && !options_.LastFileWasTorvex && options_.LastPostName.isEmpty() && !post_->PostNamesList.isEmpty() &&
      ProjectKeepsPostByNumber(path))
    options_.LastPostName = post_->PostNamesList.value(OptionsPostIndex(options_, post_->PostNamesList));
  ApplyOptionsToControls();
  if (!unreadLines.isEmpty()) ShowMessage(unreadLines.join(u'\r'));
  if (postMissing) {
    QString message = MainMessage(TMainMessage::ProjectPostMissing).arg(post, netUtil_.Get_app_path(), post_->CommonPostsFolder());
    for (const QString& unread : post_->UnreadPosts) message += QStringLiteral("\r") + unread;
    ShowMessage(message);
  }
  if (!options_.LastFileWasBMP) {
    wizard_->Page<TCutPlanePageController>().ApplyProjectCutPlane();
    model_.CutPlaneChosen = true;
  } else {
    model_.PictureSetUp = true;
  }
  // Opening the model cleared the plan list; the project's plans come back, to be computed again.
  ReadProjectPlans(path, plans_);
  plans_.SetCurrentIndex(1);
  RefreshPlans();
  project_->MarkSaved();
  return true;
}

void TMLRK3DProForm::ApplyOptionsToControls() {
  model_.UpdateCutPlaneType = false;
  const bool changing = model_.ModelChanging;
  model_.ModelChanging = true;
  ApplyUnits();
  ReliefDepthEdit()->SetValueFloat(options_.BitmapDepth);
  // The job's machining border (a new model starts without one).
  const double border[2] = {options_.XBorderSize, options_.YBorderSize};
  for (int a = 0; a < 2; ++a) BorderEdit(a)->SetValueFloat(border[a]);
  SetBilletSize(options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ, true);
  if (options_.CutPlaneType == TCutPlaneType::cpValue) {
    CutPlaneEdit()->SetMinValueFloat(options_.CutPlaneHeight);
    CutPlaneEdit()->SetValueFloat(options_.CutPlaneHeight);
    model_.UpdateCutPlaneType = true;
  }
  SelectOptionsPost();
  menus_->ShowOptions(!Simulator().ExistingExecutable().isEmpty());
  const double datum[3] = {options_.DatumPosX, options_.DatumPosY, options_.DatumPosZ};
  for (int a = 0; a < 3; ++a) DatumEdit(a)->setValue(datum[a]);
  // A stored datum outside the billet's range is used as the edit clamps it, and kept so.
  options_.DatumPosX = DatumEdit(0)->value();
  options_.DatumPosY = DatumEdit(1)->value();
  options_.DatumPosZ = DatumEdit(2)->value();
  defaultBilletWin_->DefImageXValue->SetValueFloat(options_.DefaultImageX);
  defaultBilletWin_->DefImageYValue->SetValueFloat(options_.DefaultImageY);
  CarCentreEdit()->setMaximum(100);
  CarCentreEdit()->setValue(options_.CarCentre);
  model_.ModelChanging = changing;
  model_.UpdateCutPlaneType = true;
}

void TMLRK3DProForm::AutoRunClick() {
  if (options_.LastProjectFile().isEmpty()) {
    ShowMessage(MainMessage(TMainMessage::ProjectNotFound).arg(QString()));
    return;
  }
  commands_->ReCalcAll();
  if (options_.NativeOutput) {
    SaveNativeProgram(BatchProgramFileName(options_.LastProjectFile()));
    return;
  }
  post_->SetPostFileIndex(PostCombo()->currentIndex());
  SavePostedProgram(BatchPostedFileName(options_.LastProjectFile(), post_->FileExtension()));
}

void TMLRK3DProForm::RestartClick() {
  if (!project_->ConfirmDiscard()) return;
  GotoWizardStep(0);
  wizard_->Stack()->show();
  wizard_->NextButton()->show();
}

void TMLRK3DProForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  menus_->BuildTutorials(netUtil_.Get_app_path());
}
