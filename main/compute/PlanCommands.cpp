/*
 * Turns the plan commands into changes of the list, runs of the computation and refreshes of the
 * display. The working parameters, params_, are the shared state: the dialog edits them, a new or
 * edited plan is copied from them, and ReCalcPlan copies the plan's back. A dialog that ends in
 * custom bounds leaves its command half done with waitForBounds_ set, and CustomBoundsOK or
 * CustomBoundsCancel finishes it; editingExisting_ tells them whether a plan is being edited or
 * made. Plan numbers start at 1.
 */
#include "compute/PlanCommands.h"

#include "compute/PlanRefusals.h"
#include "compute/StrategyTable.h"

TPlanCommands::TPlanCommands(TMachiningList& list, TPlanComputation& computation, TPlanCommandHost& host)
    : list_(list), computation_(computation), host_(host) {
  params_.SetDefault();
}

void TPlanCommands::AddPlan() {
  // Cleared before the dialog opens, which would otherwise be given the current plan's number
  // instead of the next one.
  editingExisting_ = false;
  const std::optional<TMachiningType> chosen = host_.ChoosePlanType();
  if (!chosen) return;
  const TMachiningType type = *chosen;
  planType_ = type;
  const TStrategy& strategy = StrategyOf(type);
  params_.Description = strategy.DisplayName();
  params_.RestAmount = 0;
  if (strategy.Box == TStrategyBox::BaseFloor) {
    // The user's values are saved before the raster box and a cleared contact flag replace them.
    // The new plan gets the replacements, later plans the user's own again.
    last_.Saved = true;
    last_.Min = params_.BoundsMin;
    last_.Max = params_.BoundsMax;
    last_.Contact = params_.ContactOnly;
    params_.ContactOnly = false;
    const TPlanBox box = host_.BaseRasterBox();
    params_.BoundsMin = box.Min;
    params_.BoundsMax = box.Max;
  }
  params_.StepOverPercent = strategy.NewStepOverPercent;
  if (!strategy.ContactInRelief) params_.ContactOnly = false;
  else if (host_.ImageReliefMode()) params_.ContactOnly = true;
  switch (EditWorkingParams(QStringLiteral("Edit parameters for the new plan"), false)) {
    case TParamEditResult::OK:
      host_.SelectTool(params_.ToolNum);
      CreatePlan(type);
      // Has to follow CreatePlan, which copies params_: restored earlier, the user's bounds would
      // end up in the base raster plan.
      RestoreBaseRasterSetUp();
      break;
    case TParamEditResult::Custom:
      host_.SelectTool(params_.ToolNum);
      waitForBounds_ = true;
      CustomBoundsMenu();  // the plan is made when the custom bounds are confirmed
      break;
    case TParamEditResult::Cancel: RestoreBaseRasterSetUp(); break;
  }
}

TParamEditResult TPlanCommands::EditWorkingParams(const QString& caption, bool viewOnly) {
  // With three plans in the list a new one is numbered 4, while an edit of the second gives 2.
  const int number = editingExisting_ ? list_.CurrentIndex() : list_.Count() + 1;
  // Kept for CustomBoundsCancel, which must undo what this dialog changed.
  beforeDialog_ = params_;
  TParamEdit edit = host_.EditParams({caption, viewOnly, planType_, params_, number, editingExisting_});
  // A cancelled dialog leaves nothing behind: a bound typed and cancelled would make every later plan custom.
  if (edit.Result != TParamEditResult::Cancel) params_ = std::move(edit.Params);
  return edit.Result;
}

void TPlanCommands::RestoreBaseRasterSetUp() {
  // Nothing saved means nothing to do, so callers need not ask which strategy was chosen. Clearing
  // Saved below makes a second call do nothing.
  if (!last_.Saved) return;
  params_.BoundsMin = last_.Min;
  params_.BoundsMax = last_.Max;
  params_.ContactOnly = last_.Contact;
  last_.Saved = false;
}

// Appends a plan, makes it current and runs it at once. A failed run can take the plan out of the
// list again, so `plan` must not be used after RunCurrent.
void TPlanCommands::CreatePlan(TMachiningType type) {
  list_.SetCount(list_.Count() + 1);
  list_.SetCurrentIndex(list_.Count());
  TMachiningData& plan = list_.CurrentData();
  plan.MachiningType = type;
  plan.Status = TStatus::stEnabled;
  plan.MachiningParams = params_;
  plan.StartToolpath();
  RunCurrent(true);
  host_.PlansChanged();
}

