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

bool TMLRK3DProForm::OpenProjectFile(const QString& path) { return opener_->Open(path); }

void TMLRK3DProForm::ShowMenuOptions() { menus_->ShowOptions(!Simulator().ExistingExecutable().isEmpty()); }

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
