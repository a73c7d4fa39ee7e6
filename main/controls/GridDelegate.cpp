/*
 * Stands between the view's editing calls and the editing object: createEditor notes the editor it
 * makes, setEditorData fills it, and setModelData hands its text to the editing object instead of
 * the model. Close ends an edit through the base class's signals, which the view answers. Editor()
 * and the Escape filter both depend on the noted pointer.
 */
#include "controls/GridDelegate.h"

#include <QKeyEvent>

#include "controls/GridCellEdit.h"
#include "controls/GridCellPainter.h"
#include "controls/GridCells.h"
#include "controls/GridColumnLayout.h"
#include "controls/GridEditTarget.h"
#include "controls/GridHost.h"

TKGridDelegate::TKGridDelegate(const TKGridContext& grid, TKGridEditTarget& editing)
    : QStyledItemDelegate(&grid.view), context_(grid), editing_(editing) {}

QWidget* TKGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* editor = new TKSGInplaceEdit(context_, editing_, parent);
  editor_ = editor;
  // The view may destroy a closed editor after a new one was opened, so the pointer is cleared
  // only while it still names the destroyed one.
  QObject::connect(editor, &QObject::destroyed, &context_.view, [this, editor] {
    if (editor_ == editor) editor_ = nullptr;
  });
  return editor;
}

void TKGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* edit = static_cast<TKSGInplaceEdit*>(editor);
  edit->UpdateEditStyle(-1, -1);
  edit->SetText(editing_.GetEditText(index.column(), index.row()));
}

void TKGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  // Rows or columns may have gone while the editor was open; its text is then dropped.
  if (index.row() >= context_.cells.RowCount() || index.column() >= context_.layout.Visible().Count()) return;
  editing_.SetEditText(index.column(), index.row(), static_cast<TKSGInplaceEdit*>(editor)->Text());
}

void TKGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const {
  QRect rect = option.rect;
  if (static_cast<TKSGInplaceEdit*>(editor)->ListCell()) {
    // A list cell's editor grows to 100 pixels, upwards from the cell's bottom when it would leave the grid.
    const int growth = TKSGInplaceEdit::kListEditorHeight - rect.height();
    rect.setHeight(TKSGInplaceEdit::kListEditorHeight);
    // Setting the height keeps the top: a 20-pixel cell at 150 to 169 reaches 249, and in a widget
    // 200 high moves up 80, ending at 169 again.
    if (rect.bottom() >= context_.host.CellsWidget()->height()) rect.translate(0, -growth);
  }
  editor->setGeometry(rect);
}

void TKGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  PaintGridCell(context_, painter, option, index);
}

// Escape cancels through the grid, so that the owner hears of it.
bool TKGridDelegate::eventFilter(QObject* object, QEvent* event) {
  // Returning true also keeps the base class from closing the editor itself, and swallows the key
  // when CancelEdit declines.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      object == editor_) {
    editing_.CancelEdit();
    return true;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void TKGridDelegate::Close(TKSGInplaceEdit* editor, bool commit) {
  // The view answers commitData by calling setModelData, so it must come before closeEditor, on
  // which the view lets go of the editor.
  if (commit) emit commitData(editor);
  emit closeEditor(editor, commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}
