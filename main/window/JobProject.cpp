/*
 * Tracks whether the job has changed by comparing bytes: MarkSaved keeps the project as it would
 * be written, and ConfirmDiscard builds it again and compares. SaveClick finds a path and hands it
 * to Save, which on success updates the file name, the label and the kept bytes together.
 */
#include "window/JobProject.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "model/ProjectFile.h"
#include "window/WindowHooks.h"

TJobProject::TJobProject(QWidget& parent, TWindowHooks& hooks, TOptions& options, TMachiningList& plans,
                         TToolOffsets& tools)
    : parent_(parent),
      hooks_(hooks),
      options_(options),
      plans_(plans),
      tools_(tools),
      label_(new QLabel(MainCaption(TMainCaption::PlanListLabel))) {}

void TJobProject::Show(const QString& project) {
  file_ = project;
  ShowPlanListFile(project);
}

// Changes the label and tooltip but not file_, so a plan list named here does not become the
// project that SaveClick proposes.
void TJobProject::ShowPlanListFile(const QString& file) {
  label_->setText(file.isEmpty() ? MainCaption(TMainCaption::PlanListLabel)
                                 : MainCaption(TMainCaption::PlanListPrefix) + QFileInfo(file).fileName());
  label_->setToolTip(file);
}

void TJobProject::MarkSaved() { saved_ = ProjectFileBytes(options_, plans_, &tools_); }

bool TJobProject::ConfirmDiscard() {
  // A job with plans that differs from the project last saved or opened.
  if (plans_.Count() == 0 || ProjectFileBytes(options_, plans_, &tools_) == saved_) return true;
  switch (hooks_.AskSaveChanges(MainMessage(TMainMessage::SaveChangesQuestion))) {
    // A cancelled file dialog or a failed write returns false here, which also stops the command
    // that would discard the job.
    case TSaveChangesAnswer::Save: return SaveClick();
    case TSaveChangesAnswer::Discard: return true;
    case TSaveChangesAnswer::Cancel: break;
  }
  return false;
}

bool TJobProject::SaveClick() {
  const QString filter = MainCaption(TMainCaption::ProjectFilter);
  const QString proposed = ProposedProjectFileName(file_, options_);
  const QString start = proposed.isEmpty() ? ProjectDialogFolder(options_) : proposed;
  const QString file = hooks_.SaveFileDialog ? hooks_.SaveFileDialog(QString(), start, filter)
                                             : QFileDialog::getSaveFileName(&parent_, QString(), start, filter);
  // An empty name means the dialog was cancelled.
  return !file.isEmpty() && Save(ProjectFileWithExtension(file));
}

bool TJobProject::Save(const QString& path) {
  options_.SetLastProjectFile(QFileInfo(path).absoluteFilePath());
  const TProjectResult written = WriteProjectFile(path, options_, plans_, &tools_);
  if (!written) {
    hooks_.MessageBox(written.error);
    return false;
  }
  // Reached after a successful write; a failed one leaves file_ and saved_ alone, so
  // ConfirmDiscard still sees the changes as unsaved.
  Show(QFileInfo(path).absoluteFilePath());
  MarkSaved();
  return true;
}
