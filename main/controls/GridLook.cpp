/*
 * Resolves a stored colour against the palette passed with each call, so a changed palette takes
 * effect on the next drawing, and gives the look its starting fonts.
 */
#include "controls/GridLook.h"

#include <utility>

namespace {

QFont GridFont(bool bold) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setBold(bold);
  return font;
}

}  // namespace

QColor ColorToQColor(TColor color, const QPalette& palette) {
  if (color == clNone) return Qt::transparent;
  const auto bits = static_cast<std::uint32_t>(color);
  // A top byte of 0xFF marks a palette colour and the low byte picks the role: 0xFF00000F gives
  // 15, the button colour. Unlisted numbers get the window colour.
  if ((bits & 0xFF000000u) == 0xFF000000u) {
    switch (bits & 0xFFu) {
      case 5: return palette.color(QPalette::Base);
      case 8: return palette.color(QPalette::Text);
      case 13: return palette.color(QPalette::Highlight);
      case 14: return palette.color(QPalette::HighlightedText);
      case 15: return palette.color(QPalette::Button);
      case 16: return palette.color(QPalette::Dark);
      case 24: return palette.color(QPalette::ToolTipBase);
      default: return palette.color(QPalette::Window);
    }
  }
  return StoredColourToQColor(color);
}

TKGridLook::TKGridLook(std::function<void(bool header)> repaint)
    : repaint_(std::move(repaint)),
      headerFont_(GridFont(true)),
      activeHeaderFont_(GridFont(true)),
      fixedFont_(GridFont(false)),
      activeFixedFont_(GridFont(false)) {}

// Sets both fields before the one repaint, so that the new font is not drawn in the old colour.
void TKGridLook::SetFont(QFont& fontField, TColor& colourField, const QFont& font, TColor colour) {
  fontField = font;
  colourField = colour;
  repaint_(true);
}
