#pragma once
// What the column grid's owner hears of it and has a say in: every handler is optional, and each is called with
// the grid as its sender. The grid's parts fire them; the owner sets them on the grid.

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

#include "controls/GridColumn.h"

class TKStringGrid;

struct TKCellProperties {
  QFont Font;
  TColor Color = clNone;
  TKAlignment Alignment = TKAlignment::taLeftJustify;
};

// What the drawing knows of a cell besides its place.
enum TKGridDrawState : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };

class TKGridEvents {
public:
  using TSelectCellEvent = std::function<void(TKStringGrid* sender, int col, int row, bool& canSelect)>;
  using TActiveColChangedEvent = std::function<void(TKStringGrid* sender, TKGridColumn* oldCol, TKGridColumn* newCol)>;
  using TGetCellPropsEvent = std::function<void(TKStringGrid* sender, int col, int row, TKCellProperties& props)>;
  using TDrawCellEvent = std::function<void(TKStringGrid* sender, int col, int row, const QRect& rect, unsigned state)>;
  using TDrawHeaderEvent = std::function<void(TKStringGrid* sender, int col, const QRect& rect, unsigned state)>;
  using THeaderClickEvent = std::function<void(TKStringGrid* sender, TKGridColumn* column)>;
  using TCompareRowsEvent = std::function<void(const TKGridColumnList& sorted, int row1, int row2, int& result)>;
  using TMovedEvent = std::function<void(TKStringGrid* sender, int from, int to)>;
  using TContextPopupEvent = std::function<void(TKStringGrid* sender, int x, int y)>;
  using TGetEditTextEvent = std::function<void(TKStringGrid* sender, int col, int row, QString& value)>;
  using TSetEditTextEvent = std::function<void(TKStringGrid* sender, int col, int row, const QString& value)>;
  using TNotifyEvent = std::function<void(TKStringGrid* sender)>;

  explicit TKGridEvents(TKStringGrid* sender) : sender_(sender) {}
  TKGridEvents(const TKGridEvents&) = delete;
  TKGridEvents& operator=(const TKGridEvents&) = delete;

  TKStringGrid* Sender() const { return sender_; }
  // Drops every handler: a grid going away must not call into an owner that may be gone.
  void ClearHandlers();

  TSelectCellEvent OnSelectCell;
  TActiveColChangedEvent OnActiveColChanged;
  TGetCellPropsEvent OnGetCellProps;
  TDrawCellEvent OnDrawCell;
  TDrawHeaderEvent OnDrawHeader;
  THeaderClickEvent OnHeaderClick;
  TCompareRowsEvent OnCompareRows;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;
  TContextPopupEvent OnContextPopup;
  TGetEditTextEvent OnGetEditText;
  TSetEditTextEvent OnSetEditText;
  TSetEditTextEvent OnCancelEdit;
  TNotifyEvent OnButtonClick;
  TNotifyEvent OnSelChange;

private:
  TKStringGrid* sender_;
};
