#pragma once
// The sheet of both tessellation plans: a parameter page and a page that lists the plan's work plane as its
// steps, with a reset to no work plane.

#include <cstdint>
#include <vector>

#include "UI/PlanDialogBase.h"

class CTessellationWorkPlanePage : public CPlanBasePage {
public:
  static constexpr std::int32_t kStepList = 6716;
  static constexpr std::int32_t kSelectionButton = 6721;
  static constexpr std::int32_t kListButton = 6723;

  CTessellationWorkPlanePage(EvaPlan* evaluator, std::int32_t templateNumber);
  bool OnInitDialog() override;
  void UpdateControls(bool force) override;
  // No work plane: "[r: ]".
  void OnReset();
  void FillList();
  void UpdateButtons();

  // One column with an empty heading: the steps.
  std::vector<CString> ListColumns() const override { return {CString()}; }
  std::vector<std::vector<CString>> ListRows() override;
  // The step texts, in step order.
  const std::vector<CString>& Items() const { return items_; }
  void SelectItem(int item);
  bool IsButtonEnabled(std::int32_t controlId) const;

private:
  std::vector<CString> items_;
  int selected_ = -1;
  bool selectionButton_ = false;
  bool listButton_ = false;
};

class CTessellationDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kParameterPage = 6992;
  static constexpr std::int32_t kWorkPlanePage = 6989;
  static constexpr std::int32_t kRedoControl = 7605;

  CTessellationDlg(CEntityDatabase* database, CEntityKey plan);
  // Shows control 7605 when the plan redoes the triangulation of chosen surfaces.
  bool OnInitDialog() override;
  bool IsRedoControlVisible() const { return redoVisible_; }
  CPlanBasePage& ParameterPage() { return parameters_; }
  CTessellationWorkPlanePage& WorkPlanePage() { return workPlane_; }

private:
  CPlanBasePage parameters_;
  CTessellationWorkPlanePage workPlane_;
  bool redoVisible_ = false;
};
