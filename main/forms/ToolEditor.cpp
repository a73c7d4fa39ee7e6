/*
 * Edits a list of tools in a grid with a side panel for the selected one. Changes go straight into
 * ToolOffsets as they are made, so OK has nothing left to store; showEvent takes a copy of the
 * list and reject puts it back. Most edits end in Refresh, which refills the grid and then the
 * panel from the list. Two flags break the loops this could cause: refreshing_ while the grid is
 * filled, showing_ while the panel is. Tools count from 1 and grid rows from 0, so row r shows
 * tool r + 1.
 */
#include "forms/ToolEditor.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "controls/ColumnGrid.h"
#include "controls/ColumnGridCursor.h"
#include "controls/SpinSliderEdit.h"
#include "controls/WindowPositions.h"
#include "model/ToolOffsets.h"

namespace {

const QString kCaption = QStringLiteral("Tool Editor");
const QString kChooseLibTool = QStringLiteral("Choose standard tool ...");

// One column of the tool grid. The name is the key by which SetColumnText and the edit handler
// find the column, so it must match the strings used there.
struct ToolColumn {
  const char* name;
  const char* caption;
  bool visible;
  bool readOnly;
  int width;
};

// The tool grid's columns, in order.
constexpr ToolColumn kToolColumns[] = {
    {"ToolNoCol", "No.", true, false, 30},        {"ActiveCol", "Active", false, true, 18},
    {"DescriptionCol", "Description", true, false, 311}, {"ZOffsetCol", "Z Offset", false, true, 23},
    {"DiameterCol", "Diameter", false, true, 18}, {"TypeCol", "Type", false, true, 23},
    {"LengthCol", "Length", false, false, 35},    {"FluteCol", "Flute Length", false, false, 79},
};

TSpinSliderEdit* ToolDimensionEdit(QWidget* parent) {
  auto* edit = new TSpinSliderEdit(parent);
  edit->SetNumberType(TNumberType::ntFloat);
  edit->SetFormatString(QStringLiteral("0.000"));
  edit->SetMaxValueFloat(99999);
  edit->SetIncrement(1);
  return edit;
}

// A name the grid does not have is passed over, so a grid with fewer columns can be filled too.
void SetColumnText(TKStringGrid* grid, const char* name, int row, const QString& text) {
  if (TKGridColumn* column = grid->Columns().ColumnByName(QString::fromLatin1(name))) column->SetValue(row, text);
}

}  // namespace

