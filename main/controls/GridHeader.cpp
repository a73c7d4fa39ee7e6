/*
 * Paints a section in layers: background, divider lines, caption, sort arrow, and last the owner's
 * handler. Colours are settled before painting, first as for an ordinary section and then replaced
 * for the current column's. The logical index serves directly as the index into the visible
 * columns, so the two must be numbered alike.
 */
#include "controls/GridHeader.h"

#include <QPainter>

#include "controls/GridColumnLayout.h"
#include "controls/GridContext.h"
#include "controls/GridEvents.h"
#include "controls/GridHost.h"
#include "controls/GridLook.h"

TKGridHeader::TKGridHeader(const TKGridContext& grid)
    : QHeaderView(Qt::Horizontal, &grid.view),
      view_(grid.view),
      look_(grid.look),
      layout_(grid.layout),
      host_(grid.host),
      events_(grid.events) {}

void TKGridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
  if (logical < 0 || logical >= layout_.Visible().Count()) return;
  const TKGridColumn* column = layout_.Visible().Items(logical);
  const QPalette& palette = view_.palette();
  const QColor prepared = palette.color(QPalette::Button);
  const QColor preparedText = palette.color(QPalette::ButtonText);
  const bool look = look_.DefaultLook();
  // The first colour that is not clNone wins: the column's header colour, the look's, the column's
  // own, then the look's cell colour. The default look skips them all for the palette's button
  // colour.
  const TColor headerColour = column->HeaderColor() == clNone ? look_.HeaderColor() : column->HeaderColor();
  QColor header = look ? prepared : ColorToQColor(headerColour == clNone ? column->Color() : headerColour, palette);
  if (!look && headerColour == clNone && column->Color() == clNone) header = ColorToQColor(look_.Color(), palette);
  const QColor headerText =
      (look || look_.HeaderFontColor() == clNone) ? preparedText : ColorToQColor(look_.HeaderFontColor(), palette);
  QColor brush = header;
  QColor text = headerText;
  QFont font = column->HeaderFont();
  // Active colours of clNone fall back to the ordinary ones; the active font applies even with the
  // default look.
  if (logical == host_.Col()) {
    brush = (look || look_.ActiveHeaderColor() == clNone) ? header : ColorToQColor(look_.ActiveHeaderColor(), palette);
    text = (look || look_.ActiveHeaderFontColor() == clNone) ? headerText
                                                             : ColorToQColor(look_.ActiveHeaderFontColor(), palette);
    font = look_.ActiveHeaderFont();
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
  // right() is the last pixel inside, hence the + 1: in a section 100 wide from 0, a caption of 40
  // starts at 57 and leaves 3 free.
  if (column->Alignment() == TKAlignment::taRightJustify) x = rect.right() + 1 - w - 3;
  else if (column->Alignment() == TKAlignment::taCenter) x = rect.left() + (rect.width() - w) / 2;
  painter->setClipRect(rect);
  painter->drawText(QPoint(x, y + metrics.ascent()), column->Caption());
  // Comes after the caption, whose end the arrow's background may cover.
  if (column->SortOrder() != TColumnSorting::csNone) DrawSortArrow(painter, rect, brush, column->SortOrder());
  painter->restore();
  if (events_.OnDrawHeader) {
    unsigned state = gdFixed;
    if (logical == host_.Col()) state |= gdFocused;
    events_.OnDrawHeader(events_.Sender(), logical, rect, state);
  }
}

// Places the arrow from the top right corner: for a section ending at pixel 99 with its top at 0
// it spans x 80 to 88 and y 5 to 10, its tip up for csAsc and down otherwise. The pen and brush it
// changes are put back by the caller's restore().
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
