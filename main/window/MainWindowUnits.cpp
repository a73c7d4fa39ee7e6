// The main window's units and its size labels: lengths are held in millimetres everywhere; the units decide
// only how the edits, the sliders and the labels show and read them.
#include <QAction>
#include <QLabel>

#include "base/MainMessages.h"
#include "controls/LengthSpinBox.h"
#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"
#include "forms/PlanBoundsWindow.h"
#include "geometry/Billet.h"
#include "window/BilletPage.h"
#include "window/BoundaryPage.h"
#include "window/CarCentrePage.h"
#include "window/CncPage.h"
#include "window/CutPlanePage.h"
#include "window/MainWindow.h"
#include "window/ModelSizePage.h"
#include "window/OrientatePage.h"
#include "window/PositionPage.h"
#include "window/ReliefPage.h"
#include "window/ToolPage.h"

namespace {

constexpr double kInchStep = 1.5875;       // 1/16 inch
constexpr double kInchDepthStep = 0.1016;  // 4/1000 inch

void ShowIn(TSpinSliderEdit* edit, bool inch, double metricStep, double inchStep) {
  // Only the text changes: the millimetres stay, and the model is not sized again from the edits.
  const QSignalBlocker quiet(edit);
  edit->SetInchMode(inch);
  edit->SetFormatString(inch ? QStringLiteral("0.0000") : QStringLiteral("0.000"));
  edit->SetIncrement(inch ? inchStep : metricStep);
}

}  // namespace

void TMLRK3DProForm::InchRadioClick(TUnits units) {
  options_.LastUnits = units;
  ApplyUnits();
}

void TMLRK3DProForm::ApplyUnits() {
  const TUnits units = options_.LastUnits;
  const bool inch = units == TUnits::Inch;
  UnitsMenuItem(units)->setChecked(true);
  for (int a = 0; a < 3; ++a) ShowIn(BilletEdit(a), inch, 1.0, kInchStep);
  for (int a = 0; a < 2; ++a) ShowIn(BorderEdit(a), inch, 1.0, kInchStep);
  for (int a = 0; a < 3; ++a) ShowIn(SizeEdit(a), inch, 1.0, kInchStep);
  TSpinSliderEdit* cutPlane = CutPlaneEdit();
  ShowIn(cutPlane, inch, 1.0, kInchStep);
  ShowIn(ReliefDepthEdit(), inch, 0.1, kInchDepthStep);
  cutPlane->SetMaxValueFloat(CutPlaneRange(model_.Placement, inch).Maximum);
  for (int a = 0; a < 3; ++a) DatumEdit(a)->SetUnits(units);
  CarCentreEdit()->SetUnits(units);
  customBorder_->SetUnits(units);
  wizard_->Page<TOrientatePageController>().ShowUnits(units);
  ZPosSlider()->SetUnits(units);
  XYPosSlider()->SetUnits(units);
  wizard_->Page<TToolPageController>().Refresh();
  UpdateSizeLabels();
}

void TMLRK3DProForm::UpdateSizeLabels() {
  const TUnits units = options_.LastUnits;
  // From the cut-plane page on, the model's height is the cut depth.
  const bool cut = static_cast<int>(ActivePage()) >= static_cast<int>(TWizardPage::CutPlaneTab);
  const TModelPlacement& placement = model_.Placement;
  // The model as it will be cut: at its scale; a relief is its picture at that scale, its depth its own.
  const double scale = placement.CurrentScale;
  const double modelZ = (cut ? std::abs(placement.CutPlane) : placement.ModelSizeZ) * placement.DisplayScale();
  const double values[6] = {placement.ModelSizeX * scale, placement.ModelSizeY * scale, modelZ,
                            placement.BilletSizeX, placement.BilletSizeY, placement.BilletSizeZ};
  const QString names[6] = {MainCaption(TMainCaption::ModelX),  MainCaption(TMainCaption::ModelY),
                            MainCaption(TMainCaption::ModelZ),  MainCaption(TMainCaption::BilletX),
                            MainCaption(TMainCaption::BilletY), MainCaption(TMainCaption::BilletZ)};
  for (int i = 0; i < 6; ++i) sizeLabels_[i]->setText(names[i] + FormatLength(units, values[i]));
  wizard_->Page<TOrientatePageController>().UpdateCarSizeLabels();
}
