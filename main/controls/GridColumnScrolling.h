#pragma once
// Sideways scrolling of the column grid by whole columns. LeftCol is the first scrolled column shown right of the
// fixed columns; the scrolled columns before it are hidden header sections, so that the fixed columns never
// scroll, and a hidden column keeps its width in its column object. The horizontal bar counts scrolled columns.
// The visible columns, the header, the view and its host are the grid's and outlive this.

class QAbstractScrollArea;
class QHeaderView;
class TKGridColumnLayout;
class TKGridHost;

class TKGridColumnScrolling {
public:
  TKGridColumnScrolling(const TKGridColumnLayout& layout, QHeaderView& header, QAbstractScrollArea& view,
                        TKGridHost& host)
      : layout_(layout), header_(header), view_(view), host_(host) {}
  TKGridColumnScrolling(const TKGridColumnScrolling&) = delete;
  TKGridColumnScrolling& operator=(const TKGridColumnScrolling&) = delete;

  int LeftCol() const { return leftCol_; }
  // Scrolls to `col`, kept between the fixed columns and MaxLeftCol; the cell button hides when it moves.
  void SetLeftCol(int col);
  // A visible column's width, also while it is scrolled out of sight.
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  // The number of scrolled columns shown whole, and the greatest LeftCol that still fills the view.
  int VisibleColCount() const;
  int MaxLeftCol() const;
  // The width the fixed columns and the columns from LeftCol take, as far as the view reaches.
  int GridWidth() const;

  // Brings LeftCol back into range and hides the sections before it; the header's size reports while
  // Hiding() are not the user's.
  void Apply();
  bool Hiding() const { return hiding_; }
  // Scrolls on until visible column `col` is shown whole, or stands first when it is wider than the view.
  void ScrollToShow(int col);
  // Takes LeftCol from the horizontal bar.
  void FollowBar();
  // A click on a column cut off at the right moves the view one column on.
  void ScrollOnPastCutOff(int col);

private:
  int FixedWidth() const;
  void SyncBar();

  const TKGridColumnLayout& layout_;
  QHeaderView& header_;
  QAbstractScrollArea& view_;
  TKGridHost& host_;
  int leftCol_ = 0;
  bool hiding_ = false;
};
