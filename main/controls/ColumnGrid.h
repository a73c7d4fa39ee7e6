#pragma once
// The grid for lists of records: a table view whose columns are named, typed column objects, with a header row
// of captions and sort arrows. The grid keeps the view (the current cell, the selection, sizing and scrolling the
// columns, the keys and the mouse); its parts each have a concern of their own: the cells (GridCells.h), the
// column layout (GridColumnLayout.h), editing (GridEditing.h), the look it is drawn in (GridLook.h) and the
// order of the rows (GridSorting.h). Row indexes are data rows; column indexes count the visible columns.

#include <QFont>
#include <QRect>
#include <QString>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

#include "controls/GridCells.h"
#include "controls/GridColumn.h"
#include "controls/GridColumnLayout.h"
#include "controls/GridEditing.h"
#include "controls/GridLook.h"
#include "controls/GridSorting.h"

class TKGridModel;
class TKGridHeader;
class QMenu;

enum TKGridOption : unsigned {
  goFixedVertLine = 1 << 0,
  goFixedHorzLine = 1 << 1,
  goVertLine = 1 << 2,
  goHorzLine = 1 << 3,
  goRangeSelect = 1 << 4,
  goDrawFocusSelected = 1 << 5,
  goRowSizing = 1 << 6,
  goColSizing = 1 << 7,
  goRowMoving = 1 << 8,
  goColMoving = 1 << 9,
  goEditing = 1 << 10,
  goTabs = 1 << 11,
  goRowSelect = 1 << 12,
  goAlwaysShowEditor = 1 << 13,
  goThumbTracking = 1 << 14,
};
using TKGridOptions = unsigned;

// The selected block, in visible columns and data rows.
struct TKGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TKGridRect&, const TKGridRect&) = default;
};

struct TKCellProperties {
  QFont Font;
  TColor Color = clNone;
  TKAlignment Alignment = TKAlignment::taLeftJustify;
};

// What the drawing knows of a cell besides its place.
enum TKGridDrawState : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };

// A colour of the system palette or a stored 0x00BBGGRR value as Qt draws it.
QColor ColorToQColor(TColor color, const QPalette& palette);

class TKStringGrid : public QTableView {
  Q_OBJECT
public:
  using TSelectCellEvent = std::function<void(TKStringGrid* sender, int col, int row, bool& canSelect)>;
  using TActiveColChangedEvent = std::function<void(TKStringGrid* sender, TKGridColumn* oldCol, TKGridColumn* newCol)>;
  using TGetCellPropsEvent = std::function<void(TKStringGrid* sender, int col, int row, TKCellProperties& props)>;
  using TDrawCellEvent = std::function<void(TKStringGrid* sender, int col, int row, const QRect& rect, unsigned state)>;
  using TDrawHeaderEvent = std::function<void(TKStringGrid* sender, int col, const QRect& rect, unsigned state)>;
  using THeaderClickEvent = std::function<void(TKStringGrid* sender, TKGridColumn* column)>;
  using TCompareRowsEvent = std::function<void(const TKGridColumnList& sorted, int row1, int row2, int& result)>;
  using TMovedEvent = std::function<void(TKStringGrid* sender, int from, int to)>;
  using TContextPopupEvent = std::function<void(TKStringGrid* sender, int x, int y)>;
  using TGetEditTextEvent = std::function<void(TKStringGrid* sender, int col, int row, QString& value)>;
  using TSetEditTextEvent = std::function<void(TKStringGrid* sender, int col, int row, const QString& value)>;
  using TNotifyEvent = std::function<void(TKStringGrid* sender)>;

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
  TKGridCells& Cells() { return *cells_; }
  const TKGridCells& Cells() const { return *cells_; }

  int Row() const;
  void SetRow(int row);
  int Col() const;
  void SetCol(int col);
  int TopRow() const;
  void SetTopRow(int row);
  TKGridRect Selection() const;
  void SetSelection(const TKGridRect& rect);
  int FixedCols() const { return layout_.ActualFixedCols(); }
  void SetFixedCols(int count);
  bool Empty() const { return cells_->EmptyRows() || layout_.None(); }
  bool MultilineCell() const;
  // The base grid's own row count: the header and the data rows, or the header and one blank row.
  int GridRowCount() const { return cells_->EmptyRows() ? 2 : cells_->RowCount() + 1; }

