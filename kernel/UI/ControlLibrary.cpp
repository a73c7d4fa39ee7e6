#include "UI/ControlLibrary.h"

void CZELColorButton::SetColor(std::uint32_t color) {
  if (color == color_) return;
  color_ = color;
  ++repaints_;
}