TToolEditor::TToolEditor(QWidget* parent)
    : QDialog(parent),
      grid_(new TKStringGrid(this)),
      toolNumText_(new QLabel(QStringLiteral("Tool #"), this)),
      toolDescriptionText_(new QLabel(QStringLiteral("Description"), this)),
      toolType_(new QComboBox(this)),
      ballImage_(new QLabel(this)),
      slotImage_(new QLabel(this)),
      diameter_(ToolDimensionEdit(this)),
      length_(ToolDimensionEdit(this)),
      flute_(ToolDimensionEdit(this)),
      chooseLibTool_(new QComboBox(this)),
      ok_(new QPushButton(QStringLiteral("&OK"), this)) {
  setObjectName(QStringLiteral("ToolEditor"));
  setWindowTitle(kCaption);
  setModal(true);

  for (const ToolColumn& layout : kToolColumns) {
    TKGridColumn* column = grid_->Columns().Add();
    column->SetName(QString::fromLatin1(layout.name));
    column->SetCaption(QString::fromLatin1(layout.caption));
    // Every column except the description ends up read-only, whatever the table says: LengthCol
    // has false there, but its name differs, so the result is true.
    column->SetReadOnly(layout.readOnly || qstrcmp(layout.name, "DescriptionCol") != 0);
    column->SetWidth(layout.width);
    column->SetVisible(layout.visible);
  }
  grid_->SetFixedCols(1);
  grid_->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected | goColSizing |
                    goEditing);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->Look().SetActiveRowColor(kCurrentRowColour);
  grid_->Look().SetFixedColor(kFixedColour);
  grid_->Look().SetHeaderColor(kHeaderColour);
  grid_->setDragEnabled(true);
  grid_->SetDragCursor(crDragCopy);
  popupMenu_ = new QMenu(this);
  popupMenu_->addAction(QStringLiteral("< Generate Description "));  // listed, with no effect
  grid_->SetPopupMenu(popupMenu_);
  grid_->setAcceptDrops(true);
  grid_->viewport()->setAcceptDrops(true);
  grid_->setDragDropMode(QAbstractItemView::DragDrop);
  // Drag and drop events of an item view arrive at its viewport, so the filter watches that and
  // not the grid.
  grid_->viewport()->installEventFilter(this);
  grid_->OnGetCellProps = [this](TKStringGrid*, int, int row, TKCellProperties& props) {
    // Marks the list's current tool, which need not be the selected row.
    if (ToolOffsets && row + 1 == ToolOffsets->CurrentIndex()) {
      props.Font.setBold(true);
      props.Color = kCurrentToolColour;
    }
  };
  grid_->OnSetEditText = [this](TKStringGrid* grid, int col, int row, const QString& value) {
    // The column index counts visible columns: ActiveCol is hidden, so the description is column 1
    // here though it stands third in the table.
    if (!ToolOffsets || grid->ColumnLayout().Visible().Items(col)->Name() != QLatin1String("DescriptionCol")) return;
    if (row + 1 > ToolOffsets->Count()) return;
    ToolOffsets->GetItemData(row + 1).SetDescription(value);
    // The two fill steps are called without Refresh, so the library box keeps its state.
    FillTable();
    ShowSelectedTool();
  };
  // Moving to another row brings that tool into the side panel.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Refresh(); });

  toolType_->addItems({QStringLiteral("Ball Nose"), QStringLiteral("Flat")});
  // The activated signal comes from the user's choice and not from setCurrentIndex, so
  // ShowSelectedTool can set the box without changing the tool.
  connect(toolType_, &QComboBox::activated, this, &TToolEditor::TypeChosen);
  for (TSpinSliderEdit* edit : {diameter_, length_, flute_})
    connect(edit, &TSpinSliderEdit::OnChange, this, [this, edit] { EditChanged(edit); });
  chooseLibTool_->setPlaceholderText(kChooseLibTool);
  connect(chooseLibTool_, &QComboBox::activated, this, &TToolEditor::CopyLibraryTool);

  auto* add = new QPushButton(QStringLiteral("Add"), this);
  auto* remove = new QPushButton(QStringLiteral("Delete"), this);
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  connect(add, &QPushButton::clicked, this, &TToolEditor::AddTool);
  connect(remove, &QPushButton::clicked, this, &TToolEditor::DeleteTool);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* side = new QGridLayout;
  side->addWidget(toolNumText_, 0, 0, 1, 2);
  side->addWidget(toolDescriptionText_, 1, 0, 1, 2);
  side->addWidget(toolType_, 2, 0, 1, 2);
  ballImage_->setObjectName(QStringLiteral("BallImage"));
  slotImage_->setObjectName(QStringLiteral("SlotImage"));
  ballImage_->setPixmap(CutterPicture(true));
  slotImage_->setPixmap(CutterPicture(false));
  slotImage_->hide();
  auto* pictures = new QHBoxLayout;
  pictures->addWidget(ballImage_);
  pictures->addWidget(slotImage_);
  pictures->addStretch(1);
  side->addLayout(pictures, 3, 0, 1, 2);
  side->addWidget(new QLabel(QStringLiteral("Diameter"), this), 4, 0);
  side->addWidget(diameter_, 4, 1);
  side->addWidget(new QLabel(QStringLiteral("Length"), this), 5, 0);
  side->addWidget(length_, 5, 1);
  side->addWidget(new QLabel(QStringLiteral("Flute Length"), this), 6, 0);
  side->addWidget(flute_, 6, 1);
  side->addWidget(chooseLibTool_, 7, 0, 1, 2);
  side->setRowStretch(8, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {add, remove}) buttons->addWidget(button);
  buttons->addStretch(1);
  for (QPushButton* button : {ok_, cancel_}) buttons->addWidget(button);
  auto* body = new QHBoxLayout;
  body->addWidget(grid_, 1);
  body->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  resize(640, 380);

  // A default that callers may replace to answer the question without a message box; DeleteTool
  // calls it unchecked, so it must not be left empty.
  AskDelete = [this](const QString& question) {
    return QMessageBox::question(this, kCaption, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  };
  positions_ = new TFormPosSize(this);
  positions_->Loaded();
}

TToolEditor::~TToolEditor() = default;

