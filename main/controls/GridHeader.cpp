#include "controls/GridHeader.h"

#include <QPainter>

#include "controls/ColumnGrid.h"

TKGridHeader::TKGridHeader(TKStringGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

void TKGridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
  if (logical < 0 || logical >= grid_->ColumnLayout().Visible().Count()) return;
  const TKGridColumn* column = grid_->ColumnLayout().Visible().Items(logical);
  const QPalette& palette = grid_->palette();
  const QColor prepared = palette.color(QPalette::Button);
  const QColor preparedText = palette.color(QPalette::ButtonText);
  const bool look = grid_->Look().DefaultLook();
  const TColor headerColour = column->HeaderColor() == clNone ? grid_->Look().HeaderColor() : column->HeaderColor();
  QColor header = look ? prepared : ColorToQColor(headerColour == clNone ? column->Color() : headerColour, palette);
  if (!look && headerColour == clNone && column->Color() == clNone) header = ColorToQColor(grid_->Look().Color(), palette);
  const QColor headerText =
      (look || grid_->Look().HeaderFontColor() == clNone) ? preparedText : ColorToQColor(grid_->Look().HeaderFontColor(), palette);
  QColor brush = header;
  QColor text = headerText;
  QFont font = column->HeaderFont();
  if (logical == grid_->Col()) {
    brush = (look || grid_->Look().ActiveHeaderColor() == clNone) ? header : ColorToQColor(grid_->Look().ActiveHeaderColor(), palette);
    text = (look || grid_->Look().ActiveHeaderFontColor() == clNone) ? headerText
                                                             : ColorToQColor(grid_->Look().ActiveHeaderFontColor(), palette);
    font = grid_->Look().ActiveHeaderFont();
  }
  painter->save();
  painter->fillRect(rect, brush);
  painter->setPen(palette.color(QPalette::Mid));
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  painter->setFont(font);
  painter->setPen(text);
  const QFontMetrics metrics(font);
  const int w = metrics.horizontalAdvance(column->Caption());
  const int y = rect.top() + (rect.height() - metrics.height()) / 2;
  int x = rect.left() + 3;
  if (column->Alignment() == TKAlignment::taRightJustify) x = rect.right() + 1 - w - 3;
  else if (column->Alignment() == TKAlignment::taCenter) x = rect.left() + (rect.width() - w) / 2;
  painter->setClipRect(rect);
  painter->drawText(QPoint(x, y + metrics.ascent()), column->Caption());
  if (column->SortOrder() != TColumnSorting::csNone) DrawSortArrow(painter, rect, brush, column->SortOrder());
  painter->restore();
  if (grid_->OnDrawHeader) {
    unsigned state = gdFixed;
    if (logical == grid_->Col()) state |= gdFocused;
    grid_->OnDrawHeader(grid_, logical, rect, state);
  }
}

void TKGridHeader::DrawSortArrow(QPainter* painter, const QRect& rect, const QColor& brush, TColumnSorting order) {
  const int right = rect.right() + 1;
  const int x0 = right - 20, y0 = rect.top() + 10;
  painter->fillRect(QRect(QPoint(right - 23, rect.top() + 2), QPoint(right - 2, rect.bottom() - 2)), brush);
  painter->setBrush(QColor(0xC0, 0xC0, 0xC0));
  painter->setPen(Qt::black);
  if (order == TColumnSorting::csAsc) {
    const QPoint points[] = {{x0, y0}, {x0, y0 - 1}, {x0 + 4, y0 - 5}, {x0 + 8, y0 - 1}, {x0 + 8, y0}};
    painter->drawPolygon(points, 5);
    painter->setPen(Qt::white);
    painter->drawLine(x0, y0 - 1, x0 + 4, y0 - 5);
  } else {
    const QPoint points[] = {{x0, y0 - 5}, {x0 + 8, y0 - 5}, {x0 + 8, y0 - 4}, {x0 + 4, y0}, {x0, y0 - 4}};
    painter->drawPolygon(points, 5);
    painter->setPen(Qt::white);
    painter->drawLine(x0, y0 - 4, x0 + 4, y0);
  }
}
