#pragma once
// The pieces of the column grid that its drawing and editing parts share, each by reference: the grid as a
// widget (its palette, style and keys), the cells, the visible columns, the look, the view's services and the
// owner's handlers. The grid owns every piece and outlives the parts; each part keeps only the pieces it uses.

class QWidget;
class TKGridCells;
class TKGridColumnLayout;
class TKGridEvents;
class TKGridHost;
class TKGridLook;

struct TKGridContext {
  QWidget& view;
  TKGridCells& cells;
  const TKGridColumnLayout& layout;
  const TKGridLook& look;
  TKGridHost& host;
  const TKGridEvents& events;
};
