#pragma once
// What a grid's columns ask of the grid that shows them and tell it, which the grid implements. A column
// collection made without a grid has no host, and its columns stand alone.

#include <QFont>

#include "controls/GridColumn.h"

class TKGridColumnHost {
public:
  // What a new column starts with: a cell for each of the grid's rows, the grid's fonts, its column width.
  virtual int RowCount() const = 0;
  virtual QFont CellFont() const = 0;
  virtual QFont HeaderFont() const = 0;
  virtual int DefaultColWidth() const = 0;
  virtual int FixedCols() const = 0;

  // While a layout loads the columns are not placed one by one: EndUpdate places them all.
  virtual bool Updating() const = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;

  virtual void RepaintGrid(bool immediately) = 0;
  virtual void RepaintCell(const TKGridColumn* column, int row) = 0;
  virtual void ColumnAdded(TKGridColumn* column) = 0;
  virtual void ColumnRemoved(TKGridColumn* column) = 0;
  // A shown column's new width, at its place among the visible columns.
  virtual void SetGridColumnWidth(int col, int width) = 0;
  // Moves a shown column to visible place `index`; false when the column is not among the visible ones.
  virtual bool MoveShownColumn(const TKGridColumn* column, int index) = 0;
  // A column was shown or hidden: the visible columns and the current cell follow.
  virtual void ColumnShownOrHidden() = 0;
  // A column's sort order changed: the rows are sorted again when automatic sorting is on.
  virtual void SortOrderChanged(TColumnSorting order) = 0;

protected:
  ~TKGridColumnHost() = default;
};
