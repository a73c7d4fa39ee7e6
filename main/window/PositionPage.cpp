/*
 * Places the cut model in the billet through two sliders, one for the depth and one for X and Y.
 * On showing, the sliders get the billet and model sizes, then a starting place: the stored one, a
 * default, or a fixed one for a car. Their change handlers copy the offsets into the placement and
 * the options, from where the next visit restores them. The handlers are detached while the
 * sliders are set up and run once by hand at the end.
 */
#include "window/PositionPage.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "base/NumberText.h"
#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"
#include "window/ModelSetupState.h"
#include "window/WizardBillet.h"
#include "window/WizardJob.h"
#include "window/WizardScene.h"
#include "window/WizardParts.h"

TPositionPageController::TPositionPageController(TWizardJob& job, TWizardScene& scene, TWizardBillet& billet,
                                                 TOptions& options, TModelSetupState& model)
    : job_(job), scene_(scene), billet_(billet), options_(options), model_(model) {}

void TPositionPageController::Build(QVBoxLayout* layout) {
  zSlider_ = new TBigSlider;
  zSlider_->setObjectName(QStringLiteral("ZPosSlider"));
  xySlider_ = new TBigSliderXY;
  xySlider_->setObjectName(QStringLiteral("XYPosSlider"));
  // What the offsets are and what each button does, said beside them and on every field.
  using C = TMainCaption;
  const auto caption = [layout](C id, const char* name) {
    auto* label = new QLabel(MainCaption(id));
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    layout->addWidget(label);
  };
  const auto tip = [](QWidget* field, C id) {
    field->setToolTip(MainCaption(id));
    field->setAccessibleName(MainCaption(id));
  };
  tip(xySlider_->BottomOffsetEditX(), C::OffsetLeftTip);
  tip(xySlider_->TopOffsetEditX(), C::OffsetRightTip);
  tip(xySlider_->BottomOffsetEditY(), C::OffsetFrontTip);
  tip(xySlider_->TopOffsetEditY(), C::OffsetBackTip);
  tip(zSlider_->TopOffsetEdit(), C::OffsetTopTip);
  tip(zSlider_->BottomOffsetEdit(), C::OffsetBottomTip);
  // The pad buttons are numbered row by row from the top left, so tag 5 is the middle right one.
  const C pads[9] = {C::PadTopLeftTip,    C::PadTopMiddleTip, C::PadTopRightTip,
                     C::PadMiddleLeftTip, C::PadCentreTip,    C::PadMiddleRightTip,
                     C::PadBottomLeftTip, C::PadBottomMiddleTip, C::PadBottomRightTip};
  for (int tag = 0; tag < 9; ++tag) tip(xySlider_->PadButton(tag), pads[tag]);
  caption(C::PositionXYLabel, "PositionXYLabel");
  layout->addWidget(xySlider_, 1);
  caption(C::PositionZLabel, "PositionZLabel");
  layout->addWidget(zSlider_, 1);
}

// Shown writes these labels for a car job, so they have to exist before it runs in that mode.
void TPositionPageController::BuildCarOffsets(QVBoxLayout* layout) {
  for (int i = 0; i < 3; ++i) {
    carOffsetLabels_[i] = new QLabel;
    layout->addWidget(carOffsetLabels_[i]);
  }
  carOffsetLabels_[0]->setObjectName(QStringLiteral("CarOffsetLeft"));
  carOffsetLabels_[1]->setObjectName(QStringLiteral("CarOffsetBottom"));
  carOffsetLabels_[2]->setObjectName(QStringLiteral("CarOffsetTop"));
}

namespace {

// The offset from the billet's side of a model placed when it was `placedSize` long, now that it is `size`: a
// model centred stays centred, one against the far side stays there, any other keeps its offset on the billet.
double KeptPlace(double offset, double placedSize, double size, double billet) {
  // A placed size of 0 means that the model was not placed in this session, so there is nothing to
  // compare with and the stored offset stands.
  if (!(placedSize > 0) || placedSize == size) return offset;
  const double room = billet - size, placedRoom = billet - placedSize;
  constexpr double kNear = 0.01;
  // On a billet of 100, a model 40 long at 30 was centred; grown to 60 it goes to 20. This test
  // comes before the far-side one, so a model that filled the billet, with offset 0 and no room,
  // counts as centred.
  if (std::abs(offset - placedRoom / 2) < kNear) return room / 2;
  // The same model at 60 stood against the far side and moves to 40, where it touches that side
  // again.
  if (std::abs(offset - placedRoom) < kNear && offset > kNear) return room;
  // At an offset of 50 a model grown from 40 to 70 is pulled back to 30. A model longer than the
  // billet has negative room, and the inner maximum keeps the upper bound from falling below the
  // lower one, which std::clamp does not allow.
  return std::clamp(offset, 0.0, std::max(room, 0.0));
}

}  // namespace

// The handlers from Shown are still attached here, so a change reported by the flush still reaches
// the placement and the options.
void TPositionPageController::Leaving() {
  zSlider_->Flush();
  xySlider_->Flush();
}

