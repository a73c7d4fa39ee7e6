/*
 * Keeps a table view in step with a list of visible columns, so that a column index is at once a
 * model column, a header section and a place in that list. Cell moves go through the grid's
 * selection model to SelectStep, which may refuse them, and then to currentChanged, which records
 * the column. Changes to the column list end in ApplyColumnWidths, which resets the model, places
 * the widths and puts the current cell back. The flags refreshing_, moving_ and sizingRows_ mark
 * the grid's own changes to its headers, so that the resize and move handlers do not take them for
 * the user's.
 */
#include "controls/ColumnGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

#include "controls/ColumnGridCursor.h"
#include "controls/GridDelegate.h"
#include "controls/GridModel.h"
#include "controls/GridHeader.h"

// Refuses a current cell that the selection step refuses, and keeps the current cell out of fixed columns.
class TKGridSelectionModel : public QItemSelectionModel {
public:
  TKGridSelectionModel(QAbstractItemModel* model, QObject* parent, const TKGridColumnLayout& layout, TKGridHost& host)
      : QItemSelectionModel(model, parent), layout_(layout), host_(host) {}

  // Asks SelectStep before the base class changes anything, so a refusal leaves the current cell
  // and the selection as they were. An invalid index, which clears the current cell, passes
  // without being asked.
  void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
    refused_ = false;
    QModelIndex target = index;
    if (target.isValid() && !restoring_) {
      int col = target.column();
      // A fixed column gives way to the current column, or to the first scrolled one. With two
      // fixed columns and the current column 5, a click on column 1 gives 5. The limit on the next
      // line matters when all columns are fixed and the first scrolled index would lie past the
      // end.
      if (col < layout_.ActualFixedCols()) col = std::max(layout_.ActualFixedCols(), host_.Col());
      col = std::min(col, layout_.Visible().Count() - 1);
      target = model()->index(target.row(), col);
      if (!host_.SelectStep(col, target.row())) {
        refused_ = true;
        return;
      }
    }
    QItemSelectionModel::setCurrentIndex(target, command);
  }
  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
    // A view can follow setCurrentIndex with a select call of its own. After a refusal that call
    // must do nothing as well, or the selection would move away from the current cell. The refusal
    // holds until the next setCurrentIndex.
    if (refused_) return;
    QItemSelectionModel::select(selection, command);
  }
  void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
    if (refused_) return;
    QItemSelectionModel::select(index, command);
  }

  // Set by ApplyColumnWidths while it puts the same cell back after a model reset. That is no move
  // by the user, so neither the column limits nor SelectStep apply.
  bool restoring_ = false;

private:
  const TKGridColumnLayout& layout_;
  TKGridHost& host_;
  bool refused_ = false;
};

// ---------------------------------------------------------------------------------------------------------------