// Draws a cutter with its tip down on a transparent 48 by 96 picture: the shank from y = 4 to 40,
// then the body to y = 90.
QPixmap TToolEditor::CutterPicture(bool ball) {
  constexpr int kWidth = 48, kHeight = 96;
  constexpr double kLeft = 12, kRight = 36, kShankEnd = 40, kTip = 90;
  QPixmap picture(kWidth, kHeight);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = (kRight - kLeft) / 2;
  // The cutting body ends in a half circle for a ball nose, square for a slot mill.
  QPainterPath body;
  body.moveTo(kLeft, kShankEnd);
  body.lineTo(kRight, kShankEnd);
  if (ball) {
    body.lineTo(kRight, kTip - radius);
    // Half the body's width is 12, so the straight side stops at y = 78. The arc's square starts
    // at (12, 66) with sides of 24; from its right edge a sweep of -180 degrees runs clockwise
    // through the tip at (24, 90) to the left edge.
    body.arcTo(QRectF(kLeft, kTip - 2 * radius, 2 * radius, 2 * radius), 0, -180);
  } else {
    body.lineTo(kRight, kTip);
    body.lineTo(kLeft, kTip);
  }
  body.closeSubpath();
  QLinearGradient metal(kLeft, 0, kRight, 0);
  metal.setColorAt(0, QColor(96, 96, 104));
  metal.setColorAt(0.35, QColor(232, 232, 240));
  metal.setColorAt(1, QColor(80, 80, 88));
  painter.setPen(QPen(QColor(40, 40, 48), 1));
  painter.setBrush(metal);
  painter.drawRect(QRectF(kLeft + 2, 4, kRight - kLeft - 4, kShankEnd - 4));
  painter.drawPath(body);
  // The flutes wind down the body.
  painter.setClipPath(body);
  painter.setPen(QPen(QColor(56, 56, 64), 2));
  // The slanted lines start at y = 28, above the body, and follow every 10 pixels, the last at 88;
  // the clip cuts off what falls outside the body.
  for (double y = kShankEnd - 12; y < kTip; y += 10) painter.drawLine(QPointF(kLeft, y), QPointF(kRight, y + 12));
  return picture;
}

// The grid's diameters are formatted with units_ when the table is filled, so they change at the
// next fill and not here.
void TToolEditor::SetUnits(TUnits units) {
  units_ = units;
  for (TSpinSliderEdit* edit : {diameter_, length_, flute_}) {
    edit->SetInchMode(units == TUnits::Inch);
    if (units == TUnits::Metric) edit->SetFormatString(QStringLiteral("0.000"));
  }
}

void TToolEditor::EnableEditing(bool enable) {
  setWindowTitle(enable ? kCaption : kCaption + QStringLiteral(" (Red only)"));
  ok_->setEnabled(enable);
}

// Returns the selected tool's number, or 0 for none; the callers test for 0 before they touch
// ToolOffsets. The upper bound matters when the list has just become shorter than the grid.
int TToolEditor::SelectedTool() const {
  if (!ToolOffsets || grid_->Cells().EmptyRows()) return 0;
  const int tool = grid_->Row() + 1;
  return tool >= 1 && tool <= ToolOffsets->Count() ? tool : 0;
}

void TToolEditor::UpdateToolTables(TKStringGrid* grid, TToolOffsets* tools) const {
  if (!grid || !tools) return;
  // Surplus rows go from the end: 5 rows for 3 tools delete rows 3 to 4. The rows that stay are
  // overwritten below, and missing ones are added one at a time.
  if (grid->Cells().RowCount() > tools->Count()) grid->Cells().DeleteRows(tools->Count(), grid->Cells().RowCount() - 1);
  for (int i = 1; i <= tools->Count(); ++i) {
    const int row = i - 1;
    if (row >= grid->Cells().RowCount()) grid->Cells().AddRow();
    const TToolData& tool = tools->GetItemData(i);
    SetColumnText(grid, "ToolNoCol", row, QString::number(i));
    SetColumnText(grid, "ActiveCol", row, i == tools->CurrentIndex() ? QStringLiteral("F") : QStringLiteral(" "));
    SetColumnText(grid, "DescriptionCol", row, tool.Description());
    SetColumnText(grid, "DiameterCol", row, FormatLength(units_, tool.Diameter()));
    SetColumnText(grid, "TypeCol", row, TCutterTypeNames[static_cast<std::size_t>(tool.ToolType())]);
  }
  grid->viewport()->update();
}

void TToolEditor::FillTable() {
  // Removing the grid's current row moves it while the row is half gone, and the move calls back through
  // Refresh: filling the table again then would delete the same rows twice.
  if (refreshing_) return;
  // The rollback restores the flag on leaving. Refresh tests the same flag, so a row change during
  // the fill does not reach the side panel either.
  const QScopedValueRollback filling(refreshing_, true);
  UpdateToolTables(grid_, ToolOffsets);
}