bool TPlanCommands::RunCurrent(bool madeForThisRun) {
  return computation_.RunPlan(list_.CurrentData(), madeForThisRun);
}

void TPlanCommands::ViewPlan() { EditExisting(QStringLiteral("View parameters for this plan"), true); }

void TPlanCommands::EditPlan() { EditExisting(QStringLiteral("Edit parameters for this plan"), false); }

void TPlanCommands::EditExisting(const QString& caption, bool viewOnly) {
  if (list_.Count() == 0) return;
  editingExisting_ = true;
  const TMachiningData& plan = list_.CurrentData();
  // The working parameters become the plan's and stay so after a cancel; the plan itself is
  // changed only through ApplyEditedPlan.
  params_ = plan.MachiningParams;
  planType_ = plan.MachiningType;
  const TParamEditResult result = EditWorkingParams(caption, viewOnly);
  if (viewOnly) return;
  if (result == TParamEditResult::OK) {
    host_.SelectTool(params_.ToolNum);
    ApplyEditedPlan();
  } else if (result == TParamEditResult::Custom) {
    host_.SelectTool(params_.ToolNum);
    waitForBounds_ = true;
    CustomBoundsMenu();  // the edit is applied when the custom bounds are confirmed
  }
}

void TPlanCommands::ApplyEditedPlan() {
  if (list_.Count() == 0) return;
  TMachiningData& plan = list_.CurrentData();
  plan.Status = TStatus::stReCalculate;
  plan.MachiningParams = params_;
  host_.PlansChanged();
  // OK computes the edited plan, as it computes a new one; a plan that fails stays marked for recalculation.
  ReCalcPlan();
}

void TPlanCommands::DeletePlan() {
  if (list_.Count() == 0) return;
  list_.DestroyItem(list_.CurrentIndex());
  list_.SetCurrentIndex(list_.CurrentIndex());
  host_.PlansChanged();
}

bool TPlanCommands::ReCalcPlan() {
  if (list_.Count() == 0) {
    host_.ShowMessage(kNoPlanToRecalculate);
    return false;
  }
  TMachiningData& plan = list_.CurrentData();
  TPlanBox box;
  // The bounds are refreshed first, so that params_ and the run both get the present box. Custom
  // bounds, or a rule with nothing to measure, leave the stored ones.
  if (PlanBoxByRule(plan, box)) {
    plan.MachiningParams.BoundsMin = box.Min;
    plan.MachiningParams.BoundsMax = box.Max;
  }
  params_ = plan.MachiningParams;
  // The old paths go before the first refresh, so that the display does not show them while the
  // new ones are computed.
  plan.ClearPaths();
  host_.PlansChanged();
  plan.StartToolpath();
  // A plan that fails again stays in the list, marked for recalculation.
  const bool computed = RunCurrent(false);
  host_.PlansChanged();
  return computed;
}

void TPlanCommands::ReCalcAll() {
  // The count is read again each time: nothing may address a plan past the end of the list.
  for (int i = 1; i <= list_.Count(); ++i) {
    list_.SetCurrentIndex(i);
    params_ = list_.CurrentData().MachiningParams;
    ReCalcPlan();
    // The user's cancel ends the whole command; the plans not reached stay marked for recalculation.
    if (computation_.CancelledByUser()) break;
  }
}

void TPlanCommands::ClearPlans() {
  list_.DestroyAllItems();
  list_.SetCurrentIndex(1);
  host_.PlansChanged();
  ResetLocalBounds();
}

void TPlanCommands::ResetLocalBounds() {
  params_.ToolNum = host_.CurrentTool();
  TPlanBox box;
  // When the rule gives no box, the old bounds stay and only the tool is changed.
  if (BoundsByRule(params_.BoundaryStyle, box)) {
    params_.BoundsMin = box.Min;
    params_.BoundsMax = box.Max;
  }
}

bool TPlanCommands::BoundsByRule(TBoundaryStyle style, TPlanBox& box) {
  switch (style) {
    case TBoundaryStyle::bsBillet: return host_.BilletBounds(box);
    case TBoundaryStyle::bsModel: return host_.ModelBounds(box);
    case TBoundaryStyle::bsCustom: break;
  }
  return false;
}

