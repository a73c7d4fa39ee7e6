/*
 * Orders the rows in place and finds a text among them, both by the visible columns that have a
 * sort order. Sorting swaps whole rows in the cells as it compares them, so row numbers held
 * elsewhere go stale. The search halves the range and therefore relies on the rows already
 * standing in the order of the sorted columns.
 */
#include "controls/GridSorting.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "controls/GridCells.h"
#include "controls/GridColumnLayout.h"
#include "controls/GridEvents.h"
#include "controls/GridHost.h"

int TKGridSorting::CompareRows(int row1, int row2) const {
  const TKGridColumnList& visible = layout_.Visible();
  int result = 0;
  TKGridColumnList sorted;
  for (int i = 0; i < visible.Count(); ++i)
    if (visible.Items(i)->SortOrder() != TColumnSorting::csNone) sorted.AddByGridIndex(visible.Items(i));
  // The first column that differs decides; a descending column flips only its own result.
  for (int i = 0; i < sorted.Count() && result == 0; ++i) {
    const TKGridColumn* column = sorted.Items(i);
    result = CompareTextFolded(column->Values(row1), column->Values(row2));
    if (column->SortOrder() == TColumnSorting::csDsc) result = -result;
  }
  if (events_.OnCompareRows && sorted.Count() > 0) events_.OnCompareRows(sorted, row1, row2, result);
  return result;
}

void TKGridSorting::QuickSort(int low, int high) {
  int i = low;
  do {
    i = low;
    int j = high;
    // The pivot is a row number, not a copied row. When an exchange moves that row, pivot must
    // follow it: with pivot 2, swapping rows 2 and 4 makes it 4.
    int pivot = (low + high) / 2;
    do {
      while (CompareRows(i, pivot) < 0) ++i;
      while (CompareRows(j, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) cells_.ExchangeRows(i, j);
        if (pivot == i) pivot = j;
        else if (pivot == j) pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    // Only the left part recurses; the outer loop carries on with the right part from i.
    if (low < j) QuickSort(low, j);
    low = i;
  } while (i < high);
}

void TKGridSorting::Sort() {
  const TKGridColumnList& visible = layout_.Visible();
  if (cells_.RowCount() > 1) {
    bool anySorted = false;
    for (int i = 0; i < visible.Count(); ++i) anySorted |= visible.Items(i)->SortOrder() != TColumnSorting::csNone;
    if (anySorted || events_.OnCompareRows) QuickSort(0, cells_.RowCount() - 1);
  }
  host_.RepaintGrid(false);
}

int TKGridSorting::BinarySearch(const QString& text, TKGridSearchOptions options) const {
  const TKGridColumnList& visible = layout_.Visible();
  std::vector<const TKGridColumn*> keys;
  for (int i = 0; i < visible.Count(); ++i)
    if (visible.Items(i)->SortOrder() != TColumnSorting::csNone) keys.push_back(visible.Items(i));
  if (keys.empty() || cells_.RowCount() == 0) return -1;
  const bool descending = keys.front()->SortOrder() == TColumnSorting::csDsc;
  const bool caseSensitive = options & soCaseSensitive;
  // The texts are joined without a separator, so "AB" and "12" are searched as "AB12".
  const auto keyOf = [&](int row) {
    QString key;
    for (const TKGridColumn* column : keys) key += column->Values(row);
    return key;
  };
  const auto compare = [&](const QString& key) {
    return caseSensitive ? QString::compare(text, key, Qt::CaseSensitive) : CompareTextFolded(text, key);
  };
  const auto matches = [&](int row) {
    const QString key = keyOf(row);
    if (options & soExactly) return compare(key) == 0;
    if (caseSensitive) return key.startsWith(text);
    return key.toLower().startsWith(text.toLower());
  };
  int first = 0, last = cells_.RowCount() - 1;
  // Ascending searches from the current row to the end, descending from the top to the current
  // row; a negative current row counts as 0.
  if (options & soFromCurrent) {
    if (descending) last = std::max(host_.Row(), 0);
    else first = std::max(host_.Row(), 0);
  }
  const std::function<int(int, int)> search = [&](int a, int b) -> int {
    if (a == b) return matches(a) ? a : -1;
    const int m = (a + b) / 2;
    const int c = compare(keyOf(m));
    if (descending ? c < 0 : c > 0) {
      // With two neighbours left, m equals a and the range would not shrink, so both rows are
      // tested singly. For a, b, c and the text "c", the range goes 0..2, then 1..2, then row 1
      // fails and row 2 matches.
      if (a != m) return search(m, b);
      const int firstTry = descending ? b : a, secondTry = descending ? a : b;
      const int found = search(firstTry, firstTry);
      return found != -1 ? found : search(secondTry, secondTry);
    }
    return search(a, m);
  };
  return search(first, last);
}

void TKGridSorting::SetAutoSort(bool on) {
  autoSort_ = on;
  if (on) Sort();
}
