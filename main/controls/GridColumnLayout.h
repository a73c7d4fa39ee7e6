#pragma once
// Which of the column grid's columns it shows and in what order, how many of them stand fixed at the left, and
// which of them Tab stops on. Column indexes count the visible columns.

#include <vector>

#include "controls/GridColumn.h"

class TKGridColumnLayout {
public:
  const TKGridColumnList& Visible() const { return visible_; }
  TKGridColumnList& Visible() { return visible_; }
  bool None() const { return visible_.Count() == 0; }
  // The visible columns of `columns` in their grid order, numbered; the fixed limit follows.
  void Rebuild(const TKGridColumns& columns);
  // A column made visible takes its place by its grid index.
  void Add(TKGridColumn* column);

  // The fixed columns asked for, and those there are: always one scrolled column at least.
  int RequestedFixedCols() const { return requestedFixedCols_; }
  void SetRequestedFixedCols(int count);
  int ActualFixedCols() const { return actualFixedCols_; }
  void LimitFixedCols();

  // Every column stops Tab until told otherwise.
  bool TabStops(int col) const;
  void SetTabStops(int col, bool stops);
  // The next column from `col` in direction `step` that Tab stops on, or -1 past the row's end.
  int NextTabStop(int col, int step) const;

private:
  TKGridColumnList visible_;
  int requestedFixedCols_ = 0;
  int actualFixedCols_ = 0;
  std::vector<bool> tabStops_;  // by visible column; a column past its end stops
};
