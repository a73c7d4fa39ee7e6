#pragma once
// The commands of the plan list: add, view, edit, delete, move up and down, enable and disable, recalculate
// one or all, clear, load and save, and the three ways of setting a plan's bounds. The window supplies the
// dialogs, the billet geometry and the display through TPlanCommandHost; the commands own the rules.

#include <QString>

#include <optional>
#include <vector>

#include "compute/PlanComputation.h"
#include "model/MachiningStrategy.h"
#include "model/PlanBounds.h"

enum class TParamEditResult { Cancel, OK, Custom };

// What the parameter dialog is opened on.
struct TParamEditRequest {
  QString Caption;
  bool ViewOnly = false;
  TMachiningType Type = kNewPlanType;
  TMachiningParams Params;
  // The plan's number in the list, or the one a new plan will have: the dialog's refusals name it.
  int PlanNumber = 1;
  // An existing plan machines at the step-over millimetres it holds, not at those its percent gives.
  bool ExistingPlan = false;
};

// The dialog's answer and the parameters as it leaves them.
struct TParamEdit {
  TParamEditResult Result = TParamEditResult::Cancel;
  TMachiningParams Params;
};

class TPlanCommandHost {
public:
  virtual ~TPlanCommandHost() = default;
  // The plan-type chooser; nothing when it was closed without a choice.
  virtual std::optional<TMachiningType> ChoosePlanType() = 0;
  // The parameter dialog.
  virtual TParamEdit EditParams(const TParamEditRequest& request) = 0;
  virtual void ShowMessage(const QString& text) = 0;
  // Rebuild the plan rows and the toolpath display.
  virtual void PlansChanged() = 0;
  // The billet and model rules; false when there is nothing to take them from.
  virtual bool BilletBounds(TPlanBox& box) = 0;
  virtual bool ModelBounds(TPlanBox& box) = 0;
  // Billet X, Y, cut-model Z size and model Z position for a Base Raster plan.
  virtual TPlanBox BaseRasterBox() = 0;
  virtual bool ImageReliefMode() const = 0;
  virtual int CurrentTool() const = 0;
  virtual void SelectTool(int tool) = 0;
  // The custom-bounds window, opened on `box`; the window answers through CustomBoundsOK / CustomBoundsCancel.
  virtual void ShowCustomBounds(const TPlanBox& box) = 0;
  virtual void HideCustomBounds() = 0;
  virtual void SetPlanControlsEnabled(bool enabled) = 0;
};

inline const QString& kNoPlanToRecalculate = MainMessage(TMainMessage::NoPlanToRecalculate);

class TPlanCommands {
public:
  TPlanCommands(TMachiningList& list, TPlanComputation& computation, TPlanCommandHost& host);

  // The working parameters: new plans are made from them, and the dialog edits them.
  const TMachiningParams& WorkingParams() const { return params_; }
  void SetWorkingParams(const TMachiningParams& params) { params_ = params; }
  // The user's defaults kept in the main INI, as TMachiningParams reads and writes them.
  void LoadDefaults(const IniFile& mainIni) { params_.LoadDefaults(mainIni); }
  void SaveDefaults(IniFile& mainIni) const { params_.SaveDefaults(mainIni); }
  // The boundary rule new plans take.
  void SetBoundaryStyle(TBoundaryStyle style) { params_.BoundaryStyle = style; }
  // A new or edited plan waits for the custom-bounds window's answer.
  bool AwaitingCustomBounds() const { return waitForBounds_; }

  void AddPlan();
  void ViewPlan();
  // The current plan's parameters in the dialog; OK (or the custom bounds it asks for) computes the plan again.
  void EditPlan();
  void DeletePlan();
  // Recalculates the current plan; true when it computed.
  bool ReCalcPlan();
  void ReCalcAll();
  void ClearPlans();
  void PlanUp();
  void PlanDown();
  void MarkAllPlansForRecalc();
  // The plans (numbers from 1) computed from another tool, box, model placement, billet or parameters than the
  // job now gives them; plans already marked for recalculation are not among them.
  std::vector<int> StalePlans();
  // Marks those plans for recalculation.
  void MarkStalePlans();
  // "Machining plan n (description)" for each of `plans`, one a line.
  QString PlanNames(const std::vector<int>& plans) const;
  // A row's check button: a disabled plan is enabled, an enabled one disabled, one marked for recalculation is
  // recomputed.
  void CheckButtonClicked(int index);
  void PlanButtonClicked(int index);
  // Loads a plan list and computes every plan; `loadBoundary` keeps the bounds stored in the file.
  void LoadPlanList(const QString& fileName, bool loadBoundary);
  FileWriteResult SavePlans(const QString& fileName) { return list_.SaveTo(fileName); }

  void BilletBoundsMenu() { RuleBoundsMenu(TBoundaryStyle::bsBillet); }
  void ModelBoundsMenu() { RuleBoundsMenu(TBoundaryStyle::bsModel); }
  void CustomBoundsMenu();
  void CustomBoundsOK(const TPlanBox& box);
  void CustomBoundsCancel();

  // The working parameters' tool := the table's current tool; bounds by the rule of their style (custom stay).
  void ResetLocalBounds();
  // A plan's bounds by the rule of its style; false for custom bounds or when the rule has nothing to work on.
  bool BoundsByRule(TBoundaryStyle style, TPlanBox& box);
  // The box `plan` is computed on: by the rule of its style, a base raster plan's by its own.
  bool PlanBoxByRule(const TMachiningData& plan, TPlanBox& box);

private:
  void CreatePlan(TMachiningType type);
  // The dialog on the working parameters, which take what it leaves unless it was cancelled.
  TParamEditResult EditWorkingParams(const QString& caption, bool viewOnly);
  void ApplyEditedPlan();
  void EditExisting(const QString& caption, bool viewOnly);
  bool RunCurrent(bool madeForThisRun);
  void RuleBoundsMenu(TBoundaryStyle style);
  void RestoreBaseRasterSetUp();

  TMachiningList& list_;
  TPlanComputation& computation_;
  TPlanCommandHost& host_;
  TMachiningParams params_;
  // The working parameters as the last dialog was opened on them.
  TMachiningParams beforeDialog_;
  bool editingExisting_ = false;
  bool waitForBounds_ = false;
  TMachiningType planType_ = kNewPlanType;  // of the plan being made or edited
  // A Base Raster plan being set up works on its own bounds and contact flag; these are the user's.
  struct {
    bool Saved = false;
    TVector3f Min, Max;
    bool Contact = false;
  } last_;
};