// Makes the same choice as PlanRuleBox, with the boxes supplied by the host. A change to one rule
// belongs in the other as well, or the two would give one plan different boxes.
bool TPlanCommands::PlanBoxByRule(const TMachiningData& plan, TPlanBox& box) {
  const TBoundaryStyle style = plan.MachiningParams.BoundaryStyle;
  // A base raster plan machines the cut model's floor, whichever rule it was made under.
  if (StrategyOf(plan.MachiningType).Box == TStrategyBox::ByRule || style == TBoundaryStyle::bsCustom)
    return BoundsByRule(style, box);
  box = host_.BaseRasterBox();
  return true;
}

void TPlanCommands::PlanUp() {
  const int i = list_.CurrentIndex();
  if (i < 2 || i > list_.Count()) return;
  list_.ItemAt(i)->SwapFrom(*list_.ItemAt(i - 1));
  // The current index follows the moved plan, so repeated calls carry the same plan further up.
  list_.SetCurrentIndex(i - 1);
  host_.PlansChanged();
}

void TPlanCommands::PlanDown() {
  const int i = list_.CurrentIndex();
  if (i < 1 || i >= list_.Count()) return;
  list_.ItemAt(i)->SwapFrom(*list_.ItemAt(i + 1));
  list_.SetCurrentIndex(i + 1);
  host_.PlansChanged();
}

void TPlanCommands::MarkAllPlansForRecalc() {
  for (int i = 1; i <= list_.Count(); ++i) list_.ItemAt(i)->Status = TStatus::stReCalculate;
  host_.PlansChanged();
}

std::vector<int> TPlanCommands::StalePlans() {
  std::vector<int> stale;
  for (int i = 1; i <= list_.Count(); ++i) {
    const TMachiningData& plan = *list_.ItemAt(i);
    if (plan.Status == TStatus::stReCalculate) continue;
    // A custom box is the plan's own: only its parameters can change it.
    TPlanBox box;
    // A custom plan is compared on the box of its own last run, so only its other inputs can make
    // it stale.
    if (!PlanBoxByRule(plan, box) && plan.ComputedFrom) box = {plan.ComputedFrom->BoxMin, plan.ComputedFrom->BoxMax};
    // BasisNow gives nothing when the tool number is outside the table or the model cannot be
    // written. Nothing never equals a stored basis, so such a plan counts as stale.
    if (!plan.ComputedFrom || computation_.BasisNow(plan, box) != plan.ComputedFrom) stale.push_back(i);
  }
  return stale;
}

void TPlanCommands::MarkStalePlans() {
  const std::vector<int> stale = StalePlans();
  if (stale.empty()) return;
  for (const int i : stale) list_.ItemAt(i)->Status = TStatus::stReCalculate;
  host_.PlansChanged();
}

QString TPlanCommands::PlanNames(const std::vector<int>& plans) const {
  QStringList names;
  for (const int i : plans)
    names << MainMessage(TMainMessage::PlanName).arg(i).arg(list_.ItemAt(i)->MachiningParams.Description);
  return names.join(QLatin1Char('\r'));
}

void TPlanCommands::CheckButtonClicked(int index) {
  if (index < 1 || index > list_.Count()) return;
  list_.SetCurrentIndex(index);
  TMachiningData& plan = list_.CurrentData();
  planType_ = plan.MachiningType;
  switch (plan.Status) {
    case TStatus::stEnabled: plan.Status = TStatus::stDisabled; break;
    case TStatus::stDisabled: plan.Status = TStatus::stEnabled; break;
    // `plan` stays in the list here even if the run fails, since ReCalcPlan does not run it as a
    // newly made one.
    case TStatus::stReCalculate: ReCalcPlan(); break;
  }
  host_.PlansChanged();
}

void TPlanCommands::PlanButtonClicked(int index) {
  if (index < 1 || index > list_.Count()) return;
  list_.SetCurrentIndex(index);
  planType_ = list_.CurrentData().MachiningType;
  host_.PlansChanged();
}

