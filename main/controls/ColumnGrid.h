#pragma once
// The grid for lists of records: a table view whose columns are named, typed column objects, with a header row
// of captions and sort arrows. The grid keeps the view (the current cell, the selection, sizing the rows and the
// columns, the keys and the mouse) and is the front over its parts, each with a concern of its own: the cells
// (GridCells.h), the column layout (GridColumnLayout.h), sideways scrolling (GridColumnScrolling.h), editing
// (GridEditing.h), the look it is drawn in (GridLook.h) and the order of the rows (GridSorting.h). The parts
// hold the pieces they share by reference (GridContext.h) and ask the view through the grid's narrow host
// interfaces (GridHost.h, and GridColumnHost.h for the columns); the owner's handlers are in GridEvents.h.
// Row indexes are data rows; column indexes count the visible columns.

#include <QPoint>
#include <QRect>
#include <QTableView>

#include <memory>

#include "controls/GridCells.h"
#include "controls/GridColumn.h"
#include "controls/GridColumnHost.h"
#include "controls/GridColumnLayout.h"
#include "controls/GridColumnScrolling.h"
#include "controls/GridContext.h"
#include "controls/GridEditing.h"
#include "controls/GridEvents.h"
#include "controls/GridHost.h"
#include "controls/GridLook.h"
#include "controls/GridSorting.h"

class TKGridModel;
class TKGridHeader;
class QMenu;

// The selected block, in visible columns and data rows.
struct TKGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TKGridRect&, const TKGridRect&) = default;
};

class TKStringGrid : public QTableView, public TKGridEvents, private TKGridHost, private TKGridColumnHost {
  Q_OBJECT
public:
  explicit TKStringGrid(QWidget* parent = nullptr);
  ~TKStringGrid() override;

  TKGridColumns& Columns() { return *columns_; }
  const TKGridColumns& Columns() const { return *columns_; }
  // Copies a whole column collection, as form data would declare it.
  void SetColumns(const TKGridColumns& source) { columns_->Assign(source); }
  // The columns shown, the fixed ones and the tab stops.
  TKGridColumnLayout& ColumnLayout() { return layout_; }
  const TKGridColumnLayout& ColumnLayout() const { return layout_; }
  TKGridColumn* ActiveCol() const { return activeCol_; }

  // The data rows and their cells.
  TKGridCells& Cells() { return cells_; }
  const TKGridCells& Cells() const { return cells_; }

  int Row() const override;
  void SetRow(int row);
  int Col() const override;
  void SetCol(int col);
  int TopRow() const;
  void SetTopRow(int row);
  TKGridRect Selection() const;
  void SetSelection(const TKGridRect& rect);
  int FixedCols() const override { return layout_.ActualFixedCols(); }
  void SetFixedCols(int count);
  bool Empty() const { return cells_.Empty(); }
  bool MultilineCell() const;
  // The base grid's own row count: the header and the data rows, or the header and one blank row.
  int GridRowCount() const { return cells_.EmptyRows() ? 2 : cells_.RowCount() + 1; }