void TToolEditor::Refresh() {
  if (refreshing_) return;
  FillTable();
  ShowSelectedTool();
  // Index -1 brings the placeholder text back, so the box works as a command and not as a display
  // of the tool's origin.
  chooseLibTool_->setCurrentIndex(-1);
}

void TToolEditor::ShowSelectedTool() {
  const int selected = SelectedTool();
  // With no tool selected the panel keeps what it showed last.
  if (selected == 0) return;
  const TToolData& tool = ToolOffsets->GetItemData(selected);
  // Setting the edits can raise OnChange; without the flag EditChanged would write the panel's
  // values back into the tool while it is only half shown.
  showing_ = true;
  diameter_->SetValueFloat(tool.Diameter());
  length_->SetValueFloat(tool.Length());
  flute_->SetValueFloat(tool.FluteLength());
  const bool current = selected == ToolOffsets->CurrentIndex();
  const QString colour = current ? QStringLiteral("color: green") : QStringLiteral("color: palette(dark)");
  toolNumText_->setStyleSheet(colour);
  toolDescriptionText_->setStyleSheet(colour);
  toolDescriptionText_->setText(tool.Description().isEmpty() ? QStringLiteral("(No Description)") : tool.Description());
  toolNumText_->setText(QStringLiteral("Tool ") + QString::number(selected));
  const bool ball = tool.ToolType() == TCutterTypes::ctBallNose;
  toolType_->setCurrentIndex(ball ? 0 : 1);
  ballImage_->setVisible(ball);
  slotImage_->setVisible(!ball);
  showing_ = false;
}

void TToolEditor::EditChanged(TSpinSliderEdit* edit) {
  const int selected = SelectedTool();
  if (showing_ || selected == 0) return;
  TToolData& tool = ToolOffsets->GetItemData(selected);
  const double value = edit->ValueFloat();
  if (edit == diameter_) tool.SetDiameter(value);
  else if (edit == length_) tool.SetLength(value);
  else tool.SetFluteLength(value);
  // Refills the grid alone; a full Refresh would set the value of the very edit the user is
  // working in.
  FillTable();
}

void TToolEditor::TypeChosen(int index) {
  const int selected = SelectedTool();
  if (showing_ || selected == 0) return;
  // The index follows the order in which the constructor added the items: 0 is the ball nose,
  // anything else the slot mill.
  ToolOffsets->GetItemData(selected).SetToolType(index == 0 ? TCutterTypes::ctBallNose : TCutterTypes::ctSlotMill);
  Refresh();
}

// Overwrites the selected tool with the library's. The box counts from 0 and the library from 1,
// so choosing entry 2 copies library tool 3.
void TToolEditor::CopyLibraryTool(int libraryIndex) {
  const int selected = SelectedTool();
  if (selected == 0 || !LibraryOffsets || libraryIndex < 0 || libraryIndex >= LibraryOffsets->Count()) return;
  ToolOffsets->GetItemData(selected).CopyFrom(&LibraryOffsets->GetItemData(libraryIndex + 1));
  Refresh();
}

void TToolEditor::AddTool() {
  if (!ToolOffsets) return;
  // The new tool is the last one; Refresh adds its row, and the selection stays where it was.
  ToolOffsets->SetCount(ToolOffsets->Count() + 1);
  Refresh();
}

void TToolEditor::DeleteTool() {
  const int selected = SelectedTool();
  if (selected == 0) return;
  QString question =
      QStringLiteral("Delete Tool: ") + ToolOffsets->GetItemData(selected).Description() + QStringLiteral(" ?");
  // PlansUsingTool is optional; when it names plans that use this tool, a second line of the
  // question says so.
  if (const QString plans = PlansUsingTool ? PlansUsingTool(selected) : QString(); !plans.isEmpty())
    question += QLatin1Char('\r') + MainMessage(TMainMessage::DeleteToolOfPlans).arg(plans);
  // No and Cancel both leave the list unchanged.
  if (AskDelete(question) != QMessageBox::Yes) return;
  ToolOffsets->DestroyItem(selected);
  Refresh();
}

// A drop counts on the number column alone, and not on the dragged tool's own row: with tool 2 of
// 3 selected, rows 0 and 2 accept and row 1 refuses.
bool TToolEditor::CanDropAt(int col, int row) const {
  const int selected = SelectedTool();
  return selected != 0 && col == 0 && row >= 0 && row < ToolOffsets->Count() && row + 1 != selected;
}

