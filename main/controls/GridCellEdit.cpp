#include "controls/GridCellEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>

#include "controls/ColumnGrid.h"

TKSGInplaceEdit::TKSGInplaceEdit(TKStringGrid* grid, QWidget* parent) : QPlainTextEdit(parent), grid_(grid) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFrameShape(QFrame::NoFrame);
  setTabChangesFocus(true);
  document()->setDocumentMargin(1);
  UpdateEditStyle(-1, -1);
}

QString TKSGInplaceEdit::Text() const {
  QString text = toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

void TKSGInplaceEdit::SetText(const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  setPlainText(shown);
  selectAll();
  mSelLength_ = static_cast<int>(textCursor().selectedText().size());
}

void TKSGInplaceEdit::UpdateEditStyle(int col, int row) {
  const int c = col < 0 ? grid_->Col() : col;
  const int r = row < 0 ? grid_->Row() : row;
  list_ = false;
  integer_ = false;
  if (!grid_->Empty() && c >= 0 && r >= 0) {
    list_ = grid_->Cells().Options(c, r) & voList;
    integer_ = grid_->Cells().Type(c, r) == TValueType::vtInteger;
    setFont(grid_->ColumnLayout().Visible().Items(c)->Font());
  }
  setVerticalScrollBarPolicy(list_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(list_ ? QFrame::Box : QFrame::NoFrame);
}

void TKSGInplaceEdit::CheckSelChange() {
  const int length = static_cast<int>(textCursor().selectedText().size());
  if (length == mSelLength_) return;
  mSelLength_ = length;
  if (grid_->OnSelChange) grid_->OnSelChange(grid_);
}

bool TKSGInplaceEdit::IntegerCharacterAllowed(const QKeyEvent* event) const {
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      return true;
    default:
      break;
  }
  const QString text = event->text();
  if (text.isEmpty() || (event->modifiers() & Qt::ControlModifier)) return true;  // no character: a plain key
  return text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}

void TKSGInplaceEdit::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (integer_ && !IntegerCharacterAllowed(event)) {
    QApplication::beep();
    return;
  }
  if (enter) {
    if (list_ && !ctrl) {
      insertPlainText(QStringLiteral("\n"));  // in a list cell Enter starts a new line
      return;
    }
    grid_->Editing().CommitEdit();
    return;
  }
  if (!list_) {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: {
        // Plain cells hand row moves to the grid, which ends the edit first.
        TKStringGrid* grid = grid_;
        const int key = event->key();
        grid->Editing().CommitEdit();
        QKeyEvent forwarded(QEvent::KeyPress, key, event->modifiers());
        QApplication::sendEvent(grid, &forwarded);
        return;
      }
      default:
        break;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TKSGInplaceEdit::keyReleaseEvent(QKeyEvent* event) {
  QPlainTextEdit::keyReleaseEvent(event);
  CheckSelChange();
}

void TKSGInplaceEdit::mouseMoveEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseMoveEvent(event);
  CheckSelChange();
}
