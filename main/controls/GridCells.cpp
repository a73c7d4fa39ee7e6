/*
 * Holds the row side of the grid and passes cell access on to the visible column at the given
 * index, after a bounds check. Row changes go through the whole column collection, hidden columns
 * included, so that each column keeps as many entries as there are row pointers. Inserting,
 * deleting and clearing are bracketed by the model's begin and end notices, while exchanging and
 * moving change the entries directly and then ask the host for an update.
 */
#include "controls/GridCells.h"

#include <algorithm>

#include "controls/GridColumnLayout.h"
#include "controls/GridEvents.h"
#include "controls/GridHost.h"
#include "controls/GridRowNotices.h"

TKGridCells::TKGridCells(TKGridColumns& columns, const TKGridColumnLayout& layout, TKGridRowNotices& model,
                         TKGridHost& host, const TKGridEvents& events)
    : columns_(columns), layout_(layout), model_(model), host_(host), events_(events) {}

bool TKGridCells::Empty() const { return emptyRows_ || layout_.None(); }

void TKGridCells::CheckCell(int col, int row) const {
  if (col < 0 || col >= layout_.Visible().Count()) throw EKGridError(kWrongColumnIndex);
  if (row < 0 || row >= RowCount()) throw EKGridError(kWrongRowIndex);
}

QString TKGridCells::Text(int col, int row) const {
  CheckCell(col, row);
  return layout_.Visible().Items(col)->Values(row);
}

void TKGridCells::SetText(int col, int row, const QString& value) {
  CheckCell(col, row);
  layout_.Visible().Items(col)->SetValue(row, value);
}

TValueOptions TKGridCells::Options(int col, int row) const {
  // With no cell at all this answers with no options instead of raising, so callers may ask about
  // the current cell of an empty grid.
  if (Empty()) return 0;
  CheckCell(col, row);
  return layout_.Visible().Items(col)->ValueOptions(row);
}

void TKGridCells::SetOptions(int col, int row, TValueOptions options) {
  CheckCell(col, row);
  layout_.Visible().Items(col)->SetValueOptions(row, options);
}

TValueType TKGridCells::Type(int col, int row) const {
  if (Empty()) return TValueType::vtString;
  CheckCell(col, row);
  return layout_.Visible().Items(col)->ValueType(row);
}

void TKGridCells::SetType(int col, int row, TValueType type) {
  CheckCell(col, row);
  layout_.Visible().Items(col)->SetValueType(row, type);
}

void* TKGridCells::RowData(int row) const {
  if (row < 0 || row >= RowCount()) throw EKGridError(kWrongRowIndex);
  return rowData_[static_cast<std::size_t>(row)];
}

void TKGridCells::SetRowData(int row, void* data) {
  if (row < 0 || row >= RowCount()) throw EKGridError(kWrongRowIndex);
  rowData_[static_cast<std::size_t>(row)] = data;
}

// The first match wins, and a null item finds the first row that has no data pointer.
int TKGridCells::IndexOfRowData(const void* item) const {
  for (int i = 0; i < RowCount(); ++i)
    if (rowData_[static_cast<std::size_t>(i)] == item) return i;
  return -1;
}

void TKGridCells::SetRowCount(int count) {
  // A negative count is taken as 0 and so deletes all rows.
  count = std::max(count, 0);
  if (count > RowCount()) AddRows(count - RowCount());
  else if (count < RowCount()) DeleteRows(count, RowCount() - 1);
}

void TKGridCells::InsertRow(int index) {
  // An index equal to RowCount() is allowed and appends.
  if (index < 0 || index > RowCount()) throw EKGridError(kWrongRowIndex);
  const bool wasEmpty = emptyRows_;
  model_.BeginInsert(index, index);
  columns_.InsertValueRow(index);
  rowData_.insert(rowData_.begin() + index, nullptr);
  // The flag must change before EndInsert, because RowCount() answers 0 as long as it is set and
  // the view may ask as soon as it is told.
  emptyRows_ = false;
  model_.EndInsert();
  // The first row gives the grid its first data cell, so the current cell is selected anew; later
  // inserts leave the selection alone.
  if (wasEmpty) host_.SelectCurrentCell();
  host_.UpdateCells();
}

void TKGridCells::AddRows(int count) {
  for (int i = 0; i < count; ++i) InsertRow(RowCount());
}

void TKGridCells::DeleteRows(int first, int last) {
  // An empty range returns before the bounds check, so it does not raise whatever its indexes are.
  if (last < first) return;
  if (first < 0 || last >= RowCount()) throw EKGridError(kWrongRowIndex);
  host_.HideCellButton();
  model_.BeginRemove(first, last);
  for (int i = first; i <= last; ++i) {
    // Later rows move up after each deletion, so the same index is used throughout: rows 2 to 4 go
    // as three deletions at 2.
    columns_.DeleteValueRow(first);
    rowData_.erase(rowData_.begin() + first);
  }
  if (rowData_.empty()) emptyRows_ = true;
  model_.EndRemove();
  host_.UpdateCells();
}

void TKGridCells::ClearAll() {
  host_.HideCellButton();
  model_.BeginReset();
  columns_.ClearValues();
  rowData_.clear();
  emptyRows_ = true;
  model_.EndReset();
}

void TKGridCells::ExchangeRows(int row1, int row2) {
  if (row1 < 0 || row1 >= RowCount() || row2 < 0 || row2 >= RowCount()) throw EKGridError(kWrongRowIndex);
  for (int i = 0; i < columns_.Count(); ++i) {
    auto& entries = columns_.Items(i)->Entries();
    std::swap(entries[static_cast<std::size_t>(row1)], entries[static_cast<std::size_t>(row2)]);
  }
  std::swap(rowData_[static_cast<std::size_t>(row1)], rowData_[static_cast<std::size_t>(row2)]);
  host_.UpdateCells();
}

void TKGridCells::MoveRow(int from, int to) {
  if (from == to) return;
  if (from < 0 || from >= RowCount() || to < 0 || to >= RowCount()) throw EKGridError(kWrongRowIndex);
  // The row ends at data row `to` either way.
  const int insertAt = from > to ? to : to + 1;
  for (int i = 0; i < columns_.Count(); ++i) {
    auto& entries = columns_.Items(i)->Entries();
    // This has to be a copy, since the insert may reallocate the vector and leave a reference
    // dangling.
    const TKCellEntry moved = entries[static_cast<std::size_t>(from)];
    entries.insert(entries.begin() + insertAt, moved);
    entries.erase(entries.begin() + (insertAt < from ? from + 1 : from));
  }
  void* data = rowData_[static_cast<std::size_t>(from)];
  rowData_.insert(rowData_.begin() + insertAt, data);
  rowData_.erase(rowData_.begin() + (insertAt < from ? from + 1 : from));
  // The handler gets the insertion point, not the target: a move from 1 to 3 reports 4.
  if (events_.OnRowMoved) events_.OnRowMoved(events_.Sender(), from, insertAt);
  host_.UpdateCells();
}
