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

TKGridLook::TKGridLook(std::function<void(bool header)> repaint)
    : repaint_(std::move(repaint)),
      headerFont_(GridFont(true)),
      activeHeaderFont_(GridFont(true)),
      fixedFont_(GridFont(false)),
      activeFixedFont_(GridFont(false)) {}

void TKGridLook::SetFont(QFont& fontField, TColor& colourField, const QFont& font, TColor colour) {
  fontField = font;
  colourField = colour;
  repaint_(true);
}
