/*
 * Lets the user set the billet's size and decides which size applies when the page is shown. Build
 * makes the edits and the timer, so it must run before Shown or ShowSize, which use them
 * unchecked. A typed size goes from the edits through the timer to BilletEditChange and on to the
 * billet and the scene; a size from the options or from the model goes to the billet directly.
 */
#include "window/BilletPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "window/ModelSetupState.h"
#include "window/PageEdits.h"
#include "window/WizardBillet.h"
#include "window/WizardJob.h"
#include "window/WizardPages.h"
#include "window/WizardScene.h"
#include "window/WizardParts.h"

TBilletPageController::TBilletPageController(TWizardJob& job, TWizardBillet& billet, TWizardScene& scene,
                                             TOptions& options, TModelSetupState& model)
    : job_(job), billet_(billet), scene_(scene), options_(options), model_(model) {}

void TBilletPageController::Build(QVBoxLayout* layout) {
  auto* grid = new QGridLayout;
  const char* names[3] = {"XBilletEdit", "YBilletEdit", "ZBilletEdit"};
  const double values[3] = {options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ};
  changeTimer_ = new QTimer(this);
  // Every change restarts the 200 ms wait, so typing 120 without a longer pause applies one size,
  // not 1, 12 and 120 in turn.
  changeTimer_->setSingleShot(true);
  changeTimer_->setInterval(200);
  connect(changeTimer_, &QTimer::timeout, this, [this] { BilletEditChange(); });
  for (int a = 0; a < 3; ++a) {
    edits_[a] = NumberEdit(names[a], TNumberType::ntFloat, 0, a == 2 ? 500 : 2000, 1);
    // The stored value goes in before OnChange is connected, so filling the page cannot start the
    // timer.
    edits_[a]->SetValueFloat(values[a]);
    grid->addWidget(new QLabel(QString(QChar(u'X' + a))), a, 0);
    grid->addWidget(edits_[a], a, 1);
    connect(edits_[a], &TSpinSliderEdit::OnChange, this, [this] { changeTimer_->start(); });
  }
  model_.Placement.SetBilletSize(values[0], values[1], values[2]);
  layout->addLayout(grid);
  autoSize_ = PageButton(MainCaption(TMainCaption::AutoSizeBilletButton), "AutoSizeBillet");
  connect(autoSize_, &QPushButton::clicked, this, [this] { AutoSizeBilletClick(); });
  layout->addWidget(autoSize_);
}

void TBilletPageController::ShowSize(double x, double y, double z) {
  changing_ = true;
  const double sizes[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) edits_[a]->SetValueFloat(sizes[a]);
  // A timer started while the edits were filled would fire after changing_ is lowered again and
  // take the shown size as typed. Stopping it also drops a size the user had typed but that was
  // not yet applied.
  changeTimer_->stop();
  changing_ = false;
}

void TBilletPageController::BilletEditChange() {
  if (changing_) return;
  // The last argument is false here, where the size comes from the edits, and true where it comes
  // from elsewhere.
  billet_.SetBilletSize(edits_[0]->ValueFloat(), edits_[1]->ValueFloat(), edits_[2]->ValueFloat(), false);
  scene_.UpdateModelBounds();
}

void TBilletPageController::AutoSizeBilletClick() {
  TModelPlacement& placement = model_.Placement;
  // The placement works out its fitted size first; that result is then passed on as the billet's
  // size.
  placement.FitBilletToModel();
  billet_.SetBilletSize(placement.BilletSizeX, placement.BilletSizeY, placement.BilletSizeZ, true);
}

// The order of the cases matters: a car job comes first with its fixed size and locked controls,
// then pictures, so that neither reaches the automatic fit below. When no case sets a size of its
// own, the edits are applied at once, without waiting for the timer.
void TBilletPageController::Shown() {
  const bool car = job_.TorvexMode();
  changing_ = false;
  for (TSpinSliderEdit* edit : edits_) edit->setEnabled(!car);
  autoSize_->setEnabled(!car);
  if (car) {
    billet_.SetBilletSize(options_.DefaultTorvexBilletX, options_.DefaultTorvexBilletY, options_.DefaultTorvexBilletZ,
                          true);
  } else if (job_.BitmapMode() && model_.BitmapJustLoaded && !model_.PictureSetUp) {
    // A new picture takes the default picture billet, 3 mm deep, once; shown again, the page keeps the billet
    // set on it, as a picture project keeps its own.
    model_.BitmapJustLoaded = false;
    billet_.SetBilletSize(options_.DefaultImageX, options_.DefaultImageY, 3, true);
    // The view was fitted to the picture: it shows the billet the picture is cut from.
    scene_.ResetView();
  } else if (job_.BitmapMode()) {
    model_.BitmapJustLoaded = false;
    BilletEditChange();
  } else if (edits_[0]->ValueFloat() < 1) {
    AutoSizeBilletClick();
  } else {
    BilletEditChange();
  }
  // The view was fitted to the model alone, which may be far smaller than the billet around it.
  scene_.KeepSceneInView();
}

std::unique_ptr<TWizardPageController> MakeBilletPage(const TWizardParts& parts) {
  return std::make_unique<TBilletPageController>(parts.Job, parts.Billet, parts.Scene, parts.Options, parts.Model);
}
