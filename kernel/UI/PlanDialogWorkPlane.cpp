/*
 * Gives transform plans a one-page sheet, and plans whose parameter is a path a file dialog in
 * place of the sheet. The chosen path goes through SetParameterText, like other parameter text.
 */
#include "UI/PlanDialogWorkPlane.h"

#include "Macro/MacroEnvironment.h"
#include "UI/FileTypes.h"

CWorkPlaneDlg::CWorkPlaneDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kWorkPlanePage}, {});
}

CPlanFileDlg::CPlanFileDlg(CEntityDatabase* database, CEntityKey plan, int fileType, bool open,
                           ParameterId fileParameter)
    : CPlanBaseDlg(database, plan), fileTypes_{fileType}, open_(open), fileParameter_(fileParameter) {
  const CFileTypeGroup* group = FindFileTypeGroup(fileType);
  // Zero stands for an unknown or empty group. Types added later by AddFileType don't change this
  // choice.
  selectedFormat_ = group && group->count > 0 ? group->filters[0].formatCode : 0;
}

int CPlanFileDlg::DoModal() {
  CZELFileDialog dialog(open_, Evaluator().GetStringParameter(fileParameter_));
  for (int type : fileTypes_) dialog.AddFileType(type);
  dialog.SetSelectedFormat(selectedFormat_);
  if (dialog.DoModal(true)) {
    SetParameterText(fileParameter_, QuoteMacroString(dialog.GetPathName()));
    return kIdOK;
  }
  return dialog.WasShown() ? kIdCancel : kIdOK;
}

CVRMLWriterDlg::CVRMLWriterDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanFileDlg(database, plan, kFileKind, false, ParameterId::FileName) {}

CDatabaseArchiverDlg::CDatabaseArchiverDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanFileDlg(database, plan, 0, false, ParameterId::FileName) {}

CDatabaseLoaderDlg::CDatabaseLoaderDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanFileDlg(database, plan, 1, true, ParameterId::FileName) {
  // The base constructor has already entered type 1, so the list becomes 1, 9, 10, 11 and
  // FileKind() stays 1.
  for (int type : {9, 10, 11}) AddFileType(type);
}
