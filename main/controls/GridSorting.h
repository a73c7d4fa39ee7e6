#pragma once
// The order of the column grid's rows by its sorted columns (each ascending or descending, case folded, the
// owner having the last word), sorting again at once when automatic sorting is turned on, and the search for a
// text over the sorted columns. The visible columns, the cells it reorders, the view and the owner's handlers
// are the grid's and outlive it.

#include <QString>

class TKGridCells;
class TKGridColumnLayout;
class TKGridEvents;
class TKGridHost;

enum TKGridSearchOption : unsigned { soExactly = 1, soCaseSensitive = 2, soFromCurrent = 4 };
using TKGridSearchOptions = unsigned;

class TKGridSorting {
public:
  TKGridSorting(const TKGridColumnLayout& layout, TKGridCells& cells, TKGridHost& host, const TKGridEvents& events)
      : layout_(layout), cells_(cells), host_(host), events_(events) {}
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

  const TKGridColumnLayout& layout_;
  TKGridCells& cells_;
  TKGridHost& host_;
  const TKGridEvents& events_;
  bool autoSort_ = true;
};
