/*
 * Shows a plan's work plane as a list of step texts and offers a reset, beside a plain parameter
 * page. FillList rebuilds the texts from the evaluator and drops the selection; UpdateButtons then
 * derives both button states from the selection and the item count, so it has to run after them.
 * The dialog itself decides once, at its start, whether the redo control shows.
 */
#include "UI/TessellationDialog.h"

#include "Database/Lists.h"
#include "Runtime/Ids.h"
#include "Tessellation/Entities/WorkPlane.h"

CTessellationWorkPlanePage::CTessellationWorkPlanePage(EvaPlan* evaluator, std::int32_t templateNumber)
    : CPlanBasePage(evaluator, templateNumber, 0) {}

bool CTessellationWorkPlanePage::OnInitDialog() {
  CPlanBasePage::OnInitDialog();
  FillList();
  UpdateButtons();
  return true;
}

void CTessellationWorkPlanePage::UpdateControls(bool force) {
  CPlanBasePage::UpdateControls(force);
  FillList();
}

void CTessellationWorkPlanePage::FillList() {
  items_.clear();
  selected_ = -1;
  RealList values;
  // The cached list is preferred, and the evaluator is asked for the parameter only when there is
  // none. If both fail, the list stays empty with nothing selected.
  if (!Evaluator()->FindCachedList(ParameterId::Workplane, values) &&
      !Evaluator()->GetListParameter(ParameterId::Workplane, values))
    return;
  CWorkPlaneTransform transform;
  transform.SetFromRealList(values);
  for (const CWorkPlaneStep& step : transform.steps) items_.push_back(CWorkPlaneTransform::DescribeStep(step));
}

std::vector<std::vector<CString>> CTessellationWorkPlanePage::ListRows() {
  std::vector<std::vector<CString>> rows;
  for (const CString& item : items_) rows.push_back({item});
  return rows;
}

void CTessellationWorkPlanePage::UpdateButtons() {
  selectionButton_ = selected_ >= 0;
  listButton_ = !items_.empty();
}

void CTessellationWorkPlanePage::SelectItem(int item) {
  // An index outside the list clears the selection: with three items, 3 and -1 both give -1.
  selected_ = item >= 0 && static_cast<std::size_t>(item) < items_.size() ? item : -1;
  UpdateButtons();
}

bool CTessellationWorkPlanePage::IsButtonEnabled(std::int32_t controlId) const {
  return controlId == kSelectionButton ? selectionButton_ : controlId == kListButton && listButton_;
}

void CTessellationWorkPlanePage::OnReset() {
  // The parameter is written before FillList, which reads the steps back from the evaluator.
  if (Sheet()) Sheet()->SetParameterText(ParameterId::Workplane, u"[r: ]");
  FillList();
  UpdateButtons();
}

CTessellationDlg::CTessellationDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanBaseDlg(database, plan), parameters_(&Evaluator(), kParameterPage, 0), workPlane_(&Evaluator(), kWorkPlanePage) {
  AddPage(&parameters_);
  AddPage(&workPlane_);
}

bool CTessellationDlg::OnInitDialog() {
  bool redo = false;
  CEntityKey surfaces;
  IntList indices;
  // The tests stop at the first failure, so redo alone is not enough: a null surface key or an
  // empty index list keeps the control hidden.
  redoVisible_ = Evaluator().GetParameter(ParameterId::RedoTriangulation, redo) && redo &&
                 Evaluator().GetParameter(ParameterId::Surfaces, surfaces) && !surfaces.IsNull() &&
                 Evaluator().GetListParameter(ParameterId::SurfaceIndices, indices) && indices.GetCount() > 0;
  return true;
}
