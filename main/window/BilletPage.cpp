#include "window/BilletPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "view/SceneView.h"
#include "window/ModelSetupState.h"
#include "window/PageEdits.h"
#include "window/WizardHost.h"
#include "window/WizardPages.h"

TBilletPageController::TBilletPageController(TWizardHost& host, TOptions& options, TModelSetupState& model)
    : host_(host), options_(options), model_(model) {}

void TBilletPageController::Build(QVBoxLayout* layout) {
  auto* grid = new QGridLayout;
  const char* names[3] = {"XBilletEdit", "YBilletEdit", "ZBilletEdit"};
  const double values[3] = {options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ};
  changeTimer_ = new QTimer(this);
  changeTimer_->setSingleShot(true);
  changeTimer_->setInterval(200);
  connect(changeTimer_, &QTimer::timeout, this, [this] { BilletEditChange(); });
  for (int a = 0; a < 3; ++a) {
    edits_[a] = NumberEdit(names[a], TNumberType::ntFloat, 0, a == 2 ? 500 : 2000, 1);
    edits_[a]->SetValueFloat(values[a]);
    grid->addWidget(new QLabel(QString(QChar(u'X' + a))), a, 0);
    grid->addWidget(edits_[a], a, 1);
    connect(edits_[a], &TSpinSliderEdit::OnChange, this, [this] { changeTimer_->start(); });
  }
  model_.Placement.SetBilletSize(values[0], values[1], values[2]);
  layout->addLayout(grid);
  auto* autosize = PageButton(MainCaption(TMainCaption::AutoSizeBilletButton), "AutoSizeBillet");
  connect(autosize, &QPushButton::clicked, this, [this] { AutoSizeBilletClick(); });
  layout->addWidget(autosize);
}

void TBilletPageController::ShowSize(double x, double y, double z) {
  changing_ = true;
  const double sizes[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) edits_[a]->SetValueFloat(sizes[a]);
  changeTimer_->stop();
  changing_ = false;
}

void TBilletPageController::BilletEditChange() {
  if (changing_) return;
  host_.SetBilletSize(edits_[0]->ValueFloat(), edits_[1]->ValueFloat(), edits_[2]->ValueFloat(), false);
  host_.UpdateModelBounds();
}

void TBilletPageController::AutoSizeBilletClick() {
  TModelPlacement& placement = model_.Placement;
  placement.FitBilletToModel();
  host_.SetBilletSize(placement.BilletSizeX, placement.BilletSizeY, placement.BilletSizeZ, true);
}

void TBilletPageController::Shown() {
  const bool car = host_.TorvexMode();
  changing_ = false;
  for (TSpinSliderEdit* edit : edits_) edit->setEnabled(!car);
  host_.PlanButton("AutoSizeBillet")->setEnabled(!car);
  if (car) {
    host_.SetBilletSize(options_.DefaultTorvexBilletX, options_.DefaultTorvexBilletY, options_.DefaultTorvexBilletZ,
                          true);
  } else if (host_.BitmapMode() && model_.BitmapJustLoaded && !model_.PictureSetUp) {
    // A new picture takes the default picture billet, 3 mm deep, once; shown again, the page keeps the billet
    // set on it, as a picture project keeps its own.
    model_.BitmapJustLoaded = false;
    host_.SetBilletSize(options_.DefaultImageX, options_.DefaultImageY, 3, true);
    // The view was fitted to the picture: it shows the billet the picture is cut from.
    host_.SceneViewer()->ResetView();
  } else if (host_.BitmapMode()) {
    model_.BitmapJustLoaded = false;
    BilletEditChange();
  } else if (edits_[0]->ValueFloat() < 1) {
    AutoSizeBilletClick();
  } else {
    BilletEditChange();
  }
}