void TPositionPageController::Shown() {
  TModelPlacement& placement = model_.Placement;
  const bool car = job_.TorvexMode();
  // Handlers of an earlier visit would otherwise take changes made during the set-up for the
  // user's and overwrite the stored offsets before they are read below.
  zSlider_->OnChange = nullptr;
  xySlider_->OnChange = nullptr;
  zSlider_->SetMax(0);
  // Z counts down from 0 at the billet's top to minus its height at the floor.
  zSlider_->SetMin(-placement.BilletSizeZ);
  zSlider_->SetCubeMax(0);
  zSlider_->SetCubeMin(-placement.CutModelSizeZ);
  zSlider_->SetSliderEnabled(true);
  // A model placed before (in this job or the project's) goes back there; a new one starts at the top (a relief
  // just off the floor).
  const bool restore = options_.ModelPlaced && !car;
  // The stored position is a depth below the top, so its sign is turned: 3 becomes a top value of
  // -3.
  if (restore) zSlider_->SetTopValue(-options_.ModelZPos);
  else if (job_.BitmapMode()) zSlider_->SetBottomValue(0.5);
  else zSlider_->SetTopValue(1.0);
  xySlider_->SetMinX(0);
  xySlider_->SetMaxX(placement.BilletSizeX);
  xySlider_->SetMinY(0);
  xySlider_->SetMaxY(placement.BilletSizeY);
  xySlider_->SetCubeMinX(0);
  xySlider_->SetCubeMaxX(placement.CutModelSizeX);
  xySlider_->SetCubeMinY(0);
  xySlider_->SetCubeMaxY(placement.CutModelSizeY);
  xySlider_->SetSliderEnabled(true);
  // This is the starting place of a new model; a restored one is moved from here by the two calls
  // below.
  xySlider_->Centre();
  if (restore) {
    xySlider_->SetBottomValueX(KeptPlace(options_.ModelPosX, model_.PlacedSizeX, placement.CutModelSizeX,
                                         placement.BilletSizeX));
    xySlider_->SetBottomValueY(KeptPlace(options_.ModelPosY, model_.PlacedSizeY, placement.CutModelSizeY,
                                         placement.BilletSizeY));
  }
  // Both handlers outlive this call, so they capture the page and look the placement up again
  // instead of using the local variables.
  const auto zChanged = [this](TBigSlider*) {
    TModelPlacement& placed = model_.Placement;
    placed.ModelPosZ = KeptAsText(zSlider_->TopOffset());
    options_.ModelZPos = placed.ModelPosZ;
    options_.ModelPlaced = true;
    scene_.MarkTempModelDirty();
    scene_.PlaceCutModel();
    billet_.RedrawBillet();
  };
  const auto xyChanged = [this](TBigSliderXY*) {
    TModelPlacement& placed = model_.Placement;
    placed.ModelPosX = KeptAsText(xySlider_->X().BottomOffset);
    placed.ModelPosY = KeptAsText(xySlider_->Y().BottomOffset);
    options_.ModelPosX = placed.ModelPosX;
    options_.ModelPosY = placed.ModelPosY;
    // The sizes are stored together with the offsets they belong to; KeptPlace needs both to tell
    // a centred model from one that merely has that offset.
    model_.PlacedSizeX = placed.CutModelSizeX;
    model_.PlacedSizeY = placed.CutModelSizeY;
    options_.ModelPlaced = true;
    scene_.MarkTempModelDirty();
    scene_.PlaceCutModel();
    billet_.RedrawBillet();
  };
  zSlider_->OnChange = zChanged;
  xySlider_->OnChange = xyChanged;
  if (car) {
    // The car is placed so that it can be turned about its chamber centre and cut from the other side.
    zSlider_->SetSliderEnabled(false);
    xySlider_->SetSliderEnabled(false);
    // Half of the spare height goes above the car and half below: 70 of billet and 50 of car give
    // a top value of -10.
    zSlider_->SetTopValue(-(options_.DefaultTorvexBilletZ - model_.CarSize.Z) / 2);
    xySlider_->SetBottomValueX(0);
    // Y is shifted by the difference of the two centres: a default of 60 and a centre of 45 give
    // an offset of 15.
    xySlider_->SetBottomValueY(options_.DefaultTorvexCarCentre - options_.CarCentre);
    const TUnits units = options_.LastUnits;
    carOffsetLabels_[0]->setText(MainCaption(TMainCaption::OffsetFromLeft) +
                                 FormatLength(units, xySlider_->X().BottomValue));
    carOffsetLabels_[1]->setText(MainCaption(TMainCaption::OffsetFromBottom) +
                                 FormatLength(units, xySlider_->Y().BottomValue));
    carOffsetLabels_[2]->setText(MainCaption(TMainCaption::OffsetFromTop) + FormatLength(units, zSlider_->TopValue()));
  }
  // Called directly so that the placement matches the sliders even if setting them reported
  // nothing. This also marks the model as placed, so a page left untouched is restored next time,
  // except for a car.
  zChanged(zSlider_);
  xyChanged(xySlider_);
}

void TPositionPageController::Entering() { scene_.MarkTempModelDirty(); }

// No EnableNext is passed on: this page does not hold the wizard back over the position.
std::unique_ptr<TWizardPageController> MakePositionPage(const TWizardParts& parts) {
  return std::make_unique<TPositionPageController>(parts.Job, parts.Scene, parts.Billet, parts.Options, parts.Model);
}
