/*
 * Gathers changes to six bound edits and applies them together once typing pauses. Each change
 * marks a bit in pendingMask_ and restarts the single-shot timer; ApplyEdits then runs the marked
 * edits through CorrectCustomBound against box_ and passes box_ to OnChange. OK applies what is
 * pending before it hides and reports, while Cancel drops it. setting_ mutes EditChanged while
 * code writes the edits.
 */
#include "forms/PlanBoundsWindow.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "controls/LengthSpinBox.h"

TCustomBorder::TCustomBorder(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CustomBorder"));
  setWindowTitle(QStringLiteral("Custom Border..."));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(false);
  resize(282, 145);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Minimum")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Maximum")), 0, 2);
  const char* axes[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 6; ++i) {
    auto* edit = new TLengthSpinBox;
    edit->setRange(-1000, 1000);
    Edits[i] = edit;
    connect(edit, &QDoubleSpinBox::valueChanged, this, [this, i] { EditChanged(i + 1); });
  }
  for (int a = 0; a < 3; ++a) {
    grid->addWidget(new QLabel(QString::fromLatin1(axes[a])), a + 1, 0);
    grid->addWidget(Edits[a], a + 1, 1);
    grid->addWidget(Edits[a + 3], a + 1, 2);
  }
  auto* buttons = new QHBoxLayout;
  BoundsWinOK = new QPushButton(QStringLiteral("&OK"));
  BoundsWinCancel = new QPushButton(QStringLiteral("C&ancel"));
  buttons->addWidget(BoundsWinOK);
  buttons->addWidget(BoundsWinCancel);
  grid->addLayout(buttons, 4, 0, 1, 3);

  delay_.setSingleShot(true);
  delay_.setInterval(kChangeDelayMs);
  connect(&delay_, &QTimer::timeout, this, [this] { ApplyEdits(); });
  connect(BoundsWinOK, &QPushButton::clicked, this, [this] {
    ApplyEdits();
    hide();
    if (OnOK) OnOK(box_);
  });
  connect(BoundsWinCancel, &QPushButton::clicked, this, [this] {
    delay_.stop();
    pendingMask_ = 0;
    hide();
    if (OnCancel) OnCancel();
  });
}

void TCustomBorder::SetBox(const TPlanBox& box) {
  box_ = box;
  setting_ = true;
  const float values[6] = {box.Min.X, box.Min.Y, box.Min.Z, box.Max.X, box.Max.Y, box.Max.Z};
  for (int i = 0; i < 6; ++i) Edits[i]->setValue(values[i]);
  setting_ = false;
  // A change still waiting at this point was made to the previous box, so it is dropped with its
  // timer.
  delay_.stop();
  pendingMask_ = 0;
}

void TCustomBorder::EditChanged(int tag) {
  if (setting_) return;
  // Tag 5, the Y maximum, sets bit 4 (mask 16); edits changed within one delay add up.
  pendingMask_ |= 1 << (tag - 1);
  delay_.start();
}

void TCustomBorder::ApplyEdits() {
  delay_.stop();
  if (pendingMask_ == 0) return;
  const int mask = pendingMask_;
  pendingMask_ = 0;
  setting_ = true;
  for (int i = 0; i < 6; ++i) {
    if (!(mask & (1 << i))) continue;
    // Index 4 gives axis 4 % 3 = 1, Y, on the maximum side.
    const double shown = CorrectCustomBound(box_, i % 3, i >= 3, Edits[i]->value());
    Edits[i]->setValue(shown);
  }
  setting_ = false;
  if (OnChange) OnChange(box_);
}

void TCustomBorder::SetUnits(TUnits units) {
  // The cast holds because the constructor puts only TLengthSpinBox objects into Edits.
  for (QDoubleSpinBox* edit : Edits) static_cast<TLengthSpinBox*>(edit)->SetUnits(units);
}