void TToolEditor::DropOnRow(int row) {
  if (!CanDropAt(0, row)) return;
  // No row is inserted or removed: the two tools deal with each other through SwapFrom, and the
  // selection stays on its row.
  ToolOffsets->GetItemData(SelectedTool()).SwapFrom(&ToolOffsets->GetItemData(row + 1));
  Refresh();
}

bool TToolEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != grid_->viewport()) return QDialog::eventFilter(watched, event);
  // Event positions are relative to the viewport while MouseCoord is given grid coordinates, so
  // the viewport's offset is added: y = 30 in a viewport that starts at 20 becomes 50.
  const auto cellAt = [this](const QPointF& at) {
    return grid_->MouseCoord(qRound(at.x()) + grid_->viewport()->x(), qRound(at.y()) + grid_->viewport()->y());
  };
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const QPoint cell = cellAt(drag->position());
      // Drags from other widgets are refused, because the drop works on the selected tool and not
      // on the data carried.
      if (drag->source() == grid_ && CanDropAt(cell.x(), cell.y())) drag->acceptProposedAction();
      else drag->ignore();
      // Consumed even when refused, so the item view's own drag and drop handling never runs.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QPoint cell = cellAt(drop->position());
      if (drop->source() == grid_ && CanDropAt(cell.x(), cell.y())) {
        DropOnRow(cell.y());
        drop->acceptProposedAction();
      } else {
        drop->ignore();
      }
      return true;
    }
    default:
      return QDialog::eventFilter(watched, event);
  }
}

// Undoes everything done since the dialog was shown. QDialog also comes here for Escape and for
// the window's close button, so these discard the changes as Cancel does.
void TToolEditor::reject() {
  if (ToolOffsets && shown_) {
    // The count is restored first so that every index written below exists: with 3 tools when
    // shown and 4 now, the list shrinks to 3 before the copies go back. The current index follows
    // once its tool is there again.
    ToolOffsets->SetCount(static_cast<int>(shownTools_.size()));
    for (std::size_t i = 0; i < shownTools_.size(); ++i)
      ToolOffsets->GetItemData(static_cast<int>(i) + 1).CopyFrom(&shownTools_[i]);
    ToolOffsets->SetCurrentIndex(shownCurrent_);
  }
  QDialog::reject();
}

void TToolEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  shownTools_.clear();
  shownCurrent_ = 0;
  // Remembers whether there was a list to copy; without this, reject would empty a list that was
  // set after the dialog came up.
  shown_ = ToolOffsets != nullptr;
  if (ToolOffsets) {
    // The copy is taken before the grid and panel are filled, so nothing they raise can alter it.
    for (int i = 1; i <= ToolOffsets->Count(); ++i) shownTools_.emplace_back().CopyFrom(&ToolOffsets->GetItemData(i));
    shownCurrent_ = ToolOffsets->CurrentIndex();
  }
  chooseLibTool_->clear();
  if (LibraryOffsets)
    for (int i = 1; i <= LibraryOffsets->Count(); ++i) chooseLibTool_->addItem(LibraryOffsets->GetItemData(i).Description());
  // The rows must exist before one of them can be selected.
  FillTable();
  // Starts on the current tool. A current index of 0 gives -1, which the clamp turns into row 0;
  // the row count test keeps the clamp's upper bound from falling below its lower one.
  if (ToolOffsets && grid_->Cells().RowCount() > 0)
    grid_->SetRow(std::clamp(ToolOffsets->CurrentIndex() - 1, 0, grid_->Cells().RowCount() - 1));
  // Called here as well, because selecting the row that is already current raises no change
  // signal.
  Refresh();
  FitDescriptionColumn();
}

void TToolEditor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitDescriptionColumn();
}

// Gives the description the width the number column leaves, less 2 pixels: a viewport of 400 and a
// number column of 30 give 368. It never goes below 40, so the column stays usable in a narrow
// window.
void TToolEditor::FitDescriptionColumn() {
  TKGridColumn* number = grid_->Columns().ColumnByName(QStringLiteral("ToolNoCol"));
  TKGridColumn* description = grid_->Columns().ColumnByName(QStringLiteral("DescriptionCol"));
  if (!number || !description) return;
  description->SetWidth(std::max(grid_->viewport()->width() - number->Width() - 2, 40));
}
