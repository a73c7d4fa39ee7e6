/*
 * Edits the text of one grid cell, with two style flags read from the cell deciding what the keys
 * do. Text is converted between the cells' CR LF and the editor's LF on the way in and out. Ending
 * an edit is left to the edit target, and row moves go on to the grid's view as fresh key events.
 * Key releases and mouse moves end in a comparison of the selected length with the last one seen,
 * which drives the selection report.
 */
#include "controls/GridCellEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>

#include "controls/GridCells.h"
#include "controls/GridColumnLayout.h"
#include "controls/GridContext.h"
#include "controls/GridEditTarget.h"
#include "controls/GridEvents.h"
#include "controls/GridHost.h"

TKSGInplaceEdit::TKSGInplaceEdit(const TKGridContext& grid, TKGridEditTarget& editing, QWidget* parent)
    : QPlainTextEdit(parent),
      view_(grid.view),
      cells_(grid.cells),
      layout_(grid.layout),
      host_(grid.host),
      events_(grid.events),
      editing_(editing) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFrameShape(QFrame::NoFrame);
  setTabChangesFocus(true);
  document()->setDocumentMargin(1);
  // Inside the constructor this virtual call runs this class's own version, and -1 twice makes it
  // read the host's current cell.
  UpdateEditStyle(-1, -1);
}

QString TKSGInplaceEdit::Text() const {
  QString text = toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

void TKSGInplaceEdit::SetText(const QString& text) {
  QString shown = text;
  // The pair must go before the lone CR: otherwise "a\r\nb" would become "a\n\nb" and gain an
  // empty line.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  setPlainText(shown);
  selectAll();
  // Storing the length now keeps the selection made by selectAll from being reported as a change
  // later.
  mSelLength_ = static_cast<int>(textCursor().selectedText().size());
}

void TKSGInplaceEdit::UpdateEditStyle(int col, int row) {
  const int c = col < 0 ? host_.Col() : col;
  const int r = row < 0 ? host_.Row() : row;
  list_ = false;
  integer_ = false;
  if (!cells_.Empty() && c >= 0 && r >= 0) {
    list_ = cells_.Options(c, r) & voList;
    integer_ = cells_.Type(c, r) == TValueType::vtInteger;
    setFont(layout_.Visible().Items(c)->Font());
  }
  setVerticalScrollBarPolicy(list_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(list_ ? QFrame::Box : QFrame::NoFrame);
}

void TKSGInplaceEdit::CheckSelChange() {
  // Lengths alone are compared, so a selection that moves but keeps its length is not reported.
  const int length = static_cast<int>(textCursor().selectedText().size());
  if (length == mSelLength_) return;
  mSelLength_ = length;
  if (events_.OnSelChange) events_.OnSelChange(events_.Sender());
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
  // Arrow keys carry no text and Ctrl combinations are commands, so both pass the digit check.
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
    editing_.CommitEdit();
    return;
  }
  if (!list_) {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: {
        // Plain cells hand row moves to the grid, which ends the edit first.
        QWidget& view = view_;  // ending the edit may take this editor away
        // The key is copied and the view bound beforehand, so that no member is read once
        // CommitEdit has run.
        const int key = event->key();
        editing_.CommitEdit();
        QKeyEvent forwarded(QEvent::KeyPress, key, event->modifiers());
        QApplication::sendEvent(&view, &forwarded);
        return;
      }
      default:
        break;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TKSGInplaceEdit::keyReleaseEvent(QKeyEvent* event) {
  // The base class updates the selection first; checked earlier, the length would be the old one.
  QPlainTextEdit::keyReleaseEvent(event);
  CheckSelChange();
}

void TKSGInplaceEdit::mouseMoveEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseMoveEvent(event);
  CheckSelChange();
}
