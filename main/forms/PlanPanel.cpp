/*
 * Builds the dialog that offers a button for each row of the strategy table, and the list of plan
 * rows on the machining page. Neither keeps plan data: the dialog leaves its choice in chosen_,
 * and the list turns clicks into signals that carry a 1-based plan index. Rebuild copies what it
 * shows out of the plans, so a changed plan shows after the next Rebuild. Right clicks and double
 * clicks come in through event filters on the buttons, as the clicked signal reports neither.
 */
#include "forms/PlanPanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "compute/StrategyTable.h"

namespace {

constexpr const char* kStatusProperty = "planStatus";
constexpr const char* kIndexProperty = "planIndex";
// Each side of a chooser button's caption: the style sheet's padding and the frame it draws round it.
constexpr int kCaptionPadding = 14;

// stEnabled leaves the switch and gets the apply icon, as would a value outside the enumeration.
QIcon StatusIcon(const QWidget* widget, TStatus status) {
  switch (status) {
    case TStatus::stDisabled: return widget->style()->standardIcon(QStyle::SP_DialogCancelButton);
    case TStatus::stReCalculate: return widget->style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    case TStatus::stEnabled: break;
  }
  return widget->style()->standardIcon(QStyle::SP_DialogApplyButton);
}

}  // namespace

TPlanChooser::TPlanChooser(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PlanListButts"));
  setWindowTitle(QStringLiteral("Choose a machining plan . . ."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Choose a machining plan . . .")));
  auto* grid = new QGridLayout;
  // Every button as wide as the longest caption needs, with the padding the coloured buttons draw.
  int widest = 0;
  for (const TStrategy& strategy : kStrategyTable)
    widest = std::max(widest, fontMetrics().horizontalAdvance(QString::fromLatin1(strategy.ButtonCaption)));
  // One index serves the table, buttons_ and the grid, and TypeButton reads buttons_ by the type's
  // value, so the table's rows must stand in the order of TMachiningType. Two buttons share a row:
  // i = 3 goes to row 1, column 1.
  for (std::size_t i = 0; i < kStrategyTable.size(); ++i) {
    const TStrategy& strategy = kStrategyTable[i];
    auto* button = new QPushButton(QString::fromLatin1(strategy.ButtonCaption));
    button->setObjectName(QString::fromLatin1(strategy.ButtonName));
    button->setStyleSheet(QStringLiteral("background-color: #b8ac69; color: white; padding: 6px 12px;"));
    button->setMinimumWidth(widest + 2 * kCaptionPadding);
    button->installEventFilter(this);
    buttons_[i] = button;
    grid->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
    // The type is copied into the handler and stored before accept, so Chosen is ready when the
    // dialog returns.
    connect(button, &QPushButton::clicked, this, [this, type = strategy.Type] {
      chosen_ = type;
      accept();
    });
  }
  layout->addLayout(grid);
  layout->addWidget(new QLabel(QStringLiteral("Right click each plan button for help")));
}

bool TPlanChooser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    for (std::size_t i = 0; i < kStrategyTable.size(); ++i)
      if (watched == buttons_[i]) {
        // The position in buttons_ finds the table row, and the event is consumed even when no
        // OnHelp is set.
        if (OnHelp) OnHelp(kStrategyTable[i].HelpContext);
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

// A plan without a description of its own takes its strategy's display name; with tool 3 the
// caption ends in " [T:3]".
QString PlanButtonCaption(const TMachiningData& plan) {
  const QString description = plan.MachiningParams.Description.isEmpty()
                                  ? StrategyOf(plan.MachiningType).DisplayName()
                                  : plan.MachiningParams.Description;
  return description + QStringLiteral(" [T:%1]").arg(plan.MachiningParams.ToolNum);
}

TPlanListButts::TPlanListButts(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("PlanList"));
  layout_->setContentsMargins(1, 1, 1, 1);
  layout_->setSpacing(1);
  layout_->addStretch();
}

void TPlanListButts::Rebuild(const TMachiningList& plans) {
  // Later, not now: the rows are rebuilt from inside their own buttons' click handlers.
  for (const Row& row : rows_) {
    row.Check->hide();
    row.Plan->hide();
    // The old button lives on until the event loop deletes it; without its filter it can no longer
    // emit signals for a row that is gone.
    row.Plan->removeEventFilter(this);
    row.Check->deleteLater();
    row.Plan->deleteLater();
  }
  rows_.clear();
  // The constructor and each Rebuild leave a stretch as the last item, so there is always one to
  // take. Deleting the row layouts after it does not delete their buttons, which belong to this
  // widget.
  delete layout_->takeAt(layout_->count() - 1);  // the stretch
  while (QLayoutItem* item = layout_->takeAt(0)) delete item;
  for (int i = 1; i <= plans.Count(); ++i) {
    const TMachiningData& plan = *plans.ItemAt(i);
    auto* check = new QPushButton(QString::number(i), this);
    check->setFixedSize(44, 60);
    check->setIcon(StatusIcon(this, plan.Status));
    check->setProperty(kStatusProperty, static_cast<int>(plan.Status));
    check->setFocusPolicy(Qt::NoFocus);
    auto* button = new QPushButton(PlanButtonCaption(plan), this);
    button->setFixedHeight(60);
    button->setCheckable(true);
    button->setChecked(i == plans.CurrentIndex());
    button->setProperty(kIndexProperty, i);
    button->installEventFilter(this);
    // The index is captured by value and stays as it was at this Rebuild.
    connect(check, &QPushButton::clicked, this, [this, i] { emit CheckClicked(i); });
    connect(button, &QPushButton::clicked, this, [this, i] { emit PlanClicked(i); });
    auto* line = new QHBoxLayout;
    line->addWidget(check);
    line->addWidget(button, 1);
    layout_->addLayout(line);
    rows_.push_back({check, button});
  }
  layout_->addStretch();
}

QPushButton* TPlanListButts::CheckButton(int index) const {
  return index >= 1 && index <= RowCount() ? rows_[static_cast<std::size_t>(index - 1)].Check : nullptr;
}

QPushButton* TPlanListButts::PlanButton(int index) const {
  return index >= 1 && index <= RowCount() ? rows_[static_cast<std::size_t>(index - 1)].Plan : nullptr;
}

TStatus TPlanListButts::CheckStatus(const QPushButton* button) {
  return static_cast<TStatus>(button->property(kStatusProperty).toInt());
}

bool TPlanListButts::eventFilter(QObject* watched, QEvent* event) {
  // Copied before any signal goes out, because a listener may call Rebuild; the property also
  // tells plan buttons from other watched objects.
  const QVariant index = watched->property(kIndexProperty);
  if (index.isValid()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      emit PlanDoubleClicked(index.toInt());
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      // Listeners hear of the click first, so they can react to the plan before its menu is asked
      // for.
      emit PlanClicked(index.toInt());
      emit PlanMenuRequested(index.toInt(), static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
