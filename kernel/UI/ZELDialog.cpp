/*
 * Runs OK in order: validate, notify, then end the dialog.
 */
#include "UI/ZELDialog.h"

bool CZELDialog::OnOK() {
  if (!UpdateData(true)) return false;
  OnDataAccepted();
  EndDialog(kIdOK);
  return true;
}
