#pragma once
// The column grid's header: captions in the grid's header colours (the current column's in its own), a sort
// arrow on every sorted column, then the owner's own drawing on top. The pieces of the grid it reads outlive it.

#include <QHeaderView>

#include "controls/GridColumn.h"

class TKGridColumnLayout;
class TKGridEvents;
class TKGridHost;
class TKGridLook;
struct TKGridContext;

class TKGridHeader : public QHeaderView {
public:
  explicit TKGridHeader(const TKGridContext& grid);

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

private:
  static void DrawSortArrow(QPainter* painter, const QRect& rect, const QColor& brush, TColumnSorting order);

  const QWidget& view_;  // whose palette the header is drawn in
  const TKGridLook& look_;
  const TKGridColumnLayout& layout_;
  const TKGridHost& host_;
  const TKGridEvents& events_;
};
