/*
 * Paints one cell in stages: it resolves the look's colours with their fallbacks, picks brush,
 * text colour and font by the cell's place and state, then lets a handler change the properties
 * before anything is drawn. Text and focus frame are painted inside a saved painter state, and the
 * drawing handler runs after that state is restored. The default look replaces most of the look's
 * own colours with the palette's highlight or base pair, by whether the cell is selected.
 */
#include "controls/GridCellPainter.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "controls/GridCells.h"
#include "controls/GridColumnLayout.h"
#include "controls/GridContext.h"
#include "controls/GridEvents.h"
#include "controls/GridHost.h"
#include "controls/GridLook.h"

void PaintGridCell(const TKGridContext& grid, QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) {
  const TKGridLook& gridLook = grid.look;
  const TKGridColumnLayout& layout = grid.layout;
  const TKGridHost& host = grid.host;
  const TKGridEvents& events = grid.events;
  const int col = index.column(), row = index.row();
  if (col < 0 || col >= layout.Visible().Count()) return;
  const TKGridColumn* c = layout.Visible().Items(col);
  const QPalette& palette = grid.view.palette();
  const bool look = gridLook.DefaultLook();
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = option.state & QStyle::State_HasFocus;
  const QColor preparedBrush = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
  const QColor preparedFont = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
  const auto colour = [&](TColor value) { return ColorToQColor(value, palette); };

  // A colour set on the column wins over the grid's; clNone on the column means it has none of its
  // own.
  const QColor cellColour = colour(c->Color() == clNone ? gridLook.Color() : c->Color());
  const QColor cellFont = colour(gridLook.FontColor());
  const QColor fixedFont =
      (gridLook.FixedFontColor() == clNone || look) ? preparedFont : colour(gridLook.FixedFontColor());
  // The fallbacks build on one another, so the order of these constants matters: an unset active
  // fixed font colour becomes the fixed one, and that in turn may be the prepared palette colour.
  const QColor activeFixedFont =
      (gridLook.ActiveFixedFontColor() == clNone || look) ? fixedFont : colour(gridLook.ActiveFixedFontColor());
  const QColor activeRowFont = look ? preparedFont
                                    : (gridLook.ActiveRowFontColor() == clNone ? cellFont : colour(gridLook.ActiveRowFontColor()));
  const QColor selectedFont = look ? preparedFont
                                   : (gridLook.SelectedFontColor() == clNone ? cellFont : colour(gridLook.SelectedFontColor()));
  const QColor fixedColour = look ? preparedBrush : (gridLook.FixedColor() == clNone ? cellColour : colour(gridLook.FixedColor()));
  const QColor activeFixedColour =
      (gridLook.ActiveFixedColor() == clNone || look) ? fixedColour : colour(gridLook.ActiveFixedColor());
  const QColor activeColColour =
      (gridLook.ActiveColColor() == clNone || look) ? cellColour : colour(gridLook.ActiveColColor());
  const bool rowSelect = host.Options() & goRowSelect;
  const QColor activeRowColour =
      look ? (rowSelect ? preparedBrush : cellColour)
           : (gridLook.ActiveRowColor() == clNone ? cellColour : colour(gridLook.ActiveRowColor()));
  const QColor selectedColour =
      look ? preparedBrush : (gridLook.SelectedColor() == clNone ? cellColour : colour(gridLook.SelectedColor()));

  const bool currentRow = row == host.Row();
  QColor brush;
  QColor text;
  QFont font;
  // Fixed columns are settled first, so neither the current column nor the selection recolours
  // them; just the current row does.
  if (col < layout.ActualFixedCols()) {
    brush = currentRow ? activeFixedColour : fixedColour;
    text = currentRow ? activeFixedFont : fixedFont;
    font = currentRow ? gridLook.ActiveFixedFont() : gridLook.FixedFont();
  } else {
    font = c->Font();
    brush = col == host.Col() ? activeColColour : cellColour;
    text = cellFont;
    // The current row overrides the current column: without goRowSelect, the cell where both meet
    // gets activeRowColour, not activeColColour.
    if (currentRow) {
      brush = rowSelect ? selectedColour : activeRowColour;
      text = rowSelect ? selectedFont : activeRowFont;
    } else if ((selected && !focused) || ((selected || focused) && (host.Options() & goDrawFocusSelected))) {
      brush = selectedColour;
      text = selectedFont;
    }
  }

  // The alignment starts as the column's and is read again at drawing time, so a handler can
  // change it; the text colour is already fixed by now.
  TKCellProperties props{font, clNone, c->Alignment()};
  if (events.OnGetCellProps) {
    // The handler sees and may replace the brush as a stored colour.
    props.Color = QColorToStoredColour(brush);
    events.OnGetCellProps(events.Sender(), col, row, props);
    brush = colour(props.Color);
    font = props.Font;
  }
  // While there are no data rows, a row the view still asks for is painted with its background but
  // no text.
  const QString shown = grid.cells.EmptyRows() ? QString() : index.data(Qt::DisplayRole).toString();
  const QRect& rect = option.rect;
  painter->save();
  painter->fillRect(rect, brush);
  painter->setClipRect(rect);
  painter->setFont(font);
  painter->setPen(text);
  const QFontMetrics metrics(font);
  const int w = metrics.horizontalAdvance(shown);
  const int y = rect.top() + (rect.height() - metrics.height()) / 2;
  int x = rect.left() + 3;
  // QRect::right() is the last pixel inside, hence the + 1. With left 0, width 100 and text 40
  // wide, x is 99 + 1 - 40 - 3 = 57, leaving three pixels free at the right.
  if (props.Alignment == TKAlignment::taRightJustify) x = rect.right() + 1 - w - 3;
  else if (props.Alignment == TKAlignment::taCenter) x = rect.left() + (rect.width() - w) / 2;
  // Drawing at a point takes the baseline, so the ascent is added to the top of the text.
  painter->drawText(QPoint(x, y + metrics.ascent()), shown);
  if (focused) {
    QStyleOptionFocusRect focus;
    focus.rect = rect.adjusted(1, 1, -1, -1);
    focus.state = QStyle::State_KeyboardFocusChange;
    grid.view.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &grid.view);
  }
  // Restoring here also lifts the clip before the owner's drawing handler runs.
  painter->restore();
  if (events.OnDrawCell) {
    unsigned state = 0;
    if (selected) state |= gdSelected;
    if (focused) state |= gdFocused;
    if (col < layout.ActualFixedCols()) state |= gdFixed;
    events.OnDrawCell(events.Sender(), col, row, rect, state);
  }
}
