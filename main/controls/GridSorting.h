#pragma once
// The order of the column grid's rows by its sorted columns (each ascending or descending, case folded, the
// owner having the last word), sorting again at once when automatic sorting is turned on, and the search for a
// text over the sorted columns.

#include <QString>

class TKStringGrid;

enum TKGridSearchOption : unsigned { soExactly = 1, soCaseSensitive = 2, soFromCurrent = 4 };
using TKGridSearchOptions = unsigned;

class TKGridSorting {
public:
  explicit TKGridSorting(TKStringGrid& grid) : grid_(grid) {}
  TKGridSorting(const TKGridSorting&) = delete;
  TKGridSorting& operator=(const TKGridSorting&) = delete;

  // A header click sorts by its column alone while this is on.
  bool AutoSort() const { return autoSort_; }
  void SetAutoSort(bool on);
  void Sort();
  // The first row whose sorted columns' texts, joined, match `text`; -1 when none does.
  int BinarySearch(const QString& text, TKGridSearchOptions options) const;

private:
  int CompareRows(int row1, int row2) const;
  void QuickSort(int low, int high);

  TKStringGrid& grid_;
  bool autoSort_ = true;
};