TKStringGrid::TKStringGrid(QWidget* parent)
    : QTableView(parent),
      TKGridEvents(this),
      columns_(std::make_unique<TKGridColumns>(this, static_cast<TKGridColumnHost&>(*this))),
      look_([this](bool header) {
        if (header) RepaintGrid();
        else viewport()->update();
      }),
      model_(new TKGridModel(this, layout_, cells_, editing_)),
      cells_(*columns_, layout_, *model_, *this, *this),
      context_{*this, cells_, layout_, look_, *this, *this},
      header_(new TKGridHeader(context_)),
      editing_(context_),
      sorting_(layout_, cells_, *this, *this),
      scrolling_(layout_, *header_, *this, *this) {
  setHorizontalHeader(header_);
  setModel(model_);
  // Follows setModel, which gives the view a new plain selection model and would replace this one.
  setSelectionModel(new TKGridSelectionModel(model_, this, layout_, *this));
  setItemDelegate(editing_.Delegate());
  // A header press neither selects the column nor moves the current cell.
  QObject::disconnect(header_, &QHeaderView::sectionPressed, this, nullptr);
  QObject::disconnect(header_, &QHeaderView::sectionEntered, this, nullptr);
  // Clicks must stay on although the press signals are cut, since HeaderClicked hangs on
  // sectionClicked.
  header_->setSectionsClickable(true);
  header_->setHighlightSections(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Sideways scrolling moves whole columns (see GridColumnScrolling.h).
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  connect(header_, &QHeaderView::sectionClicked, this, &TKStringGrid::HeaderClicked);
  connect(header_, &QHeaderView::sectionMoved, this, &TKStringGrid::SectionMoved);
  connect(header_, &QHeaderView::sectionResized, this, &TKStringGrid::SectionResized);
  connect(verticalHeader(), &QHeaderView::sectionMoved, this, &TKStringGrid::RowSectionMoved);
  connect(verticalHeader(), &QHeaderView::sectionResized, this, &TKStringGrid::RowSectionResized);
  SetOptions(options_);
  RegisterGridCursors();
}

TKStringGrid::~TKStringGrid() {
  // Taking the model away commits an open editor; a dying grid must not call into an owner that may be gone.
  ClearHandlers();
  setModel(nullptr);
  editing_.DeleteCellButton();
  // columns_ is declared first and would be destroyed last, after the layout and the cells that
  // work on it. Releasing it here does so while those parts still exist.
  columns_.reset();
}

bool TKStringGrid::MultilineCell() const {
  if (Empty()) return false;
  return (layout_.Visible().Items(Col())->ValueOptions(Row()) & voList) != 0;
}

// Gives -1 without data rows, and row 0 when there are rows but no cell is current yet.
int TKStringGrid::Row() const {
  if (cells_.EmptyRows()) return -1;
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : 0;
}

void TKStringGrid::SetRow(int row) {
  if (cells_.EmptyRows()) return;
  if (row < 0 || row >= cells_.RowCount()) throw EKGridError(kWrongRowIndex);
  SetCurrent(Col(), row);
}

// Fits the remembered column into the scrolled columns on each call, so col_ itself may be out of
// date. With five columns, two of them fixed, a col_ of -1 gives 2 and a col_ of 9 gives 4. The
// inner min keeps the lower bound from passing the upper one when all five are fixed.
int TKStringGrid::Col() const {
  if (layout_.Visible().Count() == 0) return -1;
  return std::clamp(col_, std::min(layout_.ActualFixedCols(), layout_.Visible().Count() - 1), layout_.Visible().Count() - 1);
}

void TKStringGrid::SetCol(int col) {
  if (layout_.Visible().Count() == 0) throw EKGridError(kColumnListIsEmpty);
  if (col < 0 || col >= layout_.Visible().Count()) throw EKGridError(kWrongColumnIndex);
  if (cells_.EmptyRows()) {
    // Without data rows there is no cell to make current, so the column goes straight into col_
    // once SelectStep, called with row -1, agrees.
    if (SelectStep(col, -1)) col_ = col;
    return;
  }
  SetCurrent(col, Row());
}

// The way calls from code move the current cell. It ends in TKGridSelectionModel::setCurrentIndex,
// so OnSelectCell may refuse the move, and a caller must not assume that the cell has changed.
void TKStringGrid::SetCurrent(int col, int row) {
  selectionModel()->setCurrentIndex(model_->index(row, col), QItemSelectionModel::ClearAndSelect);
}

int TKStringGrid::TopRow() const {
  if (cells_.EmptyRows()) return 0;
  // rowAt gives -1 when no row lies at the top edge, which is reported as row 0.
  return std::max(rowAt(0), 0);
}

void TKStringGrid::SetTopRow(int row) { verticalScrollBar()->setValue(row); }

// Returns the smallest block that holds every selected range, or the current cell alone when
// nothing is selected. Without data rows the block's rows are -1.
TKGridRect TKStringGrid::Selection() const {
  TKGridRect rect{Col(), Row(), Col(), Row()};
  const QItemSelection selection = selectionModel()->selection();
  if (selection.isEmpty()) return rect;
  rect = {INT_MAX, INT_MAX, -1, -1};
  for (const QItemSelectionRange& range : selection) {
    rect.Left = std::min(rect.Left, range.left());
    rect.Top = std::min(rect.Top, range.top());
    rect.Right = std::max(rect.Right, range.right());
    rect.Bottom = std::max(rect.Bottom, range.bottom());
  }
  return rect;
}

void TKStringGrid::SetSelection(const TKGridRect& rect) {
  if (Empty()) return;
  // Both corners are checked before anything changes. The current cell is set first because that
  // selects it alone; the block then replaces this selection. If the move is refused, the
  // selection model drops the block too.
  cells_.CheckCell(rect.Left, rect.Top);
  cells_.CheckCell(rect.Right, rect.Bottom);
  SetCurrent(rect.Left, rect.Top);
  selectionModel()->select(QItemSelection(model_->index(rect.Top, rect.Left), model_->index(rect.Bottom, rect.Right)),
                           QItemSelectionModel::ClearAndSelect);
}

void TKStringGrid::SetFixedCols(int count) {
  layout_.SetRequestedFixedCols(count);
  RebuildVisibleColumns();
}

void TKStringGrid::SetOptions(TKGridOptions options) {
  options_ = options;
  // This sets the mode of every section, the fixed columns included, so ApplySectionModes has to
  // come after it to make those sizable again.
  header_->setSectionResizeMode((options & goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
  ApplySectionModes();
  header_->setSectionsMovable(options & goColMoving);
  // Rows are moved and sized at the row header.
  verticalHeader()->setVisible(options & (goRowMoving | goRowSizing));
  verticalHeader()->setSectionsMovable(options & goRowMoving);
  verticalHeader()->setSectionResizeMode((options & goRowSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
  setSelectionBehavior((options & goRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  setSelectionMode((options & goRangeSelect) ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
  // The view has one switch for its grid lines, so either option turns on both directions.
  setShowGrid(options & (goVertLine | goHorzLine));
  // Without goTabs, Tab leaves the grid for the next control.
  setTabKeyNavigation(options & goTabs);
  QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
  if (options & goEditing)
    triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
               QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
  if (options & goAlwaysShowEditor) triggers |= QAbstractItemView::CurrentChanged;
  setEditTriggers(triggers);
  viewport()->update();
}

void TKStringGrid::SetDefaultRowHeight(int height) {
  defaultRowHeight_ = height;
  // The header reports each row it resizes here. The flag makes RowSectionResized ignore those
  // reports, which would otherwise lead back into this method.
  sizingRows_ = true;
  verticalHeader()->setDefaultSectionSize(height);  // every row takes it
  sizingRows_ = false;
}

void TKStringGrid::RowSectionResized(int, int, int newSize) {
  // A row the user sized gives its height to every row.
  if (sizingRows_ || newSize <= 0 || newSize == defaultRowHeight_) return;
  SetDefaultRowHeight(newSize);
}

int TKStringGrid::GridHeight() const {
  // A grid without data rows still draws its one blank row.
  int rows = cells_.EmptyRows() ? defaultRowHeight_ : 0;
  // Rows are added until they fill the view, and the sum is then cut to its height. With 18-pixel
  // rows in a view of 100, the sum stops at 108 and 100 is used.
  for (int row = TopRow(); row < cells_.RowCount() && rows < viewport()->height(); ++row) rows += rowHeight(row);
  return horizontalHeader()->height() + std::min(rows, viewport()->height());
}

int TKStringGrid::VisibleRowCount() const {
  if (cells_.EmptyRows()) return 0;
  int height = 0, count = 0;
  for (int row = TopRow(); row < cells_.RowCount(); ++row) {
    height += rowHeight(row);
    // A row cut off at the bottom is not counted: in a view of 100, five rows of 18 take 90, and
    // the sixth would reach 108.
    if (height > viewport()->height()) break;
    ++count;
  }
  return count;
}

void TKStringGrid::ApplySectionModes() {
  // Fixed columns can always be sized at their header edge; the others only with column sizing on.
  const auto scrolled = (options_ & goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed;
  // The header takes its section count from the model, so the loop is bound by both counts; a mode
  // cannot be set on a section the header does not have.
  for (int i = 0; i < layout_.Visible().Count() && i < header_->count(); ++i)
    header_->setSectionResizeMode(i, i < layout_.ActualFixedCols() ? QHeaderView::Interactive : scrolled);
}

void TKStringGrid::updateGeometries() {
  {
    // The view would size the bar for pixel columns of its own; the grid's bar counts scrolled columns.
    const QSignalBlocker block(horizontalScrollBar());
    QTableView::updateGeometries();
  }
  const int left = scrolling_.LeftCol();
  scrolling_.Apply();
  // When the first scrolled column changes, the cell button would stand over the wrong cell, so it
  // is hidden.
  if (scrolling_.LeftCol() != left) editing_.HideCellButton();
}

void TKStringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  scrolling_.ScrollToShow(index.column());
  // The rows scroll as the view does; the columns were placed above.
  QScrollBar* bar = horizontalScrollBar();
  const QSignalBlocker block(bar);
  // The base class would also move the horizontal bar by its own reckoning. Its value is kept and
  // put back with signals blocked, so only the vertical scrolling remains.
  const int value = bar->value();
  QTableView::scrollTo(index, hint);
  bar->setValue(value);
  header_->setOffset(0);
}

QModelIndex TKStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || layout_.Visible().Count() == 0 || cells_.EmptyRows()) return QTableView::moveCursor(action, modifiers);
  // Columns that are scrolled out of sight are still there to move to.
  const int first = std::min(layout_.ActualFixedCols(), layout_.Visible().Count() - 1), last = layout_.Visible().Count() - 1;
  const int lastRow = cells_.RowCount() - 1;
  // A page is the number of default-height rows that fit, and at least one: a view of 200 with
  // rows of 18 moves by 11.
  const int page = std::max(1, viewport()->height() / std::max(1, defaultRowHeight_));
  const bool control = modifiers & Qt::ControlModifier;
  int col = current.column(), row = current.row();
  switch (action) {
    case MoveLeft: col = std::max(col - 1, first); break;
    case MoveRight: col = std::min(col + 1, last); break;
    case MoveUp: row = std::max(row - 1, 0); break;
    case MoveDown: row = std::min(row + 1, lastRow); break;
    case MovePageUp: row = std::max(row - page, 0); break;
    case MovePageDown: row = std::min(row + page, lastRow); break;
    case MoveHome:
      col = first;
      if (control) row = 0;
      break;
    case MoveEnd:
      col = last;
      if (control) row = lastRow;
      break;
    case MoveNext:
    case MovePrevious: {
      // Tab walks the columns that stop it, row after row; with none left it stays where it is.
      const int step = action == MoveNext ? 1 : -1;
      int nextCol = layout_.NextTabStop(col, step), nextRow = row;
      for (; nextCol < 0 && nextRow + step >= 0 && nextRow + step <= lastRow;) {
        nextRow += step;
        // The search in the next row starts one place outside the scrolled columns, so that the
        // edge column can be found too. With columns 1 to 3 scrolled and all of them tab stops,
        // Tab from column 3 of row 2 starts again from 0 and lands on column 1 of row 3.
        nextCol = layout_.NextTabStop(step > 0 ? first - 1 : last + 1, step);
        // Tab stops belong to columns, so if one row has none, no other row has, and the search
        // ends after a single row.
        if (nextCol < 0) break;
      }
      if (nextCol >= 0) col = nextCol, row = nextRow;
      break;
    }
  }
  return model_->index(row, col);
}

void TKStringGrid::startDrag(Qt::DropActions supportedActions) {
  QModelIndexList indexes = selectedIndexes();
  // A drag with nothing selected carries the current cell.
  if (indexes.isEmpty() && currentIndex().isValid()) indexes << currentIndex();
  QMimeData* data = model_->mimeData(indexes);
  if (!data) return;
  // The drag takes over the data, and Qt deletes the drag object itself, so neither is freed here.
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // A cursor of the table with a picture of its own replaces the platform's drag cursors.
  const QCursor cursor = ScreenCursor(dragCursor_);
  if (!cursor.pixmap().isNull())
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
      drag->setDragCursor(cursor.pixmap(), action);
  drag->exec(supportedActions, defaultDropAction());
}

QRect TKStringGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= layout_.Visible().Count()) return {};
  if (row < 0) {
    const QRect section(header_->sectionViewportPosition(col), 0, header_->sectionSize(col), header_->height());
    // Results are in the grid's own coordinates: a header section is shifted by the header's
    // position, a data cell below by the viewport's. Any negative row means the header, and a cell
    // out of range gives an empty rectangle.
    return section.translated(header_->pos());
  }
  if (row >= cells_.RowCount()) return {};
  return visualRect(model_->index(row, col)).translated(viewport()->pos());
}

QPoint TKStringGrid::MouseCoord(int x, int y) const {
  const QPoint inViewport = QPoint(x, y) - viewport()->pos();
  // Takes a point in the grid's coordinates, as CellRect gives them. The header band is tested
  // first, since indexAt knows only the data cells.
  if (y >= header_->pos().y() && y < header_->pos().y() + header_->height()) {
    const int col = header_->logicalIndexAt(x - header_->pos().x());
    return col < 0 ? QPoint(-1, -1) : QPoint(col, -1);
  }
  const QModelIndex index = indexAt(inViewport);
  return index.isValid() ? QPoint(index.column(), index.row()) : QPoint(-1, -1);
}

void TKStringGrid::DeleteSelectedRows() {
  if (cells_.EmptyRows()) return;
  // The selection is taken as one block from its top to its bottom row; with nothing selected, the
  // current row is deleted.
  const TKGridRect selection = Selection();
  cells_.DeleteRows(selection.Top, selection.Bottom);
}

void TKStringGrid::RowSectionMoved(int, int oldVisual, int newVisual) {
  if (moving_) return;
  moving_ = true;
  // Putting the section back keeps the header's order equal to the data's. Dragging row 2 to 5
  // moves section 5 back to 2, then moves data row 2 to 5. This move reports itself as well, which
  // moving_ stops.
  verticalHeader()->moveSection(newVisual, oldVisual);  // the data move instead of the section
  moving_ = false;
  cells_.MoveRow(oldVisual, newVisual);
}

void TKStringGrid::ActiveColChanged(TKGridColumn* oldCol, TKGridColumn* newCol) {
  RepaintGrid();
  if (OnActiveColChanged) OnActiveColChanged(this, oldCol, newCol);
}

bool TKStringGrid::SelectStep(int col, int row) {
  if (layout_.Visible().Count() == 0) {
    activeCol_ = nullptr;
    return false;
  }
  if (!cells_.EmptyRows()) {
    bool canSelect = true;
    // Without a handler every cell may be selected. The handler is asked only when there are data
    // rows; with none, the step just follows the active column.
    if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
    if (!canSelect) return false;
    viewport()->update();
    editing_.HideCellButton();
  }
  if (activeCol_ && activeCol_->GridIndex() == col) return true;
  TKGridColumn* old = activeCol_;
  activeCol_ = layout_.Visible().Items(col);
  // In a move through the selection model this runs before the cell changes, so a handler that
  // asks for Col() or Row() still gets the old cell.
  ActiveColChanged(old, activeCol_);
  return true;
}

void TKStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // An invalid index leaves col_ alone, so the column outlives the loss of the current cell, for
  // example when the last row goes.
  if (current.isValid()) col_ = current.column();
  header_->viewport()->update();
  viewport()->update();
  editing_.PlaceCellButton();
}

void TKStringGrid::SelectCurrentCell() {
  if (layout_.Visible().Count() == 0) {
    activeCol_ = nullptr;
    return;
  }
  if (cells_.EmptyRows()) SelectStep(Col(), -1);
  else SetCurrent(Col(), Row());
}

void TKStringGrid::RebuildVisibleColumns() {
  const int remembered = col_;
  layout_.Rebuild(*columns_);
  col_ = Col();
  // Fitting the column to the new list can change it: with column 4 remembered and three columns
  // left, it becomes 2. The active column then has to follow.
  if (col_ != remembered && col_ >= 0) SelectStep(col_, cells_.EmptyRows() ? -1 : Row());
  ApplyColumnWidths();
}

// Brings the view in line with the visible list. The row and column are read before the reset,
// which loses the current cell, and the widths and modes are set after it, once the header has its
// new sections.
void TKStringGrid::ApplyColumnWidths() {
  refreshing_ = true;
  const int row = cells_.EmptyRows() ? -1 : Row();
  const int col = Col();
  model_->BeginReset();
  model_->EndReset();
  for (int i = 0; i < layout_.Visible().Count(); ++i) setColumnWidth(i, layout_.Visible().Items(i)->Width());
  scrolling_.Apply();
  ApplySectionModes();
  if (row >= 0 && col >= 0) {
    // The cast relies on the selection model installed by the constructor; no other kind may be
    // set on this grid.
    auto* selection = static_cast<TKGridSelectionModel*>(selectionModel());
    selection->restoring_ = true;
    selection->setCurrentIndex(model_->index(row, col), QItemSelectionModel::ClearAndSelect);
    selection->restoring_ = false;
  }
  col_ = col;
  refreshing_ = false;
  RepaintGrid();
  editing_.PlaceCellButton();
}

void TKStringGrid::SetGridColumnWidth(int col, int width) {
  if (col < 0 || col >= layout_.Visible().Count()) return;
  // The width comes from the grid's side, so SectionResized must not store it in the column again.
  refreshing_ = true;
  setColumnWidth(col, width);
  refreshing_ = false;
  editing_.PlaceCellButton();
}

void TKStringGrid::SectionResized(int logical, int, int newSize) {
  // Reports that come while the grid places its columns or the scroller hides some are dropped, as
  // they would overwrite the widths the columns keep.
  if (refreshing_ || scrolling_.Hiding() || logical < 0 || logical >= layout_.Visible().Count()) return;
  layout_.Visible().Items(logical)->StoreWidth(newSize);
  editing_.PlaceCellButton();
}

void TKStringGrid::SectionMoved(int, int oldVisual, int newVisual) {
  if (moving_) return;
  moving_ = true;
  // As with rows, the section goes back and the list moves, so that a section number stays equal
  // to its place in the visible list. OnColumnMoved is called with the list already moved but the
  // view not yet refreshed.
  header_->moveSection(newVisual, oldVisual);  // the visible list moves instead of the section
  moving_ = false;
  layout_.Visible().Move(oldVisual, newVisual);
  if (OnColumnMoved) OnColumnMoved(this, oldVisual, newVisual);
  ApplyColumnWidths();
}

void TKStringGrid::HeaderClicked(int col) {
  if (col < 0 || col >= layout_.Visible().Count()) return;
  TKGridColumn* column = layout_.Visible().Items(col);
  if (sorting_.AutoSort()) {
    // The old order is read before the loop clears it on every column, this one included. An
    // ascending column turns descending; an unsorted or descending one turns ascending.
    const TColumnSorting old = column->SortOrder();
    for (int i = 0; i < columns_->Count(); ++i) columns_->Items(i)->SetSortOrder(TColumnSorting::csNone);
    column->SetSortOrder(old == TColumnSorting::csAsc ? TColumnSorting::csDsc : TColumnSorting::csAsc);
  }
  if (OnHeaderClick) OnHeaderClick(this, column);
  header_->viewport()->update();
  scrolling_.ScrollOnPastCutOff(col);
}

void TKStringGrid::RepaintGrid(bool immediately) {
  header_->viewport()->update();
  viewport()->update();
  // update() only queues a paint for the event loop; repaint() draws before this call returns,
  // which a caller that keeps the loop busy needs.
  if (immediately) {
    header_->viewport()->repaint();
    viewport()->repaint();
  }
}

void TKStringGrid::RepaintCell(const TKGridColumn* column, int row) {
  // A column that is not shown, or a row out of range, is passed over without an error.
  if (row < 0 || row >= cells_.RowCount() || column->GridIndex() < 0 || column->GridIndex() >= layout_.Visible().Count()) return;
  viewport()->update(visualRect(model_->index(row, column->GridIndex())));
  if (row == Row() && column->GridIndex() == Col()) editing_.PlaceCellButton();
}

void TKStringGrid::ColumnAdded(TKGridColumn* column) {
  layout_.Add(column);
  if (column->GridIndex() == 0) ActiveColChanged(nullptr, column);
  layout_.LimitFixedCols();
  ApplyColumnWidths();
}

void TKStringGrid::ColumnRemoved(TKGridColumn* column) {
  // Cleared first because the rebuild can reach SelectStep, which reads the active column and must
  // not meet the removed one. SelectCurrentCell then chooses a new one.
  if (activeCol_ == column) activeCol_ = nullptr;
  RebuildVisibleColumns();
  SelectCurrentCell();
}

void TKStringGrid::scrollContentsBy(int, int dy) {
  editing_.HideCellButton();
  // The horizontal bar counts scrolled columns; the view's own pixel offset stays 0.
  scrolling_.FollowBar();
  QTableView::scrollContentsBy(0, dy);
}

void TKStringGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  editing_.PlaceCellButton();
}

void TKStringGrid::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter goes to the editing part only when there is a cell to act on and no editor open;
  // otherwise the view handles it as any other key.
  if (enter && !editing_.EditorMode() && !Empty()) {
    editing_.EnterPressed(event->modifiers() & Qt::ControlModifier);
    return;
  }
  QTableView::keyPressEvent(event);
}

void TKStringGrid::contextMenuEvent(QContextMenuEvent* event) {
  QPoint at = event->globalPos();
  if (event->reason() == QContextMenuEvent::Keyboard) {
    // A request from the keyboard opens at the current cell. Row -1 would mean the header, so it
    // is raised to 0; in a grid without rows this gives an empty rectangle and the grid's own
    // corner.
    const QRect cell = CellRect(std::max(Col(), 0), std::max(Row(), 0));
    at = mapToGlobal(cell.topLeft());
  }
  if (OnContextPopup) OnContextPopup(this, at.x(), at.y());
  if (popupMenu_) {
    popupMenu_->popup(at);
    event->accept();
    return;
  }
  QTableView::contextMenuEvent(event);
}

void TKStringGrid::UpdateCells() { viewport()->update(); }

void TKStringGrid::HideCellButton() { editing_.HideCellButton(); }

QWidget* TKStringGrid::CellsWidget() const { return viewport(); }

// Given in the coordinates of the viewport, unlike CellRect, which answers in those of the grid.
QRect TKStringGrid::CurrentCellRect() const { return visualRect(model_->index(Row(), Col())); }

void TKStringGrid::EditCurrentCell() { edit(currentIndex()); }

void TKStringGrid::FocusView() { setFocus(); }

void TKStringGrid::EndUpdate() {
  // Updating is a plain flag and not a count, so the first EndUpdate ends it, however many times
  // BeginUpdate was called.
  updating_ = false;
  RebuildVisibleColumns();
}

bool TKStringGrid::MoveShownColumn(const TKGridColumn* column, int index) {
  TKGridColumnList& visible = layout_.Visible();
  const int from = visible.IndexOf(column);
  if (from < 0) return false;
  // An index past the end means the last place: with four columns shown, 9 becomes 3. A column
  // that is not shown gives false, and nothing moves.
  visible.Move(from, std::min(index, visible.Count() - 1));
  ApplyColumnWidths();
  return true;
}

void TKStringGrid::ColumnShownOrHidden() {
  RebuildVisibleColumns();
  // With no active column, SelectStep cannot stop early at an unchanged index, so it sets the
  // column anew and reports it even if it is the same one.
  activeCol_ = nullptr;
  SelectCurrentCell();
}

void TKStringGrid::SortOrderChanged(TColumnSorting order) {
  // Clearing an order never sorts, so the rows keep their places and only the arrows are redrawn.
  if (!sorting_.AutoSort() || order == TColumnSorting::csNone) {
    RepaintGrid();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor after the sort, also when the sort throws.
  struct RestoreCursor {
    ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  sorting_.Sort();
}
