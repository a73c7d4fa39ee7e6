#include "controls/GridCellPainter.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "controls/ColumnGrid.h"

void PaintGridCell(TKStringGrid& grid, QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) {
  const TKGridLook& gridLook = grid.Look();
  const int col = index.column(), row = index.row();
  if (col < 0 || col >= grid.ColumnLayout().Visible().Count()) return;
  const TKGridColumn* c = grid.ColumnLayout().Visible().Items(col);
  const QPalette& palette = grid.palette();
  const bool look = gridLook.DefaultLook();
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = option.state & QStyle::State_HasFocus;
  const QColor preparedBrush = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
  const QColor preparedFont = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
  const auto colour = [&](TColor value) { return ColorToQColor(value, palette); };

  const QColor cellColour = colour(c->Color() == clNone ? gridLook.Color() : c->Color());
  const QColor cellFont = colour(gridLook.FontColor());
  const QColor fixedFont =
      (gridLook.FixedFontColor() == clNone || look) ? preparedFont : colour(gridLook.FixedFontColor());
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
  const bool rowSelect = grid.Options() & goRowSelect;
  const QColor activeRowColour =
      look ? (rowSelect ? preparedBrush : cellColour)
           : (gridLook.ActiveRowColor() == clNone ? cellColour : colour(gridLook.ActiveRowColor()));
  const QColor selectedColour =
      look ? preparedBrush : (gridLook.SelectedColor() == clNone ? cellColour : colour(gridLook.SelectedColor()));

  const bool currentRow = row == grid.Row();
  QColor brush;
  QColor text;
  QFont font;
  if (col < grid.ColumnLayout().ActualFixedCols()) {
    brush = currentRow ? activeFixedColour : fixedColour;
    text = currentRow ? activeFixedFont : fixedFont;
    font = currentRow ? gridLook.ActiveFixedFont() : gridLook.FixedFont();
  } else {
    font = c->Font();
    brush = col == grid.Col() ? activeColColour : cellColour;
    text = cellFont;
    if (currentRow) {
      brush = rowSelect ? selectedColour : activeRowColour;
      text = rowSelect ? selectedFont : activeRowFont;
    } else if ((selected && !focused) || ((selected || focused) && (grid.Options() & goDrawFocusSelected))) {
      brush = selectedColour;
      text = selectedFont;
    }
  }

  TKCellProperties props{font, clNone, c->Alignment()};
  if (grid.OnGetCellProps) {
    // The handler sees and may replace the brush as a stored colour.
    props.Color = QColorToStoredColour(brush);
    grid.OnGetCellProps(&grid, col, row, props);
    brush = colour(props.Color);
    font = props.Font;
  }
  const QString shown = grid.Cells().EmptyRows() ? QString() : index.data(Qt::DisplayRole).toString();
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
  if (props.Alignment == TKAlignment::taRightJustify) x = rect.right() + 1 - w - 3;
  else if (props.Alignment == TKAlignment::taCenter) x = rect.left() + (rect.width() - w) / 2;
  painter->drawText(QPoint(x, y + metrics.ascent()), shown);
  if (focused) {
    QStyleOptionFocusRect focus;
    focus.rect = rect.adjusted(1, 1, -1, -1);
    focus.state = QStyle::State_KeyboardFocusChange;
    grid.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &grid);
  }
  painter->restore();
  if (grid.OnDrawCell) {
    unsigned state = 0;
    if (selected) state |= gdSelected;
    if (focused) state |= gdFocused;
    if (col < grid.ColumnLayout().ActualFixedCols()) state |= gdFixed;
    grid.OnDrawCell(&grid, col, row, rect, state);
  }
}
