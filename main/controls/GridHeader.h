#pragma once
// The column grid's header: captions in the grid's header colours (the current column's in its own), a sort
// arrow on every sorted column, then the owner's own drawing on top.

#include <QHeaderView>

#include "controls/GridColumn.h"

class TKStringGrid;

class TKGridHeader : public QHeaderView {
public:
  explicit TKGridHeader(TKStringGrid* grid);

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

private:
  static void DrawSortArrow(QPainter* painter, const QRect& rect, const QColor& brush, TColumnSorting order);

  TKStringGrid* grid_;
};
