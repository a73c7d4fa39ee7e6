#pragma once
// The column grid's item delegate: opens the in-place editor on a cell and hands its text back, sizes a list
// cell's editor, sends Escape to the grid's cancel, and has the cells drawn by the cell painter. It is the
// view's child; the pieces of the grid and the editing it serves outlive it.

#include <QStyledItemDelegate>

#include "controls/GridContext.h"

class TKGridEditTarget;
class TKSGInplaceEdit;

class TKGridDelegate : public QStyledItemDelegate {
public:
  TKGridDelegate(const TKGridContext& grid, TKGridEditTarget& editing);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool eventFilter(QObject* object, QEvent* event) override;

  // The open editor, or null.
  TKSGInplaceEdit* Editor() const { return editor_; }
  // Closes the editor, handing its text to the cell when `commit`.
  void Close(TKSGInplaceEdit* editor, bool commit);

private:
  // Handed on whole to the editors it opens and to the cell painter.
  const TKGridContext context_;
  TKGridEditTarget& editing_;
  mutable TKSGInplaceEdit* editor_ = nullptr;
};
