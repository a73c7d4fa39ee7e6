#pragma once
// The inspection plans' dialogs without a window: the vectors sheet with its probe list, the CNC-file sheet
// with the list of the points the table will hold, and the results sheet with its class colour page.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "UI/PlanDialogBase.h"

class CInspectionVectorsDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kTemplateNumber = 7271;
  // The probe names in file order; none, after the load message is logged again, when the probe file failed.
  CInspectionVectorsDlg(CEntityDatabase* database, CEntityKey plan);
  const std::vector<CString>& ProbeNames() const { return probeNames_; }
  // The entry equal to the plan's probe name, -1 when none is.
  int SelectedProbe() const { return selected_; }

private:
  std::vector<CString> probeNames_;
  int selected_ = -1;
};

class CInspectionCNCFileDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kTemplateNumber = 7272;
  static constexpr int kColumns = 9;
  using Row = std::array<CString, kColumns>;
  // Lists every vector of the input plan and puts the counts of rows written and left out into the plan's
  // valid and invalid point counts.
  CInspectionCNCFileDlg(CEntityDatabase* database, CEntityKey plan);
  CEntityKey VectorsPlan() const { return vectorsPlan_; }
  // "Name", "MP", the start and end coordinates, "Task".
  static std::array<CString, kColumns> ColumnHeaders();
  // "MP"; "****" (not accessible), "XXXX" (excluded) or the point name; S; E; the task label.
  const std::vector<Row>& Rows() const { return rows_; }
  int ValidPoints() const { return valid_; }
  int InvalidPoints() const { return invalid_; }

private:
  CEntityKey vectorsPlan_;
  std::vector<Row> rows_;
  int valid_ = 0;
  int invalid_ = 0;
};

class CInspectionResultsColorPage : public CPlanBasePage {
public:
  static constexpr std::int32_t kTemplateNumber = 7562;
  // Over-size in tolerance, over-size out of tolerance, under-size in tolerance, under-size out of tolerance.
  static constexpr std::int32_t kButtons[4] = {7575, 7576, 7577, 7578};
  // Each button shows its class's colour: red in the low byte, then green, then blue.
  explicit CInspectionResultsColorPage(EvaPlan* evaluator);
  std::uint32_t ButtonColour(int i) const { return buttons_[static_cast<std::size_t>(i)]; }
  void SetButtonColour(int i, std::uint32_t rgb) { buttons_[static_cast<std::size_t>(i)] = rgb; }
  // Class i's red, green and blue into parameters 7563 + 3i, 7564 + 3i and 7565 + 3i.
  void OnApply();

private:
  std::array<std::uint32_t, 4> buttons_{};
};

class CInspectionResultsDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kTemplateNumber = 7273;
  CInspectionResultsDlg(CEntityDatabase* database, CEntityKey plan);
  CInspectionResultsColorPage& ColorPage() { return *colours_; }

private:
  std::unique_ptr<CPlanBasePage> general_;
  std::unique_ptr<CInspectionResultsColorPage> colours_;
};

void RegisterInspectionPlanDialogs();