  TKGridOptions Options() const override { return options_; }
  void SetOptions(TKGridOptions options);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int height);
  int DefaultColWidth() const override { return defaultColWidth_; }
  void SetDefaultColWidth(int width) { defaultColWidth_ = width; }
  int ColWidths(int col) const { return scrolling_.ColWidth(col); }
  void SetColWidths(int col, int width) { scrolling_.SetColWidth(col, width); }
  // The first scrolled column shown right of the fixed columns; sideways scrolling moves whole columns and
  // leaves the fixed columns where they are.
  int LeftCol() const { return scrolling_.LeftCol(); }
  void SetLeftCol(int col) { scrolling_.SetLeftCol(col); }
  // The number of scrolled columns shown whole, and the greatest LeftCol that still fills the view.
  int VisibleColCount() const { return scrolling_.VisibleColCount(); }
  int MaxLeftCol() const { return scrolling_.MaxLeftCol(); }
  // The extent of what is drawn: the header and the rows from TopRow (the fixed and then the scrolled columns
  // from LeftCol), as far as the view reaches.
  int GridHeight() const;
  int GridWidth() const { return scrolling_.GridWidth(); }
  // The number of data rows shown whole from TopRow.
  int VisibleRowCount() const;
  // The menu a context-menu request shows after OnContextPopup; the grid does not own it.
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
  // The screen cursor shown while a drag from the grid would copy (a number of the cursor table).
  int DragCursor() const { return dragCursor_; }
  void SetDragCursor(int cursor) { dragCursor_ = cursor; }

  // The colours and fonts the grid draws in.
  TKGridLook& Look() { return look_; }
  const TKGridLook& Look() const { return look_; }

  // The on-screen rectangle of data cell (col, row), row −1 being the header; and the cell under a point
  // (row −1 for the header, {-1, -1} outside the cells).
  QRect CellRect(int col, int row) const;
  QPoint MouseCoord(int x, int y) const;

  void DeleteSelectedRows();
  // Sorting the rows and searching them.
  TKGridSorting& Sorting() { return sorting_; }
  const TKGridSorting& Sorting() const { return sorting_; }

  virtual void ActiveColChanged(TKGridColumn* oldCol, TKGridColumn* newCol);

  // Cell editing: the in-place editor and the cell button.
  TKGridEditing& Editing() { return editing_; }
  const TKGridEditing& Editing() const { return editing_; }

  // True while a column layout loads; the columns are placed once when it ends.
  bool Updating() const override { return updating_; }
  void SelectCurrentCell() override;
  void RepaintGrid(bool immediately = false) override;

  // The selection step for visible column `col` and data row `row`: asks OnSelectCell, follows the active
  // column; false when refused.
  bool SelectStep(int col, int row) override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void startDrag(Qt::DropActions supportedActions) override;

private:
  // What the parts ask of the view besides the public calls above.
  void UpdateCells() override;
  void HideCellButton() override;
  QWidget* CellsWidget() const override;
  QRect CurrentCellRect() const override;
  void EditCurrentCell() override;
  void FocusView() override;

  // What the columns ask of the grid besides the public calls above.
  int RowCount() const override { return cells_.RowCount(); }
  QFont CellFont() const override { return font(); }
  QFont HeaderFont() const override { return look_.HeaderFont(); }
  void BeginUpdate() override { updating_ = true; }
  void EndUpdate() override;
  void RepaintCell(const TKGridColumn* column, int row) override;
  void ColumnAdded(TKGridColumn* column) override;
  void ColumnRemoved(TKGridColumn* column) override;
  void SetGridColumnWidth(int col, int width) override;
  bool MoveShownColumn(const TKGridColumn* column, int index) override;
  void ColumnShownOrHidden() override;
  void SortOrderChanged(TColumnSorting order) override;

  void RebuildVisibleColumns();
  void ApplyColumnWidths();

  void HeaderClicked(int col);
  void SectionMoved(int logical, int oldVisual, int newVisual);
  void SectionResized(int logical, int oldSize, int newSize);
  void RowSectionMoved(int logical, int oldVisual, int newVisual);
  void RowSectionResized(int logical, int oldSize, int newSize);
  void ApplySectionModes();
  void SetCurrent(int col, int row);

  std::unique_ptr<TKGridColumns> columns_;
  TKGridLook look_;
  TKGridColumnLayout layout_;
  TKGridModel* model_;  // the view's child; it reads the cells and the editing below, made just after it
  TKGridCells cells_;
  TKGridContext context_;
  TKGridHeader* header_;
  TKGridEditing editing_;
  TKGridSorting sorting_;
  TKGridColumnScrolling scrolling_;
  TKGridColumn* activeCol_ = nullptr;
  int col_ = -1;  // the current visible column, kept while the grid has no rows
  bool updating_ = false;
  bool refreshing_ = false;  // the header's size reports while the grid places its columns are not the user's
  bool moving_ = false;
  bool sizingRows_ = false;
  int dragCursor_ = -12;  // the platform's plain drag cursor
  int defaultRowHeight_ = 18;
  int defaultColWidth_ = 64;
  TKGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  QMenu* popupMenu_ = nullptr;
};
