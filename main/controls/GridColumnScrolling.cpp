/*
 * Scrolls the grid by whole columns: those between the fixed ones and leftCol_ are hidden in the
 * header, and its pixel offset stays 0. A scroll request changes leftCol_ and runs Apply, which
 * limits it, hides or shows sections and matches the scroll bar. Width sums use ColWidth, so
 * columns scrolled out still count in full.
 */
#include "controls/GridColumnScrolling.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

#include "controls/GridColumnLayout.h"
#include "controls/GridHost.h"

int TKGridColumnScrolling::ColWidth(int col) const {
  // Qt reports size 0 for a hidden section, so the column's own stored width is used.
  if (col >= 0 && col < layout_.Visible().Count() && header_.isSectionHidden(col)) return layout_.Visible().Items(col)->Width();
  return header_.sectionSize(col);
}

void TKGridColumnScrolling::SetColWidth(int col, int width) {
  if (col >= 0 && col < layout_.Visible().Count() && header_.isSectionHidden(col)) layout_.Visible().Items(col)->StoreWidth(width);
  header_.resizeSection(col, width);
}

int TKGridColumnScrolling::FixedWidth() const {
  int width = 0;
  for (int i = 0; i < layout_.ActualFixedCols(); ++i) width += ColWidth(i);
  return width;
}

int TKGridColumnScrolling::VisibleColCount() const {
  int width = FixedWidth();
  int count = 0;
  for (int i = leftCol_; i < layout_.Visible().Count(); ++i) {
    width += ColWidth(i);
    // A cut-off column is not counted: with 50 fixed, columns of 100 and a view of 300, 150 and
    // 250 fit but 350 does not, giving 2.
    if (width > view_.viewport()->width()) break;
    ++count;
  }
  return count;
}

int TKGridColumnScrolling::MaxLeftCol() const {
  const int count = layout_.Visible().Count();
  if (count == 0) return 0;
  const int available = view_.viewport()->width() - FixedWidth();
  // The last column counts even when wider than the space; the walk goes left while one more fits.
  int left = count - 1;
  int width = ColWidth(left);
  while (left > layout_.ActualFixedCols() && width + ColWidth(left - 1) <= available) width += ColWidth(--left);
  return std::max(left, layout_.ActualFixedCols());
}

int TKGridColumnScrolling::GridWidth() const {
  const int view = view_.viewport()->width();
  int width = FixedWidth();
  for (int i = leftCol_; i < layout_.Visible().Count() && width < view; ++i) width += ColWidth(i);
  return std::min(width, view);
}

void TKGridColumnScrolling::SetLeftCol(int col) {
  const int left = std::clamp(col, layout_.ActualFixedCols(), std::max(layout_.ActualFixedCols(), MaxLeftCol()));
  if (left == leftCol_) return;
  leftCol_ = left;
  host_.HideCellButton();
  Apply();
}

void TKGridColumnScrolling::Apply() {
  leftCol_ = std::clamp(leftCol_, layout_.ActualFixedCols(), std::max(layout_.ActualFixedCols(), MaxLeftCol()));
  const bool wasHiding = hiding_;
  hiding_ = true;
  for (int i = 0; i < layout_.Visible().Count(); ++i) {
    const bool hide = i >= layout_.ActualFixedCols() && i < leftCol_;
    if (header_.isSectionHidden(i) != hide) header_.setSectionHidden(i, hide);
  }
  header_.setOffset(0);
  hiding_ = wasHiding;
  SyncBar();
  header_.viewport()->update();
  view_.viewport()->update();
}

void TKGridColumnScrolling::SyncBar() {
  QScrollBar* bar = view_.horizontalScrollBar();
  // Without the block, matching the bar to leftCol_ would itself signal a bar change.
  const QSignalBlocker block(bar);
  bar->setRange(0, std::max(MaxLeftCol() - layout_.ActualFixedCols(), 0));
  bar->setPageStep(std::max(VisibleColCount(), 1));
  bar->setSingleStep(1);
  bar->setValue(leftCol_ - layout_.ActualFixedCols());
}

void TKGridColumnScrolling::ScrollToShow(int col) {
  if (col < layout_.ActualFixedCols()) return;
  const auto fits = [&](int first) {
    int width = FixedWidth();
    for (int i = first; i <= col; ++i) width += ColWidth(i);
    return width <= view_.viewport()->width();
  };
  // A column left of the view becomes leftCol_ itself; one to the right is reached in the fewest
  // steps, stopping at col even if it is too wide.
  int left = std::min(leftCol_, col);
  while (left < col && !fits(left)) ++left;
  SetLeftCol(left);
}

void TKGridColumnScrolling::FollowBar() {
  const int left = layout_.ActualFixedCols() + view_.horizontalScrollBar()->value();
  if (left == leftCol_) return;
  leftCol_ = left;
  Apply();
}

void TKGridColumnScrolling::ScrollOnPastCutOff(int col) {
  // With leftCol_ 2 and 3 whole columns in view, column 5 is the first to cause a step.
  if (col >= layout_.ActualFixedCols() && col >= leftCol_ + VisibleColCount()) SetLeftCol(leftCol_ + 1);
}
