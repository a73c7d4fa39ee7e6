#include "controls/GridEditing.h"

#include <QToolButton>

#include "controls/ColumnGrid.h"
#include "controls/GridCellEdit.h"
#include "controls/GridDelegate.h"
#include "controls/GridModel.h"

TKGridEditing::TKGridEditing(TKStringGrid& grid) : grid_(grid), delegate_(new TKGridDelegate(&grid)) {}

bool TKGridEditing::CanEditCell(int col, int row) const {
  const TKGridColumnList& visible = grid_.ColumnLayout().Visible();
  if (!(grid_.Options() & goEditing) || grid_.Empty() || col < 0 || col >= visible.Count() || row < 0 ||
      row >= grid_.Cells().RowCount())
    return false;
  if (col < grid_.ColumnLayout().ActualFixedCols() || visible.Items(col)->ReadOnly()) return false;
  const TValueOptions options = visible.Items(col)->ValueOptions(row);
  if (options & voReadOnly) return false;
  if (col == grid_.Col() && row == grid_.Row()) return !CellButtonShown();
  return !(options & voButton);
}

bool TKGridEditing::CanEditShow() const { return !grid_.Empty() && CanEditCell(grid_.Col(), grid_.Row()); }

QString TKGridEditing::GetEditText(int col, int row) const {
  if (grid_.Empty()) return {};
  QString value = grid_.Cells().Text(col, row);
  if (grid_.OnGetEditText) grid_.OnGetEditText(&grid_, col, row, value);
  return value;
}

void TKGridEditing::SetEditText(int col, int row, const QString& value) {
  if (grid_.Empty()) return;
  grid_.Cells().SetText(col, row, value);
  if (!noUpdateData_ && grid_.OnSetEditText) grid_.OnSetEditText(&grid_, col, row, value);
}

TKSGInplaceEdit* TKGridEditing::InplaceEditor() const { return delegate_->Editor(); }

void TKGridEditing::CommitEdit() {
  if (TKSGInplaceEdit* editor = InplaceEditor()) delegate_->Close(editor, true);
}

void TKGridEditing::CancelEdit() {
  TKSGInplaceEdit* editor = InplaceEditor();
  if (!editor || (grid_.Options() & goAlwaysShowEditor)) return;
  const int col = grid_.Col(), row = grid_.Row();
  noUpdateData_ = true;
  editor->SetText(grid_.Cells().Text(col, row));
  delegate_->Close(editor, false);
  if (grid_.OnCancelEdit) grid_.OnCancelEdit(&grid_, col, row, grid_.Cells().Text(col, row));
  noUpdateData_ = false;
  grid_.setFocus();
}

void TKGridEditing::EnterPressed(bool control) {
  const int col = grid_.Col(), row = grid_.Row();
  if (control) {
    // Ctrl+Enter makes the cell a list cell and opens its editor.
    if (!CellButtonShown()) grid_.Cells().SetOptions(col, row, grid_.Cells().Options(col, row) | voList);
  } else if (CellButtonShown()) {
    CellButtonClicked();
    return;
  }
  if (CanEditShow()) grid_.edit(grid_.currentIndex());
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
  if (grid_.Empty() || EditorMode()) {
    HideCellButton();
    return;
  }
  const TValueOptions options = grid_.Cells().Options(grid_.Col(), grid_.Row());
  if (!(options & voButton) || (options & voReadOnly)) {
    HideCellButton();
    return;
  }
  if (!cellButton_) {
    cellButton_ = new QToolButton(grid_.viewport());
    cellButton_->setText(QString(3, QChar(0x00B7)));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    cellButton_->setFont(font);
    cellButton_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(cellButton_, &QToolButton::clicked, &grid_, [this] { CellButtonClicked(); });
  }
  const QRect cell = grid_.visualRect(grid_.model_->index(grid_.Row(), grid_.Col()));
  const int height = cell.height() - 2;
  const int width = height;
  cellButton_->setGeometry(cell.right() + 1 - width, cell.top() + 1, width, height);
  cellButton_->setVisible(cell.width() >= width + 3);
}

void TKGridEditing::CellButtonClicked() {
  if (grid_.OnButtonClick) grid_.OnButtonClick(&grid_);
  if (grid_.Empty() || !(grid_.Cells().Options(grid_.Col(), grid_.Row()) & voButton)) HideCellButton();
  grid_.viewport()->update();
}
