// The main window's units, its size labels and the datum: lengths are held in millimetres everywhere; the
// units decide only how the edits, the sliders and the labels show and read them.
#include <QAction>
#include <QLabel>

#include "base/MainMessages.h"
#include "controls/LengthSpinBox.h"
#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"
#include "forms/PlanBoundsWindow.h"
#include "geometry/Billet.h"
#include "model/CarMode.h"
#include "window/MainWindow.h"
#include "window/ToolPage.h"
#include "window/CarCentrePage.h"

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

QString UnitName(TUnits units) {
  return units == TUnits::Inch ? MainCaption(TMainCaption::InchUnit) : MainCaption(TMainCaption::MetricUnit);
}

void TMLRK3DProForm::InchRadioClick(TUnits units) {
  options_.LastUnits = units;
  ApplyUnits();
}

void TMLRK3DProForm::ApplyUnits() {
  const TUnits units = options_.LastUnits;
  const bool inch = units == TUnits::Inch;
  UnitsMenuItem(units)->setChecked(true);
  for (TSpinSliderEdit* edit : billetEdits_) ShowIn(edit, inch, 1.0, kInchStep);
  for (TSpinSliderEdit* edit : borderEdits_) ShowIn(edit, inch, 1.0, kInchStep);
  for (TSpinSliderEdit* edit : sizeEdits_) ShowIn(edit, inch, 1.0, kInchStep);
  ShowIn(cutPlaneEdit_, inch, 1.0, kInchStep);
  ShowIn(bmpDepthEdit_, inch, 0.1, kInchDepthStep);
  cutPlaneEdit_->SetMaxValueFloat(CutPlaneRange(placement_, inch).Maximum);
  for (TLengthSpinBox* edit : datumEdits_) edit->SetUnits(units);
  carCentrePage_->Edit()->SetUnits(units);
  customBorder_->SetUnits(units);
  const QString starts[3] = {MainCaption(TMainCaption::CarLengthLimit), MainCaption(TMainCaption::CarHeightLimit),
                             MainCaption(TMainCaption::CarWidthLimit)};
  const double limits[3] = {options_.DefaultTorvexBilletX, options_.DefaultTorvexBilletY,
                            options_.DefaultTorvexBilletZ};
  for (int i = 0; i < 3; ++i)
    carSizeWarnings_[i]->setText(starts[i] + FormatLength(units, limits[i]) + QLatin1Char(' ') + UnitName(units));
  zSlider_->SetUnits(units);
  xySlider_->SetUnits(units);
  toolPage_->Refresh();
  UpdateSizeLabels();
}

void TMLRK3DProForm::UpdateSizeLabels() {
  const TUnits units = options_.LastUnits;
  // From the cut-plane page on, the model's height is the cut depth.
  const bool cut = static_cast<int>(ActivePage()) >= static_cast<int>(TWizardPage::CutPlaneTab);
  const double modelZ = cut ? std::abs(placement_.CutPlane) : placement_.ModelSizeZ;
  const double values[6] = {placement_.ModelSizeX, placement_.ModelSizeY, modelZ,
                            placement_.BilletSizeX, placement_.BilletSizeY, placement_.BilletSizeZ};
  const QString names[6] = {MainCaption(TMainCaption::ModelX),  MainCaption(TMainCaption::ModelY),
                            MainCaption(TMainCaption::ModelZ),  MainCaption(TMainCaption::BilletX),
                            MainCaption(TMainCaption::BilletY), MainCaption(TMainCaption::BilletZ)};
  for (int i = 0; i < 6; ++i) sizeLabels_[i]->setText(names[i] + FormatLength(units, values[i]));
  UpdateCarSizeLabels();
}

void TMLRK3DProForm::UpdateDatum() {
  const TDatumRanges r = DatumRanges(placement_);
  const double limits[3][2] = {{r.MinX, r.MaxX}, {r.MinY, r.MaxY}, {r.MinZ, r.MaxZ}};
  double* const stored[3] = {&options_.DatumPosX, &options_.DatumPosY, &options_.DatumPosZ};
  for (int a = 0; a < 3; ++a) {
    const QSignalBlocker quiet(datumEdits_[a]);
    datumEdits_[a]->setRange(limits[a][0], limits[a][1]);
    // A datum the new billet clamps is the one the program uses: its comment must say the same.
    if (!modelChanging_) *stored[a] = datumEdits_[a]->value();
  }
  scene_->SetDatum(DatumScenePosition(placement_, {static_cast<float>(datumEdits_[0]->value()),
                                                   static_cast<float>(datumEdits_[1]->value()),
                                                   static_cast<float>(datumEdits_[2]->value())}));
}

void TMLRK3DProForm::DatumPosChange(int axis, double value) {
  UpdateDatum();
  if (modelChanging_) return;
  (axis == 0 ? options_.DatumPosX : axis == 1 ? options_.DatumPosY : options_.DatumPosZ) = value;
}
