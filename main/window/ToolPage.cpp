/*
 * Shows the tool table as a list, keeps the table's current tool in step with the selected row,
 * and runs the tool editor on the table's file. Build makes the widgets and connects them; Refresh
 * fills them from the table and the options with their signals blocked, so that data flows one way
 * at a time. Entering and the end of an edit both go through Refresh. Tools and plans are numbered
 * from 1, list rows from 0.
 */
#include "window/ToolPage.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

#include "base/GeneralUtils.h"
#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "compute/PlanCommands.h"
#include "controls/LengthSpinBox.h"
#include "forms/PlanDialog.h"
#include "forms/ToolEditor.h"
#include "model/CarMode.h"
#include "model/ToolOffsets.h"
#include "window/WizardJob.h"
#include "window/WizardMessages.h"
#include "window/WizardPages.h"
#include "window/WizardPlans.h"
#include "window/WizardParts.h"

TToolPageController::TToolPageController(TWizardJob& job, TWizardMessages& messages, TWizardPlans& plans,
                                         TOptions& options, std::function<void(bool)> enableNext,
                                         std::function<void()> toolsChosen)
    : job_(job),
      messages_(messages),
      plans_(plans),
      options_(options),
      enableNext_(std::move(enableNext)),
      toolsChosen_(std::move(toolsChosen)) {}

QWidget* TToolPageController::Build() {
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("ToolTab"));
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(new QLabel(MainCaption(TMainCaption::ToolingCaption)));
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("ToolOffsetGrid"));
  layout->addWidget(list_, 1);
  auto* edit = new QPushButton(MainCaption(TMainCaption::EditToolingButton));
  edit->setObjectName(QStringLiteral("EditTooling"));
  layout->addWidget(edit);
  connect(edit, &QPushButton::clicked, this, [this] { EditToolingClick(); });
  auto* rates = new QFormLayout;
  plungeRate_ = new TLengthSpinBox;
  plungeRate_->setObjectName(QStringLiteral("PlungeRateEdit"));
  plungeRate_->setRange(1, 25000);
  rates->addRow(MainCaption(TMainCaption::PlungeRateLabel), plungeRate_);
  layout->addLayout(rates);
  // Connected after setRange, which can move the value into the range and emit valueChanged: the
  // options' rate must not be overwritten by that. The options hold whole numbers, so 1250.6 is
  // stored as 1251.
  connect(plungeRate_, &QDoubleSpinBox::valueChanged, this, [this](double rate) {
    options_.LastPlungeRate = static_cast<int>(std::lround(rate));
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { EditToolingClick(); });
  // Row 0 is tool 1. Qt reports -1 when no row is current, and the table then keeps its current
  // tool.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < plans_.Tools().Count()) plans_.Tools().SetCurrentIndex(row + 1);
  });
  return widget;
}

void TToolPageController::Refresh() {
  TToolOffsets& tools = plans_.Tools();
  // The rebuild must not move the table's current tool: currentRowChanged writes to it, and it is
  // read back once the rows are in.
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (int n = 1; n <= tools.Count(); ++n) list_->addItem(ToolListLine(options_.LastUnits, n, tools.GetItemData(n)));
  list_->setCurrentRow(tools.CurrentIndex() - 1);
  // Showing the rate must not write it back: a stored rate that the edit clamps or rounds stays as
  // it was in the options until the user changes it.
  const QSignalBlocker still(plungeRate_);
  plungeRate_->SetUnits(options_.LastUnits);
  plungeRate_->setValue(options_.LastPlungeRate);
}

void TToolPageController::EditToolingClick() {
  TToolOffsets& tools = plans_.Tools();
  TToolOffsets& library = plans_.ToolLibrary();
  const QString file = options_.LastToolFile();
  if (!CanWriteToFile(file)) {
    messages_.ShowMessage(MainMessage(TMainMessage::ToolingNotWritable).arg(file));
    return;
  }
  // Editing starts from what the file holds, not from the tables in memory; the file was checked
  // for writing first, so that no edits are made that could not be kept.
  tools.LoadFrom(file, QStringLiteral("TOOLS"), true);
  library.LoadFrom(file, QStringLiteral("LIBRARY"), false);
  // The list has not been refreshed yet and still shows the selection from before the reload: row
  // 2 makes tool 3 current again.
  if (list_->currentRow() >= 0 && tools.Count() > 0) tools.SetCurrentIndex(list_->currentRow() + 1);
  TToolEditor editor(messages_.DialogParent());
  editor.ToolOffsets = &tools;
  editor.LibraryOffsets = &library;
  editor.SetUnits(options_.LastUnits);
  editor.EnableEditing(true);
  // Lets the editor name the plans that cut with a tool: if plans 1 and 3 use tool 2, users
  // becomes {1, 3}.
  editor.PlansUsingTool = [this](int tool) {
    std::vector<int> users;
    for (int i = 1; i <= plans_.Plans().Count(); ++i)
      if (plans_.Plans().ItemAt(i)->MachiningParams.ToolNum == tool) users.push_back(i);
    return plans_.Commands().PlanNames(users);
  };
  const int result = messages_.ExecToolEditor(editor);
  TPlanCommands& commands = plans_.Commands();
  // Plans computed with the tools as they were are marked for recalculation, as going back past them is; a user
  // who does not want that gets the tables back as the file holds them.
  const std::vector<int> stale = commands.StalePlans();
  // The question is skipped when no plan is stale. Answering no restores both tables and also
  // skips the save below, even if the editor was accepted.
  if (!stale.empty() &&
      !messages_.Confirm(MainMessage(TMainMessage::ToolChangeQuestion).arg(commands.PlanNames(stale)))) {
    tools.LoadFrom(file, QStringLiteral("TOOLS"), true);
    library.LoadFrom(file, QStringLiteral("LIBRARY"), false);
  } else {
    if (result == QDialog::Accepted) {
      // Both tables live in the one file under their own sections; a failure to save the first is
      // reported and the second is still tried.
      for (auto [table, section] : {std::pair{&tools, "TOOLS"}, std::pair{&library, "LIBRARY"}}) {
        const TToolSaveResult saved = table->SaveTo(file, QString::fromLatin1(section));
        if (!saved && !saved.message.isEmpty()) messages_.ShowMessage(saved.message);
      }
    }
    // Reached after a cancelled editor too, because the reload from the file may itself have
    // changed tools that plans were computed with.
    commands.MarkStalePlans();
  }
  Refresh();
  // "Next >" belongs to the page on show, so it is touched only for a car job with this page
  // active.
  if (job_.TorvexMode() && job_.ActivePage() == TWizardPage::ToolTab) enableNext_(CarToolOK(tools));
}

void TToolPageController::Entering() {
  TToolOffsets& tools = plans_.Tools();
  // Set before Refresh, which selects the row of the current tool; an empty table has no tool 1 to
  // take.
  if (job_.TorvexMode() && tools.Count() > 0) tools.SetCurrentIndex(1);
  Refresh();
}

std::unique_ptr<TWizardPageController> MakeToolPage(const TWizardParts& parts) {
  // The callback keeps its own copy of SetSimulated, so it does not depend on `parts` after this
  // returns.
  return std::make_unique<TToolPageController>(parts.Job, parts.Messages, parts.Plans, parts.Options, parts.EnableNext,
                                               [set = parts.SetSimulated] { set(false); });
}
