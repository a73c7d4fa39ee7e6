// The main window's help: the user guide beside the program, opened in the help window.
#include "window/MainWindow.h"

#include "base/MainMessages.h"
#include "base/NetUtils.h"
#include "forms/HelpViewer.h"

QString TMLRK3DProForm::UserGuideFile() const {
  return netUtil_.Get_app_path() + QStringLiteral("docs/user-guide.md");
}

bool TMLRK3DProForm::ShowHelp(int helpContext) {
  if (!helpViewer_) helpViewer_ = std::make_unique<THelpViewer>();
  const QString guide = UserGuideFile();
  if (helpViewer_->GuideFile() != guide && !helpViewer_->Load(guide)) {
    ShowMessage(MainMessage(TMainMessage::HelpGuideMissing).arg(guide));
    return false;
  }
  helpViewer_->show();
  helpViewer_->raise();
  helpViewer_->ShowTopic(HelpTopic(helpContext));
  return true;
}
