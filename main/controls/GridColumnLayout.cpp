/*
 * Picks the visible columns out of a collection in grid order and derives from their number how
 * many can stay fixed; Tab stops are kept by visible position, not by column.
 */
#include "controls/GridColumnLayout.h"

#include <algorithm>

void TKGridColumnLayout::Rebuild(const TKGridColumns& columns) {
  visible_.Clear();
  for (int i = 0; i < columns.Count(); ++i)
    if (columns.Items(i)->Visible()) visible_.AddByGridIndex(columns.Items(i));
  visible_.Renumber();
  LimitFixedCols();
}

void TKGridColumnLayout::Add(TKGridColumn* column) { visible_.AddByGridIndex(column); }

void TKGridColumnLayout::SetRequestedFixedCols(int count) { requestedFixedCols_ = std::max(count, 0); }

void TKGridColumnLayout::LimitFixedCols() {
  // One column is left to scroll: with 3 requested and 3 visible, 2 are fixed.
  actualFixedCols_ = visible_.Count() == 0 ? 0 : std::min(requestedFixedCols_, visible_.Count() - 1);
}

bool TKGridColumnLayout::TabStops(int col) const {
  return col < 0 || col >= static_cast<int>(tabStops_.size()) || tabStops_[static_cast<std::size_t>(col)];
}

void TKGridColumnLayout::SetTabStops(int col, bool stops) {
  if (col < 0) throw EKGridError(kWrongColumnIndex);
  // The gap is filled with true, so setting column 4 first leaves 0 to 3 stopping Tab.
  if (col >= static_cast<int>(tabStops_.size())) tabStops_.resize(static_cast<std::size_t>(col) + 1, true);
  tabStops_[static_cast<std::size_t>(col)] = stops;
}

int TKGridColumnLayout::NextTabStop(int col, int step) const {
  const int first = std::min(actualFixedCols_, visible_.Count() - 1);
  for (col += step; col >= first && col < visible_.Count(); col += step)
    if (TabStops(col)) return col;
  return -1;
}
