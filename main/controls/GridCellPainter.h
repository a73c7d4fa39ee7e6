#pragma once
// Draws a data cell of the column grid: the fixed columns, the current row and column and the selection each
// in the grid's look, with the owner's say over the brush, the font and the alignment, then the owner's own
// drawing on top.

#include <QModelIndex>
#include <QStyleOptionViewItem>

class QPainter;
struct TKGridContext;

void PaintGridCell(const TKGridContext& grid, QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index);
