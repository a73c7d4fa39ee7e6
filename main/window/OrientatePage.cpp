/*
 * Carries the rotation edits over to the loaded model's angles and to the options, then has the
 * scene measure the model again. For a car job the measured size is compared with the allowed
 * range, and the result decides on the warnings and on "Next >". The labels are built first and
 * get their numbers later, from the size update and from the change of units.
 */
#include "window/OrientatePage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/GeneralUtils.h"
#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "model/CarMode.h"
#include "window/ModelSetupState.h"
#include "window/PageEdits.h"
#include "window/WizardJob.h"
#include "window/WizardPages.h"
#include "window/WizardScene.h"
#include "window/WizardParts.h"

TOrientatePageController::TOrientatePageController(TWizardJob& job, TWizardScene& scene, TOptions& options,
                                                   TModelSetupState& model, std::function<void(bool)> enableNext)
    : job_(job), scene_(scene), options_(options), model_(model), enableNext_(std::move(enableNext)) {}

void TOrientatePageController::Build(QVBoxLayout* layout) {
  // The car's measures and warnings, shown in car mode.
  const char* warnings[3] = {"TorvexLengthWarning", "TorvexHeightWarning", "TorvexWidthWarning"};
  const QString texts[3] = {MainCaption(TMainCaption::CarLengthWarning), MainCaption(TMainCaption::CarHeightWarning),
                            MainCaption(TMainCaption::CarWidthWarning)};
  // The index means length, height, width, in the same order as in UpdateCarSizeLabels and
  // ShowUnits; changing it in one place would put warnings beside the wrong measure.
  for (int i = 0; i < 3; ++i) {
    carSizeLabels_[i] = new QLabel;
    carSizeWarnings_[i] = new QLabel(texts[i]);
    carSizeWarnings_[i]->setObjectName(QString::fromLatin1(warnings[i]));
    carSizeWarnings_[i]->hide();
    layout->addWidget(carSizeLabels_[i]);
    layout->addWidget(carSizeWarnings_[i]);
  }
  auto* grid = new QGridLayout;
  const char* names[3] = {"XRotationEdit", "YRotationEdit", "ZRotationEdit"};
  for (int a = 0; a < 3; ++a) {
    // The minimum of -90 lets a step down from 0 reach RotationEditChange, which then puts the
    // normalised angle in its place.
    edits_[a] = NumberEdit(names[a], TNumberType::ntInteger, -90, 360, 90);
    edits_[a]->SetValue(0);
    grid->addWidget(new QLabel(QString(QChar(u'X' + a))), a, 0);
    grid->addWidget(edits_[a], a, 1);
    connect(edits_[a], &TSpinSliderEdit::OnChange, this, [this, a] { RotationEditChange(a); });
  }
  layout->addLayout(grid);
  auto* reset = PageButton(MainCaption(TMainCaption::ResetButton), "ResetRotations");
  connect(reset, &QPushButton::clicked, this, [this] { ResetRotationsClick(); });
  layout->addWidget(reset);
}

// A value that needs normalising takes two passes: the first only corrects the edit, the second,
// started by that correction, turns the model.
void TOrientatePageController::RotationEditChange(int axis) {
  TSpinSliderEdit* edit = edits_[axis];
  const int value = edit->Value();
  const int shown = NormaliseRotationEdit(value);
  if (shown != value) {
    edit->SetValue(shown);  // reports the change again with the shown value
    return;
  }
  TFreeForm& loaded = model_.LoadedModel;
  double& angle = axis == 0 ? loaded.PitchAngle : axis == 1 ? loaded.TurnAngle : loaded.RollAngle;
  // An edit set to the angle the model already has costs no new bounds and leaves the options
  // alone.
  if (angle == shown) return;
  angle = shown;
  // The flag is saved and put back, not simply cleared, so that a caller who had already raised it
  // still finds it raised.
  const bool changing = model_.ModelChanging;
  model_.ModelChanging = true;
  scene_.UpdateModelBounds();
  model_.ModelChanging = changing;
  float& stored = axis == 0 ? options_.LastPitchAngle : axis == 1 ? options_.LastTurnAngle : options_.LastRollAngle;
  stored = static_cast<float>(shown);
  scene_.MarkTempModelDirty();
}

void TOrientatePageController::ResetRotationsClick() {
  for (TSpinSliderEdit* edit : edits_) {
    // With the signals blocked the three edits do not each turn and measure the model; it is reset
    // and measured once, below.
    const QSignalBlocker quiet(edit);
    edit->SetValue(0);
  }
  model_.LoadedModel.ResetRotations();
  options_.LastPitchAngle = options_.LastTurnAngle = options_.LastRollAngle = 0;
  scene_.UpdateModelBounds();
}

// The model's X, Y and Z sizes are read as the car's length, height and width. The texts are
// written for other jobs too, but stay hidden there.
void TOrientatePageController::UpdateCarSizeLabels() {
  const TVector3f size = scene_.ModelSize();
  const TCarSizeWarnings warnings = CarSizeWarnings(size.X, size.Y, size.Z);
  const QString names[3] = {MainCaption(TMainCaption::CarLength), MainCaption(TMainCaption::CarHeight),
                            MainCaption(TMainCaption::CarWidth)};
  const double values[3] = {size.X, size.Y, size.Z};
  const bool shown[3] = {warnings.Length, warnings.Height, warnings.Width};
  const bool car = job_.TorvexMode();
  for (int i = 0; i < 3; ++i) {
    carSizeLabels_[i]->setText(names[i] + FormatLength(options_.LastUnits, values[i]));
    carSizeLabels_[i]->setVisible(car);
    carSizeWarnings_[i]->setVisible(car && shown[i]);
  }
  // The window also calls this from other pages when sizes or units change, so "Next >" is touched
  // only while this page is the active one.
  if (car && job_.ActivePage() == TWizardPage::Orientate) enableNext_(!warnings.Any());
}

// Replaces the plain warning texts from Build with ones that end in the limit and the unit's name.
// The measures themselves are not rewritten here; UpdateCarSizeLabels does that.
void TOrientatePageController::ShowUnits(TUnits units) {
  const QString starts[3] = {MainCaption(TMainCaption::CarLengthLimit), MainCaption(TMainCaption::CarHeightLimit),
                             MainCaption(TMainCaption::CarWidthLimit)};
  const double limits[3] = {options_.DefaultTorvexBilletX, options_.DefaultTorvexBilletY,
                            options_.DefaultTorvexBilletZ};
  for (int i = 0; i < 3; ++i)
    carSizeWarnings_[i]->setText(starts[i] + FormatLength(units, limits[i]) + QLatin1Char(' ') + UnitName(units));
}

// The page keeps references to the objects behind the parts, not to the parts, so those objects
// must outlive it.
std::unique_ptr<TWizardPageController> MakeOrientatePage(const TWizardParts& parts) {
  return std::make_unique<TOrientatePageController>(parts.Job, parts.Scene, parts.Options, parts.Model,
                                                    parts.EnableNext);
}
