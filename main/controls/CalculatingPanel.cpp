/*
 * Lays out a progress bar, its label and a Cancel button in one row, limits the value the bar
 * takes and passes a click on the button on as CancelRequested.
 */
#include "controls/CalculatingPanel.h"

#include "base/MainMessages.h"
#include "compute/EscapeKeyFilter.h"

#include <QHBoxLayout>

#include <cmath>

TCalculatingPanel::TCalculatingPanel(QWidget* parent)
    : QWidget(parent),
      bar_(new QProgressBar(this)),
      label_(new QLabel(QStringLiteral(" 0 %"), this)),
      cancel_(new QPushButton(MainCaption(TMainCaption::CancelButton), this)) {
  bar_->setObjectName(QStringLiteral("ProgBar"));
  label_->setObjectName(QStringLiteral("ProgLabel"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(bar_, 1);
  layout->addWidget(label_);
  cancel_->setObjectName(QStringLiteral("CancelButt"));
  // The button keeps the focus the disabled plan controls give up, so that Esc reaches this window.
  cancel_->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, &TCalculatingPanel::CancelRequested);
  EnsureEscapeWatch();
}

void TCalculatingPanel::ShowProgress(int percent) {
  // QProgressBar ignores a value outside its range, so the percent is clamped first: 130 sets 100
  // and -5 sets 0, while the label prints the number as given.
  bar_->setValue(percent > 100 ? 100 : (percent > 0 ? percent : 0));
  label_->setText(QStringLiteral(" %1 %").arg(percent));
}