void TPlanCommands::LoadPlanList(const QString& fileName, bool loadBoundary) {
  list_.LoadFrom(fileName);
  for (int n = 1; n <= list_.Count(); ++n) {
    list_.SetCurrentIndex(n);
    // Without the stored boundary each plan first takes the working bounds; ReCalcAll then
    // replaces them by the plan's own rule where that gives a box.
    if (loadBoundary) continue;
    ResetLocalBounds();
    list_.CurrentData().MachiningParams.BoundsMin = params_.BoundsMin;
    list_.CurrentData().MachiningParams.BoundsMax = params_.BoundsMax;
  }
  host_.PlansChanged();
  ReCalcAll();
}

void TPlanCommands::RuleBoundsMenu(TBoundaryStyle style) {
  if (list_.Count() == 0) return;
  TPlanBox box;
  // When the rule has no box to give, nothing changes, the style included.
  if (!BoundsByRule(style, box)) return;
  TMachiningData& plan = list_.CurrentData();
  plan.MachiningParams.BoundsMin = params_.BoundsMin = box.Min;
  plan.MachiningParams.BoundsMax = params_.BoundsMax = box.Max;
  plan.MachiningParams.BoundaryStyle = params_.BoundaryStyle = style;
  plan.Status = TStatus::stReCalculate;
  host_.PlansChanged();
}

void TPlanCommands::CustomBoundsMenu() {
  TPlanBox box;
  if (waitForBounds_) {
    // The dialog's values, not yet the plan's: a cancelled window must leave the plan as it was.
    box = {params_.BoundsMin, params_.BoundsMax};
  } else {
    if (list_.Count() == 0) return;
    const TMachiningParams& params = list_.CurrentData().MachiningParams;
    box = {params.BoundsMin, params.BoundsMax};
  }
  host_.ShowCustomBounds(box);
  // The controls stay off until CustomBoundsOK or CustomBoundsCancel turns them on again.
  host_.SetPlanControlsEnabled(false);
}

void TPlanCommands::CustomBoundsOK(const TPlanBox& box) {
  if (waitForBounds_ || list_.Count() > 0) {
    // With three plans in the list, a refusal names plan 4 for a new plan, and the current number
    // for an edit or a direct change of bounds.
    const int number = waitForBounds_ && !editingExisting_ ? list_.Count() + 1 : list_.CurrentIndex();
    const TMachiningParams& params = waitForBounds_ ? params_ : list_.CurrentData().MachiningParams;
    const TGuardBillet billet = computation_.Billet ? computation_.Billet() : TGuardBillet{};
    // Refused bounds stay in the window, for the user to correct or cancel.
    if (const QString refusal = PlanBoxRefusal(number, params.Description, box, billet); !refusal.isEmpty()) {
      host_.ShowMessage(refusal);
      host_.ShowCustomBounds(box);
      // The flags are left as they are, so the next OK finishes the same pending command.
      return;
    }
  }
  host_.HideCustomBounds();
  host_.SetPlanControlsEnabled(true);
  if (!waitForBounds_) {
    if (list_.Count() > 0) {
      TMachiningData& plan = list_.CurrentData();
      plan.MachiningParams.BoundsMin = box.Min;
      plan.MachiningParams.BoundsMax = box.Max;
      plan.MachiningParams.BoundaryStyle = TBoundaryStyle::bsCustom;
      plan.Status = TStatus::stReCalculate;
      host_.PlansChanged();
    }
  } else {
    params_.BoundsMin = box.Min;
    params_.BoundsMax = box.Max;
    params_.BoundaryStyle = TBoundaryStyle::bsCustom;
    if (editingExisting_)
      ApplyEditedPlan();
    else
      CreatePlan(planType_);
    // Both branches above copy params_ into the plan, so the user's own values may come back only
    // now.
    RestoreBaseRasterSetUp();
  }
  editingExisting_ = false;
  waitForBounds_ = false;
}

void TPlanCommands::CustomBoundsCancel() {
  host_.HideCustomBounds();
  host_.SetPlanControlsEnabled(true);
  if (waitForBounds_) {
    // What the dialog took on its way to the window goes with the window.
    params_ = beforeDialog_;
    // Has to follow the assignment above: beforeDialog_ was taken after AddPlan had put in the
    // base raster box, so it holds that box and not the user's bounds.
    RestoreBaseRasterSetUp();
  }
  editingExisting_ = false;
  waitForBounds_ = false;
}