  TKGridOptions Options() const { return options_; }
  void SetOptions(TKGridOptions options);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int height);
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int width) { defaultColWidth_ = width; }
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  // The first scrolled column shown right of the fixed columns; sideways scrolling moves whole columns and
  // leaves the fixed columns where they are.
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int col);
  // The number of scrolled columns shown whole, and the greatest LeftCol that still fills the view.
  int VisibleColCount() const;
  int MaxLeftCol() const;
  // The extent of what is drawn: the header and the rows from TopRow (the fixed and then the scrolled columns
  // from LeftCol), as far as the view reaches.
  int GridHeight() const;
  int GridWidth() const;
  // The number of data rows shown whole from TopRow.
  int VisibleRowCount() const;
  // The screen cursor shown while a drag from the grid would copy (a number of the cursor table).
  // The menu a context-menu request shows after OnContextPopup; the grid does not own it.
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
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
  TKGridSorting& Sorting() { return *sorting_; }
  const TKGridSorting& Sorting() const { return *sorting_; }

  virtual void ActiveColChanged(TKGridColumn* oldCol, TKGridColumn* newCol);

  TSelectCellEvent OnSelectCell;
  TActiveColChangedEvent OnActiveColChanged;
  TGetCellPropsEvent OnGetCellProps;
  TDrawCellEvent OnDrawCell;
  TDrawHeaderEvent OnDrawHeader;
  THeaderClickEvent OnHeaderClick;
  TCompareRowsEvent OnCompareRows;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;
  TContextPopupEvent OnContextPopup;
  TGetEditTextEvent OnGetEditText;
  TSetEditTextEvent OnSetEditText;
  TSetEditTextEvent OnCancelEdit;
  TNotifyEvent OnButtonClick;
  TNotifyEvent OnSelChange;

  // Cell editing: the in-place editor and the cell button.
  TKGridEditing& Editing() { return *editing_; }
  const TKGridEditing& Editing() const { return *editing_; }

  // What the columns ask of their grid.
  bool Updating() const { return updating_; }
  void SetUpdating(bool updating) { updating_ = updating; }
  void RebuildVisibleColumns();
  void ApplyColumnWidths();
  void SetGridColumnWidth(int col, int width);
  void ForgetActiveCol() { activeCol_ = nullptr; }
  void SelectCurrentCell();
  void RepaintGrid(bool immediately = false);
  void RepaintCell(const TKGridColumn* column, int row);
  void ColumnAdded(TKGridColumn* column);
  void ColumnRemoved(TKGridColumn* column);

  // The selection step for visible column `col` and data row `row`: asks OnSelectCell, follows the active
  // column; false when refused.
  bool SelectStep(int col, int row);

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
  friend class TKGridModel;
  friend class TKGridHeader;
  friend class TKGridEditing;  // the cell button stands over the current cell of the grid's own model
  friend class TKGridSelectionModel;

  void HeaderClicked(int col);
  void SectionMoved(int logical, int oldVisual, int newVisual);
  void SectionResized(int logical, int oldSize, int newSize);
  void RowSectionMoved(int logical, int oldVisual, int newVisual);
  void RowSectionResized(int logical, int oldSize, int newSize);
  void ApplyLeftCol();
  void ApplySectionModes();
  void SyncHorizontalBar();
  void SetCurrent(int col, int row);

  std::unique_ptr<TKGridColumns> columns_;
  TKGridLook look_;
  TKGridColumnLayout layout_;
  TKGridModel* model_;
  TKGridHeader* header_;
  std::unique_ptr<TKGridEditing> editing_;
  std::unique_ptr<TKGridCells> cells_;
  std::unique_ptr<TKGridSorting> sorting_;
  TKGridColumn* activeCol_ = nullptr;
  int col_ = -1;  // the current visible column, kept while the grid has no rows
  bool updating_ = false;
  bool refreshing_ = false;
  bool moving_ = false;
  bool sizingRows_ = false;
  int leftCol_ = 0;
  int dragCursor_ = -12;  // the platform's plain drag cursor
  int defaultRowHeight_ = 18;
  int defaultColWidth_ = 64;
  TKGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  QMenu* popupMenu_ = nullptr;
};
