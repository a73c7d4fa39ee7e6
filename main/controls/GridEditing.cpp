/*
 * Offers two ways of editing the current cell, the in-place editor and the button, and keeps them
 * apart: PlaceCellButton hides the button while an editor is open, and CanEditCell refuses the
 * editor while the button is shown. Text goes from the cells through the owner's handler to the
 * editor, and on commit comes back through the delegate into SetEditText.
 */
#include "controls/GridEditing.h"

#include <QToolButton>

#include "controls/GridCellEdit.h"
#include "controls/GridCells.h"
#include "controls/GridColumnLayout.h"
#include "controls/GridContext.h"
#include "controls/GridDelegate.h"
#include "controls/GridEvents.h"
#include "controls/GridHost.h"

TKGridEditing::TKGridEditing(const TKGridContext& grid)
    : cells_(grid.cells),
      layout_(grid.layout),
      host_(grid.host),
      events_(grid.events),
      delegate_(new TKGridDelegate(grid, *this)) {}

bool TKGridEditing::CanEditCell(int col, int row) const {
  const TKGridColumnList& visible = layout_.Visible();
  if (!(host_.Options() & goEditing) || cells_.Empty() || col < 0 || col >= visible.Count() || row < 0 ||
      row >= cells_.RowCount())
    return false;
  if (col < layout_.ActualFixedCols() || visible.Items(col)->ReadOnly()) return false;
  const TValueOptions options = visible.Items(col)->ValueOptions(row);
  if (options & voReadOnly) return false;
  // For the current cell the button's actual state decides, so a button cell whose button is
  // hidden can be edited; elsewhere the option alone refuses.
  if (col == host_.Col() && row == host_.Row()) return !CellButtonShown();
  return !(options & voButton);
}

bool TKGridEditing::CanEditShow() const { return !cells_.Empty() && CanEditCell(host_.Col(), host_.Row()); }

QString TKGridEditing::GetEditText(int col, int row) const {
  if (cells_.Empty()) return {};
  QString value = cells_.Text(col, row);
  // The handler changes a copy; the cell keeps its text until the edit is committed.
  if (events_.OnGetEditText) events_.OnGetEditText(events_.Sender(), col, row, value);
  return value;
}

void TKGridEditing::SetEditText(int col, int row, const QString& value) {
  if (cells_.Empty()) return;
  cells_.SetText(col, row, value);
  if (!noUpdateData_ && events_.OnSetEditText) events_.OnSetEditText(events_.Sender(), col, row, value);
}

TKSGInplaceEdit* TKGridEditing::InplaceEditor() const { return delegate_->Editor(); }

void TKGridEditing::CommitEdit() {
  if (TKSGInplaceEdit* editor = InplaceEditor()) delegate_->Close(editor, true);
}

void TKGridEditing::CancelEdit() {
  TKSGInplaceEdit* editor = InplaceEditor();
  if (!editor || (host_.Options() & goAlwaysShowEditor)) return;
  const int col = host_.Col(), row = host_.Row();
  // The flag stays up over the close and the handler, so a SetEditText in between still stores its
  // text but does not reach OnSetEditText.
  noUpdateData_ = true;
  editor->SetText(cells_.Text(col, row));
  delegate_->Close(editor, false);
  if (events_.OnCancelEdit) events_.OnCancelEdit(events_.Sender(), col, row, cells_.Text(col, row));
  noUpdateData_ = false;
  host_.FocusView();
}

void TKGridEditing::EnterPressed(bool control) {
  const int col = host_.Col(), row = host_.Row();
  // While the button is shown, Ctrl+Enter changes nothing: the options are left alone and
  // CanEditShow refuses.
  if (control) {
    // Ctrl+Enter makes the cell a list cell and opens its editor.
    if (!CellButtonShown()) cells_.SetOptions(col, row, cells_.Options(col, row) | voList);
  } else if (CellButtonShown()) {
    CellButtonClicked();
    return;
  }
  if (CanEditShow()) host_.EditCurrentCell();
}

bool TKGridEditing::CellButtonShown() const { return cellButton_ && !cellButton_->isHidden(); }

void TKGridEditing::HideCellButton() {
  if (cellButton_) cellButton_->hide();
}

void TKGridEditing::DeleteCellButton() {
  delete cellButton_;
  cellButton_ = nullptr;
}

void TKGridEditing::PlaceCellButton() {
  // Checked before the options are read, as the current row is -1 without rows.
  if (cells_.Empty() || EditorMode()) {
    HideCellButton();
    return;
  }
  const TValueOptions options = cells_.Options(host_.Col(), host_.Row());
  if (!(options & voButton) || (options & voReadOnly)) {
    HideCellButton();
    return;
  }
  if (!cellButton_) {
    cellButton_ = new QToolButton(host_.CellsWidget());
    cellButton_->setText(QString(3, QChar(0x00B7)));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    cellButton_->setFont(font);
    cellButton_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(cellButton_, &QToolButton::clicked, cellButton_, [this] { CellButtonClicked(); });
  }
  const QRect cell = host_.CurrentCellRect();
  // A square at the cell's right edge: a cell 60 wide and 22 high at x 100 gives a 20-pixel button
  // covering 140 to 159. In a cell narrower than 23 it would stay hidden.
  const int height = cell.height() - 2;
  const int width = height;
  cellButton_->setGeometry(cell.right() + 1 - width, cell.top() + 1, width, height);
  cellButton_->setVisible(cell.width() >= width + 3);
}

void TKGridEditing::CellButtonClicked() {
  if (events_.OnButtonClick) events_.OnButtonClick(events_.Sender());
  // The handler may have removed the rows or the option, so both are looked up afresh.
  if (cells_.Empty() || !(cells_.Options(host_.Col(), host_.Row()) & voButton)) HideCellButton();
  host_.UpdateCells();
}
