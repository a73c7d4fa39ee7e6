#pragma once
// The control library's rules that do not need a window: which cell of a report list gets a tooltip and under
// which tool id, the colour button's state, and the visual-styles binding, which this system never has.

#include <cstdint>

// Windows drew themed controls through a library loaded at run time; here there is none, so every control
// keeps its classic drawing.
class CThemeBinding {
public:
  bool IsThemeActive() const { return false; }
};

namespace ZELList {
// Each cell is its own tool: the row shifted left by 10 bits, the low 10 bits of the column, plus 1.
constexpr std::int32_t ToolId(std::int32_t row, std::int32_t column) { return row * 1024 + (column & 0x3FF) + 1; }
// A cell whose text needs 6 pixels more than the part of the cell in view shows its full text as a tooltip.
constexpr int kTipMargin = 6;
constexpr bool NeedsTip(int cellLeft, int cellRight, int clientRight, int textWidth) {
  return (cellRight < clientRight ? cellRight : clientRight) - cellLeft < textWidth + kTipMargin;
}
// The width a column is sized to: the wider of its contents and its header, at least `minimum`.
constexpr int AutoSizedWidth(int contents, int header, int minimum) {
  const int wider = contents > header ? contents : header;
  return wider > minimum ? wider : minimum;
}
}  // namespace ZELList

class CZELColorButton {
public:
  // Black as drawn: only the low 24 bits are the colour.
  static constexpr std::uint32_t kInitialColor = 0xFF000000u;
  void SetColor(std::uint32_t color);
  std::uint32_t Color() const { return color_; }
  std::uint32_t DrawnColor() const { return color_ & 0xFFFFFFu; }
  // Without visual styles the button draws its swatch itself, inset by 4 pixels, 5 with the focus.
  bool IsOwnerDrawn() const { return !theme_.IsThemeActive(); }
  static constexpr int SwatchInset(bool focused) { return focused ? 5 : 4; }
  int Repaints() const { return repaints_; }

private:
  CThemeBinding theme_;
  std::uint32_t color_ = kInitialColor;
  int repaints_ = 0;
};
