#pragma once
// The column grid's cells: the data rows, each with one user pointer, whose texts, flag words and value types
// the visible columns keep; rows inserted, deleted, exchanged and moved, with the grid's view told. Column
// indexes count the visible columns. It keeps the rows' user pointers; the columns, the visible columns, the
// model it tells, the view and the owner's handlers are the grid's and outlive it.

#include <QString>

#include <vector>

#include "controls/GridColumn.h"

class TKGridColumnLayout;
class TKGridEvents;
class TKGridHost;
class TKGridRowNotices;

class TKGridCells {
public:
  TKGridCells(TKGridColumns& columns, const TKGridColumnLayout& layout, TKGridRowNotices& model, TKGridHost& host,
              const TKGridEvents& events);
  TKGridCells(const TKGridCells&) = delete;
  TKGridCells& operator=(const TKGridCells&) = delete;

  int RowCount() const { return emptyRows_ ? 0 : static_cast<int>(rowData_.size()); }
  void SetRowCount(int count);
  bool EmptyRows() const { return emptyRows_; }
  // No data row, or no visible column: there is no cell at all.
  bool Empty() const;
  // Raises EKGridError for a column or row outside the cells.
  void CheckCell(int col, int row) const;

  QString Text(int col, int row) const;
  void SetText(int col, int row, const QString& value);
  TValueOptions Options(int col, int row) const;
  void SetOptions(int col, int row, TValueOptions options);
  TValueType Type(int col, int row) const;
  void SetType(int col, int row, TValueType type);
  void* RowData(int row) const;
  void SetRowData(int row, void* data);
  int IndexOfRowData(const void* item) const;

  void InsertRow(int index);
  void AddRows(int count);
  void AddRow() { AddRows(1); }
  void DeleteRows(int first, int last);
  void DeleteRow(int index) { DeleteRows(index, index); }
  void ClearAll();
  void ExchangeRows(int row1, int row2);
  void MoveRow(int from, int to);

private:
  TKGridColumns& columns_;
  const TKGridColumnLayout& layout_;
  TKGridRowNotices& model_;
  TKGridHost& host_;
  const TKGridEvents& events_;
  std::vector<void*> rowData_;
  bool emptyRows_ = true;
};
