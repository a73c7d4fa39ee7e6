#pragma once
// What the column grid's parts ask of the view they serve, which the grid implements: the current cell, the
// options, drawing again, the selection step, and the few view services the editor and the cell button need.
// The parts hold it by reference; the grid outlives them.

#include <QRect>

class QWidget;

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

class TKGridHost {
public:
  // The current cell: a visible column, and a data row (-1 while there are no rows).
  virtual int Row() const = 0;
  virtual int Col() const = 0;
  virtual TKGridOptions Options() const = 0;

  // Draws the cells again; RepaintGrid draws the header with them, at once when asked.
  virtual void UpdateCells() = 0;
  virtual void RepaintGrid(bool immediately) = 0;
  // Makes a cell current again once rows or columns came or went.
  virtual void SelectCurrentCell() = 0;
  // The selection step for visible column `col` and data row `row` (-1 without rows); false when refused.
  virtual bool SelectStep(int col, int row) = 0;
  // Hides the cell button before the rows under it go.
  virtual void HideCellButton() = 0;

  // The widget the cells are drawn in, which holds the cell button, and the current cell's place in it.
  virtual QWidget* CellsWidget() const = 0;
  virtual QRect CurrentCellRect() const = 0;
  // Opens the editor on the current cell, and gives the view the keyboard focus back.
  virtual void EditCurrentCell() = 0;
  virtual void FocusView() = 0;

protected:
  ~TKGridHost() = default;
};
